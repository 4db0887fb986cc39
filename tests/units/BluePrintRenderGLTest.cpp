#include "units/BluePrint.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "units/Player.h"

namespace {

constexpr int kSize = 256;

class BluePrintRenderGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadShaders(std::string(KORV_RUNDIR) + "/Shaders");
        loadTextures(std::string(KORV_RUNDIR) + "/Textures", gameOptions);
        // What the camera's projection step gives the two programs.
        const glm::mat4 proj = glm::perspective(0.9f, 1.0f, 1.0f, 5000.0f);
        for (const char* name : {"mod", "heat"}) {
            const GLuint p = getShader(name);
            glUseProgram(p);
            glUniformMatrix4fv(glGetUniformLocation(p, "projectionMatrix"), 1, GL_FALSE,
                               glm::value_ptr(proj));
            glUniform1i(glGetUniformLocation(p, "alb"), 0);
            glUniform1i(glGetUniformLocation(p, "phys"), 1);
            glUniform1i(glGetUniformLocation(p, "diffuse"), 3);
            glUniform1i(glGetUniformLocation(p, "spec"), 4);
            glUniform3f(glGetUniformLocation(p, "pcol1"), 0.8f, 0.05f, 0.05f);
            glUniform3f(glGetUniformLocation(p, "pcol2"), 0.1f, 0.3f, 0.8f);
        }
    }
    void TearDown() override
    {
        glUseProgram(0);
        cleanupShaders();
        unloadTextures();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // A view looking at the design's centre from above and to the side.
    static glm::mat4 viewOf(const BluePrint& print)
    {
        const glm::vec3 c = print.getCenter();
        const float r = std::max(print.getRadius(), 2.0f);
        return glm::lookAt(c + glm::vec3(1.6f, 1.3f, 2.0f) * r, c, glm::vec3(0, 1, 0));
    }
};

GLint linkStatus(GLuint program)
{
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok;
}

} // namespace

TEST_F(BluePrintRenderGLTest, ProgramsLink)
{
    for (const char* name : {"mod", "heat"}) {
        const GLuint p = getShader(name);
        ASSERT_NE(p, 0u) << name;
        EXPECT_EQ(linkStatus(p), GL_TRUE) << name;
        EXPECT_GE(glGetUniformLocation(p, "viewMatrix"), 0) << name;
        EXPECT_GE(glGetUniformLocation(p, "modelMatrix"), 0) << name;
        EXPECT_GE(glGetUniformLocation(p, "dmg"), 0) << name;
    }
    EXPECT_NE(getTexture("moda"), getTexture("dne"));
    EXPECT_NE(getTexture("modp"), getTexture("dne"));
}

TEST_F(BluePrintRenderGLTest, EmptyDesignDrawsNothingButBinds)
{
    TestFramebuffer fb(kSize, kSize);
    fb.bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BluePrint empty("Empty");
    empty.render(viewOf(empty), 0.0f, true, glm::ivec3(0), glm::ivec3(16));
    GLint program = 0, unit = 0, array = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &array);
    EXPECT_EQ(GLuint(program), getShader("mod"));
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_EQ(GLuint(array), getTexture("moda"));
    EXPECT_EQ(testgl::countNot(fb.read(), 0, 0, 0), 0);
}
