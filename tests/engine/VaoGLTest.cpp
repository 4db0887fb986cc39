/*
 * Checks the square meshes from the vao namespace against a live context. Each square's position
 * and texture buffers hold the expected corners, attributes 0 and 2 are enabled, construction
 * leaves no vertex array bound, and deleting a quad deletes its GL names. CubeSquare is checked as
 * six faces of four corners, with a direction per corner in its second buffer.
 */
#include "engine/Vao.h"

#include <vector>

#include "support/GLFixture.h"

namespace {

class Vao : public GLTest {};

GLint boundVertexArray()
{
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    return bound;
}

} // namespace

TEST_F(Vao, SquaresHoldTheirCorners)
{
    const struct {
        const char* what;
        std::vector<float> positions, tex;
        // Each case builds its square through a factory returning the base pointer, so one loop
        // checks both kinds.
        vao::Quad* (*make)();
    } cases[] = {
        {"corner", {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {0, 0, 0, 1, 1, 1, 1, 0},
         [] { return static_cast<vao::Quad*>(new vao::CornerSquare); }},
        {"center", {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0}, {0, 1, 0, 0, 1, 0, 1, 1},
         [] { return static_cast<vao::Quad*>(new vao::CenterSquare); }},
    };
    // The corner square spans 0 to 1 with v matching y. The center square spans -1 to 1 with v
    // flipped, so (-1, -1) takes v = 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vao::Quad* quad = c.make();
        EXPECT_EQ(boundVertexArray(), 0);
        EXPECT_EQ(testgl::readBuffer<float>(quad->vbo[0]), c.positions);
        EXPECT_EQ(testgl::readBuffer<float>(quad->vbo[1]), c.tex);
        EXPECT_EQ(testgl::vertexAttribute(quad->vao, 0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
        EXPECT_EQ(testgl::vertexAttribute(quad->vao, 2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
        EXPECT_EQ(testgl::vertexAttribute(quad->vao, 2, GL_VERTEX_ATTRIB_ARRAY_SIZE), 2);
        // The names are kept before delete, since the object is gone afterwards.
        const GLuint names[3] = {quad->vao, quad->vbo[0], quad->vbo[1]};
        delete quad;
        EXPECT_FALSE(glIsVertexArray(names[0]));
        EXPECT_FALSE(glIsBuffer(names[1]));
        EXPECT_FALSE(glIsBuffer(names[2]));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Vao, CubeSquareCarriesTheFaceDirections)
{
    const vao::CubeSquare cube;
    const std::vector<float> pos = testgl::readBuffer<float>(cube.vbo[0]);
    const std::vector<float> dir = testgl::readBuffer<float>(cube.vbo[1]);
    // 6 faces × 4 corners × 3 floats give 72.
    ASSERT_EQ(pos.size(), 72u);
    ASSERT_EQ(dir.size(), 72u);
    EXPECT_EQ(testgl::vertexAttribute(cube.vao, 2, GL_VERTEX_ATTRIB_ARRAY_SIZE), 3);

    // Every face shares these positions, a square at z = 1; the faces differ only in their
    // directions in the second buffer.
    const std::vector<float> face = {-1, -1, 1, -1, 1, 1, 1, 1, 1, 1, -1, 1};
    // The axis each face looks along: the component every corner of it shares.
    const struct { int axis; float sign; } faces[6] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(std::vector<float>(pos.begin() + f * 12, pos.begin() + f * 12 + 12), face) << f;
        // The component along the face's axis equals the face's sign at every corner.
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(dir[f * 12 + v * 3 + faces[f].axis], faces[f].sign) << f << " " << v;
    }
    // Spot checks against the table: +x starts (1,1,1), -z ends (-1,1,-1).
    EXPECT_EQ(std::vector<float>(dir.begin(), dir.begin() + 3), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(std::vector<float>(dir.end() - 3, dir.end()), (std::vector<float>{-1, 1, -1}));
}
