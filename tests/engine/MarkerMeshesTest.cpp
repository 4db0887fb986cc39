/*
 * Checks the marker meshes from genWireCube, genHeightModel, genArrow and genMirror. The first
 * test checks vertex, index and colour-float counts, draw modes, absent normals and in-range
 * indices for each mesh in one table. The second test reads vertex positions through the meshcheck
 * helpers to check each shape: box edges, the height marker's circles, and the arrow's and
 * mirror's extents.
 */
#include "engine/MarkerMeshes.h"

#include <gtest/gtest.h>

#include "support/MeshCheck.h"

using namespace meshcheck;

namespace {

glm::vec3 lowCorner(const Model& m)
{
    // Starts at 1e9 on every axis so that the first vertex replaces it; a model with no vertices
    // returns this starting corner unchanged.
    glm::vec3 lo(1e9f);
    for (int i = 0; i < m.getPrimNum(); ++i)
        lo = glm::min(lo, position(m, i));
    return lo;
}

glm::vec3 highCorner(const Model& m)
{
    // Starts at -1e9 on every axis so that the first vertex replaces it; a model with no vertices
    // returns this starting corner unchanged.
    glm::vec3 hi(-1e9f);
    for (int i = 0; i < m.getPrimNum(); ++i)
        hi = glm::max(hi, position(m, i));
    return hi;
}

} // namespace

TEST(MarkerMeshes, CountsModesAndColourWidths)
{
    // colourWidth is the number of colour floats per vertex: 3 for the line markers, 4 where the
    // colour carries an alpha such as the arrow's 0.3 or the mirror's 0.1.
    const struct {
        const char* name;
        std::unique_ptr<Model> mesh;
        int vertices, indices, colourWidth;
        GLenum mode;
    } cases[] = {
        {"wire box", genWireCube({1, 2, 3}, {0, 1, 0}), 8, 24, 3, GL_LINES},
        {"height marker", genHeightModel({0, 1, 0}), 22, 42, 3, GL_LINES},
        {"arrow", genArrow(3, {1, 1, 1, 0.3f}), 7, 9, 4, GL_TRIANGLES},
        {"mirror", genMirror(16, {1, 1, 1, 0.1f}), 4, 0, 4, GL_TRIANGLE_FAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh->getPrimNum(), c.vertices);
        EXPECT_EQ(c.mesh->getVertexSize(), 3 * c.vertices);
        EXPECT_EQ(c.mesh->getColorSize(), c.colourWidth * c.vertices);
        EXPECT_EQ(c.mesh->getElementSize(), c.indices);
        EXPECT_EQ(c.mesh->getMode(), c.mode);
        EXPECT_FALSE(c.mesh->hasNormals());
        // Every index must name an existing vertex; the mirror has no indices, so this loop does
        // not run for it.
        for (uint16_t i : c.mesh->indices())
            EXPECT_LT(i, c.vertices);
    }
}

TEST(MarkerMeshes, ShapesSpanWhatTheirUsersDraw)
{
    // Wire box: the far corner is vertex 6, and each index pair is one edge
    // along a single axis.
    const auto box = genWireCube({1, 2, 3}, {0, 0, 1});
    EXPECT_EQ(position(*box, 6), glm::vec3(1, 2, 3));
    EXPECT_EQ(attribute(*box, 5), glm::vec3(0, 0, 1));
    // The 24 indices form 12 pairs, one per box edge. A pair whose ends differ in exactly one
    // coordinate is an edge parallel to an axis.
    for (int e = 0; e < 24; e += 2) {
        const glm::vec3 d = position(*box, box->indices()[e + 1]) - position(*box, box->indices()[e]);
        EXPECT_EQ((d.x != 0) + (d.y != 0) + (d.z != 0), 1) << "edge " << e / 2;
    }

    // Height marker: centre line plus two ten-sided circles of radius 0.5,
    // no side lines.
    const auto height = genHeightModel({0, 1, 0});
    EXPECT_EQ(height->indices()[0], 0);
    EXPECT_EQ(height->indices()[1], 1);
    // Vertices 2 to 21 alternate between y 0 (even) and y 1 (odd). Each lies 0.5 from (0.5, 0.5)
    // in the xz plane, so both circles fit the unit square.
    for (int i = 2; i < 22; ++i) {
        const glm::vec3 p = position(*height, i);
        EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z) - glm::vec2(0.5f)), 0.5f, 1e-5f);
        EXPECT_EQ(p.y, (i % 2) ? 1.0f : 0.0f);
    }
    // Indices 2 to 41 form 20 lines. Each joins two vertices of equal height, so every line stays
    // on one circle and none runs between them.
    for (int l = 2; l < 42; l += 2)
        EXPECT_EQ(position(*height, height->indices()[l]).y,
                  position(*height, height->indices()[l + 1]).y) << "line " << l / 2;

    const auto arrow = genArrow(3, {1, 1, 1, 0.3f});
    // For size 3 the arrow is flat at y 0 and spans x from -6 to 6 and z from 0 to 7.5.
    EXPECT_EQ(lowCorner(*arrow), glm::vec3(-6, 0, -6));
    EXPECT_EQ(highCorner(*arrow), glm::vec3(6, 0, 7.5f));
    // With four colour floats per vertex, index 3 is the first vertex's alpha.
    EXPECT_FLOAT_EQ(arrow->colors()[3], 0.3f);

    const auto mirror = genMirror(16, {1, 1, 1, 0.1f});
    EXPECT_EQ(lowCorner(*mirror), glm::vec3(0));
    EXPECT_EQ(highCorner(*mirror), glm::vec3(16, 0, 16));
}
