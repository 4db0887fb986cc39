// What the computer player does when the plain way is closed: a wave that
// cannot reach the attack it answers, an attacker with no route to its
// target, a site nobody tends, a fixed builder whose next build point lies
// off the ground.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/Captain.h"
#include "support/ComputerPlayerWorld.h"
#include "support/WorldBuild.h"
#include "units/Ability.h"
#include "units/Order.h"

// A wave's unit with a route goes along it. With none (the attacker or
// the target across water): a wave answering an attack gathers where its
// first unit stands instead of answering for ever, and an attacker leaves
// the wave and defends home rather than holding the wave for ever.
TEST(AIFallback, AWaveUnitWithNoRouteNeitherAnswersNorAttacksForEver)
{
    for (bool answering : {true, false})
        for (bool linked : {true, false}) {
            ComputerPlayerWorld w;
            if (linked)
                linkBottomLayer(w.world);
            AI& ai = w.ready(1);
            auto gun = statPrint("gun", fighterStats());
            w.place(*gun, 2, {90, 2, 90});
            Unit* u = w.place(*gun, 1, {20, 2, 20});
            Captain wave(&ai);
            wave.setObjective(answering ? Captain::kGather : Captain::kAttackNearest);
            wave.addUnit(u->getUUID());
            if (answering)
                wave.orderDefence({91, 2, 91});
            testing::internal::CaptureStdout();
            wave.tick(1);
            testing::internal::GetCapturedStdout();
            const std::string what = std::string(answering ? "answering" : "attacking") + (linked ? " with" : " without");
            EXPECT_EQ(u->getOrderSize() > 0, linked) << what;
            EXPECT_EQ(wave.hasUnit(u->getUUID()), answering || linked) << what;
            EXPECT_EQ(ai.defender->hasUnit(u->getUUID()), !answering && !linked) << what;
            if (!answering)
                continue;
            EXPECT_EQ(wave.getObjective(), linked ? Captain::kAnswerAttack : Captain::kGather) << what;
            EXPECT_EQ(wave.getTargetPoint(), linked ? glm::vec3(90, 2, 90) : u->getPos()) << what;
        }
}

// An attacker with no way to any enemy goes home to defend and stays there
// while none opens: handed back to the waves at once, it formed a wave that
// set out, found no way and sent it home again, every other tick; nor does a
// stalled player send it out with all it has. Once a way opens it joins a
// wave again and sets out.
TEST(AIFallback, AnAttackerCutOffFromTheEnemyStaysHomeUntilAWayOpens)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "wave_size:1\nwave_go:1\naclose:1\n");
    auto gun = statPrint("gun", fighterStats(), {new AAttack()});
    ComputerPlayerWorld::catalogue(ai, gun.get(), fighterStats());
    w.place(*gun, 2, {90, 2, 90});
    w.world.getPlayer(2)->units = 1;
    Unit* tank = w.place(*gun, 1, {20, 2, 20});
    const int id = tank->getUUID();

    testing::internal::CaptureStdout();
    ai.addAssualt(tank);
    // Long enough for the stalled player (no builder) to send all it has.
    for (int i = 0; i < AI::kStallTicks + 2 * AI::kHelperPeriod; ++i)
        ai.tick(1);
    const int formedCutOff = ai.wavesSent;
    const bool homeCutOff = ai.defender->hasUnit(id);
    linkBottomLayer(w.world);
    for (int i = 0; i < 2 * AI::kHelperPeriod; ++i)
        ai.tick(1);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(formedCutOff, 1) << "no wave is formed for it while it has no way";
    EXPECT_TRUE(homeCutOff);
    EXPECT_FALSE(ai.defender->hasUnit(id)) << "a way opened";
    EXPECT_EQ(ai.wavesSent, 2);
    ASSERT_NE(ai.newestWave(), nullptr);
    EXPECT_TRUE(ai.newestWave()->hasUnit(id));
    EXPECT_TRUE(ai.newestWave()->wasSent());
    EXPECT_GT(tank->getOrderSize(), 0);
}

// A tank pressed against a wall on its sector's far border (units shoving
// past push it there) has its way to the enemy looked for from its own
// sector, not from the sector behind the wall: it attacks, instead of being
// sent home as cut off from the enemy for good.
TEST(AIFallback, AUnitAgainstAWallOnItsSectorBorderIsNotCutOff)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    // A wall between the sector columns x = 1 and x = 2: no link across it.
    PathMap& map = *w.world.getPathMap();
    for (int z = 0; z < w.world.getDepth(); ++z)
        for (auto [from, to] : {std::pair(1, 2), std::pair(2, 1)}) {
            std::vector<PathNode*>& ground = map.get(from, 0, z)->ground;
            std::erase(ground, map.get(to, 0, z));
        }
    AI& ai = w.ready(1);
    auto gun = statPrint("gun", fighterStats());
    w.place(*gun, 2, {8, 2, 20});
    Unit* u = w.place(*gun, 1, {31.995f, 2, 20});
    Captain wave(&ai);
    wave.setObjective(Captain::kAttackNearest);
    wave.addUnit(u->getUUID());
    testing::internal::CaptureStdout();
    wave.tick(1);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(u->getOrderSize(), 0);
    EXPECT_TRUE(wave.hasUnit(u->getUUID()));
    EXPECT_FALSE(ai.defender->hasUnit(u->getUUID()));
}

// A site that cannot build itself, with no idle helper: the nearest builder
// that drives leaves what it does for it, unless it is building, repairing
// or on its way to another site; then the next nearest goes.
TEST(AIFallback, AnUntendedSiteTakesTheNearestBusyMobileBuilder)
{
    enum Busy { kMoving, kBuilding, kRepairing, kOnItsWay, kFixed };
    struct Case {
        const char* what;
        Busy nearest;
        bool nearestGoes;
    };
    const Case cases[] = {
        {"driving somewhere", kMoving, true},
        {"building", kBuilding, false},
        {"repairing", kRepairing, false},
        {"on its way to another site", kOnItsWay, false},
        {"fixed", kFixed, false},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        AI& ai = w.ready(1);
        auto shell = statPrint("shell", fighterStats());
        auto builder = statPrint("builder", repairerStats(), {new ARepair(), new ABuild(shell.get())});
        UnitStats fixedStats = fixedRepairerStats();
        auto fixed = statPrint("fixed", fixedStats, {new ARepair(), new ABuild(shell.get())});
        const int shellType = ComputerPlayerWorld::catalogue(ai, shell.get(), fighterStats());
        const int builderType = ComputerPlayerWorld::catalogue(ai, builder.get(), repairerStats());
        const int fixedType = ComputerPlayerWorld::catalogue(ai, fixed.get(), fixedStats);
        Unit* site = w.place(*shell, 1, {40, 2, 40});
        Unit* other = w.place(*shell, 1, {20, 2, 20});
        Unit* near = w.place(c.nearest == kFixed ? *fixed : *builder, 1, {48, 2, 40});
        Unit* far = w.place(*builder, 1, {90, 2, 40});
        ai.builders = {{near->getUUID(), c.nearest == kFixed ? fixedType : builderType}, {far->getUUID(), builderType}};
        far->addOrder(new MoveOrder({90, 2, 90}, 0.1f));
        Ability* repair = near->getPrint()->getAbility(0);
        switch (c.nearest) {
        case kMoving: near->addOrder(new MoveOrder({48, 2, 90}, 0.1f)); break;
        case kBuilding:
            near->addOrder(new WaitOrder(100));
            near->setChannel(near->getPrint()->getAbility(1));
            break;
        case kRepairing:
            near->addOrder(new WaitOrder(100));
            near->setChannel(repair);
            break;
        case kOnItsWay:
            near->addOrder(new MoveOrder({20, 2, 30}, 0.1f));
            near->addOrder(new ChannelOrder(repair, other->getUUID(), {}));
            break;
        case kFixed: near->addOrder(new WaitOrder(100)); break;
        }
        const int nearOrders = near->getOrderSize();
        ai.underCons = {{site->getUUID(), shellType, AI::kAttacker}};
        ai.time = AI::kHelperPeriod;
        ai.manageConstruction();
        const Unit* goes = c.nearestGoes ? near : far;
        const Unit* stays = c.nearestGoes ? far : near;
        EXPECT_EQ(goes->getOrderSize(), 1) << c.what << ": what it did is dropped";
        EXPECT_EQ(frontTarget(*goes), site->getUUID()) << c.what;
        EXPECT_EQ(stays->getOrderSize(), c.nearestGoes ? 1 : nearOrders) << c.what;
        EXPECT_NE(frontTarget(*stays), site->getUUID()) << c.what;
    }
}

// A fixed builder whose site was destroyed at once turns its build point a
// quarter, and on past any quarter with no ground under it (the world's
// rim, a hole): its sites never fall out of the world. With ground only
// where it built, it stays there.
TEST(AIFallback, AFixedBuilderTurnsItsBuildPointOntoGround)
{
    struct Case {
        glm::vec3 pos;
        glm::vec3 offset;
        glm::vec3 turned;
        glm::ivec3 hole{-1};  // a floor block taken out
    };
    const Case cases[] = {
        {{40, 2, 40}, {3, -1.5f, 0}, {0, -1.5f, 3}},    // ground all round: a quarter
        {{2, 2, 40}, {0, -1.5f, 3}, {0, -1.5f, -3}},    // a quarter is off the world: a half
        {{2, 2, 2}, {0, -1.5f, 3}, {3, -1.5f, 0}},      // in the corner: three quarters
        {{2, 2, 2}, {3, -1.5f, 0}, {3, -1.5f, 0}, {2, 0, 5}},  // in the corner beside a hole: stays
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        if (c.hole.x >= 0)
            w.world.getSector(0, 0, 0)->removeBlock(c.hole.x, c.hole.y, c.hole.z);
        AI& ai = w.ready(1);
        auto base = statPrint("base", UnitStats{});
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), UnitStats{});
        Unit* b = w.place(*base, 1, c.pos);
        b->setBuildOffset(c.offset);
        ai.builders = {{b->getUUID(), baseType}};
        ai.time = 5000;
        ai.underCons = {{987654, baseType, AI::kMiner, 4900, b->getBuildLoc()}};
        ai.manageConstruction();
        EXPECT_EQ(b->getBuildOffset(), c.turned) << c.pos.x << " " << c.pos.z;
    }
}

// A wave's unit that gets nowhere on its way for long (a flier under a
// platform's rim, a tank against a cliff) takes a detour aside, a flier
// upward too, but not past a detour above where it is going; one that makes
// headway (a slow one as much as it can), or works where it stands, does not.
TEST(AIFallback, AWaveUnitStuckOnItsWayTakesADetour)
{
    enum Doing { kStuck, kMoving, kCreeping, kShooting };
    struct Case {
        const char* what;
        Doing doing;
        bool flier;
        float y;  // where it hangs once on its way
        bool climbs;
    };
    const Case cases[] = {
        {"stuck", kStuck, false, 2, false},
        {"stuck flier", kStuck, true, 2, true},
        {"stuck flier high above its goal", kStuck, true, 40, false},
        {"moving", kMoving, false, 2, false},
        {"slow and creeping on", kCreeping, false, 2, false},
        {"shooting", kShooting, false, 2, false},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        AI& ai = w.ready(1);
        UnitStats stats = fighterStats(c.doing == kCreeping ? 0.01f : 1.0f);
        stats.airPower = c.flier ? 1 : 0;
        auto gun = statPrint("gun", stats, {new AAttack()});
        w.place(*gun, 2, {90, 2, 90});
        Unit* u = w.place(*gun, 1, {20, 2, 20});
        testing::internal::CaptureStdout();
        Captain wave(&ai, Captain::kAttackNearest, 1, u->getPos());
        wave.setObjective(Captain::kAttackNearest);
        wave.addUnit(u->getUUID());
        wave.tick(1);
        if (u->getOrderSize() == 0) {
            testing::internal::GetCapturedStdout();
            ADD_FAILURE() << c.what << ": no order";
            continue;
        }
        const int before = u->peekFrontOrder()->getType();
        u->setPos(glm::vec3(20, c.y, 20));
        for (int t = 0; t <= Captain::kStuckTicks; ++t) {
            ai.time += 1;
            if (c.doing == kMoving)
                u->setPos(u->getPos() + glm::vec3(0.05f, 0, 0.05f));
            if (c.doing == kCreeping)
                u->setPos(u->getPos() + glm::vec3(0.006f, 0, 0));
            if (c.doing == kShooting)
                u->setChannel(u->getPrint()->getAbility(0));
            wave.tick(1);
        }
        testing::internal::GetCapturedStdout();
        const Order* front = u->peekFrontOrder();
        ASSERT_NE(front, nullptr) << c.what;
        if (c.doing != kStuck) {
            EXPECT_EQ(front->getType(), before) << c.what;
            continue;
        }
        ASSERT_EQ(front->getType(), int(OrderType::Move)) << c.what;
        const glm::vec3 to = static_cast<const MoveOrder*>(front)->getDest();
        EXPECT_LE(std::abs(to.x - u->getPos().x), Captain::kDetour) << c.what;
        EXPECT_LE(std::abs(to.z - u->getPos().z), Captain::kDetour) << c.what;
        EXPECT_EQ(to.y > u->getPos().y, c.climbs) << c.what;
        EXPECT_TRUE(wave.hasUnit(u->getUUID())) << c.what;
    }
}

// A walker's detour is taken only where ground lies under it all the way:
// not off the world's floor, nor down off a ledge it could not climb back.
TEST(AIFallback, AWalkersDetourKeepsToGround)
{
    UnitWorld w(2, 1, 1);
    Sector& s = *w.world.getSector(0, 0, 0);
    fillBlocks(s, {0, 0, 0}, {16, 1, 16}, 1);
    fillBlocks(s, {0, 1, 0}, {6, 8, 16}, 1);  // a ledge, its top at y 8
    struct Case {
        const char* what;
        glm::vec3 from, to;
        bool ground;
    };
    const Case cases[] = {
        {"along the floor", {8, 2, 8}, {15, 2, 2}, true},
        {"along the ledge", {3, 9, 2}, {3, 9, 14}, true},
        {"off the floor's far side", {8, 2, 8}, {24, 2, 8}, false},
        {"down off the ledge", {3, 9, 8}, {12, 9, 8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Captain::groundAllTheWay(c.from, c.to, 1.0f), c.ground) << c.what;
}

// A wave that has not grown for a long while (its player can build no more)
// counts as full and asks to set out; one that still grows waits to fill.
TEST(AIFallback, AWaveThatStoppedGrowingSetsOutWithWhatItHas)
{
    for (bool grows : {false, true}) {
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        AI& ai = w.ready(1, "wave_go:1\nrally_dist:0\n");
        auto gun = statPrint("gun", fighterStats());
        w.place(*gun, 2, {90, 2, 90});
        testing::internal::CaptureStdout();
        Captain wave(&ai, Captain::kAttackNearest, 5, {20, 2, 20});
        wave.addUnit(w.place(*gun, 1, {20, 2, 20})->getUUID());
        for (int t = 1; t <= Captain::kStaleTicks; ++t) {
            ai.time = t;
            if (grows && t == Captain::kStaleTicks / 2)
                wave.addUnit(w.place(*gun, 1, {22, 2, 20})->getUUID());
            wave.tick(1);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(wave.wasFilled(), !grows);
        EXPECT_EQ(wave.getObjective(), grows ? Captain::kGather : Captain::kAttackNearest);
    }
}

// An attacker with no way to its wave's target (a base where nothing of
// this player reaches) goes for the nearest enemy it can reach instead of
// leaving the wave.
TEST(AIFallback, AnAttackerWithNoWayToTheTargetTakesTheNearestEnemyItReaches)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    AI& ai = w.ready(1);
    auto gun = statPrint("gun", fighterStats());
    Unit* first = w.place(*gun, 2, {100, 40, 100});   // above the floor, in a sector no link enters
    Unit* reachable = w.place(*gun, 2, {60, 2, 60});
    Unit* u = w.place(*gun, 1, {20, 2, 20});
    Captain wave(&ai);
    wave.setObjective(Captain::kAttackFirst);
    wave.setTargetPlayer(2);
    wave.addUnit(u->getUUID());
    testing::internal::CaptureStdout();
    wave.tick(1);
    testing::internal::GetCapturedStdout();
    ASSERT_LT(first->getUUID(), reachable->getUUID());
    EXPECT_EQ(wave.getTargetPoint(), first->getPos());
    ASSERT_GT(u->getOrderSize(), 0);
    const Order* last = u->getOrders().back();
    ASSERT_EQ(last->getType(), int(OrderType::AttackMove));
    EXPECT_EQ(static_cast<const MoveOrder*>(last)->getDest(), reachable->getPos());
    EXPECT_TRUE(wave.hasUnit(u->getUUID()));
    EXPECT_FALSE(ai.defender->hasUnit(u->getUUID()));
}

namespace {

// The ability of the unit's front order when it is a channel on `target`.
int frontChannelOn(const Unit& u, int target)
{
    const Order* o = u.peekFrontOrder();
    if (!o || o->getType() != int(OrderType::Channel))
        return -1;
    const auto* c = static_cast<const ChannelOrder*>(o);
    return c->getTarget() == target && c->getAble() ? c->getAble()->getType() : -1;
}

} // namespace

// A damaged builder standing idle mends itself when its constructor works;
// one that lost it is helped by an idle assistant; a whole one is left be.
TEST(AIFallback, ADamagedIdleBuilderMendsItselfOrIsHelped)
{
    enum State { kWhole, kDamaged, kDamagedNoConstructor };
    for (State state : {kWhole, kDamaged, kDamagedNoConstructor}) {
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        AI& ai = w.ready(1);
        UnitStats baseStats = fixedRepairerStats();
        if (state == kDamagedNoConstructor)
            baseStats.repairRate = 0;
        auto base = statPrint("base", baseStats, {new ARepair()});
        auto mender = statPrint("mender", repairerStats(), {new ARepair()});
        Unit* b = w.place(*base, 1, {40, 2, 40});
        Unit* m = w.place(*mender, 1, {50, 2, 40});
        ai.builders = {{b->getUUID(), 0}};
        ai.assistant->addUnit(m->getUUID());
        if (state != kWhole)
            b->damage(2);
        ai.mendBuilders();
        const int self = frontChannelOn(*b, b->getUUID());
        const int helper = frontChannelOn(*m, b->getUUID());
        EXPECT_EQ(self, state == kDamaged ? ARepair::kType : -1) << state;
        EXPECT_EQ(helper, state == kDamagedNoConstructor ? ARepair::kType : -1) << state;
    }
}

// The unit at the head of the queue waits for a builder: one queued behind
// it would never be reached, so it moves to the front.
TEST(AIFallback, ABuilderQueuedBehindTheUnitWaitingForItMovesToTheFront)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto shell = statPrint("shell", fighterStats());
    auto builder = statPrint("builder", repairerStats(), {new ARepair(), new ABuild(shell.get())});
    auto miner = statPrint("miner", minerStats());
    const int shellType = ComputerPlayerWorld::catalogue(ai, shell.get(), fighterStats());
    const int builderType = ComputerPlayerWorld::catalogue(ai, builder.get(), repairerStats());
    const int minerType = ComputerPlayerWorld::catalogue(ai, miner.get(), minerStats());
    ai.race[static_cast<size_t>(builderType)].canBuild = {shellType};
    ai.buildQueue = {{shellType, AI::kAttacker}, {minerType, AI::kMiner}, {builderType, AI::kBuilder}};
    EXPECT_TRUE(ai.queueBuilderOf(shellType));
    ASSERT_EQ(ai.buildQueue.size(), 3u);
    EXPECT_EQ(ai.buildQueue[0].type, builderType);
    EXPECT_EQ(ai.buildQueue[1].type, shellType);
    EXPECT_EQ(ai.buildQueue[2].type, minerType);
}

// A site with a working constructor that chases an enemy of its own accord
// goes back to building itself; one that is shot at fights back.
TEST(AIFallback, ASiteLeavesAChaseToBuildItselfUnlessShotAt)
{
    for (bool shotAt : {false, true}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        UnitStats stats = fighterStats();
        stats.repairRate = 0.1f;
        auto tank = statPrint("tank", stats, {new AAttack(), new ARepair()});
        const int type = ComputerPlayerWorld::catalogue(ai, tank.get(), stats);
        Unit* site = w.place(*tank, 1, {40, 2, 40});
        site->addOrder(new WaitOrder(100));
        site->setChannel(site->getPrint()->getAbility(0));
        if (shotAt)
            site->damage(0.5f);
        ai.underCons = {{site->getUUID(), type, AI::kAttacker}};
        ai.manageConstruction();
        EXPECT_EQ(frontChannelOn(*site, site->getUUID()), shotAt ? -1 : ARepair::kType) << shotAt;
    }
}

// A finished unit waiting for its upgrade that comes under fire takes its
// planned role at once: the attacker joins a wave, its upgrade and its
// reserve are given up.
TEST(AIFallback, AUnitWaitingForItsUpgradeJoinsAWaveWhenShotAt)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "wave_size:3\n");
    auto tank = statPrint("tank", fighterStats());
    auto scout = statPrint("scout", fighterStats(), {new AUpgrade(tank.get())});
    const int scoutType = ComputerPlayerWorld::catalogue(ai, scout.get(), fighterStats());
    const int tankType = ComputerPlayerWorld::catalogue(ai, tank.get(), fighterStats());
    w.place(*scout, 2, {90, 2, 90});
    Unit* u = w.place(*scout, 1, {20, 2, 20});
    ai.underCons = {{u->getUUID(), scoutType, AI::kAttacker, 0, u->getPos(), true}};
    ai.upgradeQueue.emplace(scoutType, tankType);
    ai.exCarb = 10;
    ai.exHydro = 10;
    testing::internal::CaptureStdout();
    u->damage(1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ai.underCons.empty());
    EXPECT_TRUE(ai.upgradeQueue.empty());
    ASSERT_NE(ai.newestWave(), nullptr);
    EXPECT_TRUE(ai.newestWave()->hasUnit(u->getUUID()));
    EXPECT_EQ(ai.wavesSent, 1);
}
