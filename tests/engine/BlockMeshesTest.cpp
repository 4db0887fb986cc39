/*
 * Checks the block mesh generators through the MeshCheck helpers, which read a model's positions,
 * normals and per-vertex attributes (x and y a texture coordinate, z a texture layer) by vertex
 * index. Plain boxes are checked for their counts, volume and texture tiles. Every cut shape is
 * built for each of the eight side codes and four quarter turns, and each one must come out
 * closed, inside the unit cell and with outward flat normals. The half shape's placement is pinned
 * to exact vertices. rotateToSide is checked on its own, including how it composes with a matrix
 * that already holds a translation.
 */
#include "engine/BlockMeshes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/MeshBuilder.h"
#include "support/MeshCheck.h"

using namespace meshcheck;

namespace {

// The six face codes (±1 for x, ±2 for y, ±4 for z) plus 0 and 3, which are not faces; the tests
// expect those two to behave like +y.
const int8_t kSides[] = {1, -1, 2, -2, 4, -4, 0, 3};

// Maps a side code to the unit vector of its face; 2 and every code that is not a face fall to the
// default +y.
glm::vec3 sideDirection(int side)
{
    switch (side) {
    case 1: return {1, 0, 0};
    case -1: return {-1, 0, 0};
    case -2: return {0, -1, 0};
    case 4: return {0, 0, 1};
    case -4: return {0, 0, -1};
    default: return {0, 1, 0};
    }
}

// Component-wise comparison within eps, so it also accepts a vector that is exactly equal.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-5f)
{
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)));
}

/** A cut shape and what it must come out as in every orientation. */
struct CutCase {
    const char* name;
    std::unique_ptr<Model> (*make)(int8_t side, int8_t rotation);
    // Vertex count, three per triangle: 24 gives 8 triangles, 30 gives 10, 12 gives 4.
    int vertices;
    // Volume as a fraction of the unit cell, for example 5/6 for the corner shape.
    float volume;
    float layers[2];  // the layers its triangles may carry
};

// The tetrahedral shape takes a single layer, so both of its layers entries are 10.
const CutCase kCutShapes[] = {
    {"half", [](int8_t s, int8_t r) { return genHCube(s, r, {10, 4}); }, 24, 0.5f, {10, 4}},
    {"corner", [](int8_t s, int8_t r) { return genCCube(s, r, {11, 5}); }, 30, 5.0f / 6, {11, 5}},
    {"tetrahedral", [](int8_t s, int8_t r) { return genTCube(s, r, 10); }, 12, 1.0f / 6, {10, 10}},
};

} // namespace

TEST(BlockMeshes, BoxesHaveTheirCountsAndFillTheirSize)
{
    // 6 faces × 2 triangles × 3 vertices = 36 vertices and 108 floats, drawn without an index
    // buffer. The origin and size give the texture tile, not the geometry, which is why the volume
    // is 1.
    const auto rc = genRCube({0.25f, 0.5f}, {0.5f, 0.25f}, 3);
    EXPECT_EQ(rc->getPrimNum(), 36);
    EXPECT_EQ(rc->getVertexSize(), 108);
    EXPECT_EQ(rc->getColorSize(), 108);
    EXPECT_EQ(rc->normals().size(), 108u);
    EXPECT_EQ(rc->getElementSize(), 0);
    EXPECT_EQ(rc->getMode(), GLenum(GL_TRIANGLES));
    EXPECT_NEAR(volume(*rc), 1.0f, 1e-5f);
    EXPECT_TRUE(insideUnitCell(*rc));

    const glm::vec3 size(2, 3, 0.5f), colour(0.1f, 0.2f, 0.3f);
    // Indexed with the identity 0..35; the box spans 2 × 3 × 0.5, which gives the expected volume
    // of 3.
    const auto c2 = genCube2(size, colour);
    ASSERT_EQ(c2->getPrimNum(), 36);
    ASSERT_EQ(c2->getElementSize(), 36);
    EXPECT_NEAR(volume(*c2), 3.0f, 1e-5f);
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(c2->indices()[i], i);
        EXPECT_EQ(attribute(*c2, i), colour);
        EXPECT_NEAR(glm::length(normal(*c2, i)), 1.0f, 1e-6f);
        EXPECT_TRUE(glm::all(glm::lessThanEqual(position(*c2, i), size)));
    }
    // Fixed unit normals agree in direction with the triangle rule.
    for (int i = 0; i < 36; i += 3) {
        // faceNormal need not be unit length (the half shape's slope normal is (0,1,1)), so it is
        // normalized before it is compared with the unit normals.
        const glm::vec3 n = glm::normalize(MeshBuilder::faceNormal(position(*c2, i), position(*c2, i + 1),
                                                             position(*c2, i + 2)));
        EXPECT_TRUE(near(n, normal(*c2, i))) << "triangle " << i / 3;
    }

    // A quad box: 8 corners, and 24 indices for 6 faces of 4; corner 6 is the far corner, which
    // equals size.
    const auto q = genCube(size, colour);
    EXPECT_EQ(q->getPrimNum(), 8);
    EXPECT_EQ(q->getElementSize(), 24);
    EXPECT_EQ(q->getMode(), GLenum(GL_QUADS));
    EXPECT_FALSE(q->hasNormals());
    EXPECT_EQ(position(*q, 6), size);
    EXPECT_EQ(attribute(*q, 7), colour);
}

TEST(BlockMeshes, TexturedCubeMapsTheTileOnEveryFace)
{
    const glm::vec2 origin(0.25f, 0.5f), size(0.5f, 0.25f);
    const auto m = genRCube(origin, size, 9);
    for (int face = 0; face < 6; ++face) {
        // lo starts above and hi below any coordinate, so the first vertex of the face replaces
        // both.
        glm::vec2 lo(10), hi(-10);
        for (int i = face * 6; i < face * 6 + 6; ++i) {
            const glm::vec3 a = attribute(*m, i);
            lo = glm::min(lo, glm::vec2(a));
            hi = glm::max(hi, glm::vec2(a));
            EXPECT_EQ(a.z, 9.0f);
        }
        EXPECT_EQ(lo, origin) << "face " << face;
        EXPECT_EQ(hi, origin + size) << "face " << face;
    }
}

TEST(BlockMeshes, CutShapesStayClosedInsideTheCellInEveryOrientation)
{
    for (const CutCase& shape : kCutShapes)
        for (int8_t side : kSides)
            for (int8_t rot = 0; rot < 4; ++rot) {
                SCOPED_TRACE(testing::Message() << shape.name << " side " << int(side) << " rot "
                                                << int(rot));
                const auto m = shape.make(side, rot);
                // ASSERT, so a wrong count stops before indexing past the mesh.
                ASSERT_EQ(m->getPrimNum(), shape.vertices);
                ASSERT_EQ(m->getVertexSize(), 3 * shape.vertices);
                ASSERT_EQ(m->getColorSize(), 3 * shape.vertices);
                ASSERT_EQ(m->normals().size(), size_t(3 * shape.vertices));
                EXPECT_TRUE(insideUnitCell(*m));
                // Closed with outward normals: the signed volume is exact.
                EXPECT_NEAR(volume(*m), shape.volume, 1e-4f);
                for (int t = 0; t < shape.vertices; t += 3) {
                    const glm::vec3 p0 = position(*m, t), p1 = position(*m, t + 1),
                                    p2 = position(*m, t + 2);
                    // Outward: away from the inside of these convex shapes.
                    EXPECT_GT(glm::dot(normal(*m, t), (p0 + p1 + p2) / 3.0f - centroid(*m)), 0)
                        << "triangle " << t / 3;
                    // Fixed normals (the half shape) agree with the rule.
                    EXPECT_TRUE(near(normal(*m, t), MeshBuilder::faceNormal(p0, p1, p2), 1e-4f));
                    // Each of the triangle's three vertices shares its normal (flat shading),
                    // keeps its texture coordinate within [0,1] and uses one of the shape's two
                    // layers.
                    for (int i = t; i < t + 3; ++i) {
                        EXPECT_EQ(normal(*m, i), normal(*m, t));
                        const glm::vec3 a = attribute(*m, i);
                        EXPECT_TRUE(a.x >= 0 && a.x <= 1 && a.y >= 0 && a.y <= 1);
                        EXPECT_TRUE(a.z == shape.layers[0] || a.z == shape.layers[1]);
                    }
                }
            }
}

TEST(BlockMeshes, CutShapesTurnTowardsTheirSide)
{
    // The half shape's bottom (base normal -y) ends up against the face
    // opposite its side, whatever the quarter turn.
    for (int8_t side : kSides)
        for (int8_t rot = 0; rot < 4; ++rot) {
            const auto m = genHCube(side, rot, {10, 4});
            // Vertices 6 to 8 are triangle 2, the half shape's bottom.
            const glm::vec3 bottom = normal(*m, 6);  // triangle 2
            EXPECT_TRUE(near(bottom, -sideDirection(side))) << int(side) << " " << int(rot);
        }

    // Side 2, rotation 0 is the base table.
    const auto base = genHCube(2, 0, {10, 4});
    EXPECT_EQ(position(*base, 0), glm::vec3(0, 0, 0));
    EXPECT_EQ(position(*base, 2), glm::vec3(1, 1, 0));
    // The slope normal is stored unnormalized: exactly (0,1,1).
    EXPECT_EQ(normal(*base, 18), glm::vec3(0, 1, 1));
    // The ends carry the first layer (10); the other faces, such as vertex 0's, carry the second
    // (4).
    EXPECT_EQ(attribute(*base, 12), glm::vec3(0, 0, 10));  // an end: layer x
    EXPECT_EQ(attribute(*base, 0), glm::vec3(0, 0, 4));

    // Side 1: bottom against -x, slope facing +x and +z.
    const auto s1 = genHCube(1, 0, {10, 4});
    // Triangles 2 and 3 (vertices 6 to 11) form the bottom, which lies in the plane x = 0.
    for (int i = 6; i < 12; ++i)
        EXPECT_NEAR(position(*s1, i).x, 0, 1e-5f);
    EXPECT_TRUE(near(normal(*s1, 18), {1, 0, 1}));

    // Side 2, rotation 1: slope from +y+z to +y+x, back from -z to -x.
    const auto r1 = genHCube(2, 1, {10, 4});
    EXPECT_TRUE(near(normal(*r1, 18), {1, 1, 0}));
    EXPECT_TRUE(near(normal(*r1, 0), {-1, 0, 0}));

    // Rotation 4 is rotation 0.
    for (const CutCase& shape : kCutShapes) {
        // Rotation is taken modulo four turns: 4 must give the same positions as 0.
        const auto a = shape.make(4, 0), b = shape.make(4, 4);
        for (int i = 0; i < shape.vertices; ++i)
            EXPECT_TRUE(near(position(*a, i), position(*b, i))) << shape.name << " " << i;
    }
}

TEST(BlockMeshes, RotateToSideTurnsUpTowardsEachFace)
{
    // 5 is not a face either, so like 0 and 3 it must turn up to +y.
    for (int side : {1, -1, 2, -2, 4, -4, 0, 3, 5}) {
        glm::mat4 m(1.0f);
        rotateToSide(m, side);
        EXPECT_TRUE(near(glm::vec3(m * glm::vec4(0, 1, 0, 0)), sideDirection(side))) << side;
        // Column 3 of a glm matrix is its translation, which must stay zero.
        EXPECT_EQ(glm::vec3(m[3]), glm::vec3(0)) << "no translation for " << side;
    }
    // It multiplies on the right: a translation already in the matrix stays.
    glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(5, 6, 7));
    // Right multiplication gives t × R: (0,1,0) turns to (0,0,1), then the translation moves it to
    // (5,6,8).
    rotateToSide(t, 4);
    EXPECT_TRUE(near(glm::vec3(t * glm::vec4(0, 1, 0, 1)), {5, 6, 8}));
}
