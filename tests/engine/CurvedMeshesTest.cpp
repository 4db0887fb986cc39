/*
 * Checks the curved module meshes by their numbers: vertex counts, texture layers and flat face
 * normals for each, then tube radii and outward facing, the wheel's spoke sectors, texture
 * coordinates along rings and the volumes of closed solids. The meshcheck helpers read positions,
 * normals and attributes by vertex index.
 */
#include "engine/CurvedMeshes.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/MeshBuilder.h"
#include "support/MeshCheck.h"

using namespace meshcheck;

namespace {

/** A curved mesh as a module asks for it, and what it must come out as. */
struct CurvedCase {
    const char* name;
    std::unique_ptr<Model> (*make)();
    // Number of vertices, three per triangle; vertex, colour and normal arrays each hold three
    // floats per vertex.
    int vertices;
    // Every vertex's attribute z must be one of these.
    std::set<float> layers;
};

const CurvedCase kCurved[] = {
    {"thruster", [] { return genThruster(7, 2); }, 72, {7}},
    {"projectile tube", [] { return genThruster(19, 5); }, 72, {19}},
    {"wheel", [] { return genWheel({0.5f, 0.5f, 6}, 2.2f, 3, {13, 14}); }, 108, {13, 14}},
    {"gun", [] { return genRing1({15, 18}, 3, 4); }, 90, {15, 18}},
    {"gatling", [] { return genRing1({16, 18}, 2.2f, 4); }, 90, {16, 18}},
    {"miner", [] { return genRing2({0.1f, 0.5f, 6}, 3, 0.1f); }, 72, {6}},
    {"flamer", [] { return genRing3({15, 17}, 3, 4, 0.15f); }, 162, {15, 17}},
    {"constructor", [] { return genRing4({0.6f, 0.5f, 6}, 2.2f, 0.17f); }, 144, {6}},
    {"laser", [] { return genCField({0.8f, 0.5f, 6}); }, 96, {6}},
    {"ion charger", [] { return genCField({0.5f, 0.5f, 12}); }, 96, {12}},
    {"hydrogen depot", [] { return genIcos({1, 0}, {1, 1}, {0, 1}); }, 60, {1}},
    {"ion focus", [] { return genIonFocus({1, 1, 1}); }, 24, {12}},
};

// Distance of a point from a line through the cell centre along an axis.
float radius(const glm::vec3& p, int axis)
{
    // Example: p = (1, 0.5, 0.2) about axis 1 gives q = (0.5, 0, -0.3), radius about 0.583.
    glm::vec3 q = p - glm::vec3(0.5f);
    q[axis] = 0;
    return glm::length(q);
}

// Angle about the z axis through the cell centre, from +x towards +y, 0 to 2 pi.
double angleAboutZ(const glm::vec3& p)
{
    double a = std::atan2(p.y - 0.5, p.x - 0.5);
    // atan2 gives -π to π; negatives shift up by 2π, so p = (0.5, 0, z) gives 3π/2, while values
    // down to -1e-4 stay near 0 rather than wrapping to near 2π.
    return a < -1e-4 ? a + 2 * M_PI : a;
}

} // namespace

TEST(CurvedMeshes, EveryMeshHasItsCountLayersAndFaceNormalsInsideTheCell)
{
    for (const CurvedCase& c : kCurved) {
        SCOPED_TRACE(c.name);
        const auto m = c.make();
        ASSERT_EQ(m->getPrimNum(), c.vertices);
        ASSERT_EQ(m->getVertexSize(), 3 * c.vertices);
        ASSERT_EQ(m->getColorSize(), 3 * c.vertices);
        ASSERT_EQ(m->normals().size(), size_t(3 * c.vertices));
        EXPECT_EQ(m->getMode(), GLenum(GL_TRIANGLES));
        EXPECT_EQ(m->getElementSize(), 0);
        EXPECT_TRUE(insideUnitCell(*m));
        for (int t = 0; t < c.vertices; t += 3) {
            const glm::vec3 n = MeshBuilder::faceNormal(position(*m, t), position(*m, t + 1),
                                                        position(*m, t + 2));
            EXPECT_GT(glm::length(n), 0) << "degenerate triangle " << t / 3;
            for (int i = t; i < t + 3; ++i) {
                // Every vertex carries its triangle's face normal exactly, so shading is flat.
                EXPECT_EQ(normal(*m, i), n);
                EXPECT_TRUE(c.layers.count(attribute(*m, i).z)) << attribute(*m, i).z;
            }
        }
    }
}

TEST(CurvedMeshes, TubesHaveTheirRadiusAndFaceOutwards)
{
    const struct {
        const char* name;
        std::unique_ptr<Model> mesh;
        int axis;
        float radius;
    } tubes[] = {
        {"thruster", genThruster(7, 2), 1, 0.5f},
        {"projectile tube", genThruster(19, 5), 1, 0.2f},
        {"miner", genRing2({0.1f, 0.5f, 6}, 3, 0.1f), 0, 1 / 3.0f},
        {"constructor", genRing4({0.6f, 0.5f, 6}, 2.2f, 0.17f), 1, 1 / 2.2f},
    };
    // Each radius is the reciprocal of the scale argument: 2 gives 0.5, 5 gives 0.2, 3 gives 1/3,
    // 2.2 gives 1/2.2.
    for (const auto& t : tubes) {
        SCOPED_TRACE(t.name);
        for (int i = 0; i < t.mesh->getPrimNum(); ++i) {
            const glm::vec3 p = position(*t.mesh, i);
            EXPECT_NEAR(radius(p, t.axis), t.radius, 1e-5f);
            glm::vec3 out = p - glm::vec3(0.5f);
            out[t.axis] = 0;
            // Outward means the normal has a positive part along the vertex's offset from the
            // axis.
            EXPECT_GT(glm::dot(normal(*t.mesh, i), out), 0);
        }
    }
    // The thruster tube runs the whole cell height; the miner ring is 0.2 wide.
    const auto th = genThruster(7, 2);
    EXPECT_EQ(position(*th, 0).y, 0);
    EXPECT_EQ(position(*th, 1).y, 1);
    const auto ring = genRing2({0.1f, 0.5f, 6}, 3, 0.1f);
    EXPECT_FLOAT_EQ(position(*ring, 0).x, 0.4f);
    EXPECT_FLOAT_EQ(position(*ring, 1).x, 0.6f);
}

TEST(CurvedMeshes, WheelSpokesCoverThreeSectorsOnBothFaces)
{
    const auto m = genWheel({0.5f, 0.5f, 6}, 2.2f, 3, {13, 14});
    // a is about π/6, so spoke k covers angles 4k·a to (4k+2)·a: 0 to 60°, 120 to 180° and 240 to
    // 300°, three sectors with gaps between.
    const double a = 3.1415 / 6;
    // Tread: radius 1/2.2 from z 0.1 to 0.9.
    for (int i = 0; i < 72; ++i) {
        EXPECT_NEAR(radius(position(*m, i), 2), 1 / 2.2f, 1e-5f);
        EXPECT_EQ(attribute(*m, i).z, 13);
    }
    // Spokes: six quads, the first three at z 0.1, the others at 0.9.
    for (int q = 0; q < 6; ++q) {
        const int k = q % 3;
        // Quad q holds vertices 72 + 6q to 77 + 6q, after the 72 tread vertices; q and q + 3 share
        // a sector on opposite faces.
        for (int i = 72 + 6 * q; i < 78 + 6 * q; ++i) {
            const glm::vec3 p = position(*m, i);
            EXPECT_FLOAT_EQ(p.z, q < 3 ? 0.1f : 0.9f);
            const float r = radius(p, 2);
            // Spoke corners sit on the tread at 1/2.2 or at the inner radius 1/6.6, which is 2.2
            // times 3.
            EXPECT_TRUE(std::abs(r - 1 / 2.2f) < 1e-5f || std::abs(r - 1 / 6.6f) < 1e-5f) << r;
            const double angle = angleAboutZ(p);
            EXPECT_GE(angle, 4 * k * a - 1e-4);
            EXPECT_LE(angle, (4 * k + 2) * a + 1e-4);
        }
    }
}

TEST(CurvedMeshes, RingTexturesRunOnDownTheColumn)
{
    const auto ring = genRing2({0.1f, 0.5f, 6}, 3, 0.1f);
    // Segment 3 is vertices 18 to 23: texture x from 0.1 to 0.2 and y from 3/13 to 4/13, its two
    // triangles sharing their first and third corners.
    const glm::vec3 seg3[6] = {{0.1f, 3 / 13.f, 6}, {0.1f, 4 / 13.f, 6}, {0.2f, 4 / 13.f, 6},
                               {0.1f, 3 / 13.f, 6}, {0.2f, 4 / 13.f, 6}, {0.2f, 3 / 13.f, 6}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(attribute(*ring, 18 + i), seg3[i]) << i;

    // Constructor: quad 23 is the upper band of the last segment.
    const auto ctor = genRing4({0.6f, 0.5f, 6}, 2.2f, 0.17f);
    // Vertex 138 starts the last of 24 quads (144 vertices); its texture y runs 23/13 to 24/13 as
    // position y reaches the cell top.
    EXPECT_FLOAT_EQ(attribute(*ctor, 23 * 6).y, 23 / 13.f);
    EXPECT_FLOAT_EQ(attribute(*ctor, 23 * 6 + 1).y, 24 / 13.f);
    EXPECT_FLOAT_EQ(position(*ctor, 23 * 6 + 1).y, 1.0f);
    EXPECT_FLOAT_EQ(position(*ctor, 22 * 6).y, 0.0f);

    // Band and plate patterns of a gun.
    const auto gun = genRing1({15, 18}, 3, 4);
    EXPECT_EQ(attribute(*gun, 1), glm::vec3(0, 1, 15));
    EXPECT_EQ(attribute(*gun, 72), glm::vec3(0, 1, 18));
    EXPECT_EQ(attribute(*gun, 73), glm::vec3(0, 0, 18));
}

TEST(CurvedMeshes, ClosedSolidsEncloseTheirVolume)
{
    // Charging field: eight tetrahedra of edge 0.4; ion focus: the octahedron
    // on the face centres.
    EXPECT_NEAR(volume(*genCField({0.8f, 0.5f, 6})), 8 * 0.064f / 6, 1e-5f);
    // The charging-field value above is 8 × 0.4³ / 6 = 0.0853; the octahedron's 1/6 is two square
    // pyramids of base area 0.5 and height 0.5.
    EXPECT_NEAR(volume(*genIonFocus({1, 1, 1})), 1 / 6.0f, 1e-5f);
    const auto ball = genIcos({1, 0}, {1, 1}, {0, 1});
    // Two pentagonal pyramids on a pentagonal antiprism of height 0.5.
    EXPECT_NEAR(volume(*ball), 0.4197f, 0.001f);
    const glm::vec3 c = centroid(*ball);
    for (int t = 0; t < 60; t += 3)
        EXPECT_GT(glm::dot(normal(*ball, t), position(*ball, t) - c), 0) << t / 3;
    EXPECT_EQ(attribute(*ball, 0), glm::vec3(1, 0, 1));
    EXPECT_EQ(attribute(*ball, 2), glm::vec3(0, 1, 1));
}

TEST(CurvedMeshes, ChargingFieldCopiesLandOnTheOtherEdges)
{
    const auto m = genCField({0.8f, 0.5f, 6});
    // Vertex 2 of each copy is the spike's origin corner.
    const glm::vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        // Each copy is 24 vertices, so copy k's vertex 2 is 24k + 2; the four copies go round the
        // bottom corners at y 0.
        const glm::vec3 p = position(*m, 24 * k + 2);
        EXPECT_LT(glm::length(p - corners[k]), 1e-5f) << k;
    }
    EXPECT_EQ(attribute(*m, 0), glm::vec3(0.8f, 0.5f, 6));
    EXPECT_EQ(attribute(*m, 1), glm::vec3(0.8f, 1.0f, 6));
    EXPECT_EQ(attribute(*m, 2), glm::vec3(0.8f + 0.1f, 0.5f, 6));
}
