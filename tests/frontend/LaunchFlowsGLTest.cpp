// The flows that run the unit studio from the menus and its test battle, on
// the test window.
#include <algorithm>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "editors/Studio.h"
#include "engine/Camera.h"
#include "frontend/LaunchFlows.h"
#include "frontend/MenuFixture.h"
#include "frontend/MenuScreens.h"
#include "ui/UI.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

uint32_t stoppedClock()
{
    return 0;
}

// What the test battle's generation shows and what stood in its world once
// the test layout was built.
struct BattleSeen {
    std::vector<std::string> tasks;
    const BluePrint* precursor = nullptr;
    std::vector<std::pair<int, const BluePrint*>> units;   // faction, design
    bool onLoadingScreen = true;
};
BattleSeen seen;

void watchBattle(const std::string& text, float fraction)
{
    // The battle ends after its first frame.
    if (theWorld)
        theWorld->setFrameLimit(1);
    seen.tasks.push_back(text);
    seen.onLoadingScreen = seen.onLoadingScreen && mainUI->getMainPane() == loadingContainer;
    if (text == "Building World" && seen.units.empty() && theWorld) {
        seen.precursor = theWorld->getPlayer(1)->getPrecursor();
        for (const auto& [id, u] : theWorld->getUnits())
            seen.units.emplace_back(u->getFaction(), u->getPrint());
    }
    menuProgress(text, fraction);
}

} // namespace

TEST_F(MenuGL, StudioFromTheMainMenuReturnsToIt)
{
    build();
    menutest::leaveEditorAtOnce();
    blueStudio(nullptr);
    EXPECT_EQ(theStudio, nullptr);
    EXPECT_EQ(mainCam.place, CamPlace::Battle);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
}

TEST_F(MenuGL, TestBattlePlaysTheStudiosDesignAndGivesItBack)
{
    build();
    Studio studio;
    for (int x = 6; x < 9; ++x)
        studio.addMod(glm::vec3(x, 0, 8), 2);
    studio.addMod(glm::vec3(7, 1, 8), 2);
    BluePrint* design = studio.getPrint();
    std::vector<Module*> modules;
    for (glm::vec3 cell : {glm::vec3(6, 0, 8), glm::vec3(7, 0, 8), glm::vec3(8, 0, 8), glm::vec3(7, 1, 8)})
        modules.push_back(design->getMod(cell));
    ASSERT_EQ(std::count(modules.begin(), modules.end(), nullptr), 0);
    const int blocks = design->getNumBlocks();

    // No menu step runs during generation (the menu clock stands still).
    setMenuClock(stoppedClock);
    uiTickTime = 0;
    setProgressHook(watchBattle);
    seen = {};
    mainCam.pos = glm::vec3(3, 4, 5);
    testing::internal::CaptureStdout();
    theStudio = &studio;
    testBattle(&studio);
    theStudio = nullptr;
    testing::internal::GetCapturedStdout();
    setProgressHook(menuProgress);
    setMenuClock(nullptr);

    // The battle's one frame, as it went to the window (Mesa keeps the back
    // buffer after the swap): the test floor under the HUD.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(mainUI->getWindow(), &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<uint8_t> frame = testgl::readPixels(w, h);
    testgl::saveScreenshot("test_battle", w, h, frame);
    EXPECT_GT(testgl::countNot(frame, 0, 0, 0), w * h / 20);

    ASSERT_FALSE(seen.tasks.empty());
    EXPECT_EQ(seen.tasks.front(), "Starting");
    EXPECT_TRUE(seen.onLoadingScreen);
    // Player 1 "Test" had the design being edited, and its one unit was built from it.
    EXPECT_EQ(seen.precursor, design);
    int testerUnits = 0;
    for (const auto& [faction, print] : seen.units)
        if (faction == 1) {
            ++testerUnits;
            EXPECT_EQ(print, design);
        }
    EXPECT_EQ(testerUnits, 1);
    EXPECT_EQ(theWorld, nullptr);

    // The studio keeps its design whole, and its view.
    EXPECT_EQ(studio.getPrint(), design);
    EXPECT_EQ(design->getNumBlocks(), blocks);
    size_t i = 0;
    for (glm::vec3 cell : {glm::vec3(6, 0, 8), glm::vec3(7, 0, 8), glm::vec3(8, 0, 8), glm::vec3(7, 1, 8)})
        EXPECT_EQ(design->getMod(cell), modules[i++]);
    EXPECT_EQ(mainCam.pos, glm::vec3(-16, -8, -8));
    EXPECT_EQ(mainCam.angle, glm::vec3(0.95f, -1.5705f, 0));
    // The menus wait on the loading screen for the studio's flow.
    EXPECT_EQ(mainUI->getMainPane(), loadingContainer);
}
