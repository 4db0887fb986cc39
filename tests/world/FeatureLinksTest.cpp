/*
 * Lays a few features into an 8 x 3 x 8 ProtoWorld, runs connectCell over every cell into a
 * matching PathMap, and compares each named node's ground and air neighbour lists with expected
 * lists. The lists are compared as ordered vectors of positions, so both the set of links and the
 * order they were added are checked. Each case brings its own layout function and expected nodes,
 * and gets a fresh world and map.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ai/PathMap.h"
#include "world/Feature.h"
#include "world/ProtoWorld.h"

namespace {

using Cells = std::vector<glm::ivec3>;

// Turns a node list into the positions of its nodes, keeping their order, so two lists compare
// element by element; an empty list gives an empty vector.
Cells cellsOf(const std::vector<PathNode*>& list)
{
    Cells out;
    for (const PathNode* n : list)
        out.push_back(n->pos);
    return out;
}

} // namespace

TEST(FeatureLinks, EachCellLinksInCallOrder)
{
    // One node to check: its cell and the exact ground and air neighbour positions, in the order
    // they must appear.
    struct Expect {
        glm::ivec3 cell;
        Cells ground, air;
    };
    struct Case {
        const char* name;
        std::function<void(ProtoWorld&)> lay;
        std::vector<Expect> nodes;
    };
    using V = glm::ivec3;
    // In the expected lists horizontal neighbours come as +x, -x, +z, -z, and air lists then add
    // +y. Cells off the grid are left out, as in the (0, 0, 0) case. A building drops the floor's
    // +x link, and a landing on the lowest level has no ground links at all.
    const Case cases[] = {
        {"two floors along x",
         [](ProtoWorld& w) {
             // The world takes the raw feature and deletes it when the cell is replaced.
             w.set(2, 0, 2, new Flatform());
             w.set(3, 0, 2, new Flatform());
         },
         {{V(2, 0, 2), {V(3, 0, 2), V(1, 0, 2), V(2, 0, 3), V(2, 0, 1)},
           {V(3, 0, 2), V(1, 0, 2), V(2, 0, 3), V(2, 0, 1), V(2, 1, 2)}},
          {V(3, 0, 2), {V(4, 0, 2), V(2, 0, 2), V(3, 0, 3), V(3, 0, 1)},
           {V(4, 0, 2), V(2, 0, 2), V(3, 0, 3), V(3, 0, 1), V(3, 1, 2)}}}},
        {"a floor under a floor",
         [](ProtoWorld& w) {
             w.set(2, 0, 2, new Flatform());
             w.set(2, 1, 2, new Flatform());
         },
         {{V(2, 0, 2), {V(3, 0, 2), V(1, 0, 2), V(2, 0, 3), V(2, 0, 1)},
           {V(3, 0, 2), V(1, 0, 2), V(2, 0, 3), V(2, 0, 1)}},
          {V(2, 1, 2), {V(3, 1, 2), V(1, 1, 2), V(2, 1, 3), V(2, 1, 1)},
           {V(3, 1, 2), V(1, 1, 2), V(2, 1, 3), V(2, 1, 1), V(2, 2, 2)}}}},
        {"an empty cell above a floor", [](ProtoWorld& w) { w.set(2, 0, 2, new Flatform()); },
         {{V(2, 1, 2), {V(2, 0, 2)}, {V(3, 1, 2), V(1, 1, 2), V(2, 1, 3), V(2, 1, 1), V(2, 2, 2), V(2, 0, 2)}},
          {V(2, 0, 2), {V(3, 0, 2), V(1, 0, 2), V(2, 0, 3), V(2, 0, 1)},
           {V(3, 0, 2), V(1, 0, 2), V(2, 0, 3), V(2, 0, 1), V(2, 1, 2)}}}},
        {"a stair beside a floor",
         [](ProtoWorld& w) {
             w.set(5, 0, 5, new FullStair(false, true));
             w.set(4, 0, 5, new Flatform());
         },
         {{V(4, 0, 5), {V(5, 0, 5), V(3, 0, 5), V(4, 0, 6), V(4, 0, 4)},
           {V(5, 0, 5), V(3, 0, 5), V(4, 0, 6), V(4, 0, 4), V(4, 1, 5)}},
          {V(5, 0, 5), {V(5, 1, 5), V(4, 0, 5)}, {V(5, 1, 5), V(4, 0, 5)}},
          {V(5, 1, 5), {V(5, 0, 5), V(6, 1, 5)},
           {V(6, 1, 5), V(4, 1, 5), V(5, 1, 6), V(5, 1, 4), V(5, 2, 5), V(5, 0, 5)}}}},
        {"a landing on the lowest level", [](ProtoWorld& w) { w.set(3, 0, 3, new Landing(true)); },
         {{V(3, 0, 3), {}, {V(4, 0, 3), V(3, 1, 3), V(3, 0, 4), V(2, 0, 3), V(3, 0, 2)}}}},
        {"a landing over a stair",
         [](ProtoWorld& w) {
             w.set(3, 0, 3, new FullStair(true, true));
             w.set(3, 1, 3, new Landing(true));
         },
         {{V(3, 1, 3), {V(3, 0, 3), V(3, 1, 4)},
           {V(4, 1, 3), V(3, 2, 3), V(3, 0, 3), V(3, 1, 4), V(2, 1, 3), V(3, 1, 2)}}}},
        {"a floor beside a building",
         [](ProtoWorld& w) {
             w.set(2, 1, 2, new Flatform());
             w.set(3, 1, 2, new Building());
         },
         {{V(2, 1, 2), {V(1, 1, 2), V(2, 1, 3), V(2, 1, 1)}, {V(1, 1, 2), V(2, 1, 3), V(2, 1, 1), V(2, 2, 2)}},
          {V(3, 1, 2), {V(3, 0, 2)}, {V(3, 0, 2), V(3, 2, 2)}}}},
        // The walkway's floor lies in the middle ten rows of its cell: from
        // beside it a walker reaches only the gap, from its end the floor.
        {"floors beside and at the end of a walkway",
         [](ProtoWorld& w) {
             w.set(3, 1, 3, new Path(true));
             w.set(3, 1, 4, new Flatform());
             w.set(4, 1, 3, new Flatform());
         },
         {{V(3, 1, 4), {V(4, 1, 4), V(2, 1, 4), V(3, 1, 5)},
           {V(4, 1, 4), V(2, 1, 4), V(3, 1, 5), V(3, 1, 3), V(3, 2, 4)}},
          {V(4, 1, 3), {V(5, 1, 3), V(3, 1, 3), V(4, 1, 4), V(4, 1, 2)},
           {V(5, 1, 3), V(3, 1, 3), V(4, 1, 4), V(4, 1, 2), V(4, 2, 3)}},
          {V(3, 1, 3), {V(4, 1, 3), V(2, 1, 3)}, {V(4, 1, 3), V(2, 1, 3), V(3, 1, 4), V(3, 1, 2), V(3, 2, 3)}}}},
        {"a floor on the edge", [](ProtoWorld& w) { w.set(0, 0, 0, new Flatform()); },
         {{V(0, 0, 0), {V(1, 0, 0), V(0, 0, 1)}, {V(1, 0, 0), V(0, 0, 1), V(0, 1, 0)}}}},
    };
    // Each case gets its own world and map, so links from one layout cannot leak into the next;
    // SCOPED_TRACE adds the case name to every failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both grids are 8 x 3 x 8 because connectCell reads and writes both at the same
        // coordinates.
        ProtoWorld w(8, 3, 8);
        PathMap m(8, 3, 8);
        c.lay(w);
        // Every cell is connected, empty ones included; the "empty cell above a floor" case
        // expects a node with links at (2, 1, 2).
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 3; ++y)
                for (int z = 0; z < 8; ++z)
                    connectCell(x, y, z, &m, &w);
        for (const Expect& e : c.nodes) {
            const PathNode* n = m.get(e.cell);
            // An ASSERT here returns from the whole test, so a missing node also skips the
            // remaining cases.
            ASSERT_NE(n, nullptr);
            // The coordinates are streamed with no separator, so cell (2, 0, 2) shows as 202.
            EXPECT_EQ(cellsOf(n->ground), e.ground) << "ground of " << e.cell.x << e.cell.y << e.cell.z;
            EXPECT_EQ(cellsOf(n->air), e.air) << "air of " << e.cell.x << e.cell.y << e.cell.z;
        }
    }
}
