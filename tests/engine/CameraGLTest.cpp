/*
 * Writes and loads a small program for each name the camera sets uniforms on, then reads those
 * uniforms back. setup must push a projection built from XRES, YRES and FOV, fixed colours, the
 * player position and sampler units, and must leave pointer mode. tick must advance the shared
 * thrustTimer and feed it to three programs, along with the camera position. toggleMode flips the
 * mode and the cursor, and with no programs loaded the uniforms are skipped without GL errors.
 */
#include "engine/Camera.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"
#include "support/GLFixture.h"
#include "support/TempDir.h"

namespace {

// Per program: its name, the name of its projection uniform ("plate" uses projMatrix), and each
// sampler with the texture unit it must get.
struct ProgramSpec {
    const char* name;
    const char* projection;
    std::vector<std::pair<const char*, int>> samplers;
};

// The programs whose uniforms the camera sets, with the texture units it fixes.
const std::vector<ProgramSpec> kSpecs = {
    {"debris", "projectionMatrix", {{"tex", 0}, {"nmap", 2}, {"stars", 4}, {"diffuse", 3}, {"phys", 1}}},
    {"proj", "projectionMatrix", {}},
    {"mod", "projectionMatrix", {{"diffuse", 3}, {"spec", 4}, {"alb", 0}, {"phys", 1}}},
    {"unit", "projectionMatrix", {{"diffuse", 3}, {"spec", 4}, {"alb", 0}, {"phys", 1}}},
    {"thrust", "projectionMatrix", {}},
    {"plate", "projMatrix", {{"sampler", 0}}},
};

// A program that uses every uniform the camera may set on it.
void writeProgram(const TempDir& dir, const ProgramSpec& spec)
{
    // Every uniform feeds gl_Position; GLSL drops unused uniforms, whose location is then -1, and
    // the read-back would fail.
    std::string vert = "#version 330\nuniform mat4 " + std::string(spec.projection) +
                       ";\nuniform int time;\nuniform vec3 playerPos;\nuniform vec3 pcol1;\n"
                       "uniform vec3 pcol2;\nin vec3 in_Position;\nvoid main() {\n"
                       "    gl_Position = " + spec.projection +
                       " * vec4(in_Position + playerPos + pcol1 + pcol2 + vec3(float(time)), 1.0);\n}\n";
    std::string frag = "#version 330\n";
    std::string sum = "vec4(0.0)";
    // The samplers are summed into the output colour so that each stays active.
    for (const auto& [name, unit] : spec.samplers) {
        frag += "uniform sampler2D " + std::string(name) + ";\n";
        sum += " + texture(" + std::string(name) + ", vec2(0.5))";
    }
    frag += "out vec4 colour;\nvoid main() { colour = " + sum + "; }\n";
    dir.write(std::string("Shaders/") + spec.name + ".vert", vert);
    dir.write(std::string("Shaders/") + spec.name + ".frag", frag);
}

class CameraGL : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Tests change XRES, YRES and FOV; TearDown restores these options.
        saved = gameOptions;
        for (const ProgramSpec& spec : kSpecs)
            writeProgram(dir, spec);
        loadShaders(dir / "Shaders");
    }
    void TearDown() override
    {
        cleanupShaders();
        gameOptions = saved;
        // setup binds a program and toggleMode changes the mouse and cursor, so both go back to
        // their defaults for the next test.
        glUseProgram(0);
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
    }

    static glm::mat4 matrix(GLuint program, const char* name)
    {
        glm::mat4 m;
        glGetUniformfv(program, glGetUniformLocation(program, name), &m[0][0]);
        return m;
    }
    static int integer(GLuint program, const char* name)
    {
        GLint v = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &v);
        return v;
    }
    static glm::vec3 vec(GLuint program, const char* name)
    {
        glm::vec3 v;
        glGetUniformfv(program, glGetUniformLocation(program, name), &v[0]);
        return v;
    }

    GameOptions saved;
    TempDir dir;
};

} // namespace

TEST_F(CameraGL, SetupPushesTheProjectionAndEntersPointerMode)
{
    gameOptions.setInt("XRES", 1000);
    gameOptions.setInt("YRES", 500);
    gameOptions.setFloat("FOV", 80);
    Camera cam;
    cam.vel = {1, 0, -1};
    cam.setup();
    EXPECT_EQ(cam.mode, 1);
    EXPECT_EQ(cam.vel, glm::vec3(0.0f));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // 80 degrees at about 0.01745 radians per degree, with an aspect of 1000 / 500 = 2, a near
    // plane of 1 and a far plane of 5000.
    const glm::mat4 expected = glm::perspective(80 * 0.01745328f, 2.0f, 1.0f, 5000.0f);
    for (const ProgramSpec& spec : kSpecs) {
        SCOPED_TRACE(spec.name);
        const GLuint program = getShader(spec.name);
        ASSERT_NE(program, 0u);
        const glm::mat4 m = matrix(program, spec.projection);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(m[c][r], expected[c][r], 1e-5f);
        for (const auto& [name, unit] : spec.samplers)
            EXPECT_EQ(integer(program, name), unit) << name;
    }
    // Fixed values that setup pushes regardless of the camera's state.
    EXPECT_EQ(vec(getShader("mod"), "pcol1"), glm::vec3(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(vec(getShader("mod"), "pcol2"), glm::vec3(0.1f, 0.4f, 0.7f));
    EXPECT_EQ(vec(getShader("mod"), "playerPos"), glm::vec3(-8, -16, -8));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // plate is the last program bound, and setup leaves it current.
    EXPECT_EQ(GLuint(current), getShader("plate"));

    // Whatever the mode was, setup leaves pointer mode.
    cam.setup();
    EXPECT_EQ(cam.mode, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CameraGL, TickFeedsTheClockAndThePlayerPosition)
{
    Camera cam;
    cam.pos = {1, 2, 3};
    cam.mode = 1;
    const int32_t start = thrustTimer;
    // tick adds dt three times, and each program reads the timer after its own step: with dt 2,
    // thrust sees start + 2, proj start + 4 and unit start + 6.
    cam.tick(2);
    EXPECT_EQ(thrustTimer, start + 6);
    EXPECT_EQ(integer(getShader("thrust"), "time"), start + 2);
    EXPECT_EQ(integer(getShader("proj"), "time"), start + 4);
    EXPECT_EQ(integer(getShader("unit"), "time"), start + 6);
    EXPECT_EQ(vec(getShader("debris"), "playerPos"), glm::vec3(1, 2, 3));
    EXPECT_EQ(vec(getShader("unit"), "playerPos"), glm::vec3(1, 2, 3));
    // vel is zero, so the position stays.
    EXPECT_EQ(cam.pos, glm::vec3(1, 2, 3));  // no motion requested

    // dt 0: no motion and no clock, but the view is rebuilt.
    cam.vel = {0, 0, 1};
    cam.angle = {0, 0.5f, 0};
    // With dt 0 the velocity has no effect and the clock stays, but the view is rebuilt from the
    // angle and is no longer a plain translation.
    cam.tick(0);
    EXPECT_EQ(thrustTimer, start + 6);
    EXPECT_EQ(cam.pos, glm::vec3(1, 2, 3));
    EXPECT_NE(cam.getView(), glm::translate(glm::mat4(1.0f), cam.pos));

    cam.tick(1);
    // dt 1 adds 3 to the timer and moves the camera along vel.
    EXPECT_EQ(thrustTimer, start + 9);
    EXPECT_NE(cam.pos, glm::vec3(1, 2, 3));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CameraGL, ToggleTwiceRestoresModeAndCursor)
{
    Camera cam;
    cam.mode = 1;
    SDL_ShowCursor(SDL_ENABLE);
    // Mode 1 to 0 hides the cursor; the second toggle shows it again.
    cam.toggleMode();
    EXPECT_EQ(cam.mode, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    cam.toggleMode();
    EXPECT_EQ(cam.mode, 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(CameraGL, MissingProgramsAreSkippedQuietly)
{
    // With every program removed, getShader finds nothing, yet setup and tick run without GL
    // errors and the timer still advances 3 × dt.
    cleanupShaders();
    Camera cam;
    const int32_t start = thrustTimer;
    cam.setup();
    cam.tick(1);
    EXPECT_EQ(thrustTimer, start + 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
