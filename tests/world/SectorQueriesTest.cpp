/*
 * Exercises a sector's unit queries. selectSingle and rayTrace run against units added to a
 * standalone Sector. doAOE, findHarvest, findEmptySpace and getFreeSpace run inside a running 3 x
 * 3 x 3 world, where placed units are listed in their sectors. Expected hits and misses sit just
 * either side of each cutoff, and random queries are pinned by reseeding before the call under
 * test.
 */
#include <gtest/gtest.h>

#include "engine/Random.h"
#include "support/WorldBuild.h"
#include "units/Module.h"
#include "world/World.h"

namespace {

// A 3 x 3 x 3 sector grid, built fresh per test or per case so earlier damage and placements don't
// carry over.
struct QueryWorld : RunningWorld {
    QueryWorld() : RunningWorld(3, 3, 3) {}
};

}

TEST(SectorQueries, SelectSingleCrossesACentralSection)
{
    auto print = boxPrint("Tank", glm::ivec3(1), 1.0f, 1.0f);
    Sector s(0, 0, 0);
    std::unique_ptr<Unit> unit(unitAt(*print, 1, glm::vec3(8, 8, 8)));
    s.addUnit(unit.get());
    struct Case {
        glm::vec3 pos, dir;
        bool hit;
    };
    // The unit sits at (8, 8, 8). A line passing 0.9 off its centre hits and one passing 1.0 off
    // misses, and the diagonal from the origin goes straight through the centre.
    const Case cases[] = {
        {{8.9f, 8, 0}, {0, 0, 1}, true},  {{9.0f, 8, 0}, {0, 0, 1}, false},  // beside the centre, strict
        {{0, 8, 8.9f}, {1, 0, 0}, true},  {{0, 9.0f, 8}, {1, 0, 0}, false},
        {{8.5f, 30, 8.5f}, {0, -1, 0}, true},  // straight down: only the level section can pass
        {{20, 30, 20}, {0, -1, 0}, false},
        {{0, 0, 0}, {1, 1, 1}, true},  // the line runs both ways from its start
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.selectSingle(c.pos, c.dir, 0.0f) != nullptr, c.hit) << c.pos.x << " " << c.pos.y << " " << c.pos.z;
}

TEST(SectorQueries, RayTraceTakesTheNearerCentreAhead)
{
    auto print = boxPrint("Tank", glm::ivec3(1), 1.0f, 1.0f);
    // Both insertion orders are tried, so the nearer unit must win by distance, not by its place
    // in the unit list.
    for (bool nearFirst : {true, false}) {
        Sector s(0, 0, 0);
        std::unique_ptr<Unit> nearU(unitAt(*print, 2, glm::vec3(6, 8.5f, 8.5f)));
        std::unique_ptr<Unit> farU(unitAt(*print, 2, glm::vec3(12, 8.5f, 8.5f)));
        std::unique_ptr<Unit> behind(unitAt(*print, 2, glm::vec3(1, 8.5f, 8.5f)));
        std::unique_ptr<Unit> own(unitAt(*print, 1, glm::vec3(4, 8.5f, 8.5f)));
        s.addUnit(behind.get());
        s.addUnit(own.get());
        s.addUnit(nearFirst ? nearU.get() : farU.get());
        s.addUnit(nearFirst ? farU.get() : nearU.get());
        Module* m = nullptr;
        Unit* hit = nullptr;
        // Faction 1 lets the line pass its own unit at x 4, which lies between the start at x 2
        // and the near unit at x 6.
        s.rayTrace(glm::vec3(2, 8, 8), glm::vec3(1, 0, 0), m, hit, 1.5f, 1);
        EXPECT_EQ(hit, nearU.get()) << nearFirst;
        EXPECT_EQ(m, nearU->getBlocks().front());
        // With faction -1 nobody is passed through.
        s.rayTrace(glm::vec3(2, 8, 8), glm::vec3(1, 0, 0), m, hit, 1.5f, -1);
        EXPECT_EQ(hit, own.get());
        // Shooting away from everybody hits nothing, not the unit behind.
        s.rayTrace(glm::vec3(2, 8, 8), glm::vec3(-1, 0, 0), m, hit, 1.5f, 2);
        EXPECT_EQ(hit, nullptr);
        EXPECT_EQ(m, nullptr);
    }
}

TEST(SectorQueries, DoAOEReachesUnitsByRadiusStrictly)
{
    auto print = boxPrint("Row", glm::ivec3(5, 1, 1), 2.5f, 0.5f);
    // With blast radius 3 and unit radius 1 the cutoff sits at 4: 3.99 damages, while 4.0 leaves
    // hp unchanged.
    for (auto [distance, reached] : {std::pair{3.99f, true}, std::pair{4.0f, false}}) {
        QueryWorld w;
        Unit* u = w.place(*print, 2, glm::vec3(10, 8, 8));
        u->setRadius(1.0f);
        const float hp = u->getStats().hp;
        w.world.getSector(0, 0, 0)->doAOE(glm::vec3(10 + distance, 8, 8), 1, 3.0f, Damage(1.0f));
        EXPECT_EQ(u->getStats().hp < hp, reached) << distance;
        // The unit's own faction is spared.
        const float after = u->getStats().hp;
        w.world.getSector(0, 0, 0)->doAOE(glm::vec3(10 + distance, 8, 8), 2, 3.0f, Damage(1.0f));
        EXPECT_EQ(u->getStats().hp, after);
    }
}

TEST(SectorQueries, FindHarvestNearestNeutralInTheNeighbourhood)
{
    auto print = boxPrint("Rock", glm::ivec3(1), 1.0f, 1.0f);
    QueryWorld w;
    const glm::vec3 miner(24, 24, 24);
    Sector* home = w.world.getSector(1, 1, 1);
    w.place(*print, 1, miner + glm::vec3(1, 0, 0));
    // A faction 1 unit one block away is not offered, so only faction 0 units count here.
    EXPECT_EQ(home->findHarvest(miner, 0), nullptr);
    // Two neutral units at equal distance: the one in the sector found first (x outermost).
    Unit* high = w.place(*print, 0, miner + glm::vec3(10, 0, 0));
    Unit* low = w.place(*print, 0, miner - glm::vec3(10, 0, 0));
    EXPECT_EQ(home->findHarvest(miner, 0), low);
    // A neutral unit whose first module holds no carbon is still taken by spec 0.
    high->getBlocks().front()->setRes(0.0f, 0.0f);
    low->getBlocks().front()->setRes(0.0f, 0.0f);
    // Spec 1 rejects both once their first modules hold nothing.
    EXPECT_EQ(home->findHarvest(miner, 1), nullptr);
    EXPECT_EQ(home->findHarvest(miner, 0), low);
}

TEST(SectorQueries, EmptySpaceAndFreeSpace)
{
    auto print = boxPrint("Hut", glm::ivec3(1), 1.0f, 1.0f);
    QueryWorld w;
    Sector* s = w.world.getSector(1, 0, 2);
    fillBlocks(*s, glm::ivec3(0), glm::ivec3(16, 1, 16), 1);
    s->analyze();
    // Reseeding replays the two offsets, so the result is the sector's corner (16, 32) plus those
    // draws, at height 1, the floor analyze found above the full layer.
    seedRandom(5);
    const int fx = randomInt() % 16;
    const int fz = randomInt() % 16;
    seedRandom(5);
    EXPECT_EQ(s->findEmptySpace(1.0f), glm::vec3(16 + fx, 1, 32 + fz));

    Unit* a = w.place(*print, 1, glm::vec3(20, 1, 36));
    Unit* b = w.place(*print, 1, glm::vec3(26, 1, 40));
    a->setRadius(2.0f);
    b->setRadius(2.0f);
    // The count is truncated, not rounded: 256 - 25.13 is 230.87, which gives 230.
    EXPECT_EQ(s->getFreeSpace(0), 230);  // 256 - 2 x 12.566

    // A sector crowded everywhere: the origin after 100 draws of two numbers each.
    a->setRadius(100.0f);
    seedRandom(9);
    EXPECT_EQ(s->findEmptySpace(1.0f), glm::vec3(16, 0, 32));
    const int next = randomInt();
    seedRandom(9);
    // Skipping 200 draws and then matching the next one shows that the failed search used exactly
    // 200 numbers.
    for (int i = 0; i < 200; ++i)
        randomInt();
    EXPECT_EQ(next, randomInt());
}
