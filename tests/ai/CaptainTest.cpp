// The groups' state machine: waves filling, gathering, answering and setting out; miners, defenders.
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/Captain.h"
#include "ai/Equate.h"
#include "ai/PathMap.h"
#include "engine/Random.h"
#include "support/ComputerPlayerWorld.h"
#include "support/ShiftHeld.h"
#include "units/Ability.h"
#include "units/Order.h"
#include "world/GridIndex.h"
#include "world/Sector.h"

namespace {

// A third player, hostile to both.
void addThirdPlayer(ComputerPlayerWorld& w)
{
    Player p(3, "p3", false);
    p.addAlly(3);
    w.world.addPlayer(p);
}

// A wave made quietly (it prints its target player and point).
Captain& makeWave(AI& ai, int objective, int size, glm::vec3 home)
{
    testing::internal::CaptureStdout();
    ai.assault.push_front(std::make_unique<Captain>(&ai, objective, size, home));
    testing::internal::GetCapturedStdout();
    return *ai.assault.front();
}

// A wave of the one unit, made where it stands, ticked once: with "wave_go"
// above 0 it sets out.
Captain& waveOfOne(AI& ai, int objective, Unit& u)
{
    Captain& wave = makeWave(ai, objective, 1, u.getPos());
    wave.addUnit(u.getUUID());
    testing::internal::CaptureStdout();
    wave.tick(1);
    testing::internal::GetCapturedStdout();
    return wave;
}

// A computer player's miner at (40, 2, 40) among three carbon mines at
// (50, 2, 40), (40, 2, 60) and (20, 2, 40): nearest first.
struct MinerAmongMines {
    MinerAmongMines()
    {
        linkBottomLayer(w.world);
        w.world.getPlayer(1)->setResource(100, 100);
        for (glm::vec3 p : {glm::vec3(50, 2, 40), glm::vec3(40, 2, 60), glm::vec3(20, 2, 40)})
            mines.push_back(w.place(*minePrint, 0, p));
        u = w.place(*digger, 1, {40, 2, 40});
        ai.miner->addUnit(u->getUUID());
    }

    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    std::unique_ptr<BluePrint> minePrint = makePrint("mine", {int2Mod(int(ModKind::CDepot), 0, 0, 0)});
    std::unique_ptr<BluePrint> digger = statPrint("digger", minerStats(), {new AMine()});
    std::vector<Unit*> mines;
    Unit* u = nullptr;
};

} // namespace

TEST(CaptainWaves, AFullWaveMakesTheNextAttackerStartAnother)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "wave_size:3\n");
    auto gun = statPrint("gun", fighterStats());
    ComputerPlayerWorld::catalogue(ai, gun.get(), fighterStats());
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) {
        ai.addAssualt(w.place(*gun, 1, {40, 2, 40}));
        EXPECT_EQ(ai.assault.front()->wasFilled(), i == 2);
    }
    ai.addAssualt(w.place(*gun, 1, {40, 2, 40}));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ai.assault.size(), 2u);
    EXPECT_EQ(ai.assault.front()->size(), 1);
    EXPECT_EQ(ai.assault.back()->size(), 3);
    EXPECT_EQ(ai.wavesSent, 2);
}

// A wave's lists start with room for the wave and one more, up to a cap, so
// that filling it moves them nowhere; a tuning's absurd size does not ask
// for room beyond the cap.
TEST(CaptainWaves, AWaveFillsInTheRoomItStartsWith)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "rally_dist:0\n");
    for (const int size : {1, 13, 100, Captain::kWaveRoom, std::numeric_limits<int>::max()}) {
        Captain& wave = makeWave(ai, Captain::kAttackNearest, size, {20, 2, 20});
        const int* room = wave.getUnits().data();
        const int fill = std::min(size, Captain::kWaveRoom) + 1;
        for (int id = 1; id <= fill; ++id)
            wave.addUnit(100000 + id);
        EXPECT_EQ(wave.size(), fill);
        EXPECT_EQ(wave.getUnits().data(), room) << "wave of " << size;
        EXPECT_EQ(wave.getUnits().back(), 100000 + fill);
    }
}

// A wave gathers on the way from home toward its target, at least two
// sectors short of it: one told to gather beside the target, or in its
// sector, would meet the enemy a unit at a time as its units came.
TEST(CaptainWaves, TheRallyPointLiesOnTheRouteFromHomeShortOfTheTarget)
{
    struct Case {
        const char* what;
        std::string rally;
        bool linked;
        float targetX;  // the enemy's unit, in the row of sectors z = 1
        glm::vec3 expected;
    };
    // Home in sector (1, 0, 1); the route runs along x.
    const std::vector<Case> cases = {
        {"0: the home sector's centre", "rally_dist:0\n", true, 100, {24, 8, 24}},
        {"2 sectors toward the target", "rally_dist:2\n", true, 100, {56, 8, 24}},
        {"beyond the route: two sectors short of the target", "rally_dist:99\n", true, 100, {72, 8, 24}},
        {"a target 3 sectors away: 1 toward it", "rally_dist:2\n", true, 70, {40, 8, 24}},
        {"a target 2 sectors away: home", "rally_dist:2\n", true, 56, {24, 8, 24}},
        {"a target in the next sector: home", "rally_dist:1\n", true, 40, {24, 8, 24}},
        {"below the route: home", "rally_dist:-4\n", true, 100, {24, 8, 24}},
        {"not a number: home", "rally_dist:0 0 /\n", true, 100, {24, 8, 24}},
        {"no route at all: home", "rally_dist:2\n", false, 100, {24, 8, 24}},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        if (c.linked)
            linkBottomLayer(w.world);
        AI& ai = w.ready(1, c.rally);
        auto gun = statPrint("gun", fighterStats());
        w.place(*gun, 2, {c.targetX, 2, 20});
        const Captain& wave = makeWave(ai, Captain::kAttackNearest, 2, {20, 2, 20});
        EXPECT_EQ(wave.getTargetPoint(), c.expected) << c.what;
        EXPECT_EQ(wave.needFly(), !c.linked) << c.what << ": no ground route, the air is tried";
        EXPECT_EQ(*ai.equates->published("object"), float(Captain::kAttackNearest)) << c.what;
    }
}

TEST(CaptainWaves, GatheringUnitsNearTheRallyPointGetNoOrders)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "rally_dist:0\n");
    auto gun = statPrint("gun", fighterStats());
    Captain& wave = makeWave(ai, Captain::kAttackNearest, 5, {20, 2, 20});  // rally (24, 8, 24)
    Unit* near = w.place(*gun, 1, {30, 2, 30});
    Unit* far = w.place(*gun, 1, {60, 2, 24});
    wave.addUnit(near->getUUID());
    wave.addUnit(far->getUUID());
    wave.tick(1);
    EXPECT_EQ(near->getOrderSize(), 0);
    EXPECT_GT(far->getOrderSize(), 0);
    EXPECT_EQ(far->getOrders().back()->getType(), int(OrderType::AttackMove));
}

// One with no gun left goes by plain moves: an attack-move ends at once for
// a unit that cannot shoot, and leaves it where it is.
TEST(CaptainWaves, AGatheringUnitWithNoGunMovesPlainly)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "rally_dist:0\n");
    UnitStats stats;
    stats.speed = 1;
    auto unarmed = statPrint("unarmed", stats);
    Captain& wave = makeWave(ai, Captain::kAttackNearest, 5, {20, 2, 20});
    Unit* u = w.place(*unarmed, 1, {60, 2, 24});
    wave.addUnit(u->getUUID());
    wave.tick(1);
    ASSERT_GT(u->getOrderSize(), 0);
    for (const Order* o : u->getOrders())
        EXPECT_EQ(o->getType(), int(OrderType::Move));
}

TEST(CaptainWaves, AGatheringWaveTellsOfTheNewestWave)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "rally_dist:0\nwave_go:next_wave_size 0 = next_wave_current 1 = &\n");
    auto gun = statPrint("gun", fighterStats());
    Captain& older = makeWave(ai, Captain::kAttackFirst, 1, {20, 2, 20});
    older.addUnit(w.place(*gun, 1, {20, 2, 20})->getUUID());  // full
    older.tick(1);
    EXPECT_EQ(*ai.equates->published("next_wave_size"), 0);
    EXPECT_EQ(*ai.equates->published("next_wave_current"), 1);
    EXPECT_EQ(*ai.equates->published("wave_time"), 1);
    EXPECT_EQ(older.getObjective(), Captain::kAttackFirst) << "it was the newest: it set out";

    Captain& second = makeWave(ai, Captain::kAttackFirst, 1, {20, 2, 20});
    Captain& newest = makeWave(ai, Captain::kAttackFirst, 4, {20, 2, 20});
    newest.addUnit(1);
    newest.addUnit(2);
    second.addUnit(w.place(*gun, 1, {20, 2, 20})->getUUID());
    second.tick(1);
    EXPECT_EQ(*ai.equates->published("next_wave_size"), 2);
    EXPECT_EQ(*ai.equates->published("next_wave_current"), 4);
    EXPECT_EQ(second.getObjective(), Captain::kGather);
}

TEST(CaptainWaves, AnAnsweringWaveGathersWhenItsFirstUnitArrives)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    auto gun = statPrint("gun", fighterStats());
    w.place(*gun, 2, {40, 2, 40});
    Unit* arrived = w.place(*gun, 1, {44, 2, 40});
    Unit* behind = w.place(*gun, 1, {90, 2, 90});
    Captain wave(&ai);
    wave.setObjective(Captain::kGather);
    wave.addUnit(arrived->getUUID());
    wave.addUnit(behind->getUUID());
    wave.orderDefence({41, 2, 41});
    ASSERT_EQ(wave.getObjective(), Captain::kAnswerAttack);
    EXPECT_EQ(wave.getTargetPoint(), glm::vec3(40, 2, 40));
    wave.tick(1);
    EXPECT_EQ(wave.getObjective(), Captain::kGather);
    EXPECT_EQ(behind->getOrderSize(), 0) << "units after the arrived one are not visited";
    EXPECT_EQ(wave.getTargetPoint(), glm::vec3(40, 2, 40)) << "it gathers at the defence point";
}

// Against several enemies a wave called to every fight meets the others'
// waves in the middle of the world: with an answer reach it answers only
// attacks near home or its rally point, and then goes back to the rally point.
TEST(CaptainWaves, AWaveWithAnAnswerReachAnswersNearHomeAndGoesBackToItsRallyPoint)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "rally_dist:1\nanswer_reach:2\n");
    auto gun = statPrint("gun", fighterStats(), {new AAttack()});
    w.place(*gun, 2, {100, 2, 20});
    Captain& wave = makeWave(ai, Captain::kAttackNearest, 5, {20, 2, 20});
    ASSERT_EQ(wave.getRallyPoint(), glm::vec3(40, 8, 24));
    Unit* member = w.place(*gun, 1, {30, 2, 44});
    wave.addUnit(member->getUUID());

    Unit* farOff = w.place(*gun, 1, {100, 2, 90});
    w.place(*gun, 2, {104, 2, 90});
    ai.unitAttacked(farOff);
    EXPECT_EQ(wave.getObjective(), Captain::kGather) << "an attack three sectors away is not answered";

    Unit* nearHome = w.place(*gun, 1, {24, 2, 40});
    w.place(*gun, 2, {28, 2, 44});
    ai.unitAttacked(nearHome);
    ASSERT_EQ(wave.getObjective(), Captain::kAnswerAttack);
    EXPECT_EQ(wave.getTargetPoint(), glm::vec3(28, 2, 44));
    wave.tick(1);  // its unit stands at the attacker
    EXPECT_EQ(wave.getObjective(), Captain::kGather);
    EXPECT_EQ(wave.getTargetPoint(), wave.getRallyPoint()) << "it gathers at its rally point again";
}

// A walking wave answers no attack from a pit it could not walk back out of:
// it would gather down there after, and every unit that joined it would
// follow it in for good. An attack it can come back from it answers.
TEST(CaptainWaves, AWalkingWaveAnswersNoAttackFromAPitWithNoWayBack)
{
    struct Case {
        const char* what;
        glm::vec3 foe;
        bool answered;
    };
    const Case cases[] = {
        {"from a pit", {88, 2, 88}, false},
        {"from open ground", {88, 2, 40}, true},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        w.world.getPathMap()->get(5, 0, 5)->ground.clear();  // walked into, never out of
        AI& ai = w.ready(1, "rally_dist:0\nanswer_reach:0\n");
        auto gun = statPrint("gun", fighterStats(), {new AAttack()});
        Captain& wave = makeWave(ai, Captain::kAttackNearest, 5, {20, 2, 20});
        ASSERT_FALSE(wave.needFly());
        Unit* member = w.place(*gun, 1, {24, 2, 24});
        wave.addUnit(member->getUUID());
        member->addOrder(new MoveOrder({30, 2, 30}, 0.1f));
        w.place(*gun, 2, c.foe);
        Unit* hit = w.place(*gun, 1, c.foe - glm::vec3(4, 0, 4));
        ai.unitAttacked(hit);
        EXPECT_EQ(wave.getObjective(), c.answered ? Captain::kAnswerAttack : Captain::kGather) << c.what;
        EXPECT_EQ(member->getOrderSize(), c.answered ? 0 : 1) << c.what << ": its orders are cleared only when it answers";
    }
}

// A flier of a gathering wave that lost its guns far from home is on its
// way back: shot there, it calls no one out to the guns that broke it, where
// the wave would gather and be worn down a unit or two at a time. Near home,
// with its guns, or in a wave that drives, it calls the wave as before.
TEST(CaptainWaves, AFlyingWaveAnswersNoBrokenUnitOfItsOwnFarFromHome)
{
    struct Case {
        const char* what;
        bool flying;
        bool armed;
        glm::vec3 at;
        bool answered;
    };
    const Case cases[] = {
        {"broken flier far from home", true, false, {100, 2, 90}, false},
        {"broken flier near home", true, false, {30, 2, 30}, true},
        {"armed flier far from home", true, true, {100, 2, 90}, true},
        {"broken, in a wave that drives", false, false, {100, 2, 90}, true},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        if (!c.flying)
            linkBottomLayer(w.world);
        AI& ai = w.ready(1);
        UnitStats unarmed = fighterStats();
        unarmed.ldps = 0;
        unarmed.hdps = 0;
        auto gun = statPrint("gun", fighterStats(), {new AAttack()});
        auto wreck = statPrint("wreck", unarmed);
        w.place(*gun, 2, {110, 2, 90});
        Captain& wave = makeWave(ai, Captain::kAttackNearest, 5, {20, 2, 20});
        ASSERT_EQ(wave.needFly(), c.flying) << c.what;
        Unit* u = w.place(c.armed ? *gun : *wreck, 1, c.at);
        wave.addUnit(u->getUUID());
        ai.unitAttacked(u);
        EXPECT_EQ(wave.getObjective(), c.answered ? Captain::kAnswerAttack : Captain::kGather) << c.what;
    }
}

// A full wave called out to answer attacks still asks whether to set out,
// so that one called out again and again leaves in the end.
TEST(CaptainWaves, AFullWaveAnsweringAnAttackStillSetsOut)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "wave_go:wave_time 2 >\n");
    linkBottomLayer(w.world);
    auto gun = statPrint("gun", fighterStats());
    w.place(*gun, 2, {90, 2, 90});
    Unit* u = w.place(*gun, 1, {20, 2, 20});
    Captain& wave = makeWave(ai, Captain::kAttackNearest, 1, {20, 2, 20});
    wave.addUnit(u->getUUID());
    ASSERT_TRUE(wave.wasFilled());
    wave.orderDefence({20, 2, 20});
    for (int tick = 1; tick <= 2; ++tick) {
        wave.tick(1);
        EXPECT_EQ(wave.getObjective(), Captain::kAnswerAttack) << "tick " << tick;
    }
    EXPECT_GT(u->getOrderSize(), 0) << "it answers meanwhile";
    wave.tick(1);
    EXPECT_EQ(wave.getObjective(), Captain::kAttackNearest);
    EXPECT_TRUE(wave.wasSent());
    EXPECT_EQ(ai.wavesSetOut, 1);
}

TEST(CaptainMiners, TheShortResourceUnlessTheMinerCannotMineIt)
{
    struct Case {
        const char* what;
        float carbon, hydrogen;  // the faction's stock
        float cmine, hmine;      // the miner's rates
        bool toCloud;
    };
    const std::vector<Case> cases = {
        {"little hydrogen: a cloud", 100, 10, 0.1f, 0.1f, true},
        {"little carbon: a mine", 10, 100, 0.1f, 0.1f, false},
        {"no hydrogen mining: a mine whatever the stocks", 100, 10, 0.1f, 0, false},
        {"no carbon mining: a cloud", 10, 100, 0, 0.1f, true},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        AI& ai = w.ready(1);
        w.world.getPlayer(1)->setResource(c.carbon, c.hydrogen);
        auto minePrint = makePrint("mine", {int2Mod(int(ModKind::CDepot), 0, 0, 0)});
        auto cloudPrint = makePrint("cloud", {int2Mod(int(ModKind::HDepot), 0, 0, 0)});
        Unit* mine = w.place(*minePrint, 0, {30, 2, 30});
        Unit* cloud = w.place(*cloudPrint, 0, {50, 2, 30});
        UnitStats s;
        s.speed = 1;
        s.cmine = c.cmine;
        s.hmine = c.hmine;
        auto digger = statPrint("digger", s, {new AMine()});
        Unit* u = w.place(*digger, 1, {40, 2, 30});
        ai.miner->addUnit(u->getUUID());
        ai.miner->tick(1);
        ASSERT_EQ(u->getOrderSize(), 1) << c.what;
        const auto* order = static_cast<const ChannelOrder*>(u->peekFrontOrder());
        EXPECT_EQ(order->getTarget(), c.toCloud ? cloud->getUUID() : mine->getUUID()) << c.what;
    }
}

// A miner goes to the nearest mine only when the path map leads there
// straight: one on a platform it has no way up to, or round a gap, gives
// way to the mine it gets to soonest. One within a sector's breadth is
// harvested from the foot of its ledge. With none in reach it waits.
TEST(CaptainMiners, TheNearestMineAMinerCanReach)
{
    enum class Ways { Floor, FloorAndUp, FloorWithAGap, None };
    struct Case {
        const char* what;
        Ways ways;
        float above;   // the height of the first mine over the miner's floor
        int expected;  // index into the mines, -1 for none
    };
    const std::vector<Case> cases = {
        {"no way up: the next on the floor", Ways::Floor, 29, 1},
        {"a way up: the nearest", Ways::FloorAndUp, 29, 0},
        {"just over a ledge: the nearest", Ways::Floor, 15, 0},
        {"a gap on the way along x: the one along z", Ways::FloorWithAGap, 29, 2},
        {"no way anywhere", Ways::None, 29, -1},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        PathMap& map = *w.world.getPathMap();
        if (c.ways != Ways::None)
            linkBottomLayer(w.world);
        if (c.ways == Ways::FloorAndUp)
            map.get(2, 0, 2)->ground.push_back(map.get(2, 1, 2));
        if (c.ways == Ways::FloorWithAGap)
            for (auto [from, to] : {std::pair{map.get(2, 0, 2), map.get(3, 0, 2)}, std::pair{map.get(3, 0, 2), map.get(2, 0, 2)}})
                std::erase(from->ground, to);
        AI& ai = w.ready(1);
        // In straight-line order from the miner in sector (2, 0, 2), height
        // counted twice: 0 in the sector above, 1 and 2 four sectors off on
        // the floor along x and z.
        const std::vector<glm::vec3> places = {{40, 2 + c.above, 40}, {100, 2, 40}, {40, 2, 102}};
        auto minePrint = makePrint("mine", {int2Mod(int(ModKind::CDepot), 0, 0, 0)});
        std::vector<Unit*> mines;
        for (glm::vec3 p : places)
            mines.push_back(w.place(*minePrint, 0, p));
        auto digger = statPrint("digger", minerStats(), {new AMine()});
        Unit* u = w.place(*digger, 1, {40, 2, 40});
        ai.miner->addUnit(u->getUUID());
        ai.miner->tick(1);
        if (c.expected < 0) {
            EXPECT_EQ(u->getOrderSize(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(u->getOrderSize(), 1) << c.what;
        EXPECT_EQ(static_cast<const ChannelOrder*>(u->peekFrontOrder())->getTarget(), mines[size_t(c.expected)]->getUUID())
            << c.what;
        EXPECT_EQ(Captain::findMine(*u, 1), mines[size_t(c.expected)]) << c.what;
    }
}

// A miner that comes back idle, short of the mine it was sent to, gave up
// on the way (a wall or a unit the path map does not know): it is sent to
// the next mine, and so on, until it harvests somewhere; with every mine
// around given up on it tries them all again. One idle beside its mine (the
// harvest ended there) goes back to it.
TEST(CaptainMiners, AMinerThatGaveUpOnAMineTriesTheNext)
{
    MinerAmongMines m;
    AI& ai = m.ai;
    Unit* u = m.u;
    const std::vector<Unit*>& mines = m.mines;
    const auto sentTo = [&] {
        ai.miner->tick(1);
        const int target = u->getOrderSize() ? static_cast<const ChannelOrder*>(u->peekFrontOrder())->getTarget() : 0;
        u->clearOrders(true);  // the harvest given up where it stands
        return target;
    };
    EXPECT_EQ(sentTo(), mines[0]->getUUID());
    EXPECT_EQ(sentTo(), mines[1]->getUUID()) << "the next, having given up on the nearest";
    EXPECT_EQ(sentTo(), mines[2]->getUUID());
    EXPECT_EQ(sentTo(), 0) << "every mine given up on: none this tick";
    EXPECT_EQ(sentTo(), mines[0]->getUUID()) << "then all again";
    u->setPos(glm::vec3(46, 2, 40));
    EXPECT_EQ(sentTo(), mines[0]->getUUID()) << "idle beside its mine: the same";
}

// The same through the game's own frames: a trench through the floor (the
// path map knows nothing of it) lies between a miner and the nearest mine.
// The miner gives up on that one and harvests at the next; when that one
// runs dry and its harvest turns by itself to the mine across the trench,
// the miner gives up on it again and goes on to the third.
TEST(CaptainMiners, AMinerGivesUpOnAMineAcrossATrench)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    for (int sz = 0; sz < w.world.getDepth(); ++sz)
        for (int x = 0; x < 4; ++x)
            for (int z = 0; z < 16; ++z)
                w.world.getSector(3, 0, sz)->removeBlock(x, 0, z);  // x 48 to 51
    AI& ai = w.ready(1);
    w.world.getPlayer(1)->setResource(100, 100);
    auto minePrint = makePrint("mine", {int2Mod(int(ModKind::CDepot), 0, 0, 0)});
    Unit* across = w.place(*minePrint, 0, {55, 2, 56});
    Unit* small = w.place(*minePrint, 0, {32, 2, 56});
    Unit* third = w.place(*minePrint, 0, {32, 2, 84});
    small->getBlocks().front()->setRes(5, 0);
    const int smallId = small->getUUID();
    const float full = third->getBlocks().front()->getCarb();
    auto digger = statPrint("digger", minerStats(), {new AMine()});
    Unit* u = w.place(*digger, 1, {44, 2, 56});
    const int id = u->getUUID();
    ai.miner->addUnit(id);
    testing::internal::CaptureStdout();
    int ticks = 0;
    for (; ticks < 30000 && third->getBlocks().front()->getCarb() == full; ++ticks)
        w.world.step(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.world.getUnit(smallId), nullptr) << "the second mine, harvested dry";
    EXPECT_LT(third->getBlocks().front()->getCarb(), full) << "the third, harvested after " << ticks << " ticks";
    EXPECT_EQ(across->getBlocks().front()->getCarb(), full) << "out of reach across the trench";
    EXPECT_NE(w.world.getUnit(id), nullptr) << "never into the trench";
}

// A harvest whose mine is gone before its miner gets there turns by itself
// to the nearest mine around; when that is one the miner gave up on, the
// miner is sent on to another.
TEST(CaptainMiners, AHarvestThatTurnsToAMineGivenUpOnIsSentElsewhere)
{
    MinerAmongMines m;
    AI& ai = m.ai;
    Unit* u = m.u;
    const std::vector<Unit*>& mines = m.mines;
    const auto target = [&] {
        return u->getOrderSize() ? static_cast<const ChannelOrder*>(u->getOrders().back())->getTarget() : 0;
    };
    ai.miner->tick(1);
    ASSERT_EQ(target(), mines[0]->getUUID());
    u->clearOrders(true);  // it gave up on the way
    ai.miner->tick(1);
    ASSERT_EQ(target(), mines[1]->getUUID());
    m.w.world.removeUnit(mines[1]->getUUID());
    u->tick(1);
    ASSERT_EQ(target(), mines[0]->getUUID()) << "the harvest's own choice: the nearest";
    ai.miner->tick(1);
    EXPECT_EQ(target(), mines[2]->getUUID());
}

TEST(CaptainMiners, RedirectionWaitsTwoHundredTicksAndItsPicksAreCapped)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "fminenum:0\n");
    auto minePrint = makePrint("mine", {int2Mod(int(ModKind::CDepot), 0, 0, 0)});
    auto cloudPrint = makePrint("cloud", {int2Mod(int(ModKind::HDepot), 0, 0, 0)});
    Unit* mine = w.place(*minePrint, 0, {30, 2, 30});
    Unit* cloud = w.place(*cloudPrint, 0, {50, 2, 30});
    auto digger = statPrint("digger", minerStats(), {new AMine()});
    Unit* u = w.place(*digger, 1, {40, 2, 30});
    AMine* harvest = static_cast<AMine*>(digger->findAbility(AMine::kType, 1, false));
    ai.miner->addUnit(u->getUUID());
    const auto channelOn = [&](Unit* target) {
        u->clearOrders(true);
        u->setChannel(harvest);
        u->addOrder(new ChannelOrder(harvest, target->getUUID(), glm::vec3(0.0f)));
    };

    channelOn(cloud);
    ai.miner->forceHarvest(1);
    EXPECT_EQ(static_cast<const ChannelOrder*>(u->peekFrontOrder())->getTarget(), mine->getUUID());
    channelOn(cloud);
    for (int i = 0; i < 199; ++i)
        ai.miner->tick(1);  // the miner keeps its orders: it is busy
    ai.miner->forceHarvest(1);
    EXPECT_EQ(static_cast<const ChannelOrder*>(u->peekFrontOrder())->getTarget(), cloud->getUUID())
        << "within 200 ticks of the last redirection";
    ai.miner->tick(1);
    ai.miner->forceHarvest(1);
    EXPECT_EQ(static_cast<const ChannelOrder*>(u->peekFrontOrder())->getTarget(), mine->getUUID());

    // A huge answer draws four picks per miner, no more.
    ComputerPlayerWorld w2;
    AI& greedy = w2.ready(1, "fminenum:1e30\n");
    Unit* idle = w2.place(*digger, 1, {40, 2, 30});
    greedy.miner->addUnit(idle->getUUID());
    seedRandom(3);
    for (int i = 0; i < 4; ++i)
        randomInt();
    const int fifth = randomInt();
    seedRandom(3);
    greedy.miner->forceHarvest(2);
    EXPECT_EQ(randomInt(), fifth);
}

TEST(CaptainMiners, RedirectionWithNoMineOfTheKindLeavesTheHarvestAlone)
{
    ComputerPlayerWorld w;
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "fminenum:0\n");
    auto minePrint = makePrint("mine", {int2Mod(int(ModKind::CDepot), 0, 0, 0)});
    Unit* mine = w.place(*minePrint, 0, {30, 2, 30});
    auto digger = statPrint("digger", minerStats(), {new AMine()});
    Unit* u = w.place(*digger, 1, {40, 2, 30});
    AMine* harvest = static_cast<AMine*>(digger->findAbility(AMine::kType, 1, false));
    ai.miner->addUnit(u->getUUID());
    u->setChannel(harvest);
    auto* order = new ChannelOrder(harvest, mine->getUUID(), glm::vec3(0.0f));
    u->addOrder(order);

    // No hydrogen anywhere: the carbon miner goes on, tick after tick.
    for (int i = 0; i < 3; ++i) {
        ai.miner->forceHarvest(2);
        ASSERT_EQ(u->getOrderSize(), 1) << "tick " << i;
        EXPECT_EQ(u->peekFrontOrder(), order) << "tick " << i;
        EXPECT_EQ(u->getChannel(), harvest) << "tick " << i;
    }
}

TEST(CaptainDefenders, ADefenderWithNoEnemyNearLeavesAtOnce)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "wave_size:5\n");
    auto gun = statPrint("gun", fighterStats(), {new AAttack()});
    ComputerPlayerWorld::catalogue(ai, gun.get(), fighterStats());
    Unit* u = w.place(*gun, 1, {40, 2, 40});
    w.place(*gun, 2, {100, 2, 100});  // more than two sectors away
    ai.addDefender(u);
    testing::internal::CaptureStdout();
    ai.defender->tick(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ai.defender->size(), 0);
    ASSERT_EQ(ai.assault.size(), 1u) << "handed back by its statistics: an attacker";
    EXPECT_TRUE(ai.assault.front()->hasUnit(u->getUUID()));
}

// A defender whose guns are all shot away (a precursor that lost a duel)
// is handed back to its work at once, though its design still has an
// attack and an enemy stands near: given an attack that ends as it starts,
// it stayed a defender for good and never built again.
TEST(CaptainDefenders, ADefenderWithNoGunLeft)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1);
    UnitStats s = repairerStats();
    auto hulk = statPrint("hulk", s, {new AAttack(), new ARepair()});
    ComputerPlayerWorld::catalogue(ai, hulk.get(), s);
    auto gun = statPrint("gun", fighterStats(), {new AAttack()});
    Unit* u = w.place(*hulk, 1, {40, 2, 40});
    w.place(*gun, 2, {52, 2, 40});
    ai.addDefender(u);
    ai.defender->tick(1);
    EXPECT_EQ(ai.defender->size(), 0);
    EXPECT_TRUE(ai.assistant->hasUnit(u->getUUID())) << "handed back by its statistics: an assistant";
}

// A wave with a long way to its target gathers again short of it: the first
// there wait for the rest, then all attack; a wave whose rest never comes
// goes on after a while.
TEST(CaptainWaves, AWaveOnALongRouteRegroupsShortOfItsTarget)
{
    for (const bool stragglerArrives : {true, false}) {
        ComputerPlayerWorld w;
        // One way on the floor: along x from sector (0, 0, 0), then along z
        // to (6, 0, 6), thirteen sectors.
        PathMap& map = *w.world.getPathMap();
        const auto link = [&](glm::ivec3 a, glm::ivec3 b) {
            map.get(a.x, a.y, a.z)->ground.push_back(map.get(b.x, b.y, b.z));
            map.get(b.x, b.y, b.z)->ground.push_back(map.get(a.x, a.y, a.z));
        };
        for (int i = 0; i < 6; ++i) {
            link({i, 0, 0}, {i + 1, 0, 0});
            link({6, 0, i}, {6, 0, i + 1});
        }
        AI& ai = w.ready(1, "rally_dist:0\nwave_go:1\n");
        auto gun = statPrint("gun", fighterStats());
        w.place(*gun, 2, {104, 2, 100});
        Unit* leader = w.place(*gun, 1, {8, 2, 8});
        Unit* straggler = w.place(*gun, 1, {12, 2, 12});
        Captain& wave = makeWave(ai, Captain::kAttackNearest, 2, {8, 2, 8});  // rally (8, 8, 8)
        wave.addUnit(leader->getUUID());
        wave.addUnit(straggler->getUUID());
        testing::internal::CaptureStdout();
        wave.tick(1);
        ASSERT_TRUE(wave.wasSent());
        EXPECT_EQ(wave.getStagePoint(), glm::vec3(104, 8, 72)) << "two sectors short of the target";
        wave.tick(1);
        ASSERT_GT(leader->getOrderSize(), 0);
        EXPECT_EQ(leader->getOrders().back()->getType(), int(OrderType::AttackMove));

        leader->clearOrders(true);
        leader->setPos({104, 2, 72});
        straggler->clearOrders(true);
        wave.tick(1);
        EXPECT_EQ(leader->getOrderSize(), 0) << "the first there waits";
        EXPECT_GT(straggler->getOrderSize(), 0) << "the rest are sent on";
        straggler->clearOrders(true);
        if (stragglerArrives)
            straggler->setPos({100, 2, 76});
        else
            ai.time += Captain::kStageTicks;
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(wave.getStagePoint(), glm::vec3(0.0f)) << stragglerArrives;
        ASSERT_GT(leader->getOrderSize(), 0) << "the attack goes on: " << stragglerArrives;
        EXPECT_EQ(static_cast<const MoveOrder*>(leader->getOrders().back())->getDest(), glm::vec3(104, 2, 100));
    }
}

// Against several enemies a wave on its way to regroup moves there plainly:
// attack-moving, it would be drawn into the others' fights on the way. Once
// regrouped it attacks; against one enemy it attack-moves all the way.
TEST(CaptainWaves, AgainstSeveralEnemiesAWavePassesFightsByOnItsWayToRegroup)
{
    for (const bool third : {false, true}) {
        SCOPED_TRACE(third);
        ComputerPlayerWorld w;
        if (third)
            addThirdPlayer(w);
        PathMap& map = *w.world.getPathMap();
        for (int i = 0; i < 6; ++i)
            for (const auto& [a, b] : {std::pair{glm::ivec3(i, 0, 0), glm::ivec3(i + 1, 0, 0)},
                                       std::pair{glm::ivec3(6, 0, i), glm::ivec3(6, 0, i + 1)}}) {
                map.get(a.x, a.y, a.z)->ground.push_back(map.get(b.x, b.y, b.z));
                map.get(b.x, b.y, b.z)->ground.push_back(map.get(a.x, a.y, a.z));
            }
        AI& ai = w.ready(1, "rally_dist:0\nwave_go:1\n");
        auto gun = statPrint("gun", fighterStats());
        w.place(*gun, 2, {104, 2, 100});
        Unit* u = w.place(*gun, 1, {8, 2, 8});
        Captain& wave = waveOfOne(ai, Captain::kAttackNearest, *u);
        ASSERT_TRUE(wave.wasSent());
        testing::internal::CaptureStdout();
        wave.tick(1);
        ASSERT_GT(u->getOrderSize(), 0);
        for (const Order* o : u->getOrders())
            EXPECT_EQ(o->getType(), int(third ? OrderType::Move : OrderType::AttackMove));

        u->clearOrders(true);
        u->setPos({104, 2, 72});
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        ASSERT_GT(u->getOrderSize(), 0);
        EXPECT_EQ(u->getOrders().back()->getType(), int(OrderType::AttackMove)) << "regrouped, it attacks";
    }
}

// In a game of more than two a wave's unit that stands over or under the
// point where its target was (on the rim of the pit the target stood in)
// has come as near as its way leads: it looks for the target again. In a
// game of two it goes on to the point.
TEST(CaptainWaves, AUnitOverItsTargetPointLooksForTheTargetAgain)
{
    for (const bool third : {false, true}) {
        SCOPED_TRACE(third);
        ComputerPlayerWorld w;
        if (third) {
            addThirdPlayer(w);
            w.world.getPlayer(3)->units = 0;  // fallen: no one to focus on but player 2
        }
        linkBottomLayer(w.world);
        AI& ai = w.ready(1, "rally_dist:0\nwave_go:1\nplayer_weight:1\n");
        auto gun = statPrint("gun", fighterStats());
        Unit* base = w.place(*gun, 2, {60, 2, 60});
        Unit* u = w.place(*gun, 1, {20, 2, 20});
        Captain& wave = waveOfOne(ai, Captain::kAttackBase, *u);
        ASSERT_TRUE(wave.wasSent());
        testing::internal::CaptureStdout();
        wave.tick(1);
        ASSERT_EQ(wave.getTargetPoint(), glm::vec3(60, 2, 60));

        // The base has moved on; the unit stands 13 above and 10 aside of
        // where it was: farther than 16, within 16 on the level.
        base->setPos({20, 2, 100});
        u->clearOrders(true);
        u->setPos({70, 15, 60});
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(wave.getTargetPoint(), third ? glm::vec3(20, 2, 100) : glm::vec3(60, 2, 60));
        EXPECT_GT(u->getOrderSize(), 0);
    }
}

// Against several enemies a wave's unit on its way to the player it was
// sent for fights that player: it leaves a fight with another player's
// unit, attacks the nearest unit of the target player within reach, and
// otherwise moves on without taking up fights. Against one enemy it
// attack-moves as ever.
TEST(CaptainWaves, AgainstSeveralEnemiesAWaveFightsItsTargetPlayer)
{
    struct Case {
        const char* what;
        bool third;          // player 3, hostile, has a unit beside the wave's
        bool targetNear;     // a unit of player 2 within reach
        bool fightingThird;  // the unit is attacking player 3's unit
        bool fightingTarget; // the unit is attacking player 2's near unit
    };
    const std::vector<Case> cases = {
        {"idle, the target player's unit near: attacks it", true, true, false, false},
        {"fighting the third player: leaves it for the target player's unit", true, true, true, false},
        {"fighting the target player: keeps at it", true, true, false, true},
        {"none of the target player near: moves on plainly", true, false, false, false},
        {"one enemy: attack-moves", false, false, false, false},
    };
    for (const Case& c : cases) {
        ComputerPlayerWorld w;
        if (c.third)
            addThirdPlayer(w);
        linkBottomLayer(w.world);
        AI& ai = w.ready(1, "rally_dist:0\nwave_go:1\n");
        auto gun = statPrint("gun", fighterStats(), {new AAttack()});
        w.place(*gun, 2, {60, 2, 60});  // player 2's base, out of reach
        Unit* near = c.targetNear ? w.place(*gun, 2, {40, 2, 20}) : nullptr;
        Unit* rival = c.third ? w.place(*gun, 3, {24, 2, 20}) : nullptr;
        Unit* u = w.place(*gun, 1, {20, 2, 20});
        Captain& wave = makeWave(ai, Captain::kAttackBase, 1, {20, 2, 20});
        wave.setTargetPlayer(2);
        wave.addUnit(u->getUUID());
        testing::internal::CaptureStdout();
        wave.tick(1);
        ASSERT_TRUE(wave.wasSent()) << c.what;
        u->clearOrders(true);
        if (c.fightingThird || c.fightingTarget)
            u->addOrder(new ChannelOrder(gun->getAbility(0), (c.fightingThird ? rival : near)->getUUID(), glm::vec3(0.0f)));
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        ASSERT_GT(u->getOrderSize(), 0) << c.what;
        if (c.targetNear) {
            EXPECT_EQ(u->getOrderSize(), 1) << c.what;
            ASSERT_EQ(u->peekFrontOrder()->getType(), int(OrderType::Channel)) << c.what;
            EXPECT_EQ(static_cast<const ChannelOrder*>(u->peekFrontOrder())->getTarget(), near->getUUID()) << c.what;
        } else {
            for (const Order* o : u->getOrders())
                EXPECT_EQ(o->getType(), int(c.third ? OrderType::Move : OrderType::AttackMove)) << c.what;
        }
    }
}

// A wave whose target player is gone turns to another at once, its units
// with it, instead of walking first to where the last unit died.
TEST(CaptainWaves, AWaveWhoseTargetPlayerIsGoneTurnsToAnother)
{
    ComputerPlayerWorld w;
    addThirdPlayer(w);
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "rally_dist:0\nwave_go:1\nplayer_weight:1\n");
    auto gun = statPrint("gun", fighterStats());
    w.place(*gun, 2, {60, 2, 60});
    Unit* u = w.place(*gun, 1, {20, 2, 20});
    Captain& wave = waveOfOne(ai, Captain::kAttackBase, *u);
    ASSERT_TRUE(wave.wasSent());
    testing::internal::CaptureStdout();
    wave.setTargetPlayer(3);
    u->clearOrders(true);
    u->addOrder(new AttackMoveOrder({100, 2, 100}, 0.1f));
    wave.tick(1);
    EXPECT_EQ(wave.getTarget(), 3) << "it still has units";
    EXPECT_EQ(u->getOrderSize(), 1);

    w.world.getPlayer(3)->units = 0;
    {
        // The host's Shift key plays no part in a tick.
        const ShiftHeld held(true);
        wave.tick(1);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(wave.getTarget(), 2);
    ASSERT_GT(u->getOrderSize(), 0);
    for (const Order* o : u->getOrders())
        EXPECT_NE(static_cast<const MoveOrder*>(o)->getDest(), glm::vec3(100, 2, 100)) << "the old way kept";
    EXPECT_EQ(static_cast<const MoveOrder*>(u->getOrders().back())->getDest(), glm::vec3(60, 2, 60));
}

// A wave's unit that chases a target it never hurts (a scout on a ledge its
// guns do not reach) lets it go after a while and turns down that target
// for a time after; a target it hurts, or another one, it keeps.
TEST(CaptainWaves, AUnitLetsGoOfATargetItNeverHurts)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "rally_dist:0\n");
    auto gun = statPrint("gun", fighterStats(), {new AAttack()});
    Unit* scout = w.place(*gun, 2, {60, 2, 60});
    Unit* other = w.place(*gun, 2, {70, 2, 70});
    Unit* tank = w.place(*gun, 1, {20, 2, 20});
    Captain& wave = makeWave(ai, Captain::kAttackNearest, 2, {20, 2, 20});
    wave.addUnit(tank->getUUID());
    const auto attack = [&](Unit& target) {
        tank->clearOrders(true);
        tank->addOrder(new ChannelOrder(gun->getAbility(0), target.getUUID(), glm::vec3(0.0f)));
        tank->setChannel(gun->getAbility(0));
    };
    const auto attacks = [&](const Unit& target) {
        for (const Order* o : tank->getOrders())
            if (o->getType() == int(OrderType::Channel) && static_cast<const ChannelOrder*>(o)->getTarget() == target.getUUID())
                return true;
        return false;
    };
    attack(*scout);
    for (int t = 0; t < 2 * Captain::kChaseTicks; t += 100) {
        ai.time += 100;
        scout->damage(0.01f);  // hurt now and then: the chase goes on
        wave.tick(1);
        ASSERT_TRUE(attacks(*scout)) << "tick " << t;
    }
    ai.time += Captain::kChaseTicks;
    wave.tick(1);
    EXPECT_FALSE(attacks(*scout)) << "never hurt in that time: let go";

    attack(*scout);
    ai.time += 1;
    wave.tick(1);
    EXPECT_FALSE(attacks(*scout)) << "turned down when taken up again soon";
    attack(*other);
    ai.time += 1;
    wave.tick(1);
    EXPECT_TRUE(attacks(*other)) << "another target is kept";
    ai.time += Captain::kShunTicks;
    attack(*scout);
    wave.tick(1);
    EXPECT_TRUE(attacks(*scout)) << "taken up again long after";
}

// A wave's unit out of its guns' reach chases its target; the chase holds
// while it comes nearer. Hurt by others meanwhile (fliers shooting at a base
// on a ledge that the tank under it never climbs), the target does not keep
// a chase that makes no headway.
TEST(CaptainWaves, AChaseThatComesNoNearerIsLetGoWhateverHurtsTheTarget)
{
    struct Case {
        const char* what;
        float step;  // how much nearer the chaser comes every 100 ticks
        bool kept;
    };
    const Case cases[] = {
        {"stuck under its target while others hurt it", 0.0f, false},
        {"coming nearer", 4.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComputerPlayerWorld w;
        AI& ai = w.ready(1, "rally_dist:0\n");
        auto gun = statPrint("gun", fighterStats(), {new AAttack()});
        Unit* base = w.place(*gun, 2, {100, 40, 100});
        Unit* tank = w.place(*gun, 1, {20, 2, 20});
        Captain& wave = makeWave(ai, Captain::kAttackNearest, 2, {20, 2, 20});
        wave.addUnit(tank->getUUID());
        tank->addOrder(new ChannelOrder(gun->getAbility(0), base->getUUID(), glm::vec3(0.0f)));
        tank->setChannel(gun->getAbility(0));
        tank->addFrontOrder(new ProxMoveOrder(base->getUUID(), 5.0f));
        const glm::vec3 toward = glm::normalize(base->getPos() - tank->getPos());
        bool attacks = true;
        for (int t = 0; t < 2 * Captain::kChaseTicks && attacks; t += 100) {
            ai.time += 100;
            base->damage(0.01f);
            tank->setPos(tank->getPos() + c.step * toward);
            wave.tick(1);
            attacks = false;
            for (const Order* o : tank->getOrders())
                attacks |= o->getType() == int(OrderType::Channel) &&
                           static_cast<const ChannelOrder*>(o)->getTarget() == base->getUUID();
        }
        EXPECT_EQ(attacks, c.kept);
    }
}

// Only units that can fight fill a wave: one filled with the broken, come
// home to be mended, would set out with a few and be worn down at once.
TEST(CaptainWaves, BrokenUnitsDoNotFillAWave)
{
    ComputerPlayerWorld w;
    AI& ai = w.ready(1, "rally_dist:0\n");
    auto gun = statPrint("gun", fighterStats());
    UnitStats broken = fighterStats();
    broken.ldps = 0;
    broken.hdps = 0;
    auto wreck = statPrint("wreck", broken);
    Captain& wave = makeWave(ai, Captain::kAttackNearest, 2, {20, 2, 20});
    wave.addUnit(w.place(*wreck, 1, {20, 2, 20})->getUUID());
    wave.addUnit(w.place(*gun, 1, {20, 2, 20})->getUUID());
    EXPECT_FALSE(wave.wasFilled()) << "two units, one that can fight";
    wave.addUnit(w.place(*gun, 1, {20, 2, 20})->getUUID());
    EXPECT_TRUE(wave.wasFilled());
}

// A wave's broken units mended while it gathers fill it as well, against
// one enemy as against several: counted only as they join, a wave that holds
// its size in fighters would wait on for one more to join.
TEST(CaptainWaves, MendedUnitsFillAGatheringWave)
{
    for (const bool third : {false, true}) {
        SCOPED_TRACE(third);
        ComputerPlayerWorld w;
        if (third)
            addThirdPlayer(w);
        AI& ai = w.ready(1, "rally_dist:0\nwave_go:0\n");
        auto gun = statPrint("gun", fighterStats());
        UnitStats drive = fighterStats();
        drive.ldps = 0;
        drive.hdps = 0;
        auto wreck = statPrint("wreck", drive);
        w.place(*gun, 2, {100, 2, 100});
        if (third)
            w.place(*gun, 3, {100, 2, 20});
        Captain& wave = makeWave(ai, Captain::kAttackNearest, 2, {20, 2, 20});
        Unit* broken = w.place(*wreck, 1, {20, 2, 20});
        wave.addUnit(broken->getUUID());
        wave.addUnit(w.place(*gun, 1, {20, 2, 20})->getUUID());
        testing::internal::CaptureStdout();
        wave.tick(1);
        ASSERT_FALSE(wave.wasFilled()) << "one of two can fight";

        UnitStats gunOnly;
        gunOnly.ldps = 2;
        Module* mended = new StatModule(1, 0, 0, gunOnly);
        broken->addMod(mended);
        broken->activateMod(mended);
        ASSERT_TRUE(Captain::canFight(*broken));
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(wave.wasFilled());
    }
}

// A gathering wave whose target player is gone turns to another and gathers
// on the way there.
TEST(CaptainWaves, AGatheringWaveWhoseTargetPlayerIsGoneRalliesTowardAnother)
{
    ComputerPlayerWorld w;
    addThirdPlayer(w);
    linkBottomLayer(w.world);
    AI& ai = w.ready(1, "rally_dist:2\nwave_go:0\nplayer_weight:1\n");
    auto gun = statPrint("gun", fighterStats());
    w.place(*gun, 2, {100, 2, 20});
    w.place(*gun, 3, {20, 2, 100});
    Captain& wave = makeWave(ai, Captain::kAttackBase, 2, {20, 2, 20});
    Unit* u = w.place(*gun, 1, {20, 2, 20});
    wave.addUnit(u->getUUID());
    ASSERT_EQ(wave.getTarget(), 2);
    ASSERT_EQ(wave.getRallyPoint(), glm::vec3(56, 8, 24));

    testing::internal::CaptureStdout();
    wave.tick(1);
    EXPECT_EQ(wave.getRallyPoint(), glm::vec3(56, 8, 24)) << "its target is still there";
    w.world.getPlayer(2)->units = 0;
    wave.tick(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(wave.getTarget(), 3);
    EXPECT_EQ(wave.getRallyPoint(), glm::vec3(24, 8, 56));
    EXPECT_EQ(wave.getTargetPoint(), glm::vec3(24, 8, 56));
    EXPECT_FALSE(wave.wasSent());
}

// A wave worn down below a quarter of those it set out with goes home to the
// wave gathering there; one that set out short (a player that can build no
// more sends what it has) fights on, or it would come straight back and set
// out again for ever; and with no wave gathering, the last fight on too.
TEST(CaptainWaves, AWaveWornDownGoesHomeToTheGatheringWave)
{
    struct Case {
        int setOut, left;
        bool gathering, home;
    };
    for (const Case c : {Case{8, 1, true, true}, Case{8, 2, true, false}, Case{1, 1, true, false}, Case{8, 1, false, false}}) {
        ComputerPlayerWorld w;
        AI& ai = w.ready(1, "rally_dist:0\nwave_go:1\n");
        linkBottomLayer(w.world);
        auto gun = statPrint("gun", fighterStats());
        w.place(*gun, 2, {60, 2, 60});  // near: no regrouping on the way
        Captain& wave = makeWave(ai, Captain::kAttackNearest, 8, {20, 2, 20});
        std::vector<int> ids;
        for (int i = 0; i < c.setOut; ++i) {
            ids.push_back(w.place(*gun, 1, {20, 2, 20})->getUUID());
            wave.addUnit(ids.back());
        }
        if (c.setOut < 8)
            ai.time += Captain::kStaleTicks;  // sent short: what it has
        testing::internal::CaptureStdout();
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(wave.wasSent());
        for (size_t i = static_cast<size_t>(c.left); i < ids.size(); ++i)
            w.world.removeUnit(ids[i]);
        Captain* gatheringWave = c.gathering ? &makeWave(ai, Captain::kAttackNearest, 8, {20, 2, 20}) : nullptr;
        testing::internal::CaptureStdout();
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        const std::string which = std::to_string(c.setOut) + " set out, " + std::to_string(c.left) + " left";
        EXPECT_EQ(wave.size(), c.home ? 0 : c.left) << which;
        if (gatheringWave)
            EXPECT_EQ(gatheringWave->size(), c.home ? c.left : 0) << which;
    }
}

// A wave sent for the weakest place, where it found only units driving
// through, finds them gone when it arrives; sent on to more units on the
// move, it turns on the base they come from instead. One that came for a
// unit that stood, or is sent on to one that stands, goes on as before.
TEST(CaptainWaves, AWaveThatFindsTheWeakestDrivenOffAndIsSentOnToMoreTurnsOnTheBase)
{
    struct Case {
        bool firstDrives, nextDrives, turns;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.firstDrives << c.nextDrives);
        ComputerPlayerWorld w;
        linkBottomLayer(w.world);
        AI& ai = w.ready(1, "rally_dist:0\nwave_go:1\nplayer_weight:1\n");
        auto gun = statPrint("gun", fighterStats());
        auto mender = statPrint("mender", repairerStats());
        auto base = statPrint("base", fixedRepairerStats());
        // Two bases in one sector: never the weakest.
        w.place(*base, 2, {100, 2, 100});
        w.place(*base, 2, {104, 2, 104});
        const auto menderAt = [&](glm::vec3 at, bool drives) {
            Unit* v = w.place(*mender, 2, at);
            if (drives)
                v->addOrder(new MoveOrder(at + glm::vec3(0, 0, 40), v->getRadius()));
            return v;
        };
        Unit* first = menderAt({8, 2, 56}, c.firstDrives);
        Unit* tank = w.place(*gun, 1, {8, 2, 8});
        Captain& wave = waveOfOne(ai, Captain::kAttackWeakest, *tank);
        testing::internal::CaptureStdout();
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(wave.wasSent());
        ASSERT_EQ(wave.getTargetPoint(), glm::vec3(8, 8, 56));

        // It arrives; the one it came for is gone, and the weakest left is
        // another.
        w.world.getSector(sectorIndex(first->getPos()))->removeUnit(first);
        menderAt({56, 2, 8}, c.nextDrives);
        tank->clearOrders(true);
        tank->setPos({8, 2, 56});
        testing::internal::CaptureStdout();
        wave.tick(1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(wave.getObjective(), c.turns ? Captain::kAttackBase : Captain::kAttackWeakest);
        EXPECT_EQ(wave.getTargetPoint(), c.turns ? glm::vec3(100, 2, 100) : glm::vec3(56, 8, 8));
        EXPECT_GT(tank->getOrderSize(), 0);
    }
}
