#include "editors/Studio.h"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "support/GLFixture.h"
#include "support/PixelCount.h"
#include "units/BluePrint.h"
#include "units/Module.h"

namespace {

constexpr int kStudioShot = 512;

using testgl::countNear;

class StudioGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        setWindowSize(kStudioShot, kStudioShot);
        loadGameData({"Textures", "Shaders"}, Terrain::Skip);
        makeStars(7);
        dir.write("Blueprints/.keep", "");
        studio = std::make_unique<Studio>();
        // A small design placed as a player would: a 3 by 3 floor of blocks
        // and a tower from y 1 to 7 in front of it.
        for (int x = 6; x < 9; ++x)
            for (int z = 6; z < 9; ++z)
                studio->addMod(glm::vec3(x, 0, z), 2);
        for (int y = 1; y < 8; ++y)
            studio->addMod(glm::vec3(12, y, 8), 2);
        studio->mirrors = {glm::vec3(8, 0, 0), glm::vec3(0, 0, 8)};
        // The studio's starting camera.
        mainCam.setup();
        mainCam.pos = glm::vec3(-16, -8, -8);
        mainCam.angle = glm::vec3(0.95f, -1.5705f, 0);
        mainCam.vel = glm::vec3(0);
        mainCam.updateView();
        projView = glm::perspective(67 * 0.01745328f, 1.0f, 1.0f, 5000.0f) * mainCam.getView();
    }
    void TearDown() override
    {
        studio.reset();
        GameDataGLTest::TearDown();
    }

    // One studio frame into an offscreen picture, saved for a person to look at.
    std::vector<uint8_t> frameOf(const std::string& name)
    {
        TestFramebuffer fb(kStudioShot, kStudioShot);
        fb.bind();
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        studio->frame(nullptr, 0);
        std::vector<uint8_t> pixels = fb.read();
        testgl::saveScreenshot("studio-" + name, kStudioShot, kStudioShot, pixels);
        return pixels;
    }

    glm::vec3 at(const std::vector<uint8_t>& pixels, glm::vec3 p) const
    {
        return testgl::pixelAt(pixels, kStudioShot, projView, p);
    }

    std::unique_ptr<Studio> studio;
    glm::mat4 projView{1.0f};
};

} // namespace

TEST_F(StudioGLTest, EveryView)
{
    // Normal: the plate around the design, the tower's top drawn.
    const auto normal = frameOf("normal");
    const glm::vec3 floorSpot(2.5f, 0, 13.5f);   // far from the design and the mirrors
    const glm::vec3 towerTop(12.5f, 5.5f, 8.5f);   // above the section below
    EXPECT_GT(glm::length(at(normal, floorSpot)), 30.0f);
    EXPECT_GT(glm::length(at(normal, towerTop)), 20.0f);

    // Cross, y below 5: nothing above y 4 is drawn; the green box is.
    studio->setView(1);
    studio->cssMode = 3;
    studio->cssPos = 5;
    const auto cross = frameOf("cross");
    EXPECT_NE(at(cross, towerTop), at(normal, towerTop));
    EXPECT_GT(countNear(cross, {0, 255, 0}, 40), 200);
    EXPECT_EQ(countNear(normal, {0, 255, 0}, 40), 0);

    // Heat: the modules tinted, the plate the same.
    studio->setView(4);
    const auto heat = frameOf("heat");
    EXPECT_NE(at(heat, glm::vec3(6.5f, 1.0f, 8.9f)), at(normal, glm::vec3(6.5f, 1.0f, 8.9f)));
    EXPECT_EQ(at(heat, floorSpot), at(normal, floorSpot));

    // Edit mode with three selected cells and a picked one: three white
    // frames and a green one.
    studio->setView(0);
    studio->setMode(1);
    studio->selected = {glm::vec3(6, 0, 6), glm::vec3(6, 0, 8), glm::vec3(7, 7, 7)};
    studio->pSpot = glm::vec4(8, 0, 6, 2);
    const auto edit = frameOf("selection");
    EXPECT_GT(countNear(edit, {255, 255, 255}, 10), countNear(normal, {255, 255, 255}, 10) + 50);
    EXPECT_GT(countNear(edit, {0, 255, 0}, 40), 20);

    // Tree: the plate and overlays, no design.
    studio->setMode(0);
    studio->pSpot = glm::vec4(0.0f);
    studio->setView(2);
    const auto tree = frameOf("tree");
    EXPECT_EQ(at(tree, floorSpot), at(normal, floorSpot));
    EXPECT_NE(at(tree, towerTop), at(normal, towerTop));

    // Rotate: the design alone, turning; no plate.
    studio->setView(3);
    const auto rotate = frameOf("rotate");
    EXPECT_LT(glm::length(at(rotate, floorSpot)), 40.0f);
    EXPECT_FLOAT_EQ(studio->present, 0.01f);
}

TEST_F(StudioGLTest, MirrorsShowThroughModules)
{
    // The x mirror at world x 7 crosses the design; its plate lightens the
    // pixels in front of the modules as well as the floor.
    studio->mirrors.clear();
    const auto plain = frameOf("no-mirror");
    studio->mirrors = {glm::vec3(8, 0, 0), glm::vec3(0, 0, 8)};
    const auto mirrored = frameOf("mirrors");
    int lighter = 0;
    for (size_t i = 0; i < plain.size(); i += 4)
        lighter += mirrored[i] > plain[i] + 5;
    EXPECT_GT(lighter, 5000);
}

TEST_F(StudioGLTest, RunEndsInTheFrameThatQuits)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    mainCam.pos = glm::vec3(1, 2, 3);
    studio->run(testgl::window());
    EXPECT_TRUE(studio->quit);
    EXPECT_EQ(mainCam.pos, glm::vec3(-16, -8, -8));
    EXPECT_EQ(mainCam.angle, glm::vec3(0.95f, -1.5705f, 0));
    EXPECT_EQ(mainCam.place, CamPlace::Battle);
}
