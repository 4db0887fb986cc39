/*
 * Checks the blocks each Feature writes into a Sector when built at the centre of a 3 x 2 x 3
 * ProtoWorld, given different neighbours around it. Blocks are compared by type as sets of local
 * cells. Building walls are checked against openings predicted from the seeded random generator,
 * including how many draws a build uses. Also checks the int2Feature factory, canEnter for each
 * direction code, dirStep, and how ProtoWorld handles cells inside and outside its grid.
 */
#include "world/Feature.h"

#include <functional>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"

namespace {

using Cell = std::tuple<int, int, int>;

// The blocks of one type in a sector, as local cells.
std::set<Cell> cellsOfType(const Sector& s, int type)
{
    // A set, so the result ignores the order forEach visits blocks in and compares directly with
    // an expected set.
    std::set<Cell> out;
    s.getBlocks()->forEach([&](const Block& b) {
        if (b.type == type)
            out.insert({b.pos[0], b.pos[1], b.pos[2]});
    });
    return out;
}

// The feature at the centre of a 3 x 2 x 3 layout, built into its sector.
struct Built {
    // A 3 x 2 x 3 world gives the centre cell a neighbour on each horizontal side and one cell
    // above it, which the covered-building test fills.
    ProtoWorld w{3, 2, 3};
    // The sector is built with the same (1, 0, 1) that the feature occupies.
    Sector s{1, 0, 1};
    void build(Feature* f)
    {
        // The feature is placed before build so it sits in the world when build looks at its
        // neighbours; from here on the world owns it.
        w.set(1, 0, 1, f);
        f->build(&w, &s);
    }
};

} // namespace

TEST(Feature, BuildsItsBlocks)
{
    struct Case {
        const char* name;
        std::function<void(ProtoWorld&)> around;
        std::function<Feature*()> make;
        std::function<void(const Sector&)> check;
    };
    const Case cases[] = {
        {"floor in open air", [](ProtoWorld&) {}, [] { return new Flatform(); },
         [](const Sector& s) {
             // 60 is the border of a 16 x 16 layer (4 * 16 - 4) and 196 = 14 * 14 is its inside,
             // so the two types fill all 256 cells.
             EXPECT_EQ(cellsOfType(s, 1).size(), 60u);
             EXPECT_EQ(cellsOfType(s, 0).size(), 196u);
         }},
        {"floor with a landing at +x",
         [](ProtoWorld& w) {
             w.set(2, 0, 1, new Landing(true));
             w.set(1, 0, 0, new Flatform());
             w.set(1, 0, 2, new Flatform());
         },
         [] { return new Flatform(); },
         [](const Sector& s) {
             // With floors at -z and +z and a landing at +x, the expected type 1 set is 16 cells
             // along x 0 plus 10 cells (z 3 to 12) along x 15.
             std::set<Cell> rails;
             for (int z = 0; z < 16; ++z)
                 rails.insert({0, 0, z});   // the empty -x side
             for (int z = 3; z <= 12; ++z)
                 rails.insert({15, 0, z});
             EXPECT_EQ(cellsOfType(s, 1), rails);
         }},
        {"floor with a landing at -x",
         [](ProtoWorld& w) {
             // With the landing on the -x side and floors on the other three sides, no type 1
             // blocks are expected at all, unlike the +x case above.
             w.set(0, 0, 1, new Landing(true));
             w.set(2, 0, 1, new Flatform());
             w.set(1, 0, 0, new Flatform());
             w.set(1, 0, 2, new Flatform());
         },
         [] { return new Flatform(); }, [](const Sector& s) { EXPECT_TRUE(cellsOfType(s, 1).empty()); }},
        {"level among levels of its height",
         [](ProtoWorld& w) {
             for (auto [x, z] : {std::pair{0, 1}, {2, 1}, {1, 0}, {1, 2}})
                 w.set(x, 0, z, new Level(5));
         },
         [] { return new Level(5); },
         [](const Sector& s) {
             // With every side at the same height there are no type 1 blocks, and 256 + 240 = 496
             // type 0 blocks.
             EXPECT_TRUE(cellsOfType(s, 1).empty());
             EXPECT_EQ(cellsOfType(s, 0).size(), 256u + 60u * 4u);   // top, then the walls below it
         }},
        {"level below a higher -x neighbour",
         [](ProtoWorld& w) {
             w.set(0, 0, 1, new Level(7));
             for (auto [x, z] : {std::pair{2, 1}, {1, 0}, {1, 2}})
                 w.set(x, 0, z, new Level(5));
         },
         [] { return new Level(5); },
         [](const Sector& s) {
             // The frame is rows a 0 and 15 and heights y 0 and 4 on the x 0 face: 2 * 16 + 2 * 3
             // = 38 cells.
             std::set<Cell> frame;
             for (int a = 0; a < 16; ++a)
                 for (int y = 0; y < 5; ++y)
                     if (a == 0 || a == 15 || y == 0 || y == 4)
                         frame.insert({0, y, a});
             EXPECT_EQ(cellsOfType(s, 1), frame);
         }},
        {"level of full height", [](ProtoWorld&) {}, [] { return new Level(16); },
         [](const Sector& s) {
             // An ASSERT inside the check lambda returns only from the lambda, so the remaining
             // cases still run.
             const auto* b = s.getBlocks();
             for (int x = 0; x < 16; ++x)
                 for (int z = 0; z < 16; ++z)
                     ASSERT_NE(b->get(x, 15, z), nullptr);
             EXPECT_NE(b->get(0, 7, 9), nullptr);
             EXPECT_NE(b->get(9, 7, 15), nullptr);
             // Blocks on the outer faces at y 7 but none at the centre or on the floor under it
             // show that the level is a shell.
             EXPECT_EQ(b->get(7, 7, 7), nullptr);   // hollow inside
             EXPECT_EQ(b->get(7, 0, 7), nullptr);
         }},
        {"level of height 0", [](ProtoWorld&) {}, [] { return new Level(0); },
         [](const Sector& s) { EXPECT_EQ(s.getBlocks()->toList().size(), 0u); }},
        {"stair along x, foot at x 0", [](ProtoWorld&) {}, [] { return new FullStair(false, true); },
         [](const Sector& s) {
             // The stair reaches from (0, 0, 5) at its foot to (15, 15, 5) at its top, in 160
             // blocks.
             EXPECT_EQ(s.getBlocks()->toList().size(), 160u);
             EXPECT_NE(s.getBlocks()->get(0, 0, 5), nullptr);
             EXPECT_NE(s.getBlocks()->get(15, 15, 5), nullptr);
             EXPECT_EQ(cellsOfType(s, 1).count({7, 7, 3}), 1u);
         }},
        {"landing along z", [](ProtoWorld&) {}, [] { return new Landing(true); },
         [](const Sector& s) {
             // 96 blocks, 66 of them type 1 (2 * 33), with the centre cell (7, 0, 7) left empty.
             EXPECT_EQ(s.getBlocks()->toList().size(), 96u);
             EXPECT_EQ(cellsOfType(s, 1).size(), 2u * (32u + 1u));
             EXPECT_EQ(s.getBlocks()->get(7, 0, 7), nullptr);
         }},
        {"path along z", [](ProtoWorld&) {}, [] { return new Path(false); },
         [](const Sector& s) {
             EXPECT_EQ(cellsOfType(s, 1).size(), 32u);
             EXPECT_NE(cellsOfType(s, 1).count({12, 0, 4}), 0u);
         }},
    };
    // A fresh Built for each case; neighbours are laid before make so build already sees them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b;
        c.around(b.w);
        b.build(c.make());
        c.check(b.s);
    }
}

TEST(Feature, BuildingRoofAndWindows)
{
    // Each seed is run uncovered and covered, reseeding before each build so both runs see the
    // same draws.
    for (uint32_t seed : {1u, 7u, 99u, 1234u}) {
        for (bool covered : {false, true}) {
            seedRandom(seed);
            // One draw per wall, in the order the at lambda numbers walls: z 0, z 15, x 0, x 15. A
            // wall is expected to open when its draw modulo 100 is 76 to 99.
            bool chosen[4];
            for (bool& c : chosen)
                c = randomInt() % 100 > 75;
            // Reseeding makes the building's own four draws repeat the predicted ones.
            seedRandom(seed);
            Built b;
            if (covered)
                b.w.set(1, 1, 1, new Path(true));
            b.build(new Building());
            const auto* blocks = b.s.getBlocks();
            // A Path in the cell above removes the roof block at (7, 15, 7); without it the block
            // is there.
            EXPECT_EQ(blocks->get(7, 15, 7) != nullptr, !covered);
            // Wall cells at position 7, height 7 (an opening) and 5, 4 (a frame).
            const auto at = [](int k, int p, int y) {
                const glm::ivec3 c[4] = {{p, y, 0}, {p, y, 15}, {0, y, p}, {15, y, p}};
                return c[k];
            };
            for (int k = 0; k < 4; ++k) {
                const glm::ivec3 hole = at(k, 7, 7), frame = at(k, 5, 4);
                EXPECT_EQ(blocks->get(hole.x, hole.y, hole.z) == nullptr, chosen[k]) << seed << " wall " << k;
                // The frame cell holds a block whether or not the wall opens, and its type (3
                // open, 4 closed) shows which.
                EXPECT_EQ(blocks->get(frame.x, frame.y, frame.z)->type, chosen[k] ? 3 : 4) << seed << " wall " << k;
            }
            // The next draw after the build must equal the fifth draw from a fresh seed, which
            // holds only if build used exactly four.
            const int next = randomInt();
            seedRandom(seed);
            for (int i = 0; i < 4; ++i)
                randomInt();
            EXPECT_EQ(next, randomInt()) << "four draws per building";
        }
    }
}

TEST(Feature, FactoryAndEntrySides)
{
    // Codes outside 1 to 6 give no feature.
    for (int code : {-1, 0, 7, 8, 255})
        EXPECT_EQ(int2Feature(code), nullptr) << code;
    for (int code = 1; code <= 6; ++code) {
        // unique_ptr deletes each feature the factory makes.
        std::unique_ptr<Feature> f(int2Feature(code));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getType(), code);
    }
    struct Case {
        const char* name;
        Feature* f;
        std::set<int> enters;
    };
    // Direction codes are +-1, +-2 and +-4; from the dirStep checks, 2 steps +y and -4 steps -z.
    // Every listed feature accepts 2, a stair accepts one horizontal side chosen by its two flags,
    // and a building accepts only 2 and -2.
    const Case cases[] = {
        {"floor", new Flatform(), {1, -1, 2, 4, -4}},
        {"stair z rev", new FullStair(true, true), {2, -4}},
        {"stair z", new FullStair(true, false), {2, 4}},
        {"stair x rev", new FullStair(false, true), {2, -1}},
        {"stair x", new FullStair(false, false), {2, 1}},
        {"path", new Path(false), {1, -1, 2, 4, -4}},
        {"landing", new Landing(false), {1, -1, 2, -2, 4, -4}},
        {"building", new Building(), {2, -2}},
        {"level", new Level(3), {1, -1, 2, 4, -4}},
    };
    for (const Case& c : cases) {
        // The table holds raw pointers; each is taken over here so it is freed after its checks.
        std::unique_ptr<Feature> owned(c.f);
        for (int d : {1, -1, 2, -2, 4, -4})
            EXPECT_EQ(c.f->canEnter(d), c.enters.count(d) == 1) << c.name << " from " << d;
    }
    EXPECT_EQ(dirStep(-4), glm::ivec3(0, 0, -1));
    EXPECT_EQ(dirStep(2), glm::ivec3(0, 1, 0));
}

TEST(ProtoWorld, CellsOutsideTheGridDoNotExist)
{
    ProtoWorld w(2, 3, 4);
    EXPECT_EQ(w.get(0, 0, 0), nullptr);
    // An untouched cell has meta 0.
    EXPECT_EQ(w.getMeta(1, 2, 3), 0);
    Feature* f = new Flatform();
    w.set(1, 2, 3, f);
    w.setMeta(1, 2, 3, 5);
    // Replacing a feature deletes the old one but keeps the cell's meta.
    w.set(1, 2, 3, new Path(true));   // the old feature is deleted, the meta stays
    EXPECT_EQ(w.get(1, 2, 3)->getType(), kPath);
    EXPECT_EQ(w.getMeta(1, 2, 3), 5);
    // One cell past each edge, plus y -1: set disposes of the feature, setMeta is ignored, and
    // reads give null and 0.
    for (auto [x, y, z] : {Cell{-1, 0, 0}, Cell{2, 0, 0}, Cell{0, 3, 0}, Cell{0, 0, 4}, Cell{0, -1, 0}}) {
        w.set(x, y, z, new Flatform());   // disposed of
        w.setMeta(x, y, z, 9);
        EXPECT_EQ(w.get(x, y, z), nullptr);
        EXPECT_EQ(w.getMeta(x, y, z), 0);
    }
    // Counting over all 24 in-grid cells shows that no out-of-grid write landed on another cell.
    int features = 0, metas = 0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 4; ++z) {
                features += w.get(x, y, z) != nullptr;
                metas += w.getMeta(x, y, z) != 0;
            }
    EXPECT_EQ(features, 1);
    EXPECT_EQ(metas, 1);
    // A new world has no start locations.
    EXPECT_TRUE(w.startLoc.empty());
}
