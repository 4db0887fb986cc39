/*
 * Checks module meshes and rendering against a real GL context from the `GLTest` fixture. The
 * first test builds one module of every kind through `int2Mod`, plus three shaped structures. It
 * draws each into a cell of a six-column grid, saves the picture and requires each cell to cover
 * more than 300 pixels. The second test compiles a minimal shader, lets one module render with it,
 * and checks the primitive count, the bound program and the model matrix uniform that `render`
 * set.
 */
#include "units/Module.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Model.h"
#include "support/GLFixture.h"
#include "support/MeshView.h"
#include "units/Structure.h"

namespace {

class ModuleGLTest : public GLTest {};

// Every kind as int2Mod makes it, then the three shaped structures.
std::vector<std::unique_ptr<Module>> everyKind()
{
    std::vector<std::unique_ptr<Module>> mods;
    // Kinds run from 1 to `kModuleKinds`. With 19 kinds plus the three shaped structures, 22
    // meshes fill a 6 × 4 grid of 24 cells.
    for (int kind = 1; kind <= kModuleKinds; ++kind)
        mods.emplace_back(int2Mod(kind, 0, 0, 0));
    for (int type = 1; type <= 3; ++type) {
        auto s = std::make_unique<Structure>(0, 0, 0, 1);
        s->setDetail(type, 2, 0);
        mods.push_back(std::move(s));
    }
    return mods;
}

}

// The meshes each kind builds for itself, laid out for a person to look at.
TEST_F(ModuleGLTest, EveryKindShowsItsMesh)
{
    auto mods = everyKind();
    meshview::GridShot shot(6, 4, false);
    for (size_t i = 0; i < mods.size(); ++i) {
        // Only the plain structural cubes carry a colour; the rest are textured.
        const int kind = mods[i]->getType();
        // The index bound excludes the shaped structures appended after the kinds, so they are
        // drawn textured even if their type is 1 or 14.
        const bool plain = (kind == 1 || kind == 14) && i < size_t(kModuleKinds);
        shot.draw(*mods[i]->getModel(), int(i % 6), int(i / 6), !plain);
    }
    const std::vector<uint8_t> px = shot.read();
    testgl::saveScreenshot("modules", shot.width(), shot.height(), px);
    for (size_t i = 0; i < mods.size(); ++i)
        EXPECT_GT(shot.covered(px, int(i % 6), int(i / 6)), 300) << "module " << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// `render` uses the program given, sets its "modelMatrix" and draws the mesh.
TEST_F(ModuleGLTest, RenderSetsTheModelMatrixAndDraws)
{
    const char* vert = "#version 130\nin vec3 in_Position;\nuniform mat4 modelMatrix;\n"
                       "void main() { gl_Position = modelMatrix * vec4(in_Position, 1.0); }\n";
    const char* frag = "#version 130\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vs, 1, &vert, nullptr);
    glShaderSource(fs, 1, &frag, nullptr);
    glCompileShader(vs);
    glCompileShader(fs);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Binding the position to location 0 before linking keeps the attribute where the mesh's
    // vertex data is expected to be.
    glBindAttribLocation(program, 0, "in_Position");
    glLinkProgram(program);

    std::unique_ptr<Module> m(int2Mod(9, 0, 0, 0));
    glm::mat4 matrix(0.5f);
    // A half scale with a translation of -0.25 keeps the mesh on screen, and gives a matrix
    // distinct enough that reading the uniform back proves `render` wrote it.
    matrix[3] = glm::vec4(-0.25f, -0.25f, 0, 1);
    // Unbinding first means the program found current afterwards can only have been bound by
    // `render`.
    glUseProgram(0);
    const GLuint drawn = meshview::primitivesGenerated([&] { m->render(nullptr, matrix, program); });
    // `getPrimNum` counts vertices, so the triangles drawn are a third of it.
    EXPECT_EQ(drawn, GLuint(m->getModel()->getPrimNum() / 3));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), program);
    glm::mat4 set(0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, "modelMatrix"), &set[0][0]);
    EXPECT_EQ(set, matrix);

    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
