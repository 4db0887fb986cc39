#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Model.h"
#include "engine/ShaderHelp.h"
#include "support/GLFixture.h"

// Draws generated meshes in GL tests with the small "meshview" program under
// tests/data/MeshView: module meshes tinted by texture layer with a checker
// over their texture coordinates, marker meshes in their colour. The program
// is kept out of the game's registry, so registry tests see only their own.
namespace meshview {

inline GLuint program()
{
    static GLuint p = 0;
    if (p == 0) {
        const std::string dir = std::string(KORV_SOURCE_DIR) + "/tests/data/MeshView/";
        const GLuint vs = loadShader(dir + "meshview.vert", GL_VERTEX_SHADER);
        const GLuint fs = loadShader(dir + "meshview.frag", GL_FRAGMENT_SHADER);
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glBindAttribLocation(p, 0, "in_Position");
        glBindAttribLocation(p, 1, "in_Color");
        glBindAttribLocation(p, 3, "in_Norm");
        glLinkProgram(p);
        printLog(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }
    return p;
}

// Binds the program; `textured` picks how in_Color is read.
inline void use(bool textured)
{
    const GLuint p = program();
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "textured"), textured ? 1 : 0);
}

// The primitives that one call of `draw` produces.
template <typename Draw>
GLuint primitivesGenerated(Draw draw)
{
    GLuint query = 0, count = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

inline void draw(Model& model, const glm::mat4& viewMatrix)
{
    glUniformMatrix4fv(glGetUniformLocation(program(), "viewMatrix"), 1, GL_FALSE, &viewMatrix[0][0]);
    model.render();
}

} // namespace meshview

namespace meshview {

/** A picture of meshes laid out on a grid of cells, each mesh's unit cell
 *  turned to a three-quarter view about its centre. */
class GridShot {
public:
    static constexpr int kCellPixels = 160;

    // With `cull`, faces seen from behind are left out (closed shapes only).
    GridShot(int columns, int rows, bool cull)
        : cols(columns), rows(rows), fb(columns * kCellPixels, rows * kCellPixels)
    {
        fb.bind();
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Our triangles are wound clockwise seen from outside.
        if (cull)
            glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
    }

    ~GridShot()
    {
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Draws the model in the cell; `extent` is how many world units the cell
    // shows (1.6 for a unit-cell mesh), `centre` the point put in its middle.
    void draw(Model& model, int col, int row, bool textured, float extent = 1.6f,
              const glm::vec3& centre = glm::vec3(0.5f))
    {
        use(textured);
        const float half = extent / 2;
        const glm::mat4 cell = glm::ortho(-half, half, -half, half, -4 * extent, 4 * extent);
        // Shift the cell's picture into its place on the grid in clip space.
        const glm::mat4 place =
            glm::translate(glm::mat4(1.0f), glm::vec3(-1 + (2 * col + 1) / float(cols),
                                                      1 - (2 * row + 1) / float(rows), 0)) *
            glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / cols, 1.0f / rows, 1));
        const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.55f, glm::vec3(1, 0, 0)) *
                               glm::rotate(glm::mat4(1.0f), -0.65f, glm::vec3(0, 1, 0));
        meshview::draw(model, place * cell * turn * glm::translate(glm::mat4(1.0f), -centre));
    }

    // Pixels of a cell that differ from the background.
    int covered(const std::vector<uint8_t>& rgba, int col, int row) const
    {
        int n = 0;
        const int width = cols * kCellPixels;
        for (int y = row * kCellPixels; y < (row + 1) * kCellPixels; ++y)
            for (int x = col * kCellPixels; x < (col + 1) * kCellPixels; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                n += !(p[0] == 26 && p[1] == 26 && p[2] == 31);
            }
        return n;
    }

    std::vector<uint8_t> read() const { return fb.read(); }
    int width() const { return cols * kCellPixels; }
    int height() const { return rows * kCellPixels; }

private:
    int cols, rows;
    TestFramebuffer fb;
};

} // namespace meshview
