/*
 * Checks the terrain mesher against counts, shapes and a reference. `genMesh` and `genMesh2` build
 * models from sectors, and `processSecX`, `processSecY` and `processSecZ` fill `TerrainLists` with
 * one axis each. Small hand-built sectors pin vertex counts, the merged rectangles of one face and
 * the winding of every triangle. Random sectors are compared float for float with `referencePass`,
 * which must be called per axis in the same order as the fast passes. The last test covers the
 * world mesh's progress hook and the shift of each sector by its grid place.
 */
#include "world/TerrainMesh.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/Model.h"
#include "engine/Random.h"
#include "support/WorldBuild.h"
#include "world/World.h"

namespace {

// The mesher written out plainly, cell by cell through the octree: the
// reference the fast mesher must match float for float.
void referencePass(const Sector& s, int axis, TerrainLists& out, glm::vec3 offset)
{
    // For each side p of each layer l, cells that hold type b, face an empty neighbour and are not
    // yet covered are merged greedily into rectangles, each written as two triangles.
    const Octree<Block>& blocks = *s.getBlocks();
    // Maps (u, v, layer) to x, y, z: the layer runs along z for axis 2, x for axis 0 and y for
    // axis 1.
    auto cell = [axis](int u, int v, int l) {
        return axis == 2 ? glm::ivec3(u, v, l) : axis == 0 ? glm::ivec3(l, u, v) : glm::ivec3(u, l, v);
    };
    auto place = [axis](float u, float v, float a) {
        return axis == 2 ? glm::vec3(u, v, a) : axis == 0 ? glm::vec3(a, u, v) : glm::vec3(u, a, v);
    };
    for (int p = -1; p <= 1; p += 2) {
        // pp is 0 for the face on the low side and 1 for the high side, so the face lies at l +
        // pp: a cell at l 3 has faces at 3 and 4.
        const int pp = (p + 1) / 2;
        for (int l = 0; l < 16; ++l) {
            bool avail[16][16];
            for (auto& row : avail)
                for (bool& a : row)
                    a = true;
            auto qualifies = [&](int u, int v, int b) {
                const glm::ivec3 c = cell(u, v, l), n = cell(u, v, l + p);
                const Block* here = blocks.get(c.x, c.y, c.z);
                return here && here->type == b && !blocks.get(n.x, n.y, n.z) && avail[u][v];
            };
            for (int v = 0; v < 16; ++v)
                for (int u = 0; u < 16; ++u) {
                    const glm::ivec3 c = cell(u, v, l);
                    const Block* here = blocks.get(c.x, c.y, c.z);
                    // An empty cell gives b 0, but `qualifies` needs a block, so w stays 0 and the
                    // cell is skipped.
                    const int b = here ? here->type : 0;
                    int w = 0;
                    // The rectangle grows along u first, then adds rows along v while all w cells
                    // of the row qualify.
                    while (u + w <= 15 && qualifies(u + w, v, b))
                        ++w;
                    if (w == 0)
                        continue;
                    int h = 1;
                    for (int j = 1; v + j <= 15; ++j) {
                        bool row = true;
                        for (int i = 0; i < w; ++i)
                            row = row && qualifies(u + i, v + j, b);
                        if (!row)
                            break;
                        ++h;
                    }
                    for (int i = 0; i < w; ++i)
                        for (int j = 0; j < h; ++j)
                            avail[u + i][v + j] = false;
                    const int corners[6][2] = {{u, v}, {u, v + h}, {u + w, v + h}, {u + w, v + h}, {u + w, v}, {u, v}};
                    std::vector<glm::vec3> quad, attr;
                    for (const auto& k : corners) {
                        quad.push_back(place(float(k[0]), float(k[1]), float(l + pp)) + offset);
                        // The attribute is the corner relative to the sector's centre, with the
                        // layer component set to -8 or +8 to name the empty side.
                        attr.push_back(place(float(k[0]) - 8.0f, float(k[1]) - 8.0f, float(16 * pp - 8)));
                    }
                    // Swapping two corner pairs reverses both triangles, so that every face winds
                    // toward its empty side, as the winding test checks.
                    if (axis == 1 ? pp == 0 : pp == 1) {
                        std::swap(quad[5], quad[3]);
                        std::swap(quad[2], quad[0]);
                        std::swap(attr[5], attr[3]);
                        std::swap(attr[2], attr[0]);
                    }
                    for (int k = 0; k < 6; ++k) {
                        out.positions.insert(out.positions.end(), {quad[k].x, quad[k].y, quad[k].z});
                        // The type goes through int8_t, so 200 is stored as -56.
                        out.attributes.insert(out.attributes.end(), {attr[k].x, attr[k].y, attr[k].z, float(int8_t(b))});
                    }
                }
        }
    }
}

// Counts zero when `genMesh` gives no model.
int vertices(const Sector& s)
{
    std::unique_ptr<Model> m = genMesh(s);
    return m ? m->getPrimNum() : 0;
}

}

TEST(TerrainMesh, VertexCounts)
{
    struct Case {
        const char* name;
        void (*fill)(Sector&);
        int count;
    };
    // One block has 6 faces of 6 vertices, 36. Merged faces keep a full floor at 36. Another type
    // in the floor splits top and bottom into 5 rectangles each (60) plus 4 sides (24), giving 84.
    // Two touching types hide their shared faces: 10 quads, 60.
    const Case cases[] = {
        {"empty", [](Sector&) {}, 0},
        {"one block", [](Sector& s) { fillBlocks(s, glm::ivec3(5), glm::ivec3(6), 1); }, 36},
        {"full floor", [](Sector& s) { fillBlocks(s, glm::ivec3(0), glm::ivec3(16, 1, 16), 1); }, 36},
        {"floor with another type in it",
         [](Sector& s) {
             fillBlocks(s, glm::ivec3(0), glm::ivec3(16, 1, 16), 1);
             s.addBlock(8, 0, 8, Block(8, 0, 8, 2));
         },
         84},
        {"two side by side", [](Sector& s) { fillBlocks(s, glm::ivec3(3), glm::ivec3(5, 4, 4), 1); }, 36},
        {"two types side by side",
         [](Sector& s) {
             s.addBlock(3, 3, 3, Block(3, 3, 3, 1));
             s.addBlock(4, 3, 3, Block(4, 3, 3, 2));
         },
         60},
    };
    for (const Case& c : cases) {
        Sector s(0, 0, 0);
        c.fill(s);
        EXPECT_EQ(vertices(s), c.count) << c.name;
        s.skin();
        // After `skin`, the sector holds a model exactly when the mesh has vertices.
        EXPECT_EQ(s.getModel() != nullptr, c.count != 0) << c.name;
    }
}

TEST(TerrainMesh, TopOfAFloorSplitAroundAnotherType)
{
    Sector s(0, 0, 0);
    fillBlocks(s, glm::ivec3(0), glm::ivec3(16, 1, 16), 1);
    s.addBlock(8, 0, 8, Block(8, 0, 8, 2));
    TerrainLists y;
    processSecY(s, y, glm::vec3(0));
    // Rectangles as (u, v, w, h) in x and z, bottom face first, then top.
    const int rects[5][4] = {{0, 0, 16, 8}, {0, 8, 8, 8}, {8, 8, 1, 1}, {9, 8, 7, 8}, {8, 9, 1, 7}};
    ASSERT_EQ(y.vertexCount(), 60);
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r < 5; ++r) {
            // Each quad takes 18 position floats and 24 attribute floats; attribute 3 is the type.
            const float* v = &y.positions[size_t((side * 5 + r) * 18)];
            float minX = 99, minZ = 99, maxX = -1, maxZ = -1;
            for (int k = 0; k < 6; ++k) {
                minX = std::min(minX, v[k * 3]), maxX = std::max(maxX, v[k * 3]);
                minZ = std::min(minZ, v[k * 3 + 2]), maxZ = std::max(maxZ, v[k * 3 + 2]);
                // The bottom face lies at y 0, the top at y 1.
                EXPECT_EQ(v[k * 3 + 1], float(side));
            }
            EXPECT_EQ(glm::vec4(minX, minZ, maxX - minX, maxZ - minZ),
                      glm::vec4(rects[r][0], rects[r][1], rects[r][2], rects[r][3]))
                << side << " " << r;
            EXPECT_EQ(y.attributes[size_t((side * 5 + r) * 24 + 3)], r == 2 ? 2.0f : 1.0f);
        }
}

TEST(TerrainMesh, TypeIsASignedByteAndTrianglesFaceTheEmptySide)
{
    Sector s(0, 0, 0);
    fillBlocks(s, glm::ivec3(2, 3, 4), glm::ivec3(5, 5, 6), 200);
    s.addBlock(9, 9, 9, Block(9, 9, 9, 3));
    std::unique_ptr<Model> m = genMesh(s);
    const std::vector<float>& p = m->vertices();
    const std::vector<float>& a = m->colors();
    ASSERT_EQ(a.size() / 4, p.size() / 3);
    EXPECT_EQ(a[3], -56.0f);
    for (size_t t = 0; t < p.size() / 9; ++t) {
        const glm::vec3 v0(p[t * 9], p[t * 9 + 1], p[t * 9 + 2]);
        const glm::vec3 v1(p[t * 9 + 3], p[t * 9 + 4], p[t * 9 + 5]);
        const glm::vec3 v2(p[t * 9 + 6], p[t * 9 + 7], p[t * 9 + 8]);
        // The attribute's +-8 component names the face's axis and its empty side.
        const glm::vec3 attr(a[t * 12], a[t * 12 + 1], a[t * 12 + 2]);
        glm::vec3 outward(0.0f);
        // The normal's nonzero axis is the face's axis; the attribute's sign on it gives the side
        // that should be outward.
        const glm::vec3 n = glm::cross(v1 - v0, v2 - v0);
        for (int axis = 0; axis < 3; ++axis)
            if (n[axis] != 0.0f)
                outward[axis] = attr[axis] > 0 ? 1.0f : -1.0f;
        EXPECT_GT(glm::dot(n, outward), 0.0f) << t;
    }
}

TEST(TerrainMesh, MatchesThePlainMesherOnRandomSectors)
{
    seedRandom(1234);
    for (int round = 0; round < 12; ++round) {
        Sector s(0, 0, 0);
        // Fill runs from 1 to 90 percent with 1 to 4 types. Every third round adds 126, so types
        // 126 to 129 cross the signed-byte limit.
        const int fill = 1 + randomInt() % 90;  // percent
        const int types = 1 + randomInt() % 4;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    if (randomInt() % 100 < fill)
                        s.addBlock(x, y, z, Block(char(x), char(y), char(z), randomInt() % types + (round % 3 == 0 ? 126 : 0)));
        const glm::vec3 offset(16.0f * float(round), -32.0f, 48.0f);
        TerrainLists fast, plain;
        processSecZ(s, fast, offset);
        processSecX(s, fast, offset);
        processSecY(s, fast, offset);
        // Axes 2, 0 and 1 follow the z, x, y order of the fast passes, so the lists line up.
        for (int axis : {2, 0, 1})
            referencePass(s, axis, plain, offset);
        EXPECT_EQ(fast.positions, plain.positions) << round;
        EXPECT_EQ(fast.attributes, plain.attributes) << round;
    }
}

TEST(TerrainMesh, WorldMeshReportsProgressAndShiftsSectors)
{
    // Static, so that the lambda without captures can still record into it.
    static std::vector<std::pair<std::string, float>> reports;
    reports.clear();
    setProgressHook([](const std::string& text, float f) { reports.emplace_back(text, f); });
    Sector a(0, 0, 0), b(1, 0, 0);
    fillBlocks(b, glm::ivec3(0), glm::ivec3(1), 1);
    Sector* grid[2] = {&a, &b};
    // The only block sits at local (0, 0, 0) of the sector at x 1. Shifted by 16, it spans x 16 to
    // 17, which gives the bounds 0 and 17.
    std::unique_ptr<Model> m = genMesh2(grid, 2, 1, 1);
    setProgressHook(nullptr);
    // One report per sector, as the fraction done.
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, float>>{{"Building World", 0.5f}, {"Building World", 1.0f}}));
    ASSERT_EQ(m->getPrimNum(), 36);
    EXPECT_EQ(*std::min_element(m->vertices().begin(), m->vertices().end()), 0.0f);
    EXPECT_EQ(*std::max_element(m->vertices().begin(), m->vertices().end()), 17.0f);
    Sector* none[2] = {&a, &a};
    EXPECT_EQ(genMesh2(none, 2, 1, 1)->getPrimNum(), 0);
}
