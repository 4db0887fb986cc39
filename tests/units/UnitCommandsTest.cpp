/*
 * Covers how a unit turns a command at a point or unit into orders, and how its queue is read
 * back. Each test builds a fresh CommandWorld, a set of units with different roles over a small
 * path map, then calls tryAA or the queue methods. Results are checked through queueSummary, a
 * string of the queue followed by the rally point. The rally point matters because a fixed builder
 * keeps its command as a rally point instead of queueing it. ShiftHeld and Roles switch input and
 * network state for a scope, so each test restores them when it ends.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/PathMap.h"
#include "engine/Random.h"
#include "hud/GameInput.h"
#include "units/Order.h"
#include "units/SimpleAbilities.h"
#include "support/ShiftHeld.h"
#include "support/UnitSummary.h"
#include "support/UnitWorld.h"

namespace {

// Takes the statistics by value and returns the changed copy. The fixer gets a repair rate and the
// miner a carbon rate, each with the other rate zero.
UnitStats withRates(UnitStats s, float repairRate, float cmine)
{
    s.repairRate = repairRate;
    s.cmine = cmine;
    return s;
}

// A mobile design of four tracks and one module of extra statistics.
std::unique_ptr<BluePrint> rig(const std::string& name, UnitStats extra, std::vector<Ability*> ables,
                               float flatRadius = 1.0f)
{
    // The four tracks make the design mobile, and the StatModule one cell up adds the wanted
    // statistics. The flat radius passed on is what a group move uses as its arrival distance: 2.5
    // for the fixer.
    std::vector<Module*> mods = fourTracks();
    mods.push_back(new StatModule(0, 1, 0, extra));
    return makePrint(name, mods, ables, 1.0f, flatRadius);
}

// Every kind of commanded unit, of faction 1 unless said otherwise, in a
// 3 x 1 x 2 world whose path map has a row along x and a turn into z at
// sector x 1.
struct CommandWorld {
    // Each link is one way, pushed onto the first cell's ground list. A row runs from sector
    // (0,0,0) to (2,0,0), with a turn into z at (1,0,1).
    CommandWorld()
    {
        PathMap& m = *w.world.getPathMap();
        const auto link = [&](glm::ivec3 a, glm::ivec3 b) { m.get(a)->ground.push_back(m.get(b)); };
        link({0, 0, 0}, {1, 0, 0});
        link({1, 0, 0}, {1, 0, 1});
        link({1, 0, 0}, {2, 0, 0});

        // Only the fixer, miner and gun have tracks. The stand is fixed and can build the
        // one-module Shed. The two-module Box serves as an ally (faction 1), scrap (faction 0) and
        // an enemy (faction 2).
        fixerPrint = rig("Fixer", withRates(statsOf(0), 1, 0), {new ARepair()}, 2.5f);
        minerPrint = rig("Miner", withRates(statsOf(0), 0, 1), {new AMine()});
        gunPrint = rig("Gun", statsOf(0, 5, 1), {new AAttack()});
        builtPrint = makePrint("Shed", {int2Mod(1, 0, 0, 0)});
        standPrint = makePrint("Stand", {int2Mod(1, 0, 0, 0), int2Mod(1, 1, 0, 0)}, {new ABuild(builtPrint.get())});
        boxPrint = makePrint("Box", {int2Mod(1, 0, 0, 0), int2Mod(1, 0, 1, 0)});

        fixer = w.place(*fixerPrint, 1, {8, 4, 8});
        miner = w.place(*minerPrint, 1, {8, 4, 12});
        gun = w.place(*gunPrint, 1, {12, 4, 8});
        stand = w.place(*standPrint, 1, {4, 4, 4});
        ally = w.place(*boxPrint, 1, {12, 4, 12});
        scrap = w.place(*boxPrint, 0, {20, 4, 8});
        enemy = w.place(*boxPrint, 2, {20, 4, 12});
    }

    // Three sectors by one by two, matching the cells linked in the path map.
    UnitWorld w{3, 1, 2};
    std::unique_ptr<BluePrint> fixerPrint, minerPrint, gunPrint, builtPrint, standPrint, boxPrint;
    Unit *fixer, *miner, *gun, *stand, *ally, *scrap, *enemy;
};

// Takes hit points off until the unit has `below` less than its design's maximum.
void damageTo(Unit* u, float below)
{
    // Deals the current hit points minus (maximum − below). From full at maximum 10 with below
    // 0.2, that deals 0.2 and leaves 9.8.
    u->damage(u->getStats().hp - (float(u->getPrint()->getMaxHP()) - below));
}

}

// Each case starts from one WaitOrder(5) and a zero rally point. A case that leaves wait(5) kept
// the queue, and any other result replaced it. A fixed builder keeps the queue and stores the
// command as its rally point, with a negative x naming a unit by id. A zero or NaN point changes
// nothing. The undamaged unit itself clears the queue. A damage of 0.05 is inside the 0.1 band, so
// the fixer follows and does not channel.
TEST(UnitCommands, TryAAPicksTheOrderForTheTarget)
{
    CommandWorld cw;
    const std::string id = std::to_string(cw.ally->getUUID());
    const glm::vec4 at(30, 1, 5, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Unit* actor;
        Unit* target;
        glm::vec4 loc;
        float damage;      // below the target's maximum; 0 leaves it full
        bool pathing;
        std::string queue;  // the queue afterwards, then the rally point
    } cases[] = {
        {"damaged ally", cw.fixer, cw.ally, at, 0.2f, true, "chan1(" + id + ";0 0 0) rally 0 0 0"},
        {"ally within 0.1", cw.fixer, cw.ally, at, 0.05f, true, "follow(" + id + ") rally 0 0 0"},
        {"ally, no pathing", cw.fixer, cw.ally, at, 0, false, "prox(" + id + ";-1) rally 0 0 0"},
        {"neutral", cw.miner, cw.scrap, at, 0, true, "chan2(" + std::to_string(cw.scrap->getUUID()) + ";0 0 0) rally 0 0 0"},
        {"enemy, armed", cw.gun, cw.enemy, at, 0, true, "chan3(" + std::to_string(cw.enemy->getUUID()) + ";30 1 5) rally 0 0 0"},
        {"enemy, miner", cw.miner, cw.enemy, at, 0, true, "chan2(" + std::to_string(cw.enemy->getUUID()) + ";0 0 0) rally 0 0 0"},
        {"fixed builder, ally", cw.stand, cw.ally, at, 0, true, "wait(5) rally -1 0 " + id},
        {"fixed builder, ground", cw.stand, nullptr, glm::vec4(0, 3, 7, 2), 0, true, "wait(5) rally 0 5 7"},
        {"itself, undamaged", cw.gun, cw.gun, at, 0, true, "rally 0 0 0"},
        {"zero point", cw.gun, nullptr, glm::vec4(0), 0, true, "wait(5) rally 0 0 0"},
        {"NaN point", cw.gun, nullptr, glm::vec4(nan, 1, 1, 2), 0, true, "wait(5) rally 0 0 0"},
    };
    for (const Case& c : cases) {
        c.actor->clearOrders(true);
        c.actor->setRally(glm::vec3(0.0f));
        c.actor->addOrder(new WaitOrder(5));
        // Pathing is switched per player. With it off, the fixer gets a prox move with -1 and not
        // a follow.
        cw.w.world.setPathing(1, c.pathing);
        if (c.damage > 0)
            damageTo(c.target, c.damage);
        c.actor->tryAA(c.loc, c.target, 1);
        EXPECT_EQ(queueSummary(*c.actor), c.queue) << c.what;
        // Restores the target to full, so a later case with the same target starts undamaged.
        if (c.target)
            c.target->repair(float(c.target->getPrint()->getMaxHP()) - c.target->getStats().hp);
    }
}

// On a client the command only plays a sound, which draws one random number and leaves the queue
// alone. After reseeding with 11, the next draw must be the second number of that seed. A unit of
// another player draws nothing, so the next draw is still the first.
TEST(UnitCommands, TryAAOnAClientOnlyDrawsTheSound)
{
    CommandWorld cw;
    Roles client(Roles::Client);
    seedRandom(11);
    const int first = randomInt();
    const int second = randomInt();
    // The cast gives the initializer list the element type Unit*.
    for (Unit* target : {cw.ally, static_cast<Unit*>(nullptr)}) {
        seedRandom(11);
        cw.gun->addOrder(new WaitOrder(5));
        cw.gun->tryAA(glm::vec4(30, 1, 5, 2), target, 1);
        EXPECT_EQ(randomInt(), second);
        EXPECT_EQ(queueSummary(*cw.gun), "wait(5) rally 0 0 0");
        cw.gun->clearOrders(true);
    }
    // Another player's unit draws nothing.
    seedRandom(11);
    cw.enemy->tryAA(glm::vec4(30, 1, 5, 2), nullptr, 1);
    EXPECT_EQ(randomInt(), first);
}

TEST(UnitCommands, GroundMovesAndQueuedPaths)
{
    CommandWorld cw;
    const glm::vec4 ground(29.5f, 0.5f, 29.5f, 2);
    // The destination is the ground point shifted by half a cell in x and z, and lifted by the
    // unit's height plus a half. (29.5, 0.5, 29.5) becomes (30, 1 + height, 30).
    const glm::vec3 dest = glm::vec3(ground) + glm::vec3(0.5f, cw.fixer->getHeight() + 0.5f, 0.5f);

    // One unit arrives within 0.1; a group within each design's flat radius.
    cw.fixer->setPos({24, 4, 8});
    for (int group : {1, 2}) {
        cw.fixer->tryAA(ground, nullptr, group);
        ASSERT_EQ(cw.fixer->getOrderSize(), 1);
        const auto* move = static_cast<const MoveOrder*>(cw.fixer->peekFrontOrder());
        EXPECT_EQ(move->getDest(), dest);
        // A single unit must come within 0.1. A group uses the design's flat radius, here 2.5.
        EXPECT_FLOAT_EQ(move->getProx(), group == 1 ? 0.1f : 2.5f);
    }

    // With Shift the path goes on from the last queued move's end: from the
    // first sector the line to the turn fails, so the corner is a way point.
    cw.fixer->clearOrders(true);
    // The queued move ends in sector x 0. From there the straight line to the goal's sector fails,
    // so the path goes through the corner at (24, 8) in x and z. The result is three way points:
    // the queued move, the corner and the destination.
    cw.fixer->addOrder(new MoveOrder({2, 1, 14}, 0.1f));
    {
        // The scope ends Shift before the last tryAA below, which must replace the queue.
        ShiftHeld shift(true);
        cw.fixer->tryAA(ground, nullptr, 1);
    }
    const std::vector<glm::vec4> way = cw.fixer->getWaypoints();
    ASSERT_EQ(way.size(), 3u);
    EXPECT_EQ(glm::vec2(way[1].x, way[1].z), glm::vec2(24, 8));
    EXPECT_EQ(glm::vec3(way[2]), dest);

    // Without Shift the queue is replaced and the path starts at the unit.
    cw.fixer->tryAA(ground, nullptr, 1);
    EXPECT_EQ(cw.fixer->getOrderSize(), 1);
}

TEST(UnitCommands, QueueQueries)
{
    CommandWorld cw;
    Unit* u = cw.stand;
    // Ability 0 of the stand's design is its build of Shed.
    Ability* build = cw.standPrint->getAbility(0);
    const glm::vec3 place(3, 4, 5);
    u->addOrder(new MoveOrder({1, 2, 3}, 0.1f));
    u->addOrder(new ChannelOrder(build, cw.ally->getUUID(), place));       // a build names its place
    u->addOrder(new ChannelOrder(nullptr, 0, {}));                           // read from a record: by index
    u->addOrder(new ChannelOrder(nullptr, 7, {}));                           // an index the design lacks
    u->addOrder(new ChannelOrder(&repairChannel, cw.ally->getUUID(), {}));
    u->addOrder(new WaitOrder(3));
    u->addOrder(new AttackMoveOrder({4, 5, 6}, 0.1f));
    u->addOrder(new FollowOrder(cw.enemy->getUUID()));
    u->addOrder(new ProxMoveOrder(cw.gun->getUUID(), 1.0f));
    u->addOrder(new FollowOrder(-4));

    EXPECT_EQ(u->getBuildQueue(), (std::vector<std::string>{"Shed", "Shed", "???"}));
    // The fourth component encodes the order kind, as the expected values show: 0 move, 4 channel,
    // 1 attack move, 2 follow, 3 prox move. A build channel points at its place, and a repair
    // channel at its target unit. Channels read by index, waits and the follow of the absent unit
    // -4 give no way point.
    EXPECT_EQ(u->getWaypoints(), (std::vector<glm::vec4>{
                                     {1, 2, 3, 0},
                                     {place, 4},
                                     {cw.ally->getPos(), 4},
                                     {4, 5, 6, 1},
                                     {cw.enemy->getPos(), 2},
                                     {cw.gun->getPos(), 3},
                                 }));
}

TEST(UnitCommands, AddNextOrderIntoAnEmptyQueue)
{
    CommandWorld cw;
    // Into an empty queue, addNextOrder appends, so 1 and 2 stay in order. addFrontOrder then puts
    // 3 ahead of both.
    cw.gun->addNextOrder(new WaitOrder(1));
    cw.gun->addNextOrder(new WaitOrder(2));
    cw.gun->addFrontOrder(new WaitOrder(3));
    EXPECT_EQ(queueSummary(*cw.gun), "wait(3) wait(1) wait(2) rally 0 0 0");
}
