// The unit's tick, movement and automatic attack.
#include "units/Unit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Analytic.h"
#include "support/UnitWorld.h"
#include "units/Order.h"

namespace {

// An armed design: a stat module with the given speed and range (damage 1)
// and the attack ability; mining too when `mine`.
std::unique_ptr<BluePrint> armed(float speed, float range, bool attack = true, float cmine = 0)
{
    UnitStats s = statsOf(speed, range, range > 0 ? 1.0f : 0.0f);
    s.cmine = cmine;
    std::vector<Ability*> ables;
    if (attack)
        ables.push_back(new AAttack());
    if (cmine > 0)
        ables.push_back(new AMine());
    return makePrint("Armed", {new StatModule(0, 0, 0, s)}, ables);
}

const ChannelOrder* frontChannel(const Unit* u)
{
    return dynamic_cast<const ChannelOrder*>(u->peekFrontOrder());
}

// Replaces the whole queue during its own tick and reports done.
class ReplacingOrder : public WaitOrder {
public:
    ReplacingOrder() : WaitOrder(0) {}
    bool tick(int, Unit* u) override
    {
        u->clearOrders(true);   // deletes this order
        u->addOrder(new WaitOrder(5));
        return true;
    }
};

}

// Idle armed units search rings of sectors: maxRange 10 one ring, 16 two,
// and below 2 they always hunt.
TEST(UnitTick, IdleSearchRings)
{
    struct Case {
        float range;
        int enemySectors;   // how far along x the enemy stands
        bool marked;        // hit lately: a mobile unit then chases
        bool attacks;
    } cases[] = {
        {10, 1, true, true},  {10, 2, true, false}, {16, 2, true, true}, {16, 3, true, false},
        {10, 1, false, false},   // out of range and not chasing
        {1.5f, 1, false, true},  // melee always hunts
    };
    for (const Case& c : cases) {
        UnitWorld w(4, 1, 1);
        auto print = armed(1.0f, c.range);
        auto targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0)});
        Unit* u = w.place(*print, 1, {8, 8, 8});
        Unit* enemy = w.place(*targetPrint, 2, {8.0f + 16.0f * float(c.enemySectors), 8, 8});
        if (c.marked)
            u->damage(0);
        u->tick(1);
        const ChannelOrder* o = frontChannel(u);
        EXPECT_EQ(o != nullptr, c.attacks) << c.range << " " << c.enemySectors;
        if (o) {
            EXPECT_EQ(o->getTarget(), enemy->getUUID());
            EXPECT_EQ(o->getAble()->getType(), AAttack::kType);
        }
    }
}

TEST(UnitTick, WhoChases)
{
    struct Case {
        int faction;
        bool marked;
        float speed;
        bool holding;
        bool attacks;
    } cases[] = {
        {1, true, 1, false, true},
        {1, false, 1, false, false},
        {1, true, 0, false, false},
        {1, true, 1, true, false},
        {0, true, 1, false, false},   // neutral: never searches
    };
    for (const Case& c : cases) {
        UnitWorld w(2, 1, 1);
        auto print = armed(c.speed, 10);
        auto targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0)});
        Unit* u = w.place(*print, c.faction, {8, 8, 8});
        w.place(*targetPrint, 2, {28, 8, 8});  // 20 away: beyond reach
        if (c.marked)
            u->damage(0);
        u->setHolding(c.holding);
        u->tick(1);
        EXPECT_EQ(u->getOrderSize(), c.attacks ? 1 : 0)
            << c.faction << c.marked << c.speed << c.holding;
    }
    // In reach, a neutral armed unit still attacks nothing.
    UnitWorld w(1, 1, 1);
    auto print = armed(0, 10);
    auto targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0)});
    Unit* neutral = w.place(*print, 0, {4, 8, 8});
    w.place(*targetPrint, 2, {8, 8, 8});
    neutral->tick(1);
    EXPECT_EQ(neutral->getOrderSize(), 0);
}

TEST(UnitTick, FrontOrderLifecycle)
{
    UnitWorld w(1, 1, 1);
    Roles roles(Roles::Host);
    auto print = makePrint("Stand", {int2Mod(1, 0, 0, 0)});
    Unit* u = w.place(*print, 1, {8, 8, 8});

    u->addOrder(new ReplacingOrder());
    u->tick(1);   // replaced in its tick: the new order stays
    ASSERT_EQ(u->getOrderSize(), 1);
    EXPECT_EQ(static_cast<const WaitOrder*>(u->peekFrontOrder())->getTime(), 5);
    EXPECT_EQ(roles.count(9), 1);

    u->clearOrders(true);
    u->addOrder(new WaitOrder(1));
    u->tick(1);   // a new front order: one record; then done and removed
    EXPECT_EQ(u->getOrderSize(), 0);
    EXPECT_EQ(t1Point.str(), "Tick Unit \n" + std::to_string(reinterpret_cast<uintptr_t>(u)) + " " +
                                 std::to_string(u->getUUID()) + "\nOrder 1\nOrdered\nPhys\nLast\n");
    EXPECT_EQ(roles.count(9), 2);
    u->tick(1);   // the first tick that finds the queue empty: one record
    EXPECT_EQ(roles.count(9), 3);
    for (int i = 0; i < 5; ++i)
        u->tick(1);
    EXPECT_EQ(roles.count(9), 3);   // idle: nothing more
}

TEST(UnitMove, StepsAndLanding)
{
    auto print = makePrint("Tracks", fourTracks());
    std::unique_ptr<Unit> u(print->buildUnit(1, true));
    ASSERT_EQ(u->getStats().speed, 1.0f);
    u->move(2, {10, 0, 0}, true);
    EXPECT_EQ(u->getPos(), glm::vec3(0.5f, 0, 0));
    const glm::vec3 near = u->getPos() + glm::normalize(glm::vec3(1, 2, 2)) * 0.3f;
    u->move(2, near, false);
    EXPECT_EQ(u->getPos(), near);   // exactly
    u->move(1, near, true);          // already there: stays
    EXPECT_EQ(u->getPos(), near);

    u->push(2, near + glm::vec3(0, 0, 5));
    EXPECT_NEAR(u->getPos().z, near.z + 0.52f, 1e-5);

    // Without modules the speed per module is 0, not NaN: only the
    // terrain's extra 0.01 a tick moves it.
    Unit bare(1);
    bare.move(3, {5, 0, 0}, true);
    EXPECT_EQ(bare.getPos(), glm::vec3(0));
    bare.push(3, {5, 0, 0});
    bare.fall(3);
    EXPECT_NEAR(bare.getPos().x, 0.03f, 1e-6);
    EXPECT_EQ(bare.getPos().y, 0.0f);
}

TEST(UnitMove, Fall)
{
    auto tracks = makePrint("Tracks", fourTracks());
    auto still = makePrint("Still", {int2Mod(1, 0, 0, 0)});
    for (auto [print, drop] : {std::pair{still.get(), 0.1}, {tracks.get(), 0.35}}) {
        std::unique_ptr<Unit> u(print->buildUnit(1, true));
        u->setPos({-100, 20, 0});   // outside any world: the tick only counts down
        u->tick(10);
        EXPECT_EQ(u->getFallCD(), -10);
        u->fall(1);
        EXPECT_NEAR(u->getPos().y, 20 - drop, 1e-6);
        u->support();
        u->fall(1);
        EXPECT_NEAR(u->getPos().y, 20 - drop, 1e-6);
    }
}

TEST(UnitTick, OffTheGridOnlyCountsDown)
{
    // A position that is not finite or beyond int lies in no sector.
    UnitWorld w(1, 1, 1);
    auto print = armed(1.0f, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (glm::vec3 p : {glm::vec3(nan, 8, 8), glm::vec3(8, std::numeric_limits<float>::infinity(), 8),
                        glm::vec3(8, 8, -3e10f)}) {
        std::unique_ptr<Unit> u(print->buildUnit(1, true));
        u->setPos(p);
        u->damage(0);
        u->addOrder(new WaitOrder(1));
        u->tick(2);
        EXPECT_EQ(u->getFallCD(), -2);
        EXPECT_TRUE(u->isUnderAttack());
        EXPECT_EQ(u->getOrderSize(), 1);   // no order step
    }
}

TEST(UnitTick, DrawnHeadingTakesTheShortWay)
{
    UnitWorld w(1, 1, 1);
    auto print = makePrint("Stand", {int2Mod(1, 0, 0, 0)});
    Unit* u = w.place(*print, 1, {8, 8, 8});
    FudgeData f = u->getFudge();
    f.angle.y = 3.1f;
    u->setFudge(f);
    u->setAngle({0, -3.1f, 0});
    u->tick(1);
    EXPECT_NEAR(u->getFudge().angle.y, -3.17486f, 1e-5);
}

TEST(UnitMove, InteractDampsTheVerticalPart)
{
    // Heights 2 each (hh 3.8), flat radii 1 (fr 1.9): the other stands 0.1
    // along -x and dy below; the unit backs off along (0.1, damped dy, 0).
    struct Case {
        float dy, damped;
        bool supported;
    } cases[] = {
        {2.5f, 1.5f, false}, {0.5f, 0.0f, false}, {-0.5f, 0.5f, false}, {-1.5f, 0.0f, false},
        {3.0f, 2.0f, true}, {2.75f, 1.75f, true}, {2.65f, 1.65f, false},
    };
    for (const Case& c : cases) {
        UnitWorld w(1, 1, 1);
        auto print = makePrint("Tracks", fourTracks(), {}, 2.0f, 1.0f);
        Unit* u = w.place(*print, 1, {8, 8, 8});
        Unit* other = w.place(*print, 1, {7.9f, 8 - c.dy, 8});
        u->interact(other, 1);
        const glm::vec3 expected = glm::vec3(8, 8, 8) + glm::normalize(glm::vec3(0.1f, c.damped, 0)) * 0.5f;
        EXPECT_NEAR(u->getPos().x, expected.x, 1e-4) << c.dy;
        EXPECT_NEAR(u->getPos().y, expected.y, 1e-4) << c.dy;
        EXPECT_EQ(u->getFallCD() == 50, c.supported) << c.dy;
    }
    // Apart, or with itself: nothing.
    UnitWorld w(1, 1, 1);
    auto print = makePrint("Tracks", fourTracks(), {}, 2.0f, 1.0f);
    Unit* u = w.place(*print, 1, {8, 8, 8});
    Unit* far = w.place(*print, 1, {10, 8, 8});
    u->interact(far, 1);
    u->interact(u, 1);
    u->interact(nullptr, 1);
    EXPECT_EQ(u->getPos(), glm::vec3(8, 8, 8));
}

// A unit on its way that bumps into another slides round it, also when the
// other stands exactly in the line to its destination (a mine between a
// precursor and the cloud it walks to): it then slides to one side, always
// the same, across the ground. Off that line it slides away from the line.
TEST(UnitMove, InteractSlidesRoundAUnitInTheWay)
{
    struct Case {
        const char* what;
        float x;      // the unit's place across the line from the other to the destination
        float sideX;  // the sign of its slide across the line
    } cases[] = {{"head on", 8, 1}, {"off the line to +x", 8.2f, 1}, {"off the line to -x", 7.8f, -1}};
    for (const Case& c : cases) {
        UnitWorld w(1, 1, 1);
        auto print = makePrint("Tracks", fourTracks(), {}, 2.0f, 1.0f);
        Unit* u = w.place(*print, 1, {c.x, 8, 4});
        Unit* other = w.place(*print, 1, {8, 8, 5});
        u->setDest({8, 8, 14});
        u->interact(other, 1);
        EXPECT_GT((u->getPos().x - c.x) * c.sideX, 0.01f) << c.what;
        EXPECT_FLOAT_EQ(u->getPos().y, 8) << c.what;
    }
}

// Ground units stay on the world: a push by another unit never carries one
// resting on ground into a column with no ground within its step below (one
// standing high on another unit goes down to lower ground, never off), and
// a drive never leaves ground for a column with none at all (a point just
// left of x 0 is off the grid) but slides along the rim. Toward ground both
// go on.
TEST(UnitMove, NeitherPushedNorDrivenOffTheWorld)
{
    UnitWorld w(2, 1, 1);
    fillBlocks(*w.world.getSector(0, 0, 0), {0, 0, 0}, {16, 1, 16}, 1);
    auto print = makePrint("Tracks", fourTracks(), {}, 1.0f, 1.0f);
    struct Case {
        const char* what;
        glm::vec3 from;
        glm::vec3 toward;  // the other unit's place for a push; the destination of a drive
        bool push;
        float x;           // where the unit ends
    };
    const Case cases[] = {
        {"pushed over the rim", {15.6f, 2, 8}, {15.0f, 2, 8}, true, 15.6f},
        {"pushed inward", {15.0f, 2, 8}, {15.6f, 2, 8}, true, 14.5f},
        {"pushed over the grid's edge", {0.3f, 2, 8}, {0.9f, 2, 8}, true, 0.3f},
        {"pushed down from a unit it stands on", {12.0f, 6, 8}, {12.6f, 6, 8}, true, 11.5f},
        {"pushed from a unit out of the world", {15.6f, 6, 8}, {15.0f, 6, 8}, true, 15.6f},
        {"driving off", {15.8f, 2, 8}, {20, 2, 8}, false, 15.8f},
        {"driving along", {12.0f, 2, 8}, {20, 2, 8}, false, 12.25f},
        {"driving along the rim", {15.95f, 2, 8}, {20, 2, 9}, false, 15.95f},
    };
    for (const Case& c : cases) {
        Unit* u = w.place(*print, 1, c.from);
        if (c.push) {
            Unit* other = w.place(*print, 2, c.toward);
            u->interact(other, 1);
            w.world.removeUnit(other->getUUID());
        } else {
            u->move(1, c.toward, true);
        }
        EXPECT_NEAR(u->getPos().x, c.x, 1e-4) << c.what;
        // Stopped at the rim, a drive slides along it.
        if (!c.push && c.toward.z != c.from.z)
            EXPECT_GT(u->getPos().z, c.from.z) << c.what;
        w.world.removeUnit(u->getUUID());
    }
    EXPECT_FALSE(w.world.hasGroundBelow({-0.5f, 2, 8}, 100));
    EXPECT_TRUE(w.world.hasGroundBelow({0.5f, 2, 8}, 3));
    EXPECT_FALSE(w.world.hasGroundBelow({0.5f, 5, 8}, 3));
}

// A unit whose drive carries it up into the sector above meets the terrain
// there in the same tick: tested against the sector it left, it found no
// floor, fell back through the one-block floor it had climbed into and on
// out of the world (a scout chasing a flier overhead did).
TEST(UnitMove, ClimbingIntoTheSectorAboveMeetsItsFloor)
{
    UnitWorld w(1, 2, 1);
    // The only ground: a floor one block thick at y 16, the upper sector's bottom.
    fillBlocks(*w.world.getSector(0, 1, 0), {0, 0, 0}, {16, 1, 16}, 1);
    auto print = makePrint("Tracks", fourTracks(), {}, 1.0f, 1.0f);
    Unit* u = w.place(*print, 1, {8, 15.9f, 8});
    u->addOrder(new MoveOrder({8, 40, 8}, 0.1f));
    for (int t = 0; t < 20; ++t) {
        w.world.sectorAt(u->getPos())->tick(&w.world, 1);
        ASSERT_EQ(w.world.fellOff(false), 0) << "tick " << t;
        ASSERT_TRUE(w.world.hasGroundBelow(u->getPos(), INFINITY)) << "tick " << t << " y " << u->getPos().y;
    }
    EXPECT_GT(u->getPos().y, 16.0f);
}

// A flier is not carried out of the world: not by a wall at the world's
// edge pushing it outward (the terrain's push), nor by its own drive; one
// already outside may come back in.
TEST(UnitMove, FliersStayInsideTheWorld)
{
    UnitWorld w(1, 1, 1);
    // A wall one block thick at x 13, the flier's height.
    fillBlocks(*w.world.getSector(0, 0, 0), {13, 6, 0}, {14, 10, 16}, 1);
    UnitStats s = statsOf(1.0f);
    s.airPower = 1;
    auto print = statPrint("Wing", s);
    struct Case {
        const char* what;
        glm::vec3 from;
        glm::vec3 toward;  // a drive's destination; none: the terrain pushes
        bool inside;       // where it ends
    };
    const Case cases[] = {
        {"pushed by a wall over the edge", {15.2f, 8, 8}, glm::vec3(0.0f), true},
        {"driving over the edge", {15.5f, 8, 8}, {20, 8, 9}, true},
        {"driving over the top", {8, 15.5f, 4}, {8, 20, 4}, true},
        {"driving back in", {16.5f, 8, 4}, {10, 8, 4}, true},
        {"driving further out", {16.5f, 8, 4}, {20, 8, 4}, false},
    };
    for (const Case& c : cases) {
        Unit* u = w.place(*print, 1, c.from);
        if (c.toward == glm::vec3(0.0f))
            EXPECT_TRUE(w.world.getSector(0, 0, 0)->applyTerrainPhysics(1, u)) << c.what;
        else
            u->move(1, c.toward, true);
        EXPECT_EQ(w.world.holdsPoint(u->getPos()), c.inside) << c.what << " " << u->getPos().x << " " << u->getPos().y;
        w.world.removeUnit(u->getUUID());
    }
}

TEST(UnitAttack, TerrainBlocksOnlyWhenNearer)
{
    // Attacker at x 2, target at x 12 (10 away): a wall cell at x 6 blocks,
    // one at x 15 lies beyond the target and does not.
    struct Case {
        int wallX;   // -1: no wall
        bool attacks;
    } cases[] = {{-1, true}, {6, false}, {15, true}};
    for (const Case& c : cases) {
        UnitWorld w(1, 1, 1);
        if (c.wallX >= 0)
            fillBlocks(*w.world.getSector(0, 0, 0), {c.wallX, 6, 6}, {c.wallX + 1, 11, 11}, 1);
        auto print = armed(0, 20);
        auto targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0)});
        Unit* u = w.place(*print, 1, {2.5f, 8.5f, 8.5f});
        Unit* t = w.place(*targetPrint, 2, {12.5f, 8.5f, 8.5f});
        EXPECT_EQ(u->tryAttack(t, false), c.attacks) << c.wallX;
    }
}

TEST(UnitAttack, HuntingMinerDrains)
{
    UnitWorld w(1, 1, 1);
    auto miner = armed(1, 0, false, 0.5f);
    auto targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0)});
    Unit* u = w.place(*miner, 1, {4, 8, 8});
    Unit* enemy = w.place(*targetPrint, 2, {12, 8, 8});
    Unit* rock = w.place(*targetPrint, 0, {8, 8, 12});
    Unit* friendUnit = w.place(*targetPrint, 1, {8, 8, 4});
    EXPECT_FALSE(u->tryAttack(enemy, false));
    EXPECT_FALSE(u->tryAttack(rock, true));
    EXPECT_FALSE(u->tryAttack(friendUnit, true));
    EXPECT_TRUE(u->tryAttack(enemy, true));
    const ChannelOrder* o = frontChannel(u);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getAble(), miner->findAbility(AMine::kType, 1, false));
    EXPECT_EQ(o->getTarget(), enemy->getUUID());
}

// However its guns went, one by one in any order, a unit with none left has
// no damage and attacks nothing: a mortar's share is not exact in float, and
// a running sum kept a crumb of it.
TEST(UnitAttack, AUnitWithEveryGunShotAwayAttacksNothing)
{
    const glm::vec3 guns[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    int order[3] = {0, 1, 2};
    do {
        UnitWorld w(1, 1, 1);
        auto print = makePrint("Battery",
                               {int2Mod(int(ModKind::Mortar), 0, 0, 0), int2Mod(int(ModKind::BWep), 1, 0, 0),
                                int2Mod(int(ModKind::Mortar), 2, 0, 0), int2Mod(int(ModKind::Structure), 3, 0, 0)},
                               {new AAttack()});
        auto targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0)});
        Unit* u = w.place(*print, 1, {4, 8, 8});
        w.place(*targetPrint, 2, {10, 8, 8});
        ASSERT_GT(u->getStats().ldps, 0.0f);
        for (int i : order)
            u->removeMod(guns[i], 2, true);
        const std::string what = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        EXPECT_EQ(u->getStats().ldps, 0.0f) << what;
        EXPECT_EQ(u->getStats().hdps, 0.0f) << what;
        u->tick(1);
        EXPECT_EQ(u->getOrderSize(), 0) << what;
    } while (std::next_permutation(order, order + 3));
}

// A unit that died this frame stays listed until its sector's tick: an idle
// unit's search passes over it to the living enemy behind it.
TEST(UnitAttack, TheDeadAreNotOffered)
{
    UnitWorld w(1, 1, 1);
    auto print = armed(0, 10);
    auto targetPrint = makePrint("Target", {int2Mod(1, 0, 0, 0)});
    Unit* u = w.place(*print, 1, {4, 8, 8});
    Unit* dead = w.place(*targetPrint, 2, {6, 8, 8});
    Unit* living = w.place(*targetPrint, 2, {10, 8, 8});
    dead->removeMod(glm::vec3(0.0f), 2, true);
    ASSERT_FALSE(dead->isAlive());
    EXPECT_FALSE(u->tryAttack(dead, true));
    u->tick(1);
    const ChannelOrder* o = frontChannel(u);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getTarget(), living->getUUID());
}
