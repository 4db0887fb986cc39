#include "units/Unit.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "support/UnitWorld.h"
#include "units/Archive.h"
#include "units/Order.h"
#include "units/Structure.h"
#include "world/Effect.h"

namespace {
Module* at(int kind, int x, int y, int z, int size = 1)
{
    Module* m = int2Mod(kind, x, y, z);
    m->setSize(size);
    return m;
}

Archive* archive(int x, std::vector<std::string> names)
{
    auto* a = static_cast<Archive*>(int2Mod(3, x, 0, 0));
    for (const std::string& n : names)
        a->addName(n);
    return a;
}
}

// A point within √3 of two modules hits the one earlier in the list.
TEST(UnitCombat, TestHitTakesTheEarlierModule)
{
    UnitWorld w(2, 1, 2);
    auto print = makePrint("Pair", {at(1, 0, 0, 0), at(1, 1, 0, 0), at(1, 5, 0, 0)});
    Unit* u = w.place(*print, 1, glm::vec3(8.0f, 4.0f, 8.0f));
    const glm::vec3 c = u->getCenter();
    // Grid point (0.5, 0, 0): 0.25 from both (0,0,0) and (1,0,0).
    const glm::vec3 point = u->getPos() + glm::vec3(0.5f, 0.0f, 0.0f) - c;
    Module* hit = u->testHit(point);
    ASSERT_NE(hit, nullptr);
    for (Module* m : u->getBlocks())
        if (m->getPos().x <= 1.0f) {
            EXPECT_EQ(hit, m);
            break;
        }
    EXPECT_EQ(u->testHit(u->getPos() + glm::vec3(3.0f, 0.0f, 0.0f) - c), nullptr);
}

// Area damage: radius 0 at a module's own cell takes only it; a module
// covered by a nearer one on the line from the blast takes nothing.
TEST(UnitCombat, AreaDamageRespectsCover)
{
    UnitWorld w(2, 1, 2);
    auto print = makePrint("Row", {at(1, 2, 0, 0), at(1, 3, 0, 0), at(1, 4, 0, 0), at(1, 3, 2, 0)});
    Unit* u = w.place(*print, 1, glm::vec3(8.0f, 4.0f, 8.0f));
    const auto hpAt = [&](glm::vec3 cell) { return u->getMod(cell)->getHP(); };
    const float full = hpAt({3, 0, 0});
    const glm::vec3 toWorld = u->getPos() - u->getCenter() + glm::vec3(0.5f);

    u->doAOE(glm::vec3(3, 0, 0) + toWorld, 0.0f, Damage(1.0f));
    EXPECT_EQ(hpAt({3, 0, 0}), full - 1.0f);
    EXPECT_EQ(hpAt({2, 0, 0}), full);
    EXPECT_EQ(hpAt({4, 0, 0}), full);

    // From x 0.2 along the row: (2,0,0) shields (3,0,0) and (4,0,0); (3,2,0) is in the open.
    u->doAOE(glm::vec3(0.2f, 0, 0) + toWorld, 4.0f, Damage(1.0f));
    EXPECT_EQ(hpAt({2, 0, 0}), full - 1.0f);
    EXPECT_EQ(hpAt({3, 0, 0}), full - 1.0f);
    EXPECT_EQ(hpAt({4, 0, 0}), full);
    EXPECT_EQ(hpAt({3, 2, 0}), full - 1.0f);
}

// Upgrade: a resized module stays (off, resources kept, hit points
// rescaled); an archive whose names differ in order leaves, spilled.
TEST(UnitCombat, UpgradeKeepsResizesAndRemoves)
{
    UnitWorld w(2, 1, 2);
    auto from = makePrint("From", {at(9, 0, 0, 0, 1), at(1, 1, 0, 0), archive(2, {"A", "B"})});
    auto to = makePrint("To", {at(9, 0, 0, 0, 2), at(1, 1, 0, 0), archive(2, {"B", "A"})});
    Unit* u = w.place(*from, 1, glm::vec3(8.0f, 4.0f, 8.0f));
    Module* gun = u->getMod({0, 0, 0});
    const float carb = gun->getCarb(), hydro = gun->getHydro();
    const Module* arch = u->getMod({2, 0, 0});
    const float archC = arch->getCarb(), archH = arch->getHydro(), archHP = arch->getHP();
    const float hpBefore = u->getStats().hp;
    const float ldps = u->getStats().ldps;
    Sector& s = *w.world.getSector(0, 0, 0);
    const float spillC = s.getCarb(), spillH = s.getHydro();

    u->upgrade(to.get());
    EXPECT_EQ(u->getPrint(), to.get());
    EXPECT_EQ(u->getNumBlocks(), 2);
    EXPECT_EQ(u->getMod({0, 0, 0}), gun);
    EXPECT_EQ(gun->getSize(), 2);
    EXPECT_FALSE(gun->isOn());
    EXPECT_EQ(gun->getCarb(), carb);
    EXPECT_EQ(gun->getHydro(), hydro);
    EXPECT_FLOAT_EQ(gun->getHP(), gun->maxHP() * (carb + hydro) / (gun->maxCarb() + gun->maxHydro()));
    EXPECT_LT(u->getStats().ldps, ldps);
    EXPECT_EQ(u->getMod({2, 0, 0}), nullptr);
    EXPECT_FLOAT_EQ(u->getStats().hp, hpBefore - archHP);
    EXPECT_FLOAT_EQ(s.getCarb(), spillC + archC);
    EXPECT_FLOAT_EQ(s.getHydro(), spillH + archH);
    ASSERT_EQ(w.world.getEffects().size(), 1u);
    EXPECT_NE(dynamic_cast<const MineEffect*>(w.world.getEffects().front()), nullptr);
}

// An upgrade that resizes every gun switches them all off: the damage is
// summed afresh, so no crumb of a mortar's share is left to attack with.
TEST(UnitCombat, UpgradeResizingEveryGunLeavesNoDamage)
{
    const int M = int(ModKind::Mortar), B = int(ModKind::BWep), S = int(ModKind::Structure);
    UnitWorld w(1, 1, 1);
    auto from = makePrint("From", {at(M, 0, 0, 0), at(B, 1, 0, 0), at(M, 2, 0, 0), at(M, 3, 0, 0), at(S, 4, 0, 0)});
    auto to = makePrint("To", {at(M, 0, 0, 0, 2), at(B, 1, 0, 0, 2), at(M, 2, 0, 0, 2), at(M, 3, 0, 0, 2),
                               at(S, 4, 0, 0)});
    Unit* u = w.place(*from, 1, glm::vec3(8.0f, 4.0f, 8.0f));
    ASSERT_GT(u->getStats().ldps, 0.0f);
    u->upgrade(to.get());
    EXPECT_EQ(u->getStats().ldps, 0.0f);
    EXPECT_EQ(u->getStats().hdps, 0.0f);
}

// A finished mobile unit follows its rally point only with an empty queue,
// and forgets it either way; a fixed one keeps it.
TEST(UnitCombat, RepairFinishedRallyPoint)
{
    UnitWorld w(2, 1, 2);
    auto mobile = makePrint("Mobile", {at(2, 0, 0, 0)});
    auto fixed = makePrint("Fixed", {at(1, 0, 0, 0)});
    const glm::vec3 rally(20.0f, 2.0f, 20.0f);

    Unit* idle = w.place(*mobile, 1, glm::vec3(8.0f, 4.0f, 8.0f));
    idle->setRally(rally);
    idle->repairFinished();
    EXPECT_EQ(idle->getFrontOrderType(), int(OrderType::Move));
    EXPECT_EQ(idle->getRallyPoint(), glm::vec3(0.0f));

    Unit* busy = w.place(*mobile, 1, glm::vec3(8.0f, 4.0f, 12.0f));
    busy->addOrder(new WaitOrder(10));
    busy->setRally(rally);
    busy->repairFinished();
    EXPECT_EQ(busy->getOrderSize(), 1);
    EXPECT_EQ(busy->getRallyPoint(), glm::vec3(0.0f));

    Unit* base = w.place(*fixed, 1, glm::vec3(4.0f, 4.0f, 4.0f));
    base->setRally(rally);
    base->repairFinished();
    EXPECT_EQ(base->getOrderSize(), 0);
    EXPECT_EQ(base->getRallyPoint(), rally);

    // A negative x names a unit: the finished unit runs its command on it
    // (an ally it follows). A point in the grid's first column (x 0) is a
    // point; a rally unit that is gone gives nothing.
    struct Case {
        glm::vec3 rally;
        int order;
    } cases[] = {
        {{-1.0f, 0.0f, float(base->getUUID())}, int(OrderType::Follow)},
        {{0.0f, 2.0f, 9.0f}, int(OrderType::Move)},
        {{-1.0f, 0.0f, 99999.0f}, 0},
    };
    for (const Case& c : cases) {
        idle->clearOrders(true);
        idle->setRally(c.rally);
        idle->repairFinished();
        EXPECT_EQ(idle->getFrontOrderType(), c.order) << c.rally.x << ' ' << c.rally.z;
        if (c.order == int(OrderType::Move)) {
            EXPECT_EQ(static_cast<const MoveOrder*>(idle->peekFrontOrder())->getDest(), c.rally);
        }
        EXPECT_EQ(idle->getRallyPoint(), glm::vec3(0.0f));
    }
}

// Scrap piles: at most nine depots of 100 each, one layer of 3 x 3 cells,
// a seeded mix; an even draw with only carbon left draws again.
TEST(UnitCombat, ScrapPileDepots)
{
    struct Case {
        float carbon, hydrogen;
        int depots;
    };
    for (const Case c : {Case{1000, 1000, 9}, Case{150, 0, 1}, Case{100, 100, 0}}) {
        SCOPED_TRACE(testing::Message() << c.carbon << " " << c.hydrogen);
        seedRandom(11);
        float carbon = c.carbon, hydrogen = c.hydrogen;
        std::unique_ptr<Unit> pile(Unit::makeScrap(carbon, hydrogen));
        EXPECT_EQ(pile->getFaction(), 0);
        EXPECT_EQ(pile->getPrint()->getName(), "Scrap Pile");
        EXPECT_EQ(pile->getRadius(), 1.5f);
        ASSERT_EQ(pile->getNumBlocks(), c.depots);
        int carbonDepots = 0;
        float hp = 0;
        for (int n = 0; n < c.depots; ++n) {
            const Module* m = pile->getBlocks()[size_t(n)];
            EXPECT_EQ(m->getPos(), glm::vec3(float(n % 3), 0.0f, float(n / 3)));
            EXPECT_TRUE(m->getType() == int(ModKind::CDepot) || m->getType() == int(ModKind::HDepot));
            carbonDepots += m->getType() == int(ModKind::CDepot);
            EXPECT_EQ(m->getCarb() + m->getHydro(), 100.0f);
            hp += m->getHP();
        }
        EXPECT_EQ(pile->getStats().hp, hp);
        EXPECT_EQ(c.carbon - carbon, 100.0f * float(carbonDepots));
        EXPECT_EQ(c.hydrogen - hydrogen, 100.0f * float(c.depots - carbonDepots));
        if (c.depots == 9) {
            EXPECT_GE(carbon, 100.0f);
            EXPECT_GE(hydrogen, 100.0f);
            EXPECT_GT(carbonDepots, 0);
            EXPECT_LT(carbonDepots, 9);
        }
    }
    // The same seed gives the same pile.
    const auto kinds = [](uint32_t seed) {
        seedRandom(seed);
        float carbon = 1000, hydrogen = 1000;
        std::unique_ptr<Unit> pile(Unit::makeScrap(carbon, hydrogen));
        std::vector<int> k;
        for (const Module* m : pile->getBlocks())
            k.push_back(m->getType());
        return k;
    };
    EXPECT_EQ(kinds(5), kinds(5));
}
