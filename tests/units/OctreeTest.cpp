/*
 * Tests the Octree container and its free helpers, both on hand-picked cases and against
 * brute-force references. Fixed cases pin down several behaviours: ray hits, with a signed face
 * code in w; box queries that return the highest overlapping cell; the child visiting order seen
 * through toList, forEach and findFirst; and add, erase and clear on repeated and out-of-range
 * cells. Two seeded randomized tests compare rayIntersect with DenseGrid's plain recursion, and
 * AABBIntersect with a scan of all 4096 cells. Another test checks that element addresses survive
 * moving the tree and thousands of later inserts.
 */
#include "units/Octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Random.h"
#include "units/Block.h"

namespace {

// Each Block carries the same coordinates as the cell it is stored at, so cellOf on any result
// tells which cell the tree returned it from.
void fill(Octree<Block>& t, const std::vector<glm::ivec3>& cells)
{
    for (glm::ivec3 c : cells)
        t.add(Block(char(c.x), char(c.y), char(c.z), 1), c.x, c.y, c.z);
}

glm::ivec3 cellOf(const Block* b) { return {b->pos[0], b->pos[1], b->pos[2]}; }

}

TEST(BlockTest, TypeKeepsLowByteAndCopiesAllFields)
{
    Block b(1, 2, 3, 200);
    // 200 does not fit the signed 8-bit type, so only its low byte is kept, read as 200 - 256 =
    // -56.
    EXPECT_EQ(b.type, -56);
    Block c(9, 9, 9, 0);
    // Assignment must copy the position as well as the type; the position check below catches a
    // copy that skips it.
    c = b;
    EXPECT_EQ(c.type, b.type);
    EXPECT_EQ(cellOf(&c), glm::ivec3(1, 2, 3));
}

TEST(OctreeTest, RayCases)
{
    // Depth 4 spans cells 0..15 on each axis; the add calls in AddOverwriteEraseClear show that 16
    // and -1 are outside.
    Octree<Block> t(4);
    fill(t, {{4, 3, 5}, {9, 3, 5}, {2, 7, 2}, {6, 6, 12}, {0, 0, 0}});

    struct Case {
        const char* what;
        glm::vec3 pos, dir;
        glm::vec4 want;
    };
    // Each want holds the hit cell in xyz and the crossed face in w. The sign of w is opposite to
    // the ray's motion on that axis, and its size is 1 for x, 2 for y and 4 for z: a +x ray
    // entering (4,3,5) gives -1, and a -z ray gives 4. A miss is the all-zero vector, so a hit on
    // cell (0,0,0) is told apart only by its nonzero w.
    const Case cases[] = {
        {"+x from outside hits the nearer block's low face", {0.5f, 3.5f, 5.5f}, {1, 0, 0}, {4, 3, 5, -1}},
        {"-x from outside hits the high face", {15.5f, 3.5f, 5.5f}, {-1, 0, 0}, {9, 3, 5, 1}},
        {"-y from above", {2.5f, 15.5f, 2.5f}, {0, -1, 0}, {2, 7, 2, 2}},
        {"+y from below", {2.5f, 0.5f, 2.5f}, {0, 1, 0}, {2, 7, 2, -2}},
        {"+z", {6.5f, 6.5f, 0.5f}, {0, 0, 1}, {6, 6, 12, -4}},
        {"-z", {6.5f, 6.5f, 15.5f}, {0, 0, -1}, {6, 6, 12, 4}},
        {"cell (0,0,0) is a hit with a face", {0.5f, 0.5f, -3.5f}, {0, 0, 1}, {0, 0, 0, -4}},
        {"+x from inside a block: its corner is behind, the next block wins", {4.5f, 3.5f, 5.5f}, {1, 0, 0},
         {9, 3, 5, -1}},
        {"-x from inside a block: its own corner is ahead, face behind the origin", {9.5f, 3.5f, 5.5f},
         {-1, 0, 0}, {9, 3, 5, 1}},
        {"away from every block", {0.5f, 3.5f, 5.5f}, {-1, 0, 0}, {0, 0, 0, 0}},
        {"grazing the row's edge misses", {0.0f, 3.0f, 5.0f}, {1, 0, 0}, {0, 0, 0, 0}},
        {"grazing along a face plane misses", {0.5f, 4.0f, 5.5f}, {1, 0, 0}, {0, 0, 0, 0}},
        {"through empty cells", {12.5f, 12.5f, -1.0f}, {0, 0, 1}, {0, 0, 0, 0}},
        {"far but within the cut-off", {-5000.0f, 3.5f, 5.5f}, {100, 0, 0}, {4, 3, 5, -1}},
        {"corners 10000 or more away are never reported", {-20000.0f, 3.5f, 5.5f}, {100, 0, 0}, {0, 0, 0, 0}},
        {"a crossing at t of 1000 or more is ignored", {-2000.0f, 3.5f, 5.5f}, {1, 0, 0}, {0, 0, 0, 0}},
    };
    // For the far rows: from x = -5000 with dir 100, the block at x = 4 is crossed at t ≈ 50,
    // about 5004 units away, and is reported. From -20000, t ≈ 200 but the block is 20004 away.
    // From -2000 with a unit dir, t ≈ 2004. The last two are dropped.
    for (const Case& c : cases)
        EXPECT_EQ(t.rayIntersect(c.pos, c.dir), c.want) << c.what;

    // A tree with nothing stored answers with the all-zero miss value.
    Octree<Block> empty(4);
    EXPECT_EQ(empty.rayIntersect({0.5f, 3.5f, 5.5f}, {1, 0, 0}), glm::vec4(0.0f));
}

TEST(OctreeTest, IntersectTestNeverNamesAnAxisWithoutMotion)
{
    // Diagonal in x and y only: the z faces are never reported.
    EXPECT_EQ(intersectTest({-1, -0.5f, 0}, {1, 1, 0}, {0, 0, 0}, 1), -1);
    // The box centred at the origin with half side 1 lies straight ahead along +z, yet a zero
    // direction reports no face.
    EXPECT_EQ(intersectTest({0, 0, -5}, {0, 0, 0}, {0, 0, 0}, 1), 0);
}

TEST(OctreeTest, ToListOrder)
{
    // Depth 1 is a 2x2x2 cube. Adding in reverse order shows that toList's order comes from the
    // cells, not from insertion.
    Octree<Block> one(1);
    const glm::ivec3 want[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 7; i >= 0; --i)
        one.add(Block(char(want[i].x), char(want[i].y), char(want[i].z), i), want[i].x, want[i].y, want[i].z);
    std::vector<glm::ivec3> got;
    for (Block* b : one.toList())
        got.push_back(cellOf(b));
    EXPECT_EQ(got, std::vector<glm::ivec3>(want, want + 8));

    // Depth 4: lower z half first, then (high x, low y) before (low x, high y).
    Octree<Block> t(4);
    // One cell in each of four top-level octants; their expected order repeats the depth-1 order
    // one level up.
    fill(t, {{0, 0, 8}, {0, 8, 0}, {8, 0, 0}, {15, 15, 15}});
    got.clear();
    for (Block* b : t.toList())
        got.push_back(cellOf(b));
    EXPECT_EQ(got, (std::vector<glm::ivec3>{{8, 0, 0}, {0, 8, 0}, {0, 0, 8}, {15, 15, 15}}));
}

TEST(OctreeTest, AABBIntersect)
{
    Octree<Block> t(4);
    fill(t, {{3, 2, 3}, {3, 6, 3}, {12, 6, 3}, {15, 1, 15}});
    // The column x,z in [2.5, 3.5] with y from 0 to 10 covers (3,2,3) and (3,6,3); the higher y,
    // 6, wins.
    EXPECT_EQ(t.AABBIntersect({2.5f, 0, 2.5f}, {1, 10, 1}), glm::vec3(3, 6, 3));
    // Equal heights: the first visited wins (high x before low x in the lower y half).
    EXPECT_EQ(t.AABBIntersect({0, 5, 0}, {16, 2, 16}), glm::vec3(12, 6, 3));
    // The highest cell is taken even when a lower one is visited first.
    EXPECT_EQ(t.AABBIntersect({0, 0, 0}, {16, 16, 16}), glm::vec3(12, 6, 3));
    // The top is 0 + 5 = 5, which is short of cell y = 6, so only (3,2,3) is overlapped.
    EXPECT_EQ(t.AABBIntersect({2.5f, 0, 2.5f}, {1, 5, 1}), glm::vec3(3, 2, 3));
    // Touching the high side does not overlap; touching the low side does.
    EXPECT_EQ(t.AABBIntersect({4, 0, 3}, {1, 10, 1}), glm::vec3(-1));
    // The x span 0..3 just touches cell 3's low side, and a zero-height box at y = 2 still counts
    // as overlapping row 2.
    EXPECT_EQ(t.AABBIntersect({0, 2, 0}, {3, 0, 3}), glm::vec3(3, 2, 3));
    // The bound of 16: a corner at 16 still reaches the last cell, 16.5 does not.
    EXPECT_EQ(t.AABBIntersect({16, 0, 15}, {1, 2, 1}), glm::vec3(15, 1, 15));
    EXPECT_EQ(t.AABBIntersect({16.5f, 0, 15}, {1, 2, 1}), glm::vec3(-1));
    EXPECT_EQ(t.AABBIntersect({15, 0, 16.5f}, {1, 2, 1}), glm::vec3(-1));
    // The x span runs from -3 to -0.5 and never reaches 0, so no cell can overlap.
    EXPECT_EQ(t.AABBIntersect({-3, 0, 0}, {2.5f, 16, 16}), glm::vec3(-1));
    Octree<Block> empty(4);
    // A tree with nothing stored returns the (-1,-1,-1) miss value even for a box covering the
    // whole cube.
    EXPECT_EQ(empty.AABBIntersect({0, 0, 0}, {16, 16, 16}), glm::vec3(-1));
}

TEST(OctreeTest, AddOverwriteEraseClear)
{
    // Stores plain pointers; get returns a pointer to the stored element, hence the dereference
    // below.
    Octree<int*> t(4);
    int a = 1, b = 2;
    // Coordinates of 16 or -1 fall outside 0..15; such adds are dropped and get answers null.
    for (glm::ivec3 out : {glm::ivec3(16, 0, 0), glm::ivec3(0, -1, 0), glm::ivec3(0, 0, 16)}) {
        t.add(&a, out.x, out.y, out.z);
        EXPECT_EQ(t.get(out.x, out.y, out.z), nullptr);
    }
    EXPECT_TRUE(t.toList().empty());

    t.add(&a, 5, 6, 7);
    t.add(&b, 5, 6, 7);   // the first pointer is replaced, not deleted
    ASSERT_NE(t.get(5, 6, 7), nullptr);
    EXPECT_EQ(*t.get(5, 6, 7), &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(t.get(5, 6, 6), nullptr);

    // Erasing an empty cell or an out-of-range cell leaves the tree unchanged.
    t.erase(5, 6, 6);     // empty cell: nothing
    t.erase(-1, 6, 7);
    // (4,6,7) shares every inner node with (5,6,7), so erasing the latter must not cut the
    // neighbour off, and adding it again must rebuild its path.
    t.add(&a, 4, 6, 7);   // a neighbour sharing the inner nodes
    t.erase(5, 6, 7);
    EXPECT_EQ(t.get(5, 6, 7), nullptr);
    ASSERT_EQ(t.toList().size(), 1u);
    EXPECT_EQ(*t.toList().front(), &a);
    t.add(&b, 5, 6, 7);
    EXPECT_EQ(*t.get(5, 6, 7), &b);

    // clear drops every element but keeps the depth, and the tree accepts adds again afterwards.
    t.clear();
    EXPECT_TRUE(t.toList().empty());
    EXPECT_EQ(t.getSize(), 4);
    t.add(&a, 15, 15, 15);
    EXPECT_EQ(*t.get(15, 15, 15), &a);
}

namespace {

// The ray query as a plain recursion over a dense grid, visiting every child
// that exists: what the tree must answer whatever it skips.
struct DenseGrid {
    // Occupancy flags indexed [x][y][z], set in step with the tree by fillRandomly.
    bool cell[16][16][16] = {};

    // Reports whether any flagged cell lies in the cube of the given side whose low corner is o.
    bool any(glm::ivec3 o, int side) const
    {
        for (int x = o.x; x < o.x + side; ++x)
            for (int y = o.y; y < o.y + side; ++y)
                for (int z = o.z; z < o.z + side; ++z)
                    if (cell[x][y][z])
                        return true;
        return false;
    }

    // The node at level L covers a cube of side 2^L. If intersectTest misses its box, the result
    // is the zero vector; a level-0 node returns its cell and face. Otherwise each nonempty child
    // is queried, and its answer is merged through testCell with the running best and a start
    // distance of 10000, the cut-off named in RayCases.
    glm::vec4 ray(glm::ivec3 o, int level, glm::vec3 pos, glm::vec3 dir) const
    {
        // Half side and centre offset: level 4 gives h = 8, centred at o + 8 over the whole
        // 16-cube, while a single cell at level 0 gets h = 0.5.
        const float h = level > 0 ? float(1 << (level - 1)) : 0.5f;
        const int face = intersectTest(pos, dir, glm::vec3(o) + glm::vec3(h), h);
        if (face == 0)
            return glm::vec4(0.0f);
        if (level == 0)
            return glm::vec4(glm::vec3(o), float(face));
        glm::vec4 best(0.0f);
        float bestDist = 10000.0f;
        for (int i = 0; i < 8; ++i) {
            const int half = 1 << (level - 1);
            // Uses the tree's own child offset tables, so children are visited in the same order,
            // and ties are settled the same way.
            const glm::ivec3 co = o + half * glm::ivec3(octree::kOffX[i], octree::kOffY[i], octree::kOffZ[i]);
            if (any(co, half))
                testCell(best, bestDist, ray(co, level - 1, pos, dir), pos, dir);
        }
        return best;
    }
};

// Each cell stored with that chance, in the tree and in the grid alike.
void fillRandomly(Octree<Block>& t, DenseGrid& grid, int percent)
{
    // Each cell is flagged and stored with chance percent in 100; at 100 all 4096 cells are
    // filled.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                if (randomInt() % 100 < percent) {
                    grid.cell[x][y][z] = true;
                    t.add(Block(char(x), char(y), char(z), 1), x, y, z);
                }
}

}

TEST(OctreeTest, RaysAnswerAsTheFullRecursion)
{
    // Sparse, dense and full trees; rays from inside, outside and far away,
    // along axes, diagonals and grazing planes.
    seedRandom(11);
    for (int fillPercent : {2, 30, 100}) {
        Octree<Block> t(4);
        DenseGrid grid;
        fillRandomly(t, grid, fillPercent);
        for (int i = 0; i < 3000; ++i) {
            // Each origin coordinate is k/4000 · scale - scale/2 + 8. With scale 40 that spans
            // [-12, 28], reaching well outside the 0..16 cube; with scale 20 it spans [-2, 18].
            const float scale = i % 3 == 0 ? 40.0f : 20.0f;
            glm::vec3 pos(float(randomInt() % 4001) / 4000.0f * scale - scale / 2 + 8,
                          float(randomInt() % 4001) / 4000.0f * scale - scale / 2 + 8,
                          float(randomInt() % 4001) / 4000.0f * scale - scale / 2 + 8);
            // Every seventh origin is snapped onto integer corners and face planes, where grazing
            // cases arise.
            if (i % 7 == 0)
                pos = glm::floor(pos);   // on cell corners and faces
            // Direction components range from -2 to 2, so the direction is sometimes zero or lies
            // along an axis or a diagonal.
            glm::vec3 dir(float(randomInt() % 5) - 2, float(randomInt() % 5) - 2, float(randomInt() % 5) - 2);
            // Odd rays instead aim at the cube's centre, nudged by up to 1.98 on each axis, so
            // most of them cross the tree.
            if (i % 2)
                dir = glm::vec3(8.0f) - pos + glm::vec3(float(randomInt() % 100) / 50.0f);
            // Exact equality: the cell, the face code and the choice among equally near hits must
            // all match.
            EXPECT_EQ(t.rayIntersect(pos, dir), grid.ray(glm::ivec3(0), 4, pos, dir))
                << "fill " << fillPercent << " pos " << pos.x << "," << pos.y << "," << pos.z << " dir " << dir.x
                << "," << dir.y << "," << dir.z;
        }
    }
}

TEST(OctreeTest, ForEachWalksInListOrderWithCells)
{
    Octree<Block> t(4);
    fill(t, {{15, 15, 15}, {0, 0, 8}, {8, 0, 0}, {0, 8, 0}, {3, 3, 3}});
    // The erased cell must drop out of both walks, leaving four elements.
    t.erase(3, 3, 3);
    std::vector<glm::ivec3> fromList, fromWalk;
    for (Block* b : t.toList())
        fromList.push_back(cellOf(b));
    t.forEach([&](Block& b, glm::ivec3 cell) {
        EXPECT_EQ(cellOf(&b), cell);
        fromWalk.push_back(cell);
    });
    EXPECT_EQ(fromWalk, fromList);
    EXPECT_EQ(fromWalk.size(), 4u);

    // The first match in that order; none when nothing matches.
    const Block* found = t.findFirst([](const Block& b) { return b.pos[2] >= 8; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(cellOf(found), glm::ivec3(0, 0, 8));
    EXPECT_EQ(t.findFirst([](const Block& b) { return b.type == 9; }), nullptr);
}

TEST(OctreeTest, MovedTreesKeepTheirElementsInPlace)
{
    std::vector<Octree<Block>> sectors;
    for (int i = 0; i < 3; ++i) {
        // Every tree gets its own element, with a type 0..2, to tell them apart after the moves.
        sectors.emplace_back(4);
        sectors.back().add(Block(1, 2, 3, i), 1, 2, 3);
    }
    Block* kept = sectors[0].get(1, 2, 3);
    // Going from 3 to 43 trees makes the vector reallocate and move every tree. The same address
    // from get afterwards shows that elements do not live inside the Octree object.
    for (int i = 0; i < 40; ++i)   // growth moves the trees
        sectors.emplace_back(4);
    EXPECT_EQ(sectors[0].get(1, 2, 3), kept);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sectors[size_t(i)].get(1, 2, 3)->type, i);

    // A full cube keeps the first element's address while thousands follow.
    Octree<Block> full(4);
    full.add(Block(0, 0, 0, 7), 0, 0, 0);
    Block* first = full.get(0, 0, 0);
    // Fills the other 4095 cells; the first element's address and type must survive the growth.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                if (x || y || z)
                    full.add(Block(char(x), char(y), char(z), 1), x, y, z);
    EXPECT_EQ(full.get(0, 0, 0), first);
    EXPECT_EQ(first->type, 7);
    int count = 0;
    full.forEach([&](Block&) { ++count; });
    EXPECT_EQ(count, 4096);
}

TEST(OctreeTest, BoxesFindAHighestOverlappingCell)
{
    // On each axis cell i overlaps when corner < i + 1 (corner <= 16 for the
    // last cell) and corner + extent >= i; the answer is a stored overlapping
    // cell of the greatest y, or (-1,-1,-1) when there is none.
    seedRandom(5);
    for (int fillPercent : {1, 20, 100}) {
        Octree<Block> t(4);
        DenseGrid grid;
        fillRandomly(t, grid, fillPercent);
        // The same overlap rule as stated above, applied per axis.
        const auto overlaps = [](float lo, float ext, int i) { return (i == 15 ? lo <= 16 : lo < float(i + 1)) && lo + ext >= float(i); };
        for (int n = 0; n < 2000; ++n) {
            // Corner components run from -2 to 17.75 in steps of 0.25, and extents from 0 to 5.75,
            // so boxes straddle both sides of the cube.
            const glm::vec3 corner(float(randomInt() % 80) / 4.0f - 2, float(randomInt() % 80) / 4.0f - 2,
                                   float(randomInt() % 80) / 4.0f - 2);
            const glm::vec3 extent(float(randomInt() % 24) / 4.0f, float(randomInt() % 24) / 4.0f,
                                   float(randomInt() % 24) / 4.0f);
            int top = -1;
            for (int x = 0; x < 16; ++x)
                for (int y = 0; y < 16; ++y)
                    for (int z = 0; z < 16; ++z)
                        if (grid.cell[x][y][z] && overlaps(corner.x, extent.x, x) && overlaps(corner.y, extent.y, y) &&
                            overlaps(corner.z, extent.z, z))
                            top = std::max(top, y);
            const glm::vec3 got = t.AABBIntersect(corner, extent);
            // Only y is asserted, because several stored cells may share the top height. ASSERT
            // stops at the first wrong box.
            ASSERT_EQ(int(got.y), top) << "fill " << fillPercent << " box " << corner.x << "," << corner.y << ","
                                       << corner.z << " + " << extent.x << "," << extent.y << "," << extent.z;
            if (top >= 0) {
                const glm::ivec3 c(got);
                // Any one of the tied cells is accepted, as long as it is stored and overlaps on x
                // and z too.
                EXPECT_TRUE(grid.cell[c.x][c.y][c.z]);
                EXPECT_TRUE(overlaps(corner.x, extent.x, c.x) && overlaps(corner.z, extent.z, c.z));
            }
        }
    }
}
