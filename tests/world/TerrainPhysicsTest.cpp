#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "support/WorldBuild.h"
#include "units/Module.h"
#include "world/World.h"

namespace {

// A world of 3 x 1 x 1 sectors made the running one for the test.
struct PhysicsWorld : RunningWorld {
    PhysicsWorld() : RunningWorld(3, 1, 1) {}

    // A block at a world cell.
    void block(int x, int y, int z)
    {
        Sector* s = world.getSector(x / 16, y / 16, z / 16);
        s->addBlock(x % 16, y % 16, z % 16, Block(char(x % 16), char(y % 16), char(z % 16), 1));
    }
};

// How deep the work took the stack of a thread it ran on, in bytes: the
// stack is filled with a mark first, and the mark left at its far end
// (stacks grow down) was never reached.
__attribute__((no_sanitize("address"))) size_t stackReached(const std::function<void()>& work)
{
    constexpr size_t kStack = size_t(16) << 20;
    constexpr unsigned char kMark = 0xA5;
    auto* stack = static_cast<unsigned char*>(std::aligned_alloc(4096, kStack));
    std::memset(stack, kMark, kStack);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, kStack);
    pthread_t thread;
    const auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)) == 0;
    if (started)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    size_t untouched = 0;
    while (untouched < kStack && stack[untouched] == kMark)
        ++untouched;
    std::free(stack);
    return started ? kStack - untouched : kStack;
}

}

// Height 0.5 makes the unit's box 1.0 above and below its centre.
TEST(TerrainPhysics, StandClimbSlideOrFall)
{
    struct Case {
        float y;
        bool flyer;
        bool moving;     // what the call returns
        bool supported;  // the fall countdown was reset
        float dy;        // sign of the vertical move, 0 none
    };
    const Case cases[] = {
        {6.0f, false, false, true, 0},  {6.5f, false, false, true, 0},  {5.95f, false, true, true, 1},
        {4.5f, false, true, false, -1}, {4.0f, false, true, false, -1}, {3.9f, false, true, false, 0},
        {3.9f, true, false, true, 0},
    };
    auto walker = boxPrint("Walker", glm::ivec3(1), 0.5f, 0.5f);
    auto flyer = boxPrint("Flyer", glm::ivec3(1), 0.5f, 0.5f);
    flyer->add(int2Mod(10, 1, 0, 0));
    for (const Case& c : cases) {
        PhysicsWorld w;
        w.block(20, 5, 8);
        std::unique_ptr<Unit> u(unitAt(c.flyer ? *flyer : *walker, 1, glm::vec3(20.5f, c.y, 8.5f)));
        ASSERT_EQ(u->canFly(), c.flyer);
        Sector* s = w.world.sectorAt(u->getPos());
        EXPECT_EQ(s->applyTerrainPhysics(1, u.get()), c.moving) << c.y;
        EXPECT_EQ(u->getFallCD() == 50, c.supported) << c.y;
        const float dy = u->getPos().y - c.y;
        EXPECT_EQ(dy > 0 ? 1.0f : (dy < 0 ? -1.0f : 0.0f), c.dy) << c.y;
        if (c.y == 5.95f) {
            EXPECT_NEAR(dy, 0.02f, 1e-5f);  // toward (x, 8.95, z) at 0.01 per tick, twice dt
        }
    }
}

TEST(TerrainPhysics, NeighboursOnTheNearerSideAndTiesToThisSector)
{
    struct Case {
        float x;
        std::vector<int> blockXs;
        float expectedDx;  // pushed away from the block that was used
    };
    const Case cases[] = {
        {24.5f, {15, 32}, -1.0f},  // local 8: the +x neighbour's block
        {23.5f, {15, 32}, 1.0f},   // local 7: the -x neighbour's block
        {24.5f, {20, 32}, 1.0f},   // equal heights: this sector's block
    };
    auto wide = boxPrint("Wide", glm::ivec3(1), 8.5f, 0.5f);
    for (const Case& c : cases) {
        PhysicsWorld w;
        for (int bx : c.blockXs)
            w.block(bx, 5, 8);
        std::unique_ptr<Unit> u(unitAt(*wide, 1, glm::vec3(c.x, 4.5f, 8.5f)));
        EXPECT_TRUE(w.world.sectorAt(u->getPos())->applyTerrainPhysics(1, u.get()));
        EXPECT_GT((u->getPos().x - c.x) * c.expectedDx, 0.0f) << c.x;
    }
}

// A wall's push slides a unit down along it, but not out through the bottom
// of the world.
TEST(TerrainPhysics, AWallsPushStopsAtTheWorldsBottom)
{
    PhysicsWorld w;
    w.block(20, 0, 8);
    w.block(20, 1, 8);
    auto walker = boxPrint("Walker", glm::ivec3(1), 0.5f, 0.5f);
    std::unique_ptr<Unit> u(unitAt(*walker, 1, glm::vec3(20.5f, 0.01f, 8.5f)));
    EXPECT_TRUE(w.world.sectorAt(u->getPos())->applyTerrainPhysics(1, u.get()));
    EXPECT_TRUE(w.world.holdsPoint(u->getPos())) << u->getPos().y;
}

// A step toward a point below does not carry a ground unit down through a
// floor one block thick: nothing under it would hold it.
TEST(TerrainPhysics, AStepDownDoesNotSinkThroughAThinFloor)
{
    PhysicsWorld w;
    w.block(20, 4, 8);
    auto driver = boxPrint("Driver", glm::ivec3(1), 0.5f, 0.5f);
    driver->add(int2Mod(int(ModKind::Track), 1, 0, 0));
    std::unique_ptr<Unit> u(unitAt(*driver, 1, glm::vec3(20.5f, 4.02f, 8.5f)));
    ASSERT_GT(u->getStats().speed, 0.0f);
    u->move(1, glm::vec3(20.5f, -10.0f, 8.5f), false);
    EXPECT_GE(u->getPos().y, 4.0f);
}

// A fall goes tick by tick: frames of four ticks (a slow drawn game) drop a
// unit exactly as far as frames of one (a headless one), and a long frame
// carries it no further than the first block under it.
TEST(TerrainPhysics, AFallIsTheSameHoweverTheTicksAreCutIntoFrames)
{
    auto still = boxPrint("Still", glm::ivec3(1), 0.5f, 0.5f);
    auto driver = boxPrint("Driver", glm::ivec3(1), 0.5f, 0.5f);
    driver->add(int2Mod(int(ModKind::Track), 1, 0, 0));
    for (BluePrint* print : {still.get(), driver.get()}) {
        // The heights every 40 ticks, for frames of 1, 4 and 40 ticks.
        std::vector<float> heights[3];
        const int cuts[3] = {1, 4, 40};
        for (int c = 0; c < 3; ++c) {
            PhysicsWorld w;
            w.block(20, 2, 8);   // a floor one block thick, its top at y 3
            Unit* u = unitAt(*print, 1, glm::vec3(20.5f, 14.5f, 8.5f));
            ASSERT_TRUE(w.world.placeUnit(u));
            for (int ticks = 0; ticks < 400; ticks += cuts[c]) {
                w.world.step(cuts[c]);
                if ((ticks + cuts[c]) % 40 == 0)
                    heights[c].push_back(u->getPos().y);
            }
        }
        EXPECT_EQ(heights[1], heights[0]) << print->getName();
        EXPECT_EQ(heights[2], heights[0]) << print->getName();
        // It came to rest on the floor, sunk at most halfway into it.
        EXPECT_GE(heights[0].back(), 3.0f) << print->getName();
        EXPECT_LE(heights[0].back(), 4.0f) << print->getName();
        EXPECT_EQ(heights[0].back(), heights[0][heights[0].size() - 2]) << print->getName();
    }
}

// A frame may hold any number of ticks (the drawn clock has no cap): a fall
// down the tallest column in one frame of 6,000 ticks lands on the floor
// without the stack growing with the ticks.
TEST(TerrainPhysics, AFallOfAnyLengthInOneFrameTakesLittleStack)
{
    RunningWorld w(1, kMaxSide, 1);
    w.world.getSector(0, 0, 0)->addBlock(8, 0, 8, Block(8, 0, 8, 1));
    auto print = boxPrint("Still", glm::ivec3(1), 0.5f, 0.5f);
    Unit* u = unitAt(*print, 1, glm::vec3(8.5f, 16.0f * float(kMaxSide) - 2.0f, 8.5f));
    ASSERT_TRUE(w.world.placeUnit(u));
    const size_t reached = stackReached([&] { w.world.step(6000); });
    EXPECT_GE(u->getPos().y, 1.0f);
    EXPECT_LE(u->getPos().y, 2.0f);
    EXPECT_LT(reached, size_t(256) << 10);
}
