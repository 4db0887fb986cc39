// Units under construction, roles, waves, the help list and target micro.
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/Captain.h"
#include "ai/Equate.h"
#include "ai/PathMap.h"
#include "engine/Random.h"
#include "support/ComputerPlayerWorld.h"
#include "units/Ability.h"
#include "units/Module.h"
#include "units/Order.h"

namespace {

// Player 1's computer player with a site that cannot build itself at
// (40, 2, 40) and a repairer design; the floor's sectors linked or not.
struct SiteWorld {
    explicit SiteWorld(bool linked)
    {
        if (linked)
            linkBottomLayer(w.world);
        shellType = ComputerPlayerWorld::catalogue(ai, shell.get(), fighterStats());
        site = w.place(*shell, 1, {40, 2, 40});
    }
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    std::unique_ptr<BluePrint> shell = statPrint("shell", fighterStats());
    std::unique_ptr<BluePrint> mender = statPrint("mender", repairerStats(), {new ARepair()});
    int shellType = 0;
    Unit* site = nullptr;
};

} // namespace

TEST(AIConstruction, AVanishedSiteReleasesItsCostOnceAndTheNextIsSeen)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto site = statPrint("site", repairerStats(), {new ARepair()});
    const int type = ComputerPlayerWorld::catalogue(ai, site.get(), repairerStats(), 30, 20);
    Unit* u = w.place(*site, 1, {40, 2, 40});
    ai.underCons = {{987654, type, AI::kMiner}, {u->getUUID(), type, AI::kMiner}};
    ai.exCarb = 10;
    ai.exHydro = 50;
    ai.manageConstruction();
    EXPECT_EQ(ai.exCarb, -20) << "no lower limit on this path";
    EXPECT_EQ(ai.exHydro, 30);
    ASSERT_EQ(ai.underCons.size(), 1u);
    // The entry after the vanished one was examined in the same tick: the
    // site with a working constructor builds itself.
    EXPECT_EQ(u->getOrderSize(), 1);
    EXPECT_EQ(frontTarget(*u), u->getUUID());
    ai.manageConstruction();
    EXPECT_EQ(ai.exCarb, -20);
}

// What a site releases when it is lost is what was reserved for it: a scout
// upgraded into a tank reserves the tank, and a unit no build planned is
// its own type, not the start design's.
TEST(AIConstruction, ASiteReleasesWhatWasReservedForIt)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto scout = statPrint("scout", fighterStats());
    auto tank = statPrint("tank", fighterStats(), {}, 2, 2);
    tank->add(new StatModule(1, 0, 0, fighterStats()));
    ASSERT_NE(tank->getCarbCost(), scout->getCarbCost());
    const auto entry = [&](const std::unique_ptr<BluePrint>& p) {
        return ComputerPlayerWorld::catalogue(ai, p.get(), fighterStats(), float(p->getCarbCost()),
                                              float(p->getHydroCost()));
    };
    const int scoutType = entry(scout);
    const int tankType = entry(tank);

    // A scout begun (its reserve taken) and now upgraded into a tank.
    Unit* upgraded = w.place(*tank, 1, {40, 2, 40});
    ai.underCons = {{upgraded->getUUID(), scoutType, AI::kAttacker}};
    ai.exCarb = scout->getCarbCost();
    ai.exHydro = scout->getHydroCost();
    ai.upgradeQueue = {{scoutType, tankType}};
    Unit* unplanned = w.place(*scout, 1, {60, 2, 40});
    testing::internal::CaptureStdout();
    ai.addUnit(unplanned);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ai.underCons.size(), 2u);
    EXPECT_EQ(ai.underCons[1].type, scoutType) << "an unplanned unit keeps its own type";
    EXPECT_EQ(ai.underCons[1].purpose, AI::kByStats);
    EXPECT_EQ(ai.exCarb, 2 * scout->getCarbCost());

    ai.upgradeUnit(upgraded);
    EXPECT_EQ(ai.underCons[0].type, tankType);
    EXPECT_EQ(ai.exCarb, tank->getCarbCost() + scout->getCarbCost());
    EXPECT_EQ(ai.exHydro, tank->getHydroCost() + scout->getHydroCost());
    EXPECT_TRUE(ai.upgradeQueue.empty());

    // Both lost: nothing stays reserved.
    ai.underCons[0].id = 987654;
    ai.underCons[1].id = 987655;
    ai.manageConstruction();
    EXPECT_EQ(ai.exCarb, 0);
    EXPECT_EQ(ai.exHydro, 0);
}

// A finished unit waiting for its upgrade is ordered once, and again when
// something (a fight) took the order from its queue.
TEST(AIConstruction, AUnitWaitingForItsUpgradeIsOrderedAgain)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto tank = statPrint("tank", fighterStats());
    auto scout = statPrint("scout", fighterStats(), {new AUpgrade(tank.get())});
    const int scoutType = ComputerPlayerWorld::catalogue(ai, scout.get(), fighterStats());
    const int tankType = ComputerPlayerWorld::catalogue(ai, tank.get(), fighterStats());
    Unit* u = w.place(*scout, 1, {40, 2, 40});
    ai.underCons = {{u->getUUID(), scoutType, AI::kAttacker}};
    ai.upgradeQueue = {{scoutType, tankType}};
    const auto upgrades = [&] {
        int n = 0;
        for (const Order* o : u->getOrders())
            n += o->getType() == int(OrderType::Channel) && static_cast<const ChannelOrder*>(o)->getAble() &&
                 static_cast<const ChannelOrder*>(o)->getAble()->getType() == AUpgrade::kType;
        return n;
    };
    ai.finishUnit(u);
    EXPECT_EQ(upgrades(), 1);
    ASSERT_EQ(ai.underCons.size(), 1u);
    EXPECT_TRUE(ai.underCons[0].upgrading);
    ai.finishUnit(u);  // a helper's repair finishing it again
    EXPECT_EQ(upgrades(), 1) << "never twice";
    u->clearOrders(true);
    ai.manageConstruction();
    EXPECT_EQ(upgrades(), 1);
    EXPECT_EQ(ai.underCons.size(), 1u);
}

// One waiting for its upgrade that takes up a fight of its own (an enemy
// came within its guns' reach) is needed as it is: it takes its role now,
// and what was reserved and planned for the upgrade is let go.
TEST(AIConstruction, AUnitWaitingForItsUpgradeThatFightsTakesItsRole)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "wave_size:3");
    auto tank = statPrint("tank", fighterStats());
    auto scout = statPrint("scout", fighterStats(), {new AUpgrade(tank.get()), new AAttack()});
    const int scoutType = ComputerPlayerWorld::catalogue(ai, scout.get(), fighterStats());
    const int tankType = ComputerPlayerWorld::catalogue(ai, tank.get(), fighterStats());
    Unit* u = w.place(*scout, 1, {40, 2, 40});
    ai.underCons = {{u->getUUID(), scoutType, AI::kAttacker}};
    ai.upgradeQueue = {{scoutType, tankType}};
    ai.exCarb = scout->getCarbCost();
    ai.exHydro = scout->getHydroCost();
    ai.finishUnit(u);
    ai.manageConstruction();
    ASSERT_EQ(ai.underCons.size(), 1u) << "waits for its upgrade";

    u->setChannel(scout->getAbility(1));
    testing::internal::CaptureStdout();
    ai.manageConstruction();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ai.underCons.empty());
    EXPECT_TRUE(ai.upgradeQueue.empty());
    EXPECT_EQ(ai.exCarb, 0);
    EXPECT_EQ(ai.exHydro, 0);
    ASSERT_NE(ai.newestWave(), nullptr);
    EXPECT_TRUE(ai.newestWave()->hasUnit(u->getUUID()));
}

TEST(AIConstruction, FinishingNeverTakesTheReserveBelowZero)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto gun = makePrint("gun", {int2Mod(int(ModKind::BWep), 0, 0, 0)});
    const int type = ComputerPlayerWorld::catalogue(ai, gun.get(), fighterStats());
    Unit* u = w.place(*gun, 1, {40, 2, 40});
    ai.underCons = {{u->getUUID(), type, AI::kDefence}};
    ai.exCarb = 3;
    ai.exHydro = 1000;
    ai.finishUnit(u);
    EXPECT_EQ(ai.exCarb, 0);
    EXPECT_EQ(ai.exHydro, 1000 - gun->getHydroCost());
    EXPECT_TRUE(ai.underCons.empty());
    ai.finishUnit(u);  // no longer under construction: nothing
    EXPECT_EQ(ai.exHydro, 1000 - gun->getHydroCost());
}

// Two sites of a design whose cost is an int's limit: the reserve holds both
// whole costs, and finishing one releases that one's.
TEST(AIConstruction, TheReserveHoldsSitesOfTheCostliestDesigns)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    Module* block = int2Mod(int(ModKind::Structure), 0, 0, 0);
    block->setSize(64);
    auto huge = makePrint("huge", {block});
    ASSERT_EQ(huge->getCarbCost(), INT_MAX);
    ComputerPlayerWorld::catalogue(ai, huge.get(), fighterStats());
    Unit* first = w.place(*huge, 1, {40, 2, 40});
    Unit* second = w.place(*huge, 1, {60, 2, 40});
    testing::internal::CaptureStdout();
    ai.addUnit(first);
    ai.addUnit(second);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ai.exCarb, 2 * int64_t{INT_MAX});
    ai.finishUnit(first);
    EXPECT_EQ(ai.exCarb, int64_t{INT_MAX});
    EXPECT_EQ(ai.underCons.size(), 1u);
}

TEST(AIRoles, AStaticBuilderBuildsTowardItsSectorsCentre)
{
    struct Case {
        glm::vec3 pos;
        glm::vec3 offset;
    };
    // Flat radius 3, height 2: out to 5, down 3.
    const float h = std::sqrt(0.5f) * 5;
    for (const Case& c : {Case{{21, 3, 37}, {h, -3, h}}, Case{{24, 8, 40}, {5, -3, 0}}, Case{{30, 1, 40}, {-5, -3, 0}}}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        auto product = statPrint("product", fighterStats(0));
        auto base = statPrint("base", UnitStats{}, {new ABuild(product.get())}, 2, 3);
        const int type = ComputerPlayerWorld::catalogue(ai, base.get(), UnitStats{});
        ai.race[size_t(type)].canBuild = {ComputerPlayerWorld::catalogue(ai, product.get(), fighterStats(0))};
        Unit* u = w.place(*base, 1, c.pos);
        testing::internal::CaptureStdout();
        ai.assignUnit(u, AI::kDefence);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "builder added " + std::to_string(u->getUUID()) + " " + std::to_string(type) + "\n");
        ASSERT_EQ(ai.builders.size(), 1u);
        EXPECT_EQ(ai.builders[0].id, u->getUUID());
        const glm::vec3 off = u->getBuildOffset();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(off[i], c.offset[i], 1e-5f) << c.pos.x << " axis " << i;
        EXPECT_EQ(ai.miner->size() + ai.assistant->size() + ai.defender->size(), 0) << "a defence joins no group";
    }
}

TEST(AIRoles, NewWavesTakeTheirSizeObjectiveAndHome)
{
    struct Case {
        const char* what;
        std::string tuning;
        int size;
        int objective;
        bool builder;        // a static builder at (37, 20, 70), sector (2, 1, 4)
        glm::vec3 rally;
    };
    // With no builder the wave's home is where the unit that starts it
    // stands (40, 2, 40), not the world's corner, which its units may
    // never reach.
    const glm::vec3 unitCell(40, 8, 40), builderCell(40, 24, 72);
    const std::vector<Case> cases = {
        {"size 2.9 is 2; all scores 0: the base first; no builders: home is the unit", "wave_size:2.9\n", 2,
         Captain::kAttackBase, false, unitCell},
        {"a negative size counts as 1", "wave_size:-3\naweak:1\n", 1, Captain::kAttackWeakest, false, unitCell},
        {"a size that is not a number counts as 1", "wave_size:0 0 /\nastrong:2\naweak:2\n", 1,
         Captain::kAttackStrongest, false, unitCell},
        {"a score that is not a number never wins", "wave_size:1\nabase:0 0 /\n", 1, Captain::kAttackNearest,
         false, unitCell},
        {"home is the static builder", "wave_size:1\nafirst:1\n", 1, Captain::kAttackFirst, true, builderCell},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1, c.tuning + "wave_go:1\n");
        auto gun = statPrint("gun", fighterStats());
        const int gunType = ComputerPlayerWorld::catalogue(ai, gun.get(), fighterStats());
        if (c.builder) {
            auto base = statPrint("base", UnitStats{});
            const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), UnitStats{});
            ai.builders.push_back({w.place(*base, 1, {37, 20, 70})->getUUID(), baseType});
        }
        w.place(*gun, 2, {100, 2, 100});  // something to aim at
        Unit* u = w.place(*gun, 1, {40, 2, 40});
        ASSERT_EQ(ai.findData(gun.get()), gunType);
        testing::internal::CaptureStdout();
        ai.addAssualt(u);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(ai.assault.size(), 1u) << c.what;
        Captain& wave = *ai.assault.front();
        EXPECT_EQ(ai.wavesSent, 1) << c.what;
        EXPECT_EQ(wave.getWaveSize(), c.size) << c.what;
        EXPECT_EQ(wave.getObjective(), Captain::kGather) << c.what;
        EXPECT_EQ(wave.getTargetPoint(), c.rally) << c.what;
        // Full (with one unit or at once for size 1) and told to go: it takes its objective.
        if (c.size > 1)
            wave.addUnit(u->getUUID());
        wave.tick(1);
        EXPECT_EQ(wave.getObjective(), c.objective) << c.what;
    }
}

TEST(AIRoles, DamageCallsGatheringWavesUnlessTheUnitIsOnItsWay)
{
    for (bool onItsWay : {true, false}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        auto gun = statPrint("gun", fighterStats(), {new AAttack()});
        Unit* gatherer = w.place(*gun, 1, {20, 2, 20});
        Unit* attacker = w.place(*gun, 1, {40, 2, 40});
        Unit* bystander = w.place(*gun, 1, {60, 2, 60});
        w.place(*gun, 2, {70, 2, 60});
        ai.assault.push_front(std::make_unique<Captain>(&ai));
        ai.assault.front()->setObjective(Captain::kGather);
        ai.assault.front()->addUnit(gatherer->getUUID());
        ai.assault.push_front(std::make_unique<Captain>(&ai));
        ai.assault.front()->setObjective(Captain::kAttackNearest);
        ai.assault.front()->addUnit(attacker->getUUID());

        Unit* hit = onItsWay ? attacker : bystander;
        ai.unitAttacked(hit);
        EXPECT_EQ(ai.needsHelp, AI::IdSet{hit->getUUID()});
        EXPECT_EQ(ai.assault.back()->getObjective(), onItsWay ? Captain::kGather : Captain::kAnswerAttack);
        EXPECT_EQ(ai.assault.front()->getObjective(), Captain::kAttackNearest);
        if (!onItsWay) {
            EXPECT_EQ(ai.assault.back()->getTargetPoint(), glm::vec3(70, 2, 60)) << "the enemy nearest the hit";
        }
    }
}

// A wave unit that lost its guns or its drive is no use at the front: one
// with a working constructor mends itself and stays; one that can only
// drive goes home to a new gathering wave; one that can do neither stays.
TEST(AIRoles, WaveUnitsThatCannotFightMendOrGoHome)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "wave_size:3\n");
    UnitStats driver;
    driver.speed = 1;
    UnitStats wreck;
    auto gun = statPrint("gun", fighterStats(), {new AAttack()});
    auto mendable = statPrint("mendable", repairerStats(), {new ARepair()});
    auto disarmed = statPrint("disarmed", driver);
    auto stuck = statPrint("stuck", wreck);
    for (BluePrint* p : {gun.get(), mendable.get(), disarmed.get(), stuck.get()})
        ComputerPlayerWorld::catalogue(ai, p, p->genStats());
    w.place(*gun, 2, {100, 2, 100});
    Unit* mender = w.place(*mendable, 1, {22, 2, 20});
    Unit* walker = w.place(*disarmed, 1, {24, 2, 20});
    Unit* wrecked = w.place(*stuck, 1, {26, 2, 20});
    ai.assault.push_front(std::make_unique<Captain>(&ai));
    Captain& wave = *ai.assault.front();
    wave.setObjective(Captain::kAttackNearest);
    for (Unit* u : {mender, walker, wrecked})
        wave.addUnit(u->getUUID());

    testing::internal::CaptureStdout();
    wave.tick(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frontTarget(*mender), mender->getUUID()) << "it mends itself";
    EXPECT_TRUE(wave.hasUnit(mender->getUUID()));
    EXPECT_FALSE(wave.hasUnit(walker->getUUID()));
    ASSERT_EQ(ai.assault.size(), 2u);
    EXPECT_TRUE(ai.newestWave()->hasUnit(walker->getUUID()));
    EXPECT_EQ(ai.newestWave()->getObjective(), Captain::kGather);
    EXPECT_TRUE(wave.hasUnit(wrecked->getUUID()));
    EXPECT_EQ(wrecked->getOrderSize(), 0);
}

// With no unit that can drive to a site that cannot build itself, a fixed
// builder whose reach holds the site takes it: after another site it tends,
// but in place of mending itself, which under fire would never end. A site
// out of every reach that can drive goes to the nearest fixed builder.
TEST(AIConstruction, ASiteNoHelperCanReachIsTakenByAFixedBuilder)
{
    // Out of reach and building itself: without a constructor that order
    // does nothing, and the site drops it to drive to the builder.
    enum class Case { MendingItself, TendingAnotherSite, OutOfReach, OutOfReachBuildingItself };
    for (Case c : {Case::MendingItself, Case::TendingAnotherSite, Case::OutOfReach, Case::OutOfReachBuildingItself}) {
        SCOPED_TRACE(int(c));
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        UnitStats fixedRepairer;
        fixedRepairer.repairRate = 0.2f;
        auto base = statPrint("base", fixedRepairer, {new ARepair()});
        auto shell = statPrint("shell", fighterStats());
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), fixedRepairer);
        const int shellType = ComputerPlayerWorld::catalogue(ai, shell.get(), fighterStats());
        Unit* b = w.place(*base, 1, {40, 2, 40});
        const bool outOfReach = c == Case::OutOfReach || c == Case::OutOfReachBuildingItself;
        Unit* site = w.place(*shell, 1, {outOfReach ? 80.0f : 43.0f, 2, 40});
        Unit* other = w.place(*shell, 1, {40, 2, 80});
        if (c == Case::OutOfReachBuildingItself)
            site->addOrder(new ChannelOrder(base->getAbility(0), site->getUUID(), {}));
        const int present = c == Case::TendingAnotherSite ? other->getUUID() : b->getUUID();
        b->addOrder(new ChannelOrder(base->getAbility(0), present, {}));
        ai.builders = {{b->getUUID(), baseType}};
        ai.underCons = {{site->getUUID(), shellType, AI::kAttacker}, {other->getUUID(), shellType, AI::kAttacker}};
        ai.time = AI::kHelperPeriod;
        ai.manageConstruction();
        switch (c) {
        case Case::MendingItself:
            ASSERT_EQ(b->getOrderSize(), 1);
            EXPECT_EQ(frontTarget(*b), site->getUUID());
            break;
        case Case::TendingAnotherSite: {
            ASSERT_EQ(b->getOrderSize(), 2);
            EXPECT_EQ(frontTarget(*b), other->getUUID());
            const auto* last = static_cast<const ChannelOrder*>(b->getOrders().back());
            EXPECT_EQ(last->getTarget(), site->getUUID()) << "after its present work";
            EXPECT_EQ(site->getOrderSize(), 0);
            break;
        }
        case Case::OutOfReach:
        case Case::OutOfReachBuildingItself: {
            EXPECT_EQ(b->getOrderSize(), 1);
            EXPECT_NE(frontTarget(*site), site->getUUID());
            ASSERT_GT(site->getOrderSize(), 0);
            const Order* last = site->getOrders().back();
            ASSERT_EQ(last->getType(), int(OrderType::ProxMove));
            EXPECT_EQ(static_cast<const ProxMoveOrder*>(last)->getTarget(), b->getUUID());
            break;
        }
        }
    }
}

// A site that has stood long with a helper on the way (a mender from across
// the world, one stuck short of it) also takes an idle base that has it in
// reach; one with a helper at work within reach does only while it is shot
// at, its work eaten by the fire.
TEST(AIConstruction, AnIdleBaseBesideASlowSiteJoinsItsHelper)
{
    struct Case {
        const char* what;
        int time;          // since the site was begun
        bool atWork;       // the mender stands beside the site, else comes from afar
        bool shotAt;
        bool baseJoins;
        bool edging = false;  // the mender came near but still edges toward the site
    };
    const std::vector<Case> cases = {
        {"a young site waits for the one on its way", AI::kHelperPeriod, false, false, false},
        {"an old site takes the base too", AI::kSlowSite, false, false, true},
        {"one at work within reach is left to it", AI::kSlowSite, true, false, false},
        {"unless the site is shot at", AI::kSlowSite, true, true, true},
        {"one edging beside it, hemmed in, is not at work", AI::kSlowSite, false, false, true, true},
    };
    for (const Case& c : cases) {
        SiteWorld sw(true);
        auto& [w, ai, shell, mender, shellType, site] = sw;
        UnitStats fixedRepairer;
        fixedRepairer.repairRate = 0.2f;
        auto base = statPrint("base", fixedRepairer, {new ARepair()});
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), fixedRepairer);
        Unit* b = w.place(*base, 1, {43, 2, 40});
        Unit* helper = w.place(*mender, 1, {c.edging ? 49.0f : c.atWork ? 37.0f : 90.0f, 2, 40});
        if (c.edging)
            helper->addOrder(new ProxMoveOrder(site->getUUID(), 1));
        helper->addOrder(new ChannelOrder(mender->getAbility(0), site->getUUID(), {}));
        ai.assistant->addUnit(helper->getUUID());
        ai.builders = {{b->getUUID(), baseType}};
        ai.underCons = {{site->getUUID(), shellType, AI::kAttacker, 0}};
        if (c.shotAt)
            site->damage(1.0f);
        ai.time = c.time;
        ai.manageConstruction();
        EXPECT_EQ(helper->getOrders().back()->getType(), int(OrderType::Channel)) << c.what;
        EXPECT_EQ(static_cast<const ChannelOrder*>(helper->getOrders().back())->getTarget(), site->getUUID()) << c.what;
        EXPECT_EQ(frontTarget(*b), c.baseJoins ? site->getUUID() : 0) << c.what;
    }
}

// A site that cannot build itself (a fresh one, a scout just upgraded into a
// tank) is in need, and an idle unit that can repair is sent to it, once.
// An assistant that can no longer drive or repair is let go and not counted.
TEST(AIConstruction, ASiteWithoutAConstructorGetsAHelper)
{
    SiteWorld sw(true);
    auto& [w, ai, shell, mender, shellType, site] = sw;
    auto wreck = statPrint("wreck", UnitStats{}, {new ARepair()});
    Unit* far = w.place(*mender, 1, {90, 2, 40});
    Unit* near = w.place(*mender, 1, {50, 2, 40});
    Unit* broken = w.place(*wreck, 1, {42, 2, 40});
    for (Unit* u : {far, near, broken})
        ai.assistant->addUnit(u->getUUID());
    EXPECT_EQ(ai.countAssists(), 2);
    ai.underCons = {{site->getUUID(), shellType, AI::kAttacker}};

    ai.time = AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(ai.needsHelp.count(site->getUUID()), 1u);
    EXPECT_EQ(frontTarget(*near), site->getUUID()) << "the nearest that can repair";
    EXPECT_EQ(far->getOrderSize(), 0);
    EXPECT_EQ(broken->getOrderSize(), 0);
    near->clearOrders(true);
    near->addOrder(new MoveOrder({60, 2, 40}, 0.1f));
    near->addOrder(new ChannelOrder(mender->getAbility(0), site->getUUID(), {}));
    ai.time = 2 * AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(far->getOrderSize(), 0) << "one is on its way";

    testing::internal::CaptureStdout();
    ai.assistant->tick(1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ai.assistant->hasUnit(broken->getUUID()));
    EXPECT_EQ(ai.assistant->size(), 2);
}

// A site that cannot build itself matters more than a finished unit's
// dents: with no helper idle, the nearest assistant mending a finished unit
// leaves it for the site; one tending another site keeps to it.
TEST(AIConstruction, AnAssistantMendingAFinishedUnitLeavesItForASite)
{
    SiteWorld sw(true);
    auto& [w, ai, shell, mender, shellType, site] = sw;
    Unit* otherSite = w.place(*shell, 1, {40, 2, 90});
    Unit* finished = w.place(*shell, 1, {100, 2, 40});
    Unit* healer = w.place(*mender, 1, {70, 2, 40});
    Unit* builderOfOther = w.place(*mender, 1, {45, 2, 40});
    healer->addOrder(new ChannelOrder(mender->getAbility(0), finished->getUUID(), {}));
    builderOfOther->addOrder(new ChannelOrder(mender->getAbility(0), otherSite->getUUID(), {}));
    ai.assistant->addUnit(builderOfOther->getUUID());
    ai.assistant->addUnit(healer->getUUID());
    ai.underCons = {{site->getUUID(), shellType, AI::kAttacker}, {otherSite->getUUID(), shellType, AI::kAttacker}};
    ai.time = AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(healer->getOrderSize(), 1);
    EXPECT_EQ(frontTarget(*healer), site->getUUID());
    EXPECT_EQ(frontTarget(*builderOfOther), otherSite->getUUID());
}

// A helper goes only where a path leads (a mender under the ledge a site
// stands on would drive for ever); one sent that has not come after a long
// while is let go for that site and another is sent.
TEST(AIConstruction, HelpersGoWhereAPathLeadsAndAnotherComesWhenOneNeverDoes)
{
    SiteWorld sw(false);
    auto& [w, ai, shell, mender, shellType, site] = sw;
    Unit* first = w.place(*mender, 1, {70, 2, 40});
    ai.assistant->addUnit(first->getUUID());
    ai.underCons = {{site->getUUID(), shellType, AI::kAttacker}};
    ai.time = AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(first->getOrderSize(), 0) << "no link between the sectors";

    linkBottomLayer(w.world);
    ai.manageConstruction();
    EXPECT_EQ(frontTarget(*first), site->getUUID());
    Unit* second = w.place(*mender, 1, {90, 2, 40});
    ai.assistant->addUnit(second->getUUID());
    ai.time += AI::kHelperPatience;
    ai.manageConstruction();
    EXPECT_EQ(second->getOrderSize(), 0) << "the first is still on time";

    ai.time += AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(first->getOrderSize(), 0) << "it never came";
    EXPECT_EQ(frontTarget(*second), site->getUUID());
    ai.time += AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(first->getOrderSize(), 0) << "not sent to that site again";
}

// A site that builds itself does so at its own slow rate, and under fire
// barely grows: once it has stood a while an idle helper is sent as well.
TEST(AIConstruction, ASiteBuildingItselfForLongGetsAHelperToo)
{
    SiteWorld sw(true);
    auto& [w, ai, shell, mender, shellType, site] = sw;
    auto slow = statPrint("slow site", repairerStats(), {new ARepair()});
    const int slowType = ComputerPlayerWorld::catalogue(ai, slow.get(), repairerStats());
    Unit* s = w.place(*slow, 1, {40, 2, 60});
    Unit* helper = w.place(*mender, 1, {60, 2, 60});
    ai.assistant->addUnit(helper->getUUID());
    ai.underCons = {{s->getUUID(), slowType, AI::kAssistant, 0}};
    ai.time = AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(frontTarget(*s), s->getUUID()) << "it builds itself";
    EXPECT_EQ(helper->getOrderSize(), 0) << "not yet";

    ai.time = AI::kSlowSite;
    ai.manageConstruction();
    EXPECT_EQ(frontTarget(*s), s->getUUID());
    EXPECT_EQ(frontTarget(*helper), s->getUUID());
}

// Shoved aside at home, a site stands out of the reach of the base that
// took it. In a game of more than two it drives back into that reach, both
// one that waits for help and one that builds itself at its own slow rate,
// rather than wait for a mender from across the world; not from farther
// than a short drive, nor in a game of two.
TEST(AIConstruction, ASitePushedOutOfItsBasesReachDrivesBack)
{
    struct Case {
        const char* what;
        bool severalEnemies;
        bool buildsItself;   // a working constructor, building itself
        float beyond;        // how far past the base's reach it stands
        bool drivesBack;
    };
    const std::vector<Case> cases = {
        {"pushed a few paces out", true, false, 3, true},
        {"pushed out while building itself", true, true, 3, true},
        {"within reach it stays", true, false, -1, false},
        {"farther than a short drive", true, false, AI::kPushedAside + 4, false},
        {"in a game of two", false, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteWorld sw(true);
        auto& [w, ai, shell, mender, shellType, site] = sw;
        if (c.severalEnemies) {
            Player third(3, "p3", false);
            third.addAlly(3);
            w.world.addPlayer(third);
        }
        auto base = statPrint("base", fixedRepairerStats(), {new ARepair()});
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), fixedRepairerStats());
        UnitStats selfBuilding = fighterStats();
        selfBuilding.repairRate = 0.1f;
        auto slow = statPrint("slow site", selfBuilding, {new ARepair()});
        const int slowType = ComputerPlayerWorld::catalogue(ai, slow.get(), selfBuilding);
        Unit* b = w.place(*base, 1, {40, 2, 40});
        Unit* s = c.buildsItself ? w.place(*slow, 1, {40, 2, 40}) : site;
        const float reach = b->getRadius() + s->getRadius() + 4;
        s->setPos({40 + reach + c.beyond, 2, 40});
        if (c.buildsItself)
            s->addOrder(new ChannelOrder(slow->getAbility(0), s->getUUID(), {}));
        // The base mends itself, and an idle mender waits across the world.
        b->addOrder(new ChannelOrder(base->getAbility(0), b->getUUID(), {}));
        Unit* far = w.place(*mender, 1, {100, 2, 100});
        ai.assistant->addUnit(far->getUUID());
        ai.builders = {{b->getUUID(), baseType}};
        AI::UnderConstruction entry{s->getUUID(), c.buildsItself ? slowType : shellType, AI::kAttacker, 0, s->getPos()};
        entry.helper = b->getUUID();
        ai.underCons = {entry};
        ai.time = AI::kSlowSite;
        ai.manageConstruction();
        const Order* last = s->getOrderSize() > 0 ? s->getOrders().back() : nullptr;
        const bool toBase = last && last->getType() == int(OrderType::ProxMove) &&
                            static_cast<const ProxMoveOrder*>(last)->getTarget() == b->getUUID();
        EXPECT_EQ(toBase, c.drivesBack);
        if (c.drivesBack)
            EXPECT_EQ(far->getOrderSize(), 0) << "no mender sent from afar";
    }
}

// A site with a working constructor on its way somewhere queues building
// itself once, not once a tick until it arrives.
TEST(AIConstruction, ASiteOnItsWayQueuesBuildingItselfOnce)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    UnitStats selfBuilding = fighterStats();
    selfBuilding.repairRate = 0.1f;
    auto slow = statPrint("slow site", selfBuilding, {new ARepair()});
    const int slowType = ComputerPlayerWorld::catalogue(ai, slow.get(), selfBuilding);
    Unit* s = w.place(*slow, 1, {40, 2, 40});
    s->addOrder(new MoveOrder({60, 2, 40}, 1));
    ai.underCons = {{s->getUUID(), slowType, AI::kAttacker, 0}};
    for (int tick = 1; tick <= 3; ++tick) {
        ai.time = tick;
        ai.manageConstruction();
    }
    ASSERT_EQ(s->getOrderSize(), 2);
    EXPECT_EQ(s->getOrders().back()->getType(), int(OrderType::Channel));
    EXPECT_EQ(static_cast<const ChannelOrder*>(s->getOrders().back())->getTarget(), s->getUUID());
}

// With none idle, the helper that comes soonest leaves its work: a builder
// driving past the site, not a mender mending a finished unit across the
// map. A fixed builder that has not come for long because it mends itself
// (under fire, for ever) drops that for the site queued behind it.
TEST(AIConstruction, TheHelperThatComesSoonestLeavesItsWork)
{
    SiteWorld sw(true);
    auto& [w, ai, shell, mender, shellType, site] = sw;
    Unit* finished = w.place(*shell, 1, {150, 2, 40});
    Unit* healer = w.place(*mender, 1, {140, 2, 40});
    healer->addOrder(new ChannelOrder(mender->getAbility(0), finished->getUUID(), {}));
    ai.assistant->addUnit(healer->getUUID());
    const int menderType = ComputerPlayerWorld::catalogue(ai, mender.get(), repairerStats());
    Unit* passer = w.place(*mender, 1, {50, 2, 40});
    passer->addOrder(new MoveOrder({60, 2, 60}, 0.1f));
    ai.builders = {{passer->getUUID(), menderType}};
    ai.underCons = {{site->getUUID(), shellType, AI::kAttacker}};
    ai.time = AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(frontTarget(*passer), site->getUUID());
    EXPECT_EQ(frontTarget(*healer), finished->getUUID());

    UnitStats fixedRepairer;
    fixedRepairer.repairRate = 0.2f;
    auto base = statPrint("base", fixedRepairer, {new ARepair()});
    const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), fixedRepairer);
    Unit* b = w.place(*base, 1, {40, 2, 60});
    Unit* fresh = w.place(*shell, 1, {43, 2, 60});
    b->addOrder(new ChannelOrder(base->getAbility(0), b->getUUID(), {}));
    b->addOrder(new ChannelOrder(base->getAbility(0), fresh->getUUID(), {}));
    ai.builders = {{b->getUUID(), baseType}};
    ai.underCons = {{fresh->getUUID(), shellType, AI::kAttacker}};
    ai.time += AI::kHelperPeriod;
    ai.manageConstruction();
    EXPECT_EQ(frontTarget(*b), b->getUUID()) << "on time";
    ai.time += AI::kHelperPatience + AI::kHelperPeriod;
    ai.manageConstruction();
    ASSERT_EQ(b->getOrderSize(), 1);
    EXPECT_EQ(frontTarget(*b), fresh->getUUID());
}

// A half-built unit without a working constructor whose gun took up a chase
// leaves it (a helper never catches it); shot at, it fights on.
TEST(AIConstruction, ASiteWithoutAConstructorLeavesAChase)
{
    for (bool shotAt : {false, true}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        auto gun = statPrint("gun site", fighterStats(), {new AAttack()});
        const int gunType = ComputerPlayerWorld::catalogue(ai, gun.get(), fighterStats());
        Unit* s = w.place(*gun, 1, {40, 2, 40});
        Unit* enemy = w.place(*gun, 2, {60, 2, 40});
        s->addOrder(new ChannelOrder(gun->getAbility(0), enemy->getUUID(), {}));
        s->setChannel(gun->getAbility(0));
        if (shotAt)
            s->damage(1.0f);
        ai.underCons = {{s->getUUID(), gunType, AI::kAttacker}};
        ai.time = 1;
        ai.manageConstruction();
        EXPECT_EQ(s->getOrderSize(), shotAt ? 1 : 0) << shotAt;
    }
}

// What can no longer be used leaves the lists: ids of units that are gone,
// build orders no builder holds, upgrades no unit is coming for.
TEST(AIConstruction, ListsDropWhatCanNoLongerBeUsed)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto product = statPrint("product", fighterStats());
    auto other = statPrint("other", fighterStats());
    auto builder = statPrint("builder", repairerStats(), {new ABuild(product.get())});
    const int builderType = ComputerPlayerWorld::catalogue(ai, builder.get(), repairerStats());
    const int productType = ComputerPlayerWorld::catalogue(ai, product.get(), fighterStats());
    const int otherType = ComputerPlayerWorld::catalogue(ai, other.get(), fighterStats());
    Unit* b = w.place(*builder, 1, {40, 2, 40});
    b->addOrder(new ChannelOrder(builder->getAbility(0), 0, {44, 2, 40}));
    ai.builders = {{b->getUUID(), builderType}};
    ai.needsHelp = {987654, b->getUUID()};
    ai.buildData = {{productType, {productType, AI::kMiner}}, {productType, {productType, AI::kAttacker}},
                    {otherType, {otherType, AI::kAttacker}}};
    ai.upgradeQueue = {{productType, otherType}, {otherType, productType}, {otherType, builderType}};
    ai.buildQueue = {{builderType, AI::kBuilder}};

    ai.pruneLists();
    EXPECT_EQ(ai.needsHelp, (AI::IdSet{b->getUUID()}));
    ASSERT_EQ(ai.buildData.size(), 1u) << "one order is held, for the product";
    EXPECT_EQ(ai.buildData.begin()->second.purpose, AI::kAttacker) << "the newer entry stays";
    EXPECT_EQ(ai.upgradeQueue, (AI::UpgradeQueue{{productType, otherType}}));
}

// A site destroyed soon after it was begun makes its sector unwelcome to
// mobile builders for a while, and turns a fixed builder that placed it to
// another side; a site lost later changes nothing.
TEST(AIConstruction, ASiteLostAtOnceMakesItsPlaceUnwelcome)
{
    for (bool atOnce : {true, false}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        auto base = statPrint("base", UnitStats{});
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), UnitStats{});
        Unit* b = w.place(*base, 1, {40, 2, 40});
        b->setBuildOffset({3, -1.5f, 0});
        ai.builders = {{b->getUUID(), baseType}};
        ai.time = 5000;
        const glm::vec3 place(43, 3, 40);
        ai.underCons = {{987654, baseType, AI::kMiner, atOnce ? 4900 : 100, place}};
        ai.manageConstruction();
        EXPECT_EQ(ai.isUnwelcome(glm::ivec3(2, 0, 2)), atOnce);
        EXPECT_FALSE(ai.isUnwelcome(glm::ivec3(3, 0, 2)));
        EXPECT_EQ(b->getBuildOffset(), atOnce ? glm::vec3(0, -1.5f, 3) : glm::vec3(3, -1.5f, 0));
        ai.time += AI::kUnwelcomeTicks;
        EXPECT_FALSE(ai.isUnwelcome(glm::ivec3(2, 0, 2))) << "only for a while";
        ai.pruneLists();
        EXPECT_TRUE(ai.unwelcome.empty());
    }
}

TEST(AIRoles, UnitsInNeedAreDrawnAndKept)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    EXPECT_EQ(ai.getUnitInNeed(), 0);
    ai.needsHelp = {3, 8, 12};
    seedRandom(11);
    std::set<int> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(ai.getUnitInNeed());
    EXPECT_EQ(seen, (std::set<int>{3, 8, 12}));
    EXPECT_EQ(ai.needsHelp, (AI::IdSet{3, 8, 12}));
}

TEST(AIMicro, AttackersOnWeakTargetsTurnToTheHeaviestEnemy)
{
    struct Case {
        const char* what;
        float light, heavy;   // the two enemies' weights ("retarget_weight:cldps")
        bool armed;           // the attacker's design has an attack ability
        bool switches;
    };
    const std::vector<Case> cases = {
        {"weights 2 and 7 over threshold 5", 2, 7, true, true},
        {"weights 2 and 4: nobody beats the threshold", 2, 4, true, false},
        {"an attacker without an attack ability is left alone", 2, 7, false, false},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1, "retarget_weight:cldps\n");
        ai.microThresh = 5;
        ai.focusPoint = {1, 0, 1};
        UnitStats heavyStats;
        heavyStats.ldps = c.heavy;
        UnitStats lightStats;
        lightStats.ldps = c.light;
        auto e1 = statPrint("e1", lightStats);
        auto e2 = statPrint("e2", heavyStats);
        std::vector<Ability*> ables;
        if (c.armed)
            ables.push_back(new AAttack());
        auto mine = statPrint("mine", fighterStats(), ables);
        Unit* target = w.place(*e1, 2, {20, 2, 20});
        Unit* heavy = w.place(*e2, 2, {22, 2, 24});
        Unit* attacker = w.place(*mine, 1, {26, 2, 20});
        static AAttack attack;
        attacker->setChannel(&attack);
        attacker->addOrder(new ChannelOrder(&attack, target->getUUID(), glm::vec3(0.0f)));

        ai.doMicro();
        EXPECT_EQ(frontTarget(*attacker), c.switches ? heavy->getUUID() : target->getUUID()) << c.what;
        EXPECT_EQ(attacker->getOrderSize(), c.switches ? 2 : 1) << c.what;
    }
}

// Against several enemies an attacker turns only to the heaviest enemy of
// its own target's player: two waves come for a third would otherwise turn
// on each other at its base and leave it standing.
TEST(AIMicro, AgainstSeveralEnemiesAttackersTurnOnlyWithinTheirTargetsPlayer)
{
    struct Case {
        const char* what;
        float sameHeavy;    // player 2's other unit's weight
        float otherHeavy;   // player 3's unit's weight
        bool switches;      // to player 2's other unit
    };
    const std::vector<Case> cases = {
        {"player 3 weighs over the threshold, player 2 not: nobody turns", 4, 9, false},
        {"both over: the heaviest of player 2, not the heavier of player 3", 6, 9, true},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        Player third(3, "p3", false);
        third.addAlly(3);
        w.world.addPlayer(third);
        AI& ai = w.ready(1, "retarget_weight:cldps\n");
        ai.microThresh = 5;
        ai.focusPoint = {1, 0, 1};
        const auto weighing = [](float w) {
            UnitStats s;
            s.ldps = w;
            return s;
        };
        auto weak = statPrint("weak", weighing(2));
        auto same = statPrint("same", weighing(c.sameHeavy));
        auto other = statPrint("other", weighing(c.otherHeavy));
        auto mine = statPrint("mine", fighterStats(), {new AAttack()});
        Unit* target = w.place(*weak, 2, {20, 2, 20});
        Unit* sameHeavy = w.place(*same, 2, {22, 2, 24});
        w.place(*other, 3, {24, 2, 22});
        Unit* attacker = w.place(*mine, 1, {26, 2, 20});
        attacker->setChannel(mine->getAbility(0));
        attacker->addOrder(new ChannelOrder(mine->getAbility(0), target->getUUID(), glm::vec3(0.0f)));

        ai.doMicro();
        EXPECT_EQ(frontTarget(*attacker), c.switches ? sameHeavy->getUUID() : target->getUUID()) << c.what;
    }
}

// A player that earns nothing and can build nothing sends all it has that
// can fight once it has been left so, unhurt, for a while: a site that can
// fight leaves construction (its reserve released), a defender leaves its
// post, and the wave they make sets out at once. A miner that can get to a
// mine, or a hurt unit, means it is not left so; a miner walled off from
// every mine earns nothing.
TEST(AIRoles, AStalledPlayerSendsAllThatCanFight)
{
    struct Case {
        const char* name;
        bool miner;      // a miner that can drive
        glm::vec3 mine;  // where the mine stands
        int hurtAt;      // the tick a unit is hurt, 0 for never
        bool allOut;
    };
    const glm::vec3 linked(60, 2, 20), walledOff(60, 20, 20);
    for (const Case& c : {Case{"left alone", false, linked, 0, true}, Case{"earning", true, linked, 0, false},
                          Case{"walled off", true, walledOff, 0, true}, Case{"hurt lately", false, linked, 2000, false}}) {
        SCOPED_TRACE(c.name);
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        AI& ai = w.ready(1, "wave_size:5\nwave_go:0\naclose:1\nbwait:1\n");
        w.world.getPlayer(1)->setResource(0, 0);
        auto gun = statPrint("gun", fighterStats(), {new AAttack()});
        auto digger = statPrint("digger", minerStats(), {new AMine()});
        auto deposit = makePrint("deposit", {int2Mod(int(ModKind::CDepot), 0, 0, 0)}, {});
        const int gunType = ComputerPlayerWorld::catalogue(ai, gun.get(), gun->genStats());
        w.place(*gun, 2, {100, 2, 100});
        w.place(*deposit, 0, c.mine);
        Unit* site = w.place(*gun, 1, {20, 2, 20});
        ai.underCons = {{site->getUUID(), gunType, AI::kAttacker}};
        ai.exCarb = 10;
        ai.exHydro = 10;
        Unit* guard = w.place(*gun, 1, {30, 2, 20});
        guard->addOrder(new MoveOrder(glm::vec3(30, 2, 60), 1));
        ai.defender->addUnit(guard->getUUID());
        if (c.miner) {
            Unit* m = w.place(*digger, 1, {40, 2, 20});
            m->addOrder(new MoveOrder(glm::vec3(40, 2, 60), 1));
            ai.miner->addUnit(m->getUUID());
        }

        testing::internal::CaptureStdout();
        const int stallCheck = AI::kHelperPeriod + AI::kStallTicks;
        while (ai.time < stallCheck - 1) {
            ai.tick(1);
            if (ai.time == c.hurtAt)
                ai.unitAttacked(guard);
        }
        const bool siteBefore = !ai.underCons.empty();
        const bool guardBefore = ai.defender->hasUnit(guard->getUUID());
        ai.tick(1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(siteBefore);
        EXPECT_TRUE(guardBefore);

        EXPECT_EQ(ai.underCons.empty(), c.allOut);
        EXPECT_NE(ai.defender->hasUnit(guard->getUUID()), c.allOut);
        if (!c.allOut)
            continue;
        EXPECT_EQ(ai.exCarb, 0) << "the site's reserve is released";
        EXPECT_EQ(ai.exHydro, 0);
        ASSERT_NE(ai.newestWave(), nullptr);
        const Captain& wave = *ai.newestWave();
        EXPECT_TRUE(wave.hasUnit(site->getUUID()));
        EXPECT_TRUE(wave.hasUnit(guard->getUUID()));
        EXPECT_TRUE(wave.wasSent()) << "short of its size, it sets out";
        EXPECT_EQ(wave.getObjective(), Captain::kAttackNearest);
    }
}

// Against an enemy on another island a stalled player sends only what
// flies: a tank would find no way there, come home, be handed back to its
// work, and be sent alone in a wave of its own at every look after.
TEST(AIRoles, AStalledPlayerOnAnIslandSendsOnlyFliers)
{
    // Home and the enemy's base are islands, linked through the air only.
    ComputerPlayerWorld w;
    linkBottomLayer(w.world, false);
    AI& ai = w.ready(1, "wave_size:5\nwave_go:0\naclose:1\nbwait:1\n");
    w.world.getPlayer(1)->setResource(0, 0);
    UnitStats baseStats = fixedRepairerStats();
    auto base = statPrint("base", baseStats);
    const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), baseStats);
    auto tank = statPrint("tank", fighterStats(), {new AAttack()});
    const int tankType = ComputerPlayerWorld::catalogue(ai, tank.get(), tank->genStats());
    UnitStats flierStats = flyingFighterStats();
    auto flier = statPrint("flier", flierStats, {new AAttack()});
    ai.builders.push_back({w.place(*base, 1, {20, 2, 20})->getUUID(), baseType});
    w.place(*base, 2, {70, 2, 20});
    w.world.getPlayer(2)->units = 1;

    Unit* site = w.place(*tank, 1, {25, 2, 25});
    ai.underCons = {{site->getUUID(), tankType, AI::kAttacker}};
    std::vector<Unit*> guards = {w.place(*tank, 1, {30, 2, 20}), w.place(*flier, 1, {35, 2, 20})};
    for (Unit* g : guards) {
        g->addOrder(new MoveOrder(glm::vec3(30, 2, 60), 1));
        ai.defender->addUnit(g->getUUID());
    }
    ASSERT_TRUE(guards[1]->canFly());
    ASSERT_TRUE(ai.attackersMustFly());

    testing::internal::CaptureStdout();
    for (int i = 0; i < AI::kHelperPeriod + 2 * AI::kStallTicks; ++i)
        ai.tick(1);
    testing::internal::GetCapturedStdout();

    EXPECT_TRUE(ai.defender->hasUnit(guards[0]->getUUID())) << "the tank stays at its post";
    EXPECT_EQ(ai.underCons.size(), 1u) << "the tank's site stays";
    EXPECT_EQ(ai.wavesSent, 1) << "no wave is formed for the tank at the second look";
    ASSERT_NE(ai.newestWave(), nullptr);
    EXPECT_TRUE(ai.newestWave()->hasUnit(guards[1]->getUUID()));
    EXPECT_TRUE(ai.newestWave()->wasSent());
    EXPECT_TRUE(ai.newestWave()->needFly());
}

// A stalled player whose attackers must fly and who has a wave out there
// sends what gathers at home after it at the next look, without the wait:
// it could only stand at the rally point, short of units its player cannot
// pay for, while the wave out there fights alone. With no wave out, or
// where attackers need not fly, the wait holds.
TEST(AIRoles, AStalledPlayerOnAnIslandBacksItsWaveOutAtOnce)
{
    struct Case {
        const char* name;
        bool islands;  // home and the enemy are linked through the air only
        bool waveOut;  // a wave of the player has set out and can fight
        bool sent;
    };
    for (const Case& c : {Case{"a wave out over the water", true, true, true}, Case{"no wave out", true, false, false},
                          Case{"one ground between", false, true, false}}) {
        SCOPED_TRACE(c.name);
        ComputerPlayerWorld w;
        linkBottomLayer(w.world, !c.islands);
        AI& ai = w.ready(1, "wave_size:5\nwave_go:0\naclose:1\nbwait:1\n");
        w.world.getPlayer(1)->setResource(0, 0);
        UnitStats baseStats = fixedRepairerStats();
        auto base = statPrint("base", baseStats);
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), baseStats);
        UnitStats flierStats = flyingFighterStats();
        auto flier = statPrint("flier", flierStats, {new AAttack()});
        ai.builders.push_back({w.place(*base, 1, {20, 2, 20})->getUUID(), baseType});
        w.place(*base, 2, {70, 2, 20});
        w.world.getPlayer(2)->units = 1;

        if (c.waveOut) {
            ai.addAssualt(w.place(*flier, 1, {30, 2, 20}));
            ai.newestWave()->setOut();
        }
        Unit* late = w.place(*flier, 1, {25, 2, 25});
        ai.addAssualt(late);
        Captain* home = ai.newestWave();
        ASSERT_FALSE(home->wasSent());
        ASSERT_EQ(ai.attackersMustFly(), c.islands);

        testing::internal::CaptureStdout();
        for (int i = 0; i < 3 * AI::kHelperPeriod; ++i)
            ai.tick(1);
        testing::internal::GetCapturedStdout();

        ASSERT_TRUE(ai.stalled());
        ASSERT_EQ(ai.newestWave(), home);
        EXPECT_TRUE(home->hasUnit(late->getUUID()));
        EXPECT_EQ(home->wasSent(), c.sent);
    }
}
