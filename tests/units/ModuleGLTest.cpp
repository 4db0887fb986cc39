#include "units/Module.h"

#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ShaderHelp.h"
#include "support/GLFixture.h"
#include "support/TempDir.h"
#include "units/Structure.h"

namespace {

// Shades by face normal and tints by the texture-array layer (or the colour
// of the plain cube), so each kind's mesh reads on its own.
const char* const kVertex = R"(#version 130
in vec3 in_Position;
in vec3 in_Color;
in vec3 in_Norm;
uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
out vec3 colour;
void main()
{
    vec3 n = mat3(modelMatrix) * in_Norm;
    float light = length(n) > 0.0 ? 0.35 + 0.65 * max(dot(normalize(n), normalize(vec3(0.3, 0.8, 0.5))), 0.0) : 1.0;
    vec3 tint = 0.55 + 0.45 * sin(vec3(1.3, 2.1, 0.7) * in_Color.z + vec3(0.0, 1.0, 2.0));
    float check = mod(floor(in_Color.x * 4.0) + floor(in_Color.y * 4.0), 2.0);
    colour = light * tint * (0.8 + 0.2 * check);
    gl_Position = viewMatrix * modelMatrix * vec4(in_Position, 1.0);
}
)";
const char* const kFragment = R"(#version 130
in vec3 colour;
out vec4 fragColour;
void main() { fragColour = vec4(colour, 1.0); }
)";

class ModuleGLTest : public GLTest {
protected:
    void TearDown() override { cleanupShaders(); }
    TempDir dir;
};

}

// Every kind (then the three shaped structures) drawn through `render` in a
// 6 by 4 grid, seen from above and to the side.
TEST_F(ModuleGLTest, EveryKindDraws)
{
    dir.write("Shaders/look.vert", kVertex);
    dir.write("Shaders/look.frag", kFragment);
    loadShaders(dir / "Shaders");
    const GLuint program = getShader("look");
    ASSERT_NE(program, 0u);

    const int cols = 6, rows = 4, cell = 128;
    TestFramebuffer fb(cols * cell, rows * cell);
    fb.bind();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<std::unique_ptr<Module>> mods;
    for (int kind = 1; kind <= kModuleKinds; ++kind)
        mods.emplace_back(int2Mod(kind, 0, 0, 0));
    for (int type = 1; type <= 3; ++type) {
        auto s = std::make_unique<Structure>(0, 0, 0, 1);
        s->setDetail(type, 2, 0);
        mods.push_back(std::move(s));
    }

    glUseProgram(program);
    const glm::mat4 view = glm::ortho(0.0f, float(cols), float(rows), 0.0f, -10.0f, 10.0f);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, &view[0][0]);
    for (size_t i = 0; i < mods.size(); ++i) {
        const float cx = float(i % cols) + 0.5f, cy = float(i / cols) + 0.5f;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(cx, cy, 0));
        m = glm::scale(m, glm::vec3(0.55f, -0.55f, 0.55f));
        m = glm::rotate(m, 0.5f, glm::vec3(1, 0, 0));
        m = glm::rotate(m, 0.7f, glm::vec3(0, 1, 0));
        m = glm::translate(m, glm::vec3(-0.5f));
        mods[i]->render(nullptr, m, program);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const std::vector<uint8_t> px = fb.read();
    testgl::saveScreenshot("modules", fb.width(), fb.height(), px);
    // Each grid cell shows its module.
    for (size_t i = 0; i < mods.size(); ++i) {
        std::vector<uint8_t> part;
        const int x0 = int(i % cols) * cell, y0 = int(i / cols) * cell;
        for (int y = y0; y < y0 + cell; ++y)
            part.insert(part.end(), px.begin() + (y * fb.width() + x0) * 4, px.begin() + (y * fb.width() + x0 + cell) * 4);
        EXPECT_GT(testgl::countNot(part, 0, 0, 0), 200) << "module " << i;
    }
}
