// Units living in a small headless world: settling, crossing sectors along
// a path, pushing each other apart, and doing it the same way every run.
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ai/PathMap.h"
#include "engine/Random.h"
#include "support/UnitWorld.h"
#include "units/Order.h"

namespace {

// Every unit ticked once in id order; then, as the sector tick does, a unit
// that left its sector is listed in the new one.
void step(World& w, int dt)
{
    std::vector<Unit*> all;
    for (const auto& [id, u] : w.getUnits())
        all.push_back(u);
    for (Unit* u : all)
        u->tick(dt);
    for (int x = 0; x < w.getWidth(); ++x)
        for (int y = 0; y < w.getHeight(); ++y)
            for (int z = 0; z < w.getDepth(); ++z) {
                Sector* s = w.getSector(x, y, z);
                const std::vector<Unit*> here(s->getUnitList().begin(), s->getUnitList().end());
                for (Unit* u : here)
                    if (w.sectorAt(u->getPos()) != s) {
                        s->removeUnit(u);
                        w.placeUnit(u);
                    }
            }
}

// Ground links between the sectors of the bottom layer that share a face,
// except into (1,0,1) and (2,0,1): paths go round them.
void linkFloor(World& w)
{
    PathMap* map = w.getPathMap();
    for (int x = 0; x < w.getWidth(); ++x)
        for (int z = 0; z < w.getDepth(); ++z)
            for (glm::ivec3 d : {glm::ivec3(1, 0, 0), glm::ivec3(-1, 0, 0), glm::ivec3(0, 0, 1), glm::ivec3(0, 0, -1)})
                if (PathNode* n = map->get(glm::ivec3(x, 0, z) + d); n && !(n->pos.z == 1 && (n->pos.x == 1 || n->pos.x == 2)))
                    map->get(x, 0, z)->ground.push_back(n);
}

struct ScenarioOutcome {
    std::vector<glm::vec3> positions;
    std::set<std::tuple<int, int, int>> sectors;
    float settledY = 0;
    float apart = 0;
    glm::vec3 dest{0.0f};
};

ScenarioOutcome scenario()
{
    seedRandom(5);
    UnitWorld w(4, 1, 4);
    w.addFloor();
    linkFloor(w.world);
    auto print = makePrint("Tracks", fourTracks());
    ScenarioOutcome run;

    Unit* mover = w.place(*print, 1, {8.5f, 6, 8.5f});
    for (int i = 0; i < 150; ++i)
        step(w.world, 1);
    run.settledY = mover->getPos().y;

    // The path from sector (0,0,0) round the gap to (3,0,2): the straight
    // line crosses the gap, so there are way points.
    run.dest = glm::vec3(56.5f, run.settledY, 40.5f);
    bool can = false;
    const std::vector<glm::vec3> way =
        w.world.getPathMap()->getRealPath(mover->getPos(), run.dest, false, run.settledY - 1.0f, &can);
    EXPECT_TRUE(can);
    EXPECT_FALSE(way.empty());
    for (glm::vec3 p : way)
        mover->addOrder(new MoveOrder(p, 0.1f));
    mover->addOrder(new MoveOrder(run.dest, 0.1f));

    Unit* a = w.place(*print, 2, {40.2f, run.settledY, 8.5f});
    Unit* b = w.place(*print, 2, {40.4f, run.settledY, 8.5f});
    for (int i = 0; i < 600; ++i) {
        step(w.world, 1 + i % 2);
        const glm::ivec3 s = sectorIndex(mover->getPos());
        run.sectors.insert({s.x, s.y, s.z});
    }
    EXPECT_EQ(mover->getOrderSize(), 0);
    const glm::vec3 d = a->getPos() - b->getPos();
    run.apart = std::sqrt(d.x * d.x + d.z * d.z);
    for (const auto& [id, u] : w.world.getUnits())
        run.positions.push_back(u->getPos());
    return run;
}

}

TEST(UnitScenario, SettleCrossPushRepeat)
{
    const ScenarioOutcome first = scenario();
    EXPECT_GT(first.settledY, 1.0f);   // on the floor (blocks fill y 0..1)
    EXPECT_LT(first.settledY, 3.0f);
    ASSERT_FALSE(first.positions.empty());
    const glm::vec3 end = first.positions[0];
    EXPECT_NEAR(end.x, first.dest.x, 0.1f);
    EXPECT_NEAR(end.z, first.dest.z, 0.1f);
    EXPECT_GE(first.sectors.size(), 4u);  // the start and three more
    EXPECT_GT(first.apart, 1.0f);

    const ScenarioOutcome second = scenario();
    EXPECT_EQ(second.positions, first.positions);
}
