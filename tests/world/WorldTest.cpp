/*
 * Checks World through its public calls: how setSize accepts or refuses a grid, and how
 * readySectors builds the sector grid. That grid is what point and index lookups, unit placement
 * and the start-unit choice then read. Other checks cover how players' teams decide alliances, and
 * how a world's memory comes from and goes back to the recycled blocks. A size reaches the grid
 * only when readySectors runs, and sectors exist only after it, so most tests call setSize, then
 * readySectors, then placeUnit. placeUnit either lists a unit in the sector of its position and
 * registers it by id, or moves it to the dead list.
 */
#include "world/World.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Model.h"
#include "engine/Random.h"
#include "engine/Recycle.h"
#include "support/WorldBuild.h"
#include "units/Module.h"
#include "units/Unit.h"
#include "world/Effect.h"
#include "world/Projectile.h"
#include "world/Sector.h"
#include "world/WorldLimits.h"

TEST(World, SetSizeRefusesZeroOversizeAndTooManySectors)
{
    struct Case {
        unsigned x, y, z;
    };
    // 125 and 80 cubed: grids of 3 GB and 790 MB, above the world's budget.
    for (const Case c : {Case{256, 4, 7}, Case{0, 4, 7}, Case{7, 0, 7}, Case{125, 125, 125}, Case{80, 80, 80}}) {
        World world(false);
        testing::internal::CaptureStderr();
        world.setSize(c.x, c.y, c.z);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad map size!!\n") << c.x << " " << c.y << " " << c.z;
        // Each refused size prints the message on standard error and leaves the default grid of 7
        // × 4 × 7 in place.
        EXPECT_EQ(glm::ivec3(world.getWidth(), world.getHeight(), world.getDepth()), glm::ivec3(7, 4, 7));
    }
    World world(false);
    world.setSize(50, 26, 50);
    // A second accepted size replaces the first; 255 is taken where 256 was refused above.
    world.setSize(255, 1, 255);
    EXPECT_EQ(glm::ivec3(world.getWidth(), world.getHeight(), world.getDepth()), glm::ivec3(255, 1, 255));
    // With one layer of height, even 255 × 255 sectors stay inside the budget.
    EXPECT_LE(worldBytes(255 * 255, 0), kWorldMemoryBudget);
}

// A world made has room waiting in the recycled blocks for a battle's
// effects and for its sectors' projectile lists at each room they grow
// through: a new high mid-game takes nothing from the heap.
TEST(World, RoomForABattleWaitsFromTheStart)
{
    World world(false);
    struct Case {
        size_t bytes, count;
    };
    std::vector<Case> cases = {{sizeof(DeathEffect), 3000}, {sizeof(RepairEffect), 1500},
                               {sizeof(LaserEffect), 1500}, {sizeof(HarvestEffect), 1500}};
    // Projectile lists at rooms 16, 32, 64 and 128 ask for 187, 93, 46 and 23 blocks, so each room
    // covers about 3000 projectiles in all.
    for (size_t room = 16; room <= 128; room *= 2)
        cases.push_back({room * sizeof(Projectile), 3000 / room});
    for (const Case c : cases) {
        std::vector<void*> taken;
        // The loop stops at the first size with no block waiting, so a short count means the
        // reserve ran out, not that the heap was used.
        for (size_t i = 0; i < c.count && recycledWaits(c.bytes); ++i)
            taken.push_back(recycledNew(c.bytes));
        EXPECT_EQ(taken.size(), c.count) << c.bytes << " bytes";
        // Handed back so each later case, and later tests, find the same reserve.
        for (void* p : taken)
            recycledDelete(p, c.bytes);
    }
}

TEST(World, SectorOfAPoint)
{
    World world(false);
    // Before readySectors the grid is empty and any index gives null.
    EXPECT_FALSE(world.isUnitReady());
    EXPECT_EQ(world.getSector(0, 0, 0), nullptr);
    world.readySectors();
    EXPECT_TRUE(world.isUnitReady());
    // Indices below 0 or at the width are outside the grid.
    EXPECT_EQ(world.getSector(-1, 0, 0), nullptr);
    EXPECT_EQ(world.getSector(world.getWidth(), 0, 0), nullptr);
    EXPECT_EQ(world.getSector(glm::ivec3(6, 3, 6))->getIndex(), glm::ivec3(6, 3, 6));
    // Points a little below x 0 still fall in the first column, while an x of -16 is off the grid.
    EXPECT_EQ(world.sectorAt(glm::vec3(-3, 5, 5)), world.getSector(0, 0, 0));
    EXPECT_EQ(world.sectorAt(glm::vec3(-5, 20, 3)), world.getSector(0, 1, 0));
    EXPECT_EQ(world.sectorAt(glm::vec3(-16, 5, 5)), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Not-a-number, infinite and far-off coordinates find no sector, and the index computed for
    // them is not column 0.
    for (glm::vec3 p : {glm::vec3(nan, 1, 1), glm::vec3(1, inf, 1), glm::vec3(1, 1, -inf), glm::vec3(3e9f, 1, 1)}) {
        EXPECT_EQ(world.sectorAt(p), nullptr);
        EXPECT_EQ(sectorIndex(p + glm::vec3(16)).x == 0, false);
    }
    EXPECT_EQ(getLocalPos(glm::vec3(-17.5f, 33.9f, 15.0f)), glm::ivec3(-1, 1, 15));
}

TEST(World, AlliesByTeam)
{
    World world(false);
    for (const char* team : {"A", "A", "", ""}) {
        Player p(world.playerCount(), "P", false);
        p.team = team;
        world.addPlayer(p);
    }
    world.setSize(1, 1, 1);
    world.generate(true, 0, 99);
    // Row and column 0 are player 0, allied with nobody, not even itself; players 1 and 2 share
    // team "A"; an empty team makes players 3 and 4 allies of themselves only.
    const bool allied[5][5] = {
        {false, false, false, false, false},
        {false, true, true, false, false},
        {false, true, true, false, false},
        {false, false, false, true, false},
        {false, false, false, false, true},
    };
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(world.getPlayer(x)->isAlly(y), allied[x][y]) << x << " " << y;
    // Ids past the last player or below 0 give null.
    EXPECT_EQ(world.getPlayer(5), nullptr);
    EXPECT_EQ(world.getPlayer(-1), nullptr);
}

TEST(World, ReadySectorsTwiceAcrossASizeChange)
{
    auto print = boxPrint("Tank", glm::ivec3(1), 1.0f, 1.0f);
    World world(false);
    world.setSize(2, 2, 2);
    world.readySectors();
    Unit* u = unitAt(*print, 1, glm::vec3(20, 20, 20));
    ASSERT_TRUE(world.placeUnit(u));
    world.setSize(3, 1, 1);
    // The second readySectors makes a 3 × 1 × 1 grid from the new size: column 2 appears, y 1 and
    // z 1 are gone, and the unit placed in the old grid stays registered under its id.
    world.readySectors();
    EXPECT_NE(world.getSector(2, 0, 0), nullptr);
    EXPECT_EQ(world.getSector(0, 1, 0), nullptr);
    EXPECT_EQ(world.getSector(1, 1, 1), nullptr);
    EXPECT_EQ(world.getUnit(u->getUUID()), u);
    // A size set after the grid was made does not change what the grid answers.
    world.setSize(1, 1, 1);
    EXPECT_NE(world.getSector(2, 0, 0), nullptr);
}

TEST(World, PlaceUnitListsItInTheSectorOfItsPosition)
{
    auto print = boxPrint("Tank", glm::ivec3(1), 1.0f, 1.0f);
    World world(false);
    world.readySectors();
    // A null unit is refused.
    EXPECT_FALSE(world.placeUnit(nullptr));
    Unit* u = unitAt(*print, 1, glm::vec3(-5, 20, 3));
    EXPECT_TRUE(world.placeUnit(u));
    // The point (-5, 20, 3) lies in sector (0, 1, 0), as sectorAt gave in the lookup test.
    EXPECT_EQ(world.getSector(0, 1, 0)->getUnitList(), RecycledList<Unit*>{u});
    EXPECT_EQ(world.getUnit(u->getUUID()), u);
    // An id that was never placed finds nothing.
    EXPECT_EQ(world.getUnit(u->getUUID() + 1000), nullptr);
    EXPECT_EQ(world.getUnits().size(), 1u);

    // Another unit under the same id: the first leaves its sector and play.
    Unit* twin = unitAt(*print, 2, glm::vec3(40, 5, 40));
    twin->setUUID(u->getUUID());
    EXPECT_TRUE(world.placeUnit(twin));
    EXPECT_TRUE(world.getSector(0, 1, 0)->getUnitList().empty());
    EXPECT_EQ(world.getSector(2, 0, 2)->getUnitList(), RecycledList<Unit*>{twin});
    EXPECT_EQ(world.getUnit(u->getUUID()), twin);
    EXPECT_EQ(world.getDeadUnits(), World::DeadUnits{u});
    EXPECT_FALSE(u->isAlive());

    // The same unit again (the sector tick hands over movers) just registers.
    world.getSector(2, 0, 2)->removeUnit(twin);
    twin->setPos(glm::vec3(40, 20, 40));
    // placeUnit lists it in sector (2, 1, 2) for its new height, and since the id already belongs
    // to it, nothing is added to the dead list.
    EXPECT_TRUE(world.placeUnit(twin));
    EXPECT_EQ(world.getSector(2, 1, 2)->getUnitList(), RecycledList<Unit*>{twin});
    EXPECT_EQ(world.getDeadUnits().size(), 1u);
}

TEST(World, AUnitOffTheGridSpillsItsResourcesWhereTheDrawsPoint)
{
    auto print = boxPrint("Tank", glm::ivec3(2, 1, 1), 1.0f, 1.0f);
    World world(false);
    world.setSize(5, 3, 4);
    world.readySectors();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first point lies above a grid 3 sectors high; the second has no x at all.
    for (glm::vec3 where : {glm::vec3(10, 16 * 3, 10), glm::vec3(nan, 5, 5)}) {
        Unit* u = unitAt(*print, 1, where);
        float carbon = 0, hydrogen = 0;
        u->getTotalResources(carbon, hydrogen);
        // A unit with nothing to spill would let the sector checks pass without testing anything.
        ASSERT_GT(carbon + hydrogen, 0.0f);
        // Drawing with the same seed in the order z, y, x, each modulo the depth 4, height 3 and
        // width 5, predicts the sector placeUnit picks; reseeding before placeUnit makes it draw
        // the same numbers.
        seedRandom(77);
        const int z = randomInt() % 4;
        const int y = randomInt() % 3;
        const int x = randomInt() % 5;
        const Sector* spill = world.getSector(x, y, z);
        const float c0 = spill->getCarb(), h0 = spill->getHydro();
        seedRandom(77);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(world.placeUnit(u));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "A unit fell off the world...\n");
        EXPECT_FLOAT_EQ(spill->getCarb() - c0, carbon);
        EXPECT_FLOAT_EQ(spill->getHydro() - h0, hydrogen);
        EXPECT_EQ(world.getUnit(u->getUUID()), nullptr);
        EXPECT_EQ(world.getDeadUnits().back(), u);
        EXPECT_FALSE(u->isAlive());
    }
}

TEST(World, TheCameraStartsOverThePrecursor)
{
    auto precursor = boxPrint("Precursor", glm::ivec3(1), 1.0f, 1.0f);
    auto tank = boxPrint("Tank", glm::ivec3(1), 1.0f, 1.0f);
    World world(false);
    for (int i = 1; i <= 2; ++i)
        world.addPlayer(Player(i, "P", false));
    world.readySectors();
    world.placeUnit(unitAt(*tank, 1, glm::vec3(1, 1, 1)));
    Unit* theirs = unitAt(*precursor, 2, glm::vec3(30, 2, 40));
    world.placeUnit(theirs);
    // Player 1 owns only a tank here, and player 2's precursor is not taken for it, so there is no
    // start unit yet.
    world.getPlayer(1)->startPos = 3;
    EXPECT_EQ(world.startUnit(), nullptr);

    Unit* ours = unitAt(*precursor, 1, glm::vec3(60, 3, 20));
    world.placeUnit(ours);
    // Once player 1 has a precursor of its own, that one is chosen.
    EXPECT_EQ(world.startUnit(), ours);
    // An observer starts over the first precursor of anybody.
    world.getPlayer(1)->startPos = 0;
    EXPECT_EQ(world.startUnit(), theirs);
}

TEST(World, LargeWorldIsMadeMeshedAndDeletedWithoutGL)
{
    auto world = std::make_unique<World>(false);
    world->setSize(50, 26, 50);
    world->readySectors();
    fillFloor(*world);
    world->generate(false, 0, 0);
    ASSERT_NE(world->getTerrainModel(), nullptr);
    // A VAO of 0 shows the mesh was built without a GL context.
    EXPECT_EQ(world->getTerrainModel()->getVAO(), 0u);
    // Top and bottom of every floor plus the four rims of each sector.
    EXPECT_EQ(world->getTerrainModel()->getPrimNum(), 2500 * 36);
    EXPECT_EQ(world->getSector(7, 0, 9)->getTerrain().buildSpace, 256);
    // Destroying the world here runs its teardown of the meshed terrain inside the test, still
    // without GL.
    world.reset();
}

// Worlds made and destroyed one after another hold no more recycled memory
// than the first: what a world hands back (its marker meshes, its sectors)
// is what the next one takes again.
TEST(World, WorldsMadeInTurnHoldNoMoreRecycledMemory)
{
    const auto held = [] { return recycledSlabBytes() + waitingBufferBytes<float>(); };
    const auto makeOne = [] {
        World world(false);
        world.setSize(3, 2, 3);
        world.readySectors();
    };
    // The first world is made before measuring, so whatever it first draws from the heap is in the
    // baseline.
    makeOne();
    const size_t first = held();
    for (int i = 0; i < 50; ++i)
        makeOne();
    // Any growth after that would mean a world kept, or did not reuse, what an earlier one gave
    // back.
    EXPECT_EQ(held(), first);
}
