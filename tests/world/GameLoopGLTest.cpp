/*
 * Runs the game loop against a real GL window and reads the frame back to check what it drew. A
 * fixture sets up a 640 x 480 window with textures, shaders and stars, and clears theWorld on
 * teardown. Tests render into a TestFramebuffer, run World::run for a bounded number of frames,
 * and count pixels near given colours or inside given rectangles. They also check how run ends,
 * the opening tip text, the reset of input globals left by a previous game, and how path nodes are
 * drawn.
 */
#include "world/World.h"

#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "ai/PathMap.h"
#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "hud/GameInput.h"
#include "hud/PointerInput.h"
#include "hud/TipBox.h"
#include "support/GLFixture.h"
#include "support/WorldBuild.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/Unit.h"
#include "world/Event.h"
#include "world/Sector.h"

namespace {

// countIn uses kWidth as the row stride, so it only reads 640-wide pixel buffers correctly.
constexpr int kWidth = 640, kHeight = 480;

class GameLoopGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        setWindowSize(kWidth, kHeight);
        loadGameData({"Textures", "Shaders"});
        makeStars(11);
    }
    void TearDown() override
    {
        // theWorld is cleared before the base teardown, so the global does not point at a world
        // left over from this test.
        theWorld = nullptr;
        GameDataGLTest::TearDown();
    }
};

// How many pixels lie within `tolerance` of the colour (0-255 per channel).
int countNear(const std::vector<uint8_t>& rgba, glm::vec3 colour, float tolerance)
{
    // Uses the Euclidean RGB distance and ignores alpha; for example (250, 10, 0) is about 11.2
    // from pure red. The loop stops before any incomplete pixel at the end.
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += glm::length(glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) - colour) < tolerance;
    return n;
}

int countIn(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1, bool (*test)(const uint8_t*))
{
    // Counts over the half-open rectangle [x0, x1) by [y0, y1); callers must keep it inside the
    // buffer.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(&rgba[(size_t(y) * kWidth + size_t(x)) * 4]);
    return n;
}

}

TEST_F(GameLoopGLTest, RunDrawsTheOverlaysAndEndsByTheHook)
{
    RunningWorld r;
    World& world = r.world;
    // Two players with colour choices 0 and 4, each starting at the position matching its index.
    for (int choice : {0, 4}) {
        Player p(world.playerCount(), "P", false);
        p.colorChoice = choice;
        p.startPos = world.playerCount();
        world.addPlayer(p);
    }
    fillFloor(world, 2);
    world.generate(false, 0, 0);
    // The frame is drawn from player 1's view.
    thisPlayer = 1;

    auto precursor = boxPrint("Precursor", glm::ivec3(2, 1, 2), 1.0f, 1.0f);
    auto enemyPrint = boxPrint("Raider", glm::ivec3(2, 1, 2), 1.5f, 1.0f);
    Unit* own = unitAt(*precursor, 1, glm::vec3(40, 2, 56));
    Unit* enemy = unitAt(*enemyPrint, 2, glm::vec3(48, 2, 56));
    world.placeUnit(own);
    world.placeUnit(enemy);
    own->setRally(glm::vec3(46, 1, 51));
    // A queued path behind a long wait: an attack-move (red), then a repair
    // of the enemy (yellow). The enemy's own queue is not shown.
    own->addOrder(new WaitOrder(1000));
    own->addOrder(new AttackMoveOrder(glm::vec3(34, 2, 62), 0.1f));
    own->addOrder(new ChannelOrder(&repairChannel, enemy->getUUID(), glm::vec3(0.0f)));
    enemy->addOrder(new WaitOrder(1000));
    enemy->addOrder(new MoveOrder(glm::vec3(56, 2, 62), 0.1f));
    // Both units are selected, so frames in both owners' colours are expected.
    world.getSelected() = {own, enemy};
    world.setPreLoc(glm::vec4(44, 0, 60, 2));
    world.showChat("second line");
    world.showChat("first line");
    // Paused, the clock stands, so software-rendered frames expire no line.
    world.togPause();

    TestFramebuffer fb(kWidth, kHeight);
    fb.bind();
    // The frame limit stops run after 100 frames without ending the game, so isRunning is still
    // true.
    world.setFrameLimit(100);
    world.run(testgl::window());
    EXPECT_EQ(world.getFramesRun(), 100);
    EXPECT_TRUE(world.isRunning());
    EXPECT_EQ(world.getTime(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fb.bind();
    const std::vector<uint8_t> pixels = fb.read();
    testgl::saveScreenshot("game-loop-run", kWidth, kHeight, pixels);

    // The frames in the owners' colours, the green cursor marker, two lines
    // of white text at the top left.
    EXPECT_GT(countNear(pixels, world.getPlayer(1)->color * 255.0f, 40.0f), 20);
    EXPECT_GT(countNear(pixels, world.getPlayer(2)->color * 255.0f, 40.0f), 20);
    EXPECT_GT(countNear(pixels, glm::vec3(0, 255, 0), 40.0f), 5);
    EXPECT_GT(countNear(pixels, glm::vec3(255, 255, 0), 40.0f), 5) << "the path to the repair";
    // The red check uses a tighter tolerance than the others.
    EXPECT_GT(countNear(pixels, glm::vec3(255, 0, 0), 20.0f), 5) << "the attack-move";
    const auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // The lines stand below the opening tip's box, a row pitch apart.
    ASSERT_NE(world.getTipBox(), nullptr);
    // Row of the older line's band. For example, a bottom edge of 400 gives bands at rows 80 to
    // 106 and 108 to 134, 28 rows apart.
    const int first = kHeight - int(world.getTipBox()->bottomEdge());
    EXPECT_GT(countIn(pixels, 10, first, 250, first + 26, white), 40) << "the older line";
    EXPECT_GT(countIn(pixels, 10, first + 28, 250, first + 54, white), 40) << "the newer line";
}

TEST_F(GameLoopGLTest, AGameOverEventEndsRunAfterItsFrame)
{
    RunningWorld r;
    r.world.generate(false, 0, 0);
    // With no frame limit, only the GOEvent stops run, and it does so after the first frame.
    r.world.addEvent(new GOEvent);
    TestFramebuffer fb(64, 64);
    fb.bind();
    r.world.run(testgl::window());
    EXPECT_EQ(r.world.getFramesRun(), 1);
}

TEST_F(GameLoopGLTest, RunOpensWithTheTipNamingTheCameraKey)
{
    // The tip texts are swapped for known words and restored at the end, so the expected text is
    // "Press <key> to look around.", with Tab when CAMERA is unset.
    const GameOptions savedTexts = localOptions;
    localOptions.setString("TIP1", "Press");
    localOptions.setString("TIP3", "to look around.");
    TestFramebuffer fb(64, 64);
    fb.bind();
    for (const char* key : {"", "F2"}) {
        // CAMERA is erased on each pass, so the empty-key pass runs with no binding at all.
        gameOptions.properties.erase("CAMERA");
        if (*key)
            gameOptions.setString("CAMERA", key);
        RunningWorld r;
        r.world.setFrameLimit(1);
        r.world.run(testgl::window());
        EXPECT_EQ(r.world.getTipText(), std::string("Press ") + (*key ? key : "Tab") + " to look around.");
    }
    localOptions = savedTexts;
}

// Sets the input globals as a finished game could leave them; a single frame of run must clear all
// five.
TEST_F(GameLoopGLTest, AGameStartsWithNoneOfTheLastGamesInput)
{
    // The last game ended with the chat bar open, a drag and edge panning
    // under way and Shift held.
    chatBar = true;
    dragging = 1;
    dragRay = glm::vec2(30, 40);
    mousePan = true;
    shiftMod = true;
    TestFramebuffer fb(64, 64);
    fb.bind();
    RunningWorld r;
    r.world.setFrameLimit(1);
    r.world.run(testgl::window());
    EXPECT_FALSE(chatBar);
    EXPECT_EQ(dragging, 0);
    EXPECT_EQ(dragRay, glm::vec2(0.0f));
    EXPECT_FALSE(mousePan);
    EXPECT_FALSE(shiftMod);
}

TEST_F(GameLoopGLTest, PathNodesDrawAsRedLinks)
{
    RunningWorld r(3, 1, 3);
    PathMap& map = *r.world.getPathMap();
    for (glm::ivec3 to : {glm::ivec3(2, 0, 1), glm::ivec3(0, 0, 1), glm::ivec3(1, 0, 2)})
        map.get(1, 0, 1)->ground.push_back(map.get(to));
    mainCam.setProj(glm::perspective(0.9f, 1.0f, 1.0f, 500.0f));
    // The eye sits at z 24.01 rather than 24, so the view direction is not exactly parallel to the
    // up vector, which would leave lookAt degenerate.
    const glm::mat4 view = glm::lookAt(glm::vec3(24, 60, 24.01f), glm::vec3(24, 8, 24), glm::vec3(0, 1, 0));
    const auto pixels = testgl::drawnFrame(256, [&] { r.world.renderPathNodes(view); });
    testgl::saveScreenshot("path-nodes", 256, 256, pixels);
    EXPECT_GT(countNear(pixels, glm::vec3(255, 0, 0), 30.0f), 30);
    // The links draw in red only; no green is expected.
    EXPECT_EQ(countNear(pixels, glm::vec3(0, 255, 0), 30.0f), 0);
}
