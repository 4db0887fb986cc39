/*
 * Checks a Sector's own terrain bookkeeping: the floor and build space found by analyze, a floor
 * that addBlock only raises, the distance-to-detail mapping and swap-with-last unit removal. It
 * also compares two fast paths, highestTouching and rayIntersect, against the block octree's own
 * queries on random terrain. Those tests reseed the random source so every run builds the same
 * terrains, boxes and lines.
 */
#include "world/Sector.h"

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "support/WorldBuild.h"

TEST(Sector, AnalyzeFindsTheHighestStandableLevel)
{
    struct Case {
        const char* name;
        void (*fill)(Sector&);
        int floor, buildSpace;
    };
    // Floor is one above the level whose cells are counted: the y 0 layer gives floor 1 and 16 x
    // 16 = 256 cells, and the 4 x 4 platform at y 5 gives floor 6 and 16 cells.
    const Case cases[] = {
        {"empty", [](Sector&) {}, 0, 0},
        {"full layer at y 0", [](Sector& s) { fillBlocks(s, glm::ivec3(0), glm::ivec3(16, 1, 16), 1); }, 1, 256},
        {"with a 4 x 4 platform at y 5",
         [](Sector& s) {
             fillBlocks(s, glm::ivec3(0), glm::ivec3(16, 1, 16), 1);
             fillBlocks(s, glm::ivec3(3, 5, 3), glm::ivec3(7, 6, 7), 2);
         },
         6, 16},
        {"one block at y 15", [](Sector& s) { s.addBlock(4, 15, 4, Block(4, 15, 4, 1)); }, 0, 0},
        {"an enclosed column",
         [](Sector& s) { fillBlocks(s, glm::ivec3(2, 0, 2), glm::ivec3(3, 16, 3), 1); }, 0, 0},
    };
    for (const Case& c : cases) {
        Sector s(0, 0, 0);
        c.fill(s);
        s.analyze();
        EXPECT_EQ(s.getTerrain().floor, c.floor) << c.name;
        EXPECT_EQ(s.getTerrain().buildSpace, c.buildSpace) << c.name;
    }
}

TEST(Sector, FloorOnlyRises)
{
    Sector s(2, 1, 3);
    EXPECT_EQ(s.getPos(), glm::vec3(2, 1, 3));
    EXPECT_EQ(s.getFloor(), 0);
    // A block at y 20 lies above the sector's 16 levels, so the octree stores nothing, yet the
    // floor still rises to 21.
    s.addBlock(3, 20, 3, Block(3, 20, 3, 1));
    EXPECT_EQ(s.getFloor(), 21);
    EXPECT_EQ(s.getBlocks()->toList().size(), 0u);
    s.addBlock(3, 4, 3, Block(3, 4, 3, 1));
    EXPECT_TRUE(s.testHitTerrain(glm::ivec3(3, 4, 3)));
    s.removeBlock(3, 4, 3);
    EXPECT_FALSE(s.testHitTerrain(glm::ivec3(3, 4, 3)));
    EXPECT_FALSE(s.testHitTerrain(glm::ivec3(3, 20, 3)));
    // Removing the lower block leaves the floor at 21.
    EXPECT_EQ(s.getFloor(), 21);
}

TEST(Sector, DetailLevelFallsWithDistance)
{
    // lodAt takes a squared distance and gives 10 - d2 / 820 truncated toward zero: 8201 gives
    // -0.001 and so 0, and 20000 gives -14.39 and so -14.
    const std::pair<float, int> cases[] = {{0.0f, 10}, {820.0f, 9}, {8200.0f, 0}, {8201.0f, 0}, {9020.0f, -1}, {20000.0f, -14}};
    for (auto [d2, lod] : cases)
        EXPECT_EQ(Sector::lodAt(d2), lod) << d2;
    // The camera keeps the negated eye: an eye 30 blocks from the corner of sector (1, 0, 0).
    const Sector s(1, 0, 0);
    // A squared distance of 900 gives 10 - 1.098, truncated to 8.
    EXPECT_EQ(s.lod(glm::vec3(-16.0f + 30.0f, 0.0f, 0.0f)), int(10.0f - 900.0f / 820.0f));
}

TEST(Sector, UnitListRemovesByMovingTheLast)
{
    Sector s(0, 0, 0);
    Unit a(1), b(1), c(1);
    for (Unit* u : {&a, &b, &c})
        s.addUnit(u);
    // Removing a moves the last unit, c, into its slot, giving c then b, and a second removal
    // changes nothing.
    s.removeUnit(&a);
    EXPECT_EQ(s.getUnitList(), (RecycledList<Unit*>{&c, &b}));
    s.removeUnit(&a);
    EXPECT_EQ(s.getUnitList().size(), 2u);
    std::vector<int> ids{-7};
    // getUnits appends the UUIDs in list order after what the vector already holds.
    s.getUnits(ids);
    EXPECT_EQ(ids, (std::vector<int>{-7, c.getUUID(), b.getUUID()}));
}

TEST(Sector, HighestTouchingAgreesWithTheOctreeBoxQuery)
{
    seedRandom(99);
    // One of 2000 evenly spaced values in [0, range).
    auto draw = [](float range) { return float(randomInt() % 2000) / 2000.0f * range; };
    for (int round = 0; round < 20; ++round) {
        Sector s(0, 0, 0);
        // Each round fills between 1 and 40 percent of the 4096 cells.
        const int fill = 1 + randomInt() % 40;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    if (randomInt() % 100 < fill)
                        s.addBlock(x, y, z, Block(char(x), char(y), char(z), 1));
        for (int i = 0; i < 200; ++i) {
            // Whole numbers often, so boxes end exactly on cell faces.
            const bool whole = i % 3 == 0;
            // Corners from -3 to 19 and extents up to 6 let boxes start outside the sector and
            // reach past every face.
            glm::vec3 corner(draw(22.0f) - 3.0f, draw(22.0f) - 3.0f, draw(22.0f) - 3.0f);
            glm::vec3 extent(draw(6.0f), draw(6.0f), draw(6.0f));
            if (whole) {
                corner = glm::floor(corner);
                extent = glm::floor(extent);
            }
            EXPECT_EQ(s.highestTouching(corner, extent), s.getBlocks()->AABBIntersect(corner, extent))
                << corner.x << " " << corner.y << " " << corner.z << " + " << extent.x << " " << extent.y << " " << extent.z;
        }
        // Erased cells stop touching, down to levels left empty.
        s.removeBlock(5, 5, 5);
        EXPECT_EQ(s.highestTouching(glm::vec3(5.2f), glm::vec3(0.5f)), s.getBlocks()->AABBIntersect(glm::vec3(5.2f), glm::vec3(0.5f)));
        const int emptied = randomInt() % 16;
        // Even rounds empty the whole level, while odd rounds empty about three in four of its
        // cells.
        for (int x = 0; x < 16; ++x)
            for (int z = 0; z < 16; ++z)
                if (randomInt() % 4 != 0 || round % 2 == 0)
                    s.removeBlock(x, emptied, z);
        for (int i = 0; i < 100; ++i) {
            // These boxes start up to 2 below the emptied level and reach up to 3 high, so they
            // straddle it.
            const glm::vec3 corner(draw(22.0f) - 3.0f, float(emptied) - draw(2.0f), draw(22.0f) - 3.0f);
            const glm::vec3 extent(draw(6.0f), draw(3.0f), draw(6.0f));
            EXPECT_EQ(s.highestTouching(corner, extent), s.getBlocks()->AABBIntersect(corner, extent));
        }
        // The occupancy rows the cell test reads say what the octree holds.
        for (int x = -1; x <= 16; ++x)
            for (int y = -1; y <= 16; ++y)
                for (int z = -1; z <= 16; ++z)
                    ASSERT_EQ(s.hasBlock(x, y, z), s.getBlocks()->get(x, y, z) != nullptr) << x << " " << y << " " << z;
    }
}

TEST(Sector, RayIntersectAgreesWithTheOctreeRay)
{
    // Terrain up to a random level and lines over it, many of them level,
    // grazing the top or running along the sector's sides: the shortcut
    // for a line that clears the blocks answers as the octree's walk does.
    seedRandom(7);
    auto draw = [](float lo, float hi) { return lo + float(randomInt() % 4001) / 4000.0f * (hi - lo); };
    int cleared = 0, rays = 0;
    for (int round = 0; round < 12; ++round) {
        Sector s(0, 0, 0);
        // Layer 0 is always full and each cell above it, below top, is filled with 30 percent
        // chance.
        const int top = 1 + randomInt() % 12;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < top; ++y)
                for (int z = 0; z < 16; ++z)
                    if (y == 0 || randomInt() % 100 < 30)
                        s.addBlock(x, y, z, Block(char(x), char(y), char(z), 1));
        for (int i = 0; i < 400; ++i) {
            // Starts lie up to 40 outside the sector horizontally and from 2 below to 6 above the
            // terrain top.
            glm::vec3 p(draw(-40.0f, 56.0f), draw(float(top) - 2.0f, float(top) + 6.0f), draw(-40.0f, 56.0f));
            glm::vec3 d(draw(-1.0f, 1.0f), draw(-0.2f, 0.2f), draw(-1.0f, 1.0f));
            // Case 3 removes x motion and fixes x at 0, 8 or 16: the near side, the middle or the
            // far side.
            switch (i % 8) {
            case 0: d.y = 0.0f; break;                              // level
            case 1: p.y = float(top); d.y = 0.0f; break;            // level, on the top face
            case 2: p.y = float(top) + 1e-4f; break;                // grazing
            case 3: d.x = 0.0f; p.x = float(randomInt() % 3) * 8.0f; break;  // along a side or through the middle
            case 4: d = glm::vec3(0.0f, -1.0f, 0.0f); break;        // straight down
            case 5: d.z = 0.0f; p.z = 16.0f; break;
            default: break;
            }
            ++rays;
            // Counts how often the shortcut applies, for the bounds checked at the end.
            cleared += s.passesAbove(p, d);
            ASSERT_EQ(s.rayIntersect(p, d), s.getBlocks()->rayIntersect(p, d))
                << p.x << " " << p.y << " " << p.z << " along " << d.x << " " << d.y << " " << d.z << ", top " << top;
        }
    }
    // The shortcut was taken often enough to be tested.
    EXPECT_GT(cleared, rays / 5);
    EXPECT_LT(cleared, rays);
}
