// The build queue: what is planned, when it is ordered, and what stands in for a type nobody builds.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/Equate.h"
#include "support/ComputerPlayerWorld.h"
#include "units/Ability.h"
#include "units/Archive.h"
#include "units/Order.h"

namespace {

// A builder of `product`: a test module with the statistics and an archive
// naming the product, with the build ability.
std::unique_ptr<BluePrint> builderPrint(const std::string& name, const UnitStats& s, BluePrint* product)
{
    auto* archive = new Archive(1, 0, 0);
    archive->addName(product->getName());
    return makePrint(name, {new StatModule(0, 0, 0, s), archive}, {new ABuild(product)});
}

} // namespace

// Each case starts a fresh world from its desire lines, catalogues five prints and calls
// refillQueue once. Tracing the cases: bmine and battack tie at 5, so the miner category is tried
// first and only yields to the attacker when no catalogued type has miner stats. A desire equal to
// bwait still plans, while one below it plans nothing and prints nothing. At most one entry is
// ever added.
TEST(AIBuildQueue, DesiresPlanOneTypeByCategory)
{
    // purpose is only checked when planned is not empty; the empty case leaves it at 0.
    struct Case {
        const char* what;
        std::string desires;
        bool minerType;
        std::string planned;  // empty: nothing
        int purpose;
    };
    const std::vector<Case> cases = {
        {"mine and attack tie above the rest: the miner first", "bmine:5\nbattack:5\nbassist:1\nbdefend:1\nbwait:2\n",
         true, "digger", AI::kMiner},
        {"no miner type: the attacker next", "bmine:5\nbattack:5\nbassist:1\nbdefend:1\nbwait:2\n", false, "gun",
         AI::kAttacker},
        {"all equal to bwait still plan", "bmine:2\nbattack:2\nbassist:2\nbdefend:2\nbwait:2\n", true, "digger",
         AI::kMiner},
        {"all below bwait: nothing, silently", "bmine:1\nbattack:1\nbassist:1\nbdefend:1\nbwait:2\n", true, "", 0},
        {"a desire that is not a number is skipped", "bmine:0 0 /\nbattack:3\nbwait:2\n", true, "gun", AI::kAttacker},
        {"assist over defend", "bassist:4\nbdefend:3\nbwait:2\n", true, "mender", AI::kAssistant},
        {"defend alone", "bdefend:3\nbwait:2\n", true, "turret", AI::kDefence},
    };
    // A fresh ComputerPlayerWorld per case means neither queue nor catalogue state carries from
    // one case to the next.
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1, c.desires);
        // start is catalogued first, so it takes entry 0 and none of the expected names can come
        // from that slot.
        auto start = statPrint("start", UnitStats{});
        // Without miner stats, digger is not a miner type. The tie between bmine and battack then
        // falls through to gun.
        auto digger = statPrint("digger", c.minerType ? minerStats() : UnitStats{});
        auto gun = statPrint("gun", fighterStats());
        auto mender = statPrint("mender", repairerStats());
        // The argument to fighterStats is what sets turret apart from gun, and the defence case
        // expects turret.
        auto turret = statPrint("turret", fighterStats(0));
        for (BluePrint* p : {start.get(), digger.get(), gun.get(), mender.get(), turret.get()})
            ComputerPlayerWorld::catalogue(ai, p, p->genStats());
        // The queue is cleared so that the size checks below count only what refillQueue adds.
        ai.buildQueue.clear();

        // Stdout is captured because a planned type must announce itself with exactly one line.
        testing::internal::CaptureStdout();
        ai.refillQueue();
        const std::string out = testing::internal::GetCapturedStdout();
        // The nothing-planned case must also stay silent; any output at all fails it.
        if (c.planned.empty()) {
            EXPECT_TRUE(ai.buildQueue.empty()) << c.what;
            EXPECT_EQ(out, "") << c.what;
            continue;
        }
        // An ASSERT rather than an EXPECT, so that front() below is never read from an empty
        // queue.
        ASSERT_EQ(ai.buildQueue.size(), 1u) << c.what;
        // A queue entry's type is an index into ai.race, whose print gives the name compared here.
        EXPECT_EQ(ai.race[size_t(ai.buildQueue.front().type)].print->getName(), c.planned) << c.what;
        EXPECT_EQ(ai.buildQueue.front().purpose, c.purpose) << c.what;
        EXPECT_EQ(out, "planning a " + c.planned + "\n") << c.what;
    }
}

// Read as postfix, "20 cccost -" gives 20-10=10 for a and 20-20=0 for b, so a (index 1) wins. The
// third equation gives (-10)/(-10)=1 for a but 0/0, not a number, for b. So a wins again, and the
// NaN is never taken as the best. With mineq:1 both score 1 and the later entry, b, wins.
TEST(AIBuildQueue, ScoresPickTheLaterOfEqualsAndNeverANaN)
{
    struct Case {
        const char* what;
        std::string mineq;
        // Index 1 is a and index 2 is b, by the catalogue order below.
        int expected;  // catalogue index
    };
    // Entries 1 and 2 are miners costing 10 and 20 carbon; 3 is a fighter.
    const std::vector<Case> cases = {
        {"equal scores: the later", "mineq:1\n", 2},
        {"the higher score", "mineq:20 cccost -\n", 1},
        {"a score that is not a number never wins", "mineq:cccost 20 - cccost 20 - /\n", 1},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1, c.mineq);
        auto start = statPrint("start", UnitStats{});
        auto a = statPrint("a", minerStats());
        auto b = statPrint("b", minerStats());
        auto gun = statPrint("gun", fighterStats());
        // Catalogue order fixes the indices 0 to 3. The trailing argument is the carbon cost that
        // cccost reads.
        ComputerPlayerWorld::catalogue(ai, start.get(), UnitStats{});
        ComputerPlayerWorld::catalogue(ai, a.get(), minerStats(), 10);
        ComputerPlayerWorld::catalogue(ai, b.get(), minerStats(), 20);
        ComputerPlayerWorld::catalogue(ai, gun.get(), fighterStats());
        // Only the two miner entries are candidates here; start and gun are never returned.
        EXPECT_EQ(ai.findMinerType(), c.expected) << c.what;
        // The last candidate's variables stay published: the 13 names.
        for (const char* name : {"tech", "cccost", "chcost", "ccmine", "chmine", "cldps", "chdps", "cspeed", "crep",
                                 "chp", "clhp", "chhp", "air"})
            EXPECT_NE(ai.equates->published(name), nullptr) << name;
    }
}

// 80 units are available, and a purchase needs its cost plus 5 to spare. 75+5=80 passes, while
// 76+5=81 fails.
TEST(AIBuildQueue, ResourcesNeedTheCostAndFiveToSpare)
{
    struct Case {
        float cost;
        bool enough;
    };
    // Stock 100, 20 reserved: 80 available.
    for (const Case& c : {Case{75, true}, Case{76, false}}) {
        // Each resource is tested alone. The other one is stocked at 1000 with no reserve, so it
        // can never be the cause of a failure.
        for (bool carbon : {true, false}) {
            ComputerPlayerWorld w;
            AI& ai = w.ready(1);
            w.world.getPlayer(1)->setResource(carbon ? 100 : 1000, carbon ? 1000 : 100);
            // exCarb and exHydro are reserves taken off the stock before the check; with 20
            // reserved, 100 leaves 80.
            ai.exCarb = carbon ? 20 : 0;
            ai.exHydro = carbon ? 0 : 20;
            EXPECT_EQ(carbon ? ai.getResources(c.cost, 0) : ai.getResources(0, c.cost), c.enough) << c.cost;
        }
    }
}

// After a first build ordered at once, the same build is queued again and workOnQueue is called
// until the queue empties. A mobile builder (speed 1) needs 202 calls, a fixed one (speed 0) only
// 12, so the cooldown depends on the builder's mobility.
TEST(AIBuildQueue, CooldownAfterAMobileAndAStaticBuild)
{
    struct Case {
        float speed;
        // This counts calls to workOnQueue after the first build, including the one that finally
        // orders.
        int ordersOnCall;  // the call of the build step that orders the next build
    };
    for (const Case& c : {Case{1, 202}, Case{0, 12}}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        w.world.getPlayer(1)->setResource(1000, 1000);
        auto product = statPrint("product", fighterStats());
        UnitStats builderStats;
        builderStats.speed = c.speed;
        // A nonzero repairRate gives the builder a working constructor. Without it, findBuilder
        // passes the builder over.
        builderStats.repairRate = 0.1f;
        auto builder = builderPrint("builder", builderStats, product.get());
        const int builderType = ComputerPlayerWorld::catalogue(ai, builder.get(), builderStats);
        const int productType = ComputerPlayerWorld::catalogue(ai, product.get(), fighterStats());
        // canBuild is what the AI consults to match a queued type to a builder type; the print's
        // ABuild alone is not enough.
        ai.race[size_t(builderType)].canBuild = {productType};
        Unit* u = w.place(*builder, 1, {40, 2, 40});
        // builders pairs a live unit's id with its catalogue type.
        ai.builders.push_back({u->getUUID(), builderType});

        ai.buildQueue = {{productType, AI::kAttacker}};
        // A negative cooldown lets the first call order immediately.
        ai.buildCD = -1;
        testing::internal::CaptureStdout();
        // The first call must empty the queue, put exactly one order on the builder and record the
        // product in buildData.
        ai.workOnQueue();
        ASSERT_TRUE(ai.buildQueue.empty()) << "the first build is ordered at once";
        ASSERT_EQ(u->getOrderSize(), 1);
        EXPECT_EQ(ai.buildData.count(productType), 1u);

        // The loop is capped at 1000 calls, so a cooldown that never ends fails on the count
        // instead of hanging the test.
        ai.buildQueue = {{productType, AI::kAttacker}};
        int call = 0;
        while (!ai.buildQueue.empty() && call < 1000) {
            ++call;
            ai.workOnQueue();
        }
        // Neither the cooldown nor the second order prints anything.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(call, c.ordersOnCall) << c.speed;
    }
}

// Tank has no builder. When scout lists tank under canUpgrade, the queue's front becomes scout
// with the same attacker purpose and upgradeQueue records scout to tank, silently. Without the
// upgrade, tank stays queued and "Can't make unit? tank" is printed.
TEST(AIBuildQueue, ATypeNobodyBuildsComesThroughAnUpgrade)
{
    for (bool upgradable : {true, false}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        w.world.getPlayer(1)->setResource(1000, 1000);
        auto start = statPrint("start", UnitStats{});
        auto tank = statPrint("tank", fighterStats());
        auto scout = statPrint("scout", fighterStats());
        ComputerPlayerWorld::catalogue(ai, start.get(), UnitStats{});
        const int scoutType = ComputerPlayerWorld::catalogue(ai, scout.get(), fighterStats());
        const int tankType = ComputerPlayerWorld::catalogue(ai, tank.get(), fighterStats());
        // Only the upgrade link differs between the two passes, so it alone decides the fallback.
        if (upgradable)
            ai.race[size_t(scoutType)].canUpgrade = {tankType};
        ai.buildQueue = {{tankType, AI::kAttacker}};
        ai.buildCD = -1;

        testing::internal::CaptureStdout();
        ai.workOnQueue();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(ai.buildQueue.size(), 1u);
        EXPECT_EQ(ai.buildQueue.front().purpose, AI::kAttacker);
        if (upgradable) {
            EXPECT_EQ(ai.buildQueue.front().type, scoutType);
            // upgradeQueue maps the type to build onto the type it is to become.
            EXPECT_EQ(ai.upgradeQueue, (AI::UpgradeQueue{{scoutType, tankType}}));
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(ai.buildQueue.front().type, tankType);
            EXPECT_TRUE(ai.upgradeQueue.empty());
            EXPECT_EQ(out, "Can't make unit? tank\n");
        }
    }
}

// A builder is picked only while it can still build the type: its archive
// names it and a constructor works. One that cannot is passed over (a
// builder of it is planned instead) and picked again once mended.
TEST(AIBuildQueue, ABuilderThatCanNoLongerBuildIsPassedOver)
{
    // All three cases share one world and catalogue; each places a new unit and replaces the
    // builders list, so only that unit is considered.
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto product = statPrint("product", fighterStats());
    UnitStats able;
    able.repairRate = 0.1f;
    auto base = builderPrint("base", able, product.get());
    auto broken = builderPrint("broken", UnitStats{}, product.get());
    auto start = statPrint("start", UnitStats{});
    ComputerPlayerWorld::catalogue(ai, start.get(), UnitStats{});  // entry 0 is never planned
    const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), able);
    const int productType = ComputerPlayerWorld::catalogue(ai, product.get(), fighterStats());
    // Base can build itself, which is why a passed-over builder leads to a base being planned at
    // the front.
    ai.race[size_t(baseType)].canBuild = {productType, baseType};

    struct Case {
        const char* what;
        BluePrint* design;
        bool archiveOn;
        bool picked;
    };
    for (const Case& c : {Case{"whole", base.get(), true, true}, Case{"archive lost", base.get(), false, false},
                          Case{"no constructor", broken.get(), true, false}}) {
        // The broken design is still listed under baseType below, so the catalogue says it can
        // build. Only the placed unit's own modules decide.
        Unit* u = w.place(*c.design, 1, {40, 2, 40});
        for (Module* m : u->getBlocks())
            if (m->getType() == int(ModKind::Archive))
                m->setOn(c.archiveOn);
        ai.builders = {{u->getUUID(), baseType}};
        ai.buildQueue = {{productType, AI::kAttacker}};
        Unit* out = nullptr;
        // findBuilder returns true whether or not a builder was picked; out stays null when the
        // unit is passed over.
        EXPECT_TRUE(ai.findBuilder(out, productType)) << c.what;
        EXPECT_EQ(out, c.picked ? u : nullptr) << c.what;
        // Passed over: a builder of the type is planned at the front.
        EXPECT_EQ(ai.buildQueue.size(), c.picked ? 1u : 2u) << c.what;
        if (!c.picked)
            EXPECT_EQ(ai.buildQueue.front().type, baseType) << c.what;
        // Passing over does not drop the unit from builders, which is what lets it be picked again
        // once mended.
        EXPECT_EQ(ai.builders.size(), 1u) << c.what << ": it stays listed";
    }
}

// A builder planned for the build behind it (its builders were busy then)
// gives way once a builder of that build is free and the planned one cannot
// be paid for: the build goes ahead instead of waiting, its builder idle,
// for a base that costs most of what the player holds.
TEST(AIBuildQueue, APlannedBuilderGivesWayToTheBuildItWasPlannedFor)
{
    // Each case toggles only the stock and whether the builder's archive works.
    struct Case {
        const char* what;
        float stock;      // of each resource
        bool builderFree;
        bool baseKept;    // the planned base still waits at the front
        bool ordered;     // the standing base was given a build
    };
    const std::vector<Case> cases = {
        {"a free builder, the base dear: the product is built", 50, true, false, true},
        {"a free builder, the base paid for: the base keeps its place", 1000, true, true, false},
        {"no free builder: the base waits at the front", 50, false, true, false},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1);
        // At a stock of 50, the product (10 each) clears the 5-to-spare rule but the base (300,
        // 200) does not. At 1000 both do.
        w.world.getPlayer(1)->setResource(c.stock, c.stock);
        auto product = statPrint("product", fighterStats());
        UnitStats able = fixedRepairerStats();
        auto base = builderPrint("base", able, product.get());
        auto start = statPrint("start", UnitStats{});
        ComputerPlayerWorld::catalogue(ai, start.get(), UnitStats{});
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), able, 300, 200);
        const int productType = ComputerPlayerWorld::catalogue(ai, product.get(), fighterStats(), 10, 10);
        ai.race[size_t(baseType)].canBuild = {productType, baseType};
        Unit* u = w.place(*base, 1, {40, 2, 40});
        for (Module* m : u->getBlocks())
            if (m->getType() == int(ModKind::Archive))
                m->setOn(c.builderFree);
        ai.builders = {{u->getUUID(), baseType}};
        // The base is planned ahead of the product it was planned for.
        ai.buildQueue = {{baseType, AI::kBuilder}, {productType, AI::kAttacker}};
        ai.buildCD = -1;

        testing::internal::CaptureStdout();
        ai.workOnQueue();
        testing::internal::GetCapturedStdout();
        // When the product goes ahead, the queue ends empty. The planned base is dropped, not kept
        // behind it.
        EXPECT_EQ(ai.buildQueue.size(), c.baseKept ? 2u : 0u) << c.what;
        if (c.baseKept)
            EXPECT_EQ(ai.buildQueue.front().type, baseType) << c.what;
        // An order on the standing base and a buildData entry both show that the product build was
        // started.
        EXPECT_EQ(u->getOrderSize(), c.ordered ? 1 : 0) << c.what;
        EXPECT_EQ(ai.buildData.count(productType), c.ordered ? 1u : 0u) << c.what;
    }
}

// findAttackType prefers the higher-scoring tank only where ground links bring it at least next to
// the enemy base's sector. Otherwise it falls back to a flier, or to 0 for none.
TEST(AIBuildQueue, AttackersFlyWhereNoGroundRouteNearsTheEnemyBase)
{
    // Home in sector (1, 0, 1), the enemy's base in sector (4, 0, 1); no
    // wave yet. The tank scores higher than the flier.
    enum Links { kNone, kBottomLayer, kUpToTheBaseNeighbour };
    struct Case {
        const char* what;
        Links links;
        bool flierCatalogued;
        std::string attacker;  // empty: none
    };
    const std::vector<Case> cases = {
        {"an enemy on another island: the flier", kNone, true, "flier"},
        {"an island and no flier: no attacker at all", kNone, false, ""},
        {"a ground route to the base: the tank", kBottomLayer, true, "tank"},
        {"a base on a ledge above a sector tanks reach: the tank", kUpToTheBaseNeighbour, true, "tank"},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        PathMap& map = *w.world.getPathMap();
        if (c.links == kBottomLayer)
            linkBottomLayer(w.world);
        // These links run one way from sector x=1 to 2 to 3 in layer 0, row z=1. Ground reaches
        // the sector beside the base at x=4, but not the base's own sector.
        if (c.links == kUpToTheBaseNeighbour)
            for (int x = 1; x < 3; ++x)
                map.get(x, 0, 1)->ground.push_back(map.get(x + 1, 0, 1));
        // Attack types are scored by cldps, so the tank at ldps 5 beats the flier whenever both
        // are allowed.
        AI& ai = w.ready(1, "attackq:cldps\n");
        UnitStats baseStats = fixedRepairerStats();
        auto base = statPrint("base", baseStats);
        const int baseType = ComputerPlayerWorld::catalogue(ai, base.get(), baseStats);
        UnitStats tankStats = fighterStats();
        tankStats.ldps = 5;
        auto tank = statPrint("tank", tankStats);
        ComputerPlayerWorld::catalogue(ai, tank.get(), tankStats);
        UnitStats flierStats = flyingFighterStats();
        auto flier = statPrint("flier", flierStats);
        if (c.flierCatalogued)
            ComputerPlayerWorld::catalogue(ai, flier.get(), flierStats);
        // The home builder's position is what the ground route is checked from.
        ai.builders.push_back({w.place(*base, 1, {20, 2, 20})->getUUID(), baseType});
        w.place(*base, 2, {70, 2, 20});
        // Player 2 is given a unit count, so its base counts as an enemy to attack.
        w.world.getPlayer(2)->units = 1;

        // A result of 0 means no attacker; here entry 0 is base, which is never an answer.
        const int type = ai.findAttackType();
        EXPECT_EQ(type == 0 ? "" : ai.race[size_t(type)].print->getName(), c.attacker) << c.what;
    }
}
