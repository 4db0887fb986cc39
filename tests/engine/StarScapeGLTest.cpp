/*
 * Tests StarScape's cube-map backdrop against a live GL context. Each test builds a sky, reads
 * faces of its star and diffuse cube maps back with glGetTexImage, and checks face sizes,
 * lit-pixel counts, the progress callback's calls and that the viewport and clear colour are given
 * back. The fixture loads the point texture and shaders, sets a 640x480 screen and seeds the
 * random generator with a fixed value. progressSeen is cleared in SetUp and filled by whichever
 * callback a test hands to StarScape. faceStrip and saveScreenshot leave images of the maps for a
 * person to look at.
 */
#include "engine/StarScape.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "engine/ShaderHelp.h"
#include "engine/Startup.h"
#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "support/TempDir.h"

namespace {

// Shared by both callbacks and the tests' assertions; SetUp clears it so each test starts counting
// from zero.
std::vector<float> progressSeen;

bool recordProgress(float fraction)
{
    progressSeen.push_back(fraction);
    // Returning true lets the build go on to the next face.
    return true;
}

// As when the window is closed during the build.
bool stopAtOnce(float fraction)
{
    progressSeen.push_back(fraction);
    // The build is expected to stop after this first call, so progressSeen ends with exactly one
    // entry.
    return false;
}

/** The game's textures and shaders loaded, and a small, quick backdrop. */
class StarScapeGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        gameOptions.setInt("XRES", 640);
        gameOptions.setInt("YRES", 480);
        loadGameData({"Textures/point.png", "Shaders"});
        // A zero program means the starscape shader did not load; ASSERT ends the test before any
        // StarScape is built.
        ASSERT_NE(getShader("starscape"), 0u);
        progressSeen.clear();
        // A fixed seed makes star placement, and so the lit counts compared below, the same on
        // every run.
        seedRandom(99);
    }

    // The pixels of one face of a cube map at mipmap level 0, RGB rows.
    static std::vector<uint8_t> face(GLuint cube, int i, int& size)
    {
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_TEXTURE_WIDTH, &size);
        int height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_TEXTURE_HEIGHT, &height);
        // Cube map faces are square, so only the width is returned through size.
        EXPECT_EQ(height, size);
        std::vector<uint8_t> pixels(size_t(size) * size * 3);
        // An RGB row of an odd width such as 65 is 195 bytes, not a multiple of the default 4-byte
        // alignment; with 1 the rows pack tightly into the size*size*3 buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

// The six faces of a cube map side by side (+X, -X, +Y, -Y, +Z, -Z), each
// scaled to `cell` pixels, as RGBA rows for a screenshot.
std::vector<uint8_t> faceStrip(const std::vector<std::vector<uint8_t>>& faces, int size, int cell)
{
    // Starts at 255 so alpha stays opaque; only the RGB bytes are overwritten below.
    std::vector<uint8_t> rgba(size_t(cell) * 6 * cell * 4, 255);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                // Nearest-sample scaling: with size 32 and cell 128, x = 100 reads source column
                // 100*32/128 = 25.
                const uint8_t* p = &faces[f][(size_t(y * size / cell) * size + x * size / cell) * 3];
                // The strip is 6*cell pixels wide, so face f begins at column f*cell of each row.
                uint8_t* q = &rgba[(size_t(y) * cell * 6 + f * cell + x) * 4];
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            }
    return rgba;
}

int countLit(const std::vector<uint8_t>& rgb)
{
    int lit = 0;
    // A pixel counts as lit when any channel is nonzero; i + 2 < size skips a trailing partial
    // triple.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return lit;
}

} // namespace

TEST_F(StarScapeGLTest, WhiteDiffuseWithoutTheDynamicPass)
{
    testing::internal::CaptureStdout();
    StarScape sky(recordProgress);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    // One progress call per face of each of the two maps, even when the dynamic diffuse pass is
    // off.
    EXPECT_EQ(progressSeen.size(), 12u) << "each face of both maps";
    EXPECT_GT(sky.getStarCount(), 20000);

    int litStars = 0;
    for (int i = 0; i < 6; ++i) {
        int size = 0;
        litStars += countLit(face(sky.getStarMap(), i, size));
        EXPECT_EQ(size, 64) << "star face " << i;
        const std::vector<uint8_t> diffuse = face(sky.getDiffuseMap(), i, size);
        EXPECT_EQ(size, 32) << "diffuse face " << i;
        EXPECT_TRUE(std::all_of(diffuse.begin(), diffuse.end(), [](uint8_t v) { return v == 255; }))
            << "diffuse face " << i;
    }
    // More than a twentieth of the 6*64*64 = 24576 star texels, that is above 1228.
    EXPECT_GT(litStars, 6 * 64 * 64 / 20);  // a starry sky, not a black one
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The screen is given back as start-up set it.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The RGB of the clear colour must add up to zero after the build.
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);
}

TEST_F(StarScapeGLTest, OddResolutionHalvesDown)
{
    // With the odd size 65, the diffuse face comes out at 32, half rounded down.
    gameOptions.setInt("STAR_RES", 65);
    StarScape sky;
    int size = 0;
    face(sky.getStarMap(), 3, size);
    EXPECT_EQ(size, 65);
    face(sky.getDiffuseMap(), 3, size);
    EXPECT_EQ(size, 32);
}

TEST_F(StarScapeGLTest, DynamicDiffuseSumsTheStarlight)
{
    gameOptions.setBool("DYNAMIC_DIFF", true);
    testing::internal::CaptureStdout();
    StarScape sky(recordProgress);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "") << "no bare numbers on the console";
    ASSERT_EQ(progressSeen.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(progressSeen[i], float(i + 1) / 12.0f);

    // Light from every side (the nebula surrounds the origin), brighter
    // towards the large galaxy, never white.
    int lo = 255, hi = 0;
    std::vector<std::vector<uint8_t>> starFaces, diffuseFaces;
    for (int i = 0; i < 6; ++i) {
        int size = 0;
        starFaces.push_back(face(sky.getStarMap(), i, size));
        diffuseFaces.push_back(face(sky.getDiffuseMap(), i, size));
        for (uint8_t v : diffuseFaces.back()) {
            lo = std::min<int>(lo, v);
            hi = std::max<int>(hi, v);
        }
    }
    // The 64-pixel star faces and, below, the 32-pixel diffuse faces are both scaled to 128-pixel
    // cells, so the strips are 768 by 128.
    testgl::saveScreenshot("starscape-starmap", 6 * 128, 128, faceStrip(starFaces, 64, 128));
    testgl::saveScreenshot("starscape-diffuse", 6 * 128, 128, faceStrip(diffuseFaces, 32, 128));
    // lo above 0 means no dark texel, lo below hi means the light varies, and hi below 255 means
    // no white texel.
    EXPECT_GT(lo, 0);
    EXPECT_LT(lo, hi);
    EXPECT_LT(hi, 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(StarScapeGLTest, AStopEndsTheBuildAndGivesTheScreenBack)
{
    gameOptions.setBool("DYNAMIC_DIFF", true);
    StarScape sky(stopAtOnce);
    EXPECT_EQ(progressSeen.size(), 1u);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(StarScapeGLTest, PackScripts)
{
    // A pack without a script: the generated sky.
    dir.write("Packs/Plain/pack.ini", "");
    gameOptions.setString("APACK", "Plain");
    {
        StarScape sky;
        EXPECT_GT(sky.getStarCount(), 20000);
    }

    // A pack whose script fails to load: an empty sky, black star map.
    dir.write("Packs/Broken/stars.lua", "function generate(");
    gameOptions.setString("APACK", "Broken");
    testing::internal::CaptureStderr();
    StarScape empty;
    // rfind with position 0 returns 0 only when standard error starts with this prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("cannot load script: ", 0), 0u);
    EXPECT_EQ(empty.getStarCount(), 0);
    for (int i = 0; i < 6; ++i) {
        int size = 0;
        EXPECT_EQ(countLit(face(empty.getStarMap(), i, size)), 0);
    }

    // A pack's script places its own points: one bright star straight ahead
    // of the +Z face.
    dir.write("Packs/One/stars.lua",
              "function generate() addPoint(glm.vec4(0, 0, 30000, 1), glm.vec3(1, 1, 1)) end");
    gameOptions.setString("APACK", "One");
    StarScape one;
    EXPECT_EQ(one.getStarCount(), 1);
    int lit[6];
    for (int i = 0; i < 6; ++i) {
        int size = 0;
        lit[i] = countLit(face(one.getStarMap(), i, size));
    }
    // Face 4 is +Z in the POSITIVE_X + i order, the face the point at z = 30000 lies on.
    EXPECT_GT(lit[4], 0) << lit[0] << " " << lit[1] << " " << lit[2] << " " << lit[3] << " " << lit[5];
    EXPECT_EQ(lit[0] + lit[1] + lit[2] + lit[3] + lit[5], 0);
}

TEST_F(StarScapeGLTest, BackdropThroughTheCamera)
{
    StarScape sky;
    TestFramebuffer target(640, 480);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Camera camera;
    camera.angle = glm::vec3(0.3f, 1.1f, 0.0f);
    camera.pos = glm::vec3(-40, -20, -40);
    camera.updateView();
    sky.render(camera.getView());
    const std::vector<uint8_t> pixels = target.read();
    const std::string path = testgl::saveScreenshot("starscape", 640, 480, pixels);
    std::printf("backdrop screenshot: %s\n", path.c_str());

    const int lit = testgl::countNot(pixels, 0, 0, 0);
    // More than 2% of the 307200 pixels (6144) lit, but not every one.
    EXPECT_GT(lit, 640 * 480 / 50);
    EXPECT_LT(lit, 640 * 480);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
