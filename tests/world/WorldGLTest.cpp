#include "world/World.h"

#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Model.h"
#include "engine/Random.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "support/WorldBuild.h"
#include "world/Sector.h"

namespace {

constexpr int kWorldShot = 256;

// A 2 x 1 x 2 world: a railed floor, a floor with a ramp, a floor with a
// pillar of each type 0 to 4, and a bare floor of type 2.
std::unique_ptr<World> makeScene()
{
    auto world = std::make_unique<World>(false);
    world->setSize(2, 1, 2);
    world->readySectors();
    railedFloor(*world->getSector(0, 0, 0));
    railedFloor(*world->getSector(1, 0, 0));
    rampAlongZ(*world->getSector(1, 0, 0));
    Sector& pillars = *world->getSector(0, 0, 1);
    railedFloor(pillars);
    for (int type = 0; type < 5; ++type)
        fillBlocks(pillars, glm::ivec3(1 + 3 * type, 1, 6), glm::ivec3(3 + 3 * type, 7, 10), type);
    fillBlocks(*world->getSector(1, 0, 1), glm::ivec3(0), glm::ivec3(16, 1, 16), 2);
    world->generate(false, 0, 0);
    return world;
}

class WorldGLTest : public GameDataGLTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        gameOptions.setBool("GLV4", GetParam());
        loadGameData({"Textures", "Shaders"});
        makeStars(7);
        mainCam.setProj(glm::perspective(0.9f, 1.0f, 1.0f, 5000.0f));
    }
    void TearDown() override
    {
        gameOptions.setBool("GLV4", true);
        GameDataGLTest::TearDown();
    }

    // Draws into a fresh framebuffer cleared to black, reads it back and
    // saves it (top row first) for a person to look at.
    template <typename Draw>
    std::vector<uint8_t> drawn(const std::string& name, Draw draw)
    {
        std::vector<uint8_t> pixels = testgl::drawnFrame(kWorldShot, draw);
        testgl::saveScreenshot(name + (GetParam() ? "-gl4" : "-gl3"), kWorldShot, kWorldShot, pixels);
        return pixels;
    }

    // The pixel a world point lands on (rows from the top, as read back).
    static glm::vec3 pixelAt(const std::vector<uint8_t>& pixels, glm::mat4 view, glm::vec3 p)
    {
        return testgl::pixelAt(pixels, kWorldShot, glm::perspective(0.9f, 1.0f, 1.0f, 5000.0f) * view, p);
    }
};

}

TEST_P(WorldGLTest, TerrainDrawsAndTypesReadApart)
{
    auto world = makeScene();
    ASSERT_GT(world->getTerrainModel()->vertices().size(), 0u);
    const glm::mat4 view = glm::lookAt(glm::vec3(-10, 30, -10), glm::vec3(16, 0, 16), glm::vec3(0, 1, 0));
    const auto pixels = drawn("world-terrain", [&] { world->renderTerrain(view); });
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Uploaded, then the arrays dropped; it still draws.
    EXPECT_NE(world->getTerrainModel()->getVAO(), 0u);
    EXPECT_TRUE(world->getTerrainModel()->vertices().empty());

    const glm::vec3 floorTop = pixelAt(pixels, view, glm::vec3(8, 1, 8));
    EXPECT_TRUE(testgl::lit(floorTop));
    EXPECT_FALSE(testgl::lit(pixelAt(pixels, view, glm::vec3(80, 60, 80))));  // sky beyond the world
    // Pillar tops of the five types, and the amber rail against the grey plate.
    std::vector<glm::vec3> tops;
    for (int type = 0; type < 5; ++type)
        tops.push_back(pixelAt(pixels, view, glm::vec3(2 + 3 * type, 7, 24)));
    for (int a = 0; a < 5; ++a) {
        EXPECT_TRUE(testgl::lit(tops[size_t(a)])) << a;
        for (int b = a + 1; b < 5; ++b)
            EXPECT_GT(glm::length(tops[size_t(a)] - tops[size_t(b)]), 12.0f) << a << " " << b;
    }
    const glm::vec3 rail = pixelAt(pixels, view, glm::vec3(0.5f, 1, 8));
    EXPECT_GT(rail.r - rail.b, floorTop.r - floorTop.b + 20.0f);

    // Drawn again from the GPU buffers alone.
    const auto again = drawn("world-terrain-again", [&] { world->renderTerrain(view); });
    EXPECT_EQ(pixelAt(again, view, glm::vec3(8, 1, 8)), floorTop);
}

TEST_P(WorldGLTest, SectorSkinIsNullWhenEmptyAndDrawsWhenFull)
{
    Sector s(0, 0, 0);
    s.skin();
    EXPECT_EQ(s.getModel(), nullptr);
    fillBlocks(s, glm::ivec3(0), glm::ivec3(16), 3);
    s.skin();
    ASSERT_NE(s.getModel(), nullptr);
    const glm::mat4 view = glm::lookAt(glm::vec3(30, 28, 34), glm::vec3(8, 8, 8), glm::vec3(0, 1, 0));
    World none(false);
    const auto pixels = drawn("sector-skin", [&] {
        none.renderTerrain(view);  // program and textures bound; it has no mesh
        s.getModel()->render();
    });
    EXPECT_TRUE(testgl::lit(pixelAt(pixels, view, glm::vec3(8, 16, 8))));
    EXPECT_TRUE(testgl::lit(pixelAt(pixels, view, glm::vec3(16, 8, 8))));
}

TEST_P(WorldGLTest, ReadyCameraAsObserver)
{
    auto precursor = boxPrint("Precursor", glm::ivec3(1), 1.0f, 1.0f);
    World world(false);
    world.addPlayer(Player(1, "Watcher", false));
    world.addPlayer(Player(2, "Other", false));
    world.getPlayer(1)->startPos = 0;
    world.readySectors();
    world.placeUnit(unitAt(*precursor, 2, glm::vec3(30, 2, 40)));
    world.readyCamera();
    EXPECT_EQ(-mainCam.pos, glm::vec3(22, 12, 40));
    EXPECT_EQ(mainCam.angle, glm::vec3(0.95f, 1.5705f, 0.0f));
    if (mainCam.mode == 1)
        mainCam.toggleMode();
}

INSTANTIATE_TEST_SUITE_P(GLV4, WorldGLTest, testing::Bool());
