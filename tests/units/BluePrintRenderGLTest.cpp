/*
 * Draws designs through BluePrint::render and renderHeat and checks the results in pixels and pass
 * counts. The fixture loads textures and shaders, builds a star map, and gives the "mod" and
 * "heat" programs a square projection and their sampler units. Each test draws into a fresh
 * 256-pixel-square frame that starts black and counts the pixels that are not black, saving
 * pictures for a person to look at. CountingModule replaces real drawing with counters, so the
 * rules for which modules a pass draws, under the cross-section box and the flag, can be checked
 * without pixels.
 */
#include "units/BluePrint.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "engine/ShaderHelp.h"
#include "engine/StarScape.h"
#include "engine/Startup.h"
#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "support/TempDir.h"
#include "units/FactionGen.h"
#include "units/Module.h"
#include "units/Player.h"

namespace {

// Side of the square frame. Coverage limits divide its area: 256 × 256 / 50 = 1310 pixels, and /
// 20 = 3276 pixels.
constexpr int kPrintShot = 256;

class BluePrintRenderGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        loadGameData({"Textures", "Shaders"}, Terrain::Skip);
        // The star map built here supplies the cube map that the empty-design test expects to find
        // bound on texture unit 4.
        makeStars(7);
        // What the camera's projection step gives the two programs.
        const glm::mat4 proj = glm::perspective(0.9f, 1.0f, 1.0f, 5000.0f);
        for (const char* name : {"mod", "heat"}) {
            const GLuint p = getShader(name);
            glUseProgram(p);
            glUniformMatrix4fv(glGetUniformLocation(p, "projectionMatrix"), 1, GL_FALSE,
                               glm::value_ptr(proj));
            // Samplers read units 0, 1, 3 and 4; unit 4 is the one checked for the star cube map
            // below.
            glUniform1i(glGetUniformLocation(p, "alb"), 0);
            glUniform1i(glGetUniformLocation(p, "phys"), 1);
            glUniform1i(glGetUniformLocation(p, "diffuse"), 3);
            glUniform1i(glGetUniformLocation(p, "spec"), 4);
            glUniform3f(glGetUniformLocation(p, "pcol1"), 0.8f, 0.05f, 0.05f);
            glUniform3f(glGetUniformLocation(p, "pcol2"), 0.1f, 0.3f, 0.8f);
        }
    }
    // A view looking at the design's centre from above and to the side.
    static glm::mat4 viewOf(const BluePrint& print)
    {
        const glm::vec3 c = print.getCenter();
        // The floor of 2 keeps the eye away from the centre for tiny or empty designs. For
        // example, r = 2 puts the eye at centre + (3.2, 2.6, 4.0).
        const float r = std::max(print.getRadius(), 2.0f);
        return glm::lookAt(c + glm::vec3(1.6f, 1.3f, 2.0f) * r, c, glm::vec3(0, 1, 0));
    }

    // Draws into a fresh framebuffer cleared to black and reads it back.
    template <typename Draw>
    static std::vector<uint8_t> drawn(Draw draw)
    {
        return testgl::drawnFrame(kPrintShot, draw);
    }
};

/** A module that counts how it is drawn, animated or not. */
class CountingModule : public Module {
public:
    // The counters are held by reference, so the caller's ints must outlive the module.
    CountingModule(int x, int y, int z, bool animated, int& drawn, int& alt)
        : Module(x, y, z, 1), animated(animated), drawn(drawn), alt(alt) {}
    int getType() const override { return 2; }
    Module* clone() const override { return nullptr; }
    // Decides which pass draws the module: true sends it to renderAlt in the extra pass.
    bool altRender() const override { return animated; }
    void render(Unit*, glm::mat4, GLuint) override { ++drawn; }
    void renderAlt(Unit*, glm::mat4, glm::mat4) override { ++alt; }

private:
    bool animated;
    int& drawn;
    int& alt;
};

GLint linkStatus(GLuint program)
{
    // Starts at GL_FALSE, so a query that writes nothing reads as not linked.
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
    // Each module texture must resolve to something other than what the name "dne" gives.
    EXPECT_NE(getTexture("moda"), getTexture("dne"));
    EXPECT_NE(getTexture("modp"), getTexture("dne"));
}

TEST_F(BluePrintRenderGLTest, EmptyDesignDrawsNothingButBinds)
{
    BluePrint empty("Empty");
    GLint program = 0, unit = 0, array = 0, cube = 0;
    const auto pixels = drawn([&] {
        empty.render(viewOf(empty), 0.0f, true, glm::ivec3(0), glm::ivec3(16));
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &array);
        // The cube-map binding is per unit, so unit 4 is selected to read it and unit 0 is
        // selected again afterwards. The active-unit value was already read before this switch.
        glActiveTexture(GL_TEXTURE4);
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &cube);
        glActiveTexture(GL_TEXTURE0);
    });
    EXPECT_EQ(GLuint(program), getShader("mod"));
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_EQ(GLuint(array), getTexture("moda"));
    EXPECT_EQ(GLuint(cube), theStars->getStarMap());
    EXPECT_EQ(testgl::countNot(pixels, 0, 0, 0), 0);
}

TEST_F(BluePrintRenderGLTest, DrawsTheBuiltinDesignsAndHRBase)
{
    const char* names[] = {"proto", "spy", "rover", "pre4", "pre5", "pre6"};
    Player player(1, "a", false);
    player.setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
    std::vector<std::pair<std::string, BluePrint*>> designs;
    // Keeps the built-in prints alive for the loop below; the HR Base print belongs to the player.
    std::vector<std::unique_ptr<BluePrint>> owned;
    for (int choice = 0; choice < 6; ++choice) {
        owned.push_back(std::make_unique<BluePrint>(names[choice]));
        owned.back()->read(builtinPrint(choice), nullptr);
        designs.emplace_back(names[choice], owned.back().get());
    }
    designs.emplace_back("HR Base", player.getPrint("HR Base"));

    for (const auto& [name, design] : designs) {
        BluePrint* print = design;   // a lambda may capture a variable, not a binding
        ASSERT_GT(print->getNumBlocks(), 0) << name;
        const glm::mat4 view = viewOf(*print);
        const auto lit = drawn([&] {
            print->render(view, 0.4f, true, glm::ivec3(0), glm::ivec3(16));
        });
        const int covered = testgl::countNot(lit, 0, 0, 0);
        // At least 1310 pixels must be covered.
        EXPECT_GT(covered, kPrintShot * kPrintShot / 50) << name;
        testgl::saveScreenshot("blueprint-" + name, kPrintShot, kPrintShot, lit);

        const auto heat = drawn([&] { print->renderHeat(view, 0, 0.4f); });
        EXPECT_GT(testgl::countNot(heat, 0, 0, 0), kPrintShot * kPrintShot / 50) << name;
        testgl::saveScreenshot("blueprint-heat-" + name, kPrintShot, kPrintShot, heat);

        // A cross-section box holding no cell draws nothing in the main pass.
        const auto none = drawn([&] {
            // The flag is false because the extra pass ignores the box, and animated modules would
            // otherwise draw inside an empty box.
            print->render(view, 0.4f, false, glm::ivec3(4), glm::ivec3(4));
        });
        EXPECT_EQ(testgl::countNot(none, 0, 0, 0), 0) << name;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BluePrintRenderGLTest, PassesFollowTheBoxAndTheFlag)
{
    int drawn = 0, alt = 0;
    BluePrint print("Count");
    // Modules sit at x = 1, 5 and 9; the first two are animated.
    print.add(new CountingModule(1, 1, 1, true, drawn, alt));
    print.add(new CountingModule(5, 1, 1, true, drawn, alt));
    print.add(new CountingModule(9, 1, 1, false, drawn, alt));
    const glm::mat4 view = viewOf(print);

    // The box from 4 to 4 holds none of the three cells, so no plain draws happen, yet the flag
    // still runs the extra pass for both animated modules.
    print.render(view, 0.0f, true, glm::ivec3(4), glm::ivec3(4));
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(alt, 2);  // the extra pass ignores the box

    drawn = alt = 0;
    // With the flag off, the animated modules at x = 1 and 5 are drawn by render like plain ones,
    // while the module at x = 9 lies beyond the box's x bound of 6.
    print.render(view, 0.0f, false, glm::ivec3(0), glm::ivec3(6, 16, 16));
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(alt, 0);

    drawn = 0;
    print.renderHeat(view, 0, 0.0f);
    // The heat pass draws every module, whatever the box or animation.
    EXPECT_EQ(drawn, 3);
    GLfloat dmg = -1;
    glGetUniformfv(getShader("heat"), glGetUniformLocation(getShader("heat"), "dmg"), &dmg);
    EXPECT_FLOAT_EQ(dmg, 0.05f);  // size 1 / 20
    print.renderHeat(view, 1, 0.0f);
    glGetUniformfv(getShader("heat"), glGetUniformLocation(getShader("heat"), "dmg"), &dmg);
    // Mode 1 sets dmg to log2(5) / 20, about 0.1161.
    EXPECT_NEAR(dmg, std::log2(5.0) / 20.0, 1e-6);
    print.renderHeat(view, 7, 0.0f);  // other modes leave it
    glGetUniformfv(getShader("heat"), glGetUniformLocation(getShader("heat"), "dmg"), &dmg);
    EXPECT_NEAR(dmg, std::log2(5.0) / 20.0, 1e-6);
}

TEST_F(BluePrintRenderGLTest, DrawsAGeneratedFaction)
{
    // Writing a placeholder file creates the Gen directory before the generator writes into it.
    dir.write("Gen/.keep", "");
    setGenDir(dir / "Gen");
    // A fixed seed makes the generated faction, and so the 38 written files, the same on every
    // run.
    seedRandom(2024);
    testing::internal::CaptureStdout();
    const int written = genFaction("T1", 4, 5);
    testing::internal::GetCapturedStdout();
    // The generator is pointed back at Blueprints before the assertion below can end the test
    // early.
    setGenDir("Blueprints");
    ASSERT_EQ(written, 38);

    Player player(1, "a", false);
    player.setPrintDir(dir / "Gen");
    for (const char* name : {"T1 0a", "T1 4a", "T1 Base 2", "T1 Builder 2", "T1 Miner 2"}) {
        testing::internal::CaptureStdout();
        BluePrint* print = player.getPrint(name);
        testing::internal::GetCapturedStdout();
        ASSERT_GT(print->getNumBlocks(), 0) << name;
        const auto lit = drawn([&] {
            print->render(viewOf(*print), 0.4f, true, glm::ivec3(0), glm::ivec3(16));
        });
        testgl::saveScreenshot(std::string("generated-") + name, kPrintShot, kPrintShot, lit);
        // The design's centre is in the middle of the view: most of the
        // middle square is covered.
        int middle = 0;
        // The middle 32 × 32 square spans pixels 112 to 143 on both axes; more than 512 of its
        // pixels must be covered.
        for (int y = kPrintShot / 2 - 16; y < kPrintShot / 2 + 16; ++y)
            for (int x = kPrintShot / 2 - 16; x < kPrintShot / 2 + 16; ++x) {
                const size_t i = size_t(y * kPrintShot + x) * 4;
                middle += lit[i] || lit[i + 1] || lit[i + 2];
            }
        EXPECT_GT(middle, 32 * 32 / 2) << name;
        EXPECT_GT(testgl::countNot(lit, 0, 0, 0), kPrintShot * kPrintShot / 20) << name;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
