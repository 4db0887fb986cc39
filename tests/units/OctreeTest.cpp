#include "units/Octree.h"

#include <gtest/gtest.h>

#include <vector>

#include "units/Block.h"

namespace {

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
    EXPECT_EQ(b.type, -56);
    Block c(9, 9, 9, 0);
    c = b;
    EXPECT_EQ(c.type, b.type);
    EXPECT_EQ(cellOf(&c), glm::ivec3(1, 2, 3));
}

TEST(OctreeTest, RayCases)
{
    Octree<Block> t(4);
    fill(t, {{4, 3, 5}, {9, 3, 5}, {2, 7, 2}, {6, 6, 12}, {0, 0, 0}});

    struct Case {
        const char* what;
        glm::vec3 pos, dir;
        glm::vec4 want;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(t.rayIntersect(c.pos, c.dir), c.want) << c.what;

    Octree<Block> empty(4);
    EXPECT_EQ(empty.rayIntersect({0.5f, 3.5f, 5.5f}, {1, 0, 0}), glm::vec4(0.0f));
}

TEST(OctreeTest, IntersectTestNeverNamesAnAxisWithoutMotion)
{
    // Diagonal in x and y only: the z faces are never reported.
    EXPECT_EQ(intersectTest({-1, -0.5f, 0}, {1, 1, 0}, {0, 0, 0}, 1), -1);
    EXPECT_EQ(intersectTest({0, 0, -5}, {0, 0, 0}, {0, 0, 0}, 1), 0);
}

TEST(OctreeTest, ToListOrder)
{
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
    EXPECT_EQ(t.AABBIntersect({2.5f, 0, 2.5f}, {1, 10, 1}), glm::vec3(3, 6, 3));
    // Equal heights: the first visited wins (high x before low x in the lower y half).
    EXPECT_EQ(t.AABBIntersect({0, 5, 0}, {16, 2, 16}), glm::vec3(12, 6, 3));
    // The highest cell is taken even when a lower one is visited first.
    EXPECT_EQ(t.AABBIntersect({0, 0, 0}, {16, 16, 16}), glm::vec3(12, 6, 3));
    EXPECT_EQ(t.AABBIntersect({2.5f, 0, 2.5f}, {1, 5, 1}), glm::vec3(3, 2, 3));
    // Touching the high side does not overlap; touching the low side does.
    EXPECT_EQ(t.AABBIntersect({4, 0, 3}, {1, 10, 1}), glm::vec3(-1));
    EXPECT_EQ(t.AABBIntersect({0, 2, 0}, {3, 0, 3}), glm::vec3(3, 2, 3));
    // The bound of 16: a corner at 16 still reaches the last cell, 16.5 does not.
    EXPECT_EQ(t.AABBIntersect({16, 0, 15}, {1, 2, 1}), glm::vec3(15, 1, 15));
    EXPECT_EQ(t.AABBIntersect({16.5f, 0, 15}, {1, 2, 1}), glm::vec3(-1));
    EXPECT_EQ(t.AABBIntersect({15, 0, 16.5f}, {1, 2, 1}), glm::vec3(-1));
    EXPECT_EQ(t.AABBIntersect({-3, 0, 0}, {2.5f, 16, 16}), glm::vec3(-1));
    Octree<Block> empty(4);
    EXPECT_EQ(empty.AABBIntersect({0, 0, 0}, {16, 16, 16}), glm::vec3(-1));
}

TEST(OctreeTest, AddOverwriteEraseClear)
{
    Octree<int*> t(4);
    int a = 1, b = 2;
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

    t.erase(5, 6, 6);     // empty cell: nothing
    t.erase(-1, 6, 7);
    t.add(&a, 4, 6, 7);   // a neighbour sharing the inner nodes
    t.erase(5, 6, 7);
    EXPECT_EQ(t.get(5, 6, 7), nullptr);
    ASSERT_EQ(t.toList().size(), 1u);
    EXPECT_EQ(*t.toList().front(), &a);
    t.add(&b, 5, 6, 7);
    EXPECT_EQ(*t.get(5, 6, 7), &b);

    t.clear();
    EXPECT_TRUE(t.toList().empty());
    EXPECT_EQ(t.getSize(), 4);
    t.add(&a, 15, 15, 15);
    EXPECT_EQ(*t.get(15, 15, 15), &a);
}
