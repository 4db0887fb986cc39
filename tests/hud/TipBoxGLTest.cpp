// The tip box, the tooltip and the world's drawing of them, on a shown
// window of the game's size so that the window's own framebuffer is drawn.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editors/Studio.h"
#include "editors/StudioInput.h"
#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "hud/GameInput.h"
#include "hud/KeyBinding.h"
#include "hud/PointerInput.h"
#include "hud/TipBox.h"
#include "hud/Tooltip.h"
#include "hud/Tutorial.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "support/GLFixture.h"
#include "support/InputEvents.h"
#include "support/RecordingAbility.h"
#include "support/WorldBuild.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "world/World.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

class TipBoxGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        savedBinds = keyBinds;
        gameOptions.setFloat("FONT_RATIO", 0.4f);
        loadGameData({"Textures", "Shaders", "Fonts", "Locals"}, Terrain::Skip);
        loadTexts();
        readPrefs();
    }
    void TearDown() override
    {
        closeWindow();
        keyBinds = savedBinds;
        GameDataGLTest::TearDown();
    }

    // A shown window of the game's size on the test context, its framebuffer
    // cleared; the "hud" program's projection is the window's pixels.
    void openWindow(int w, int h)
    {
        closeWindow();
        gameOptions.setInt("XRES", w);
        gameOptions.setInt("YRES", h);
        window = SDL_CreateWindow("tip box", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_GL_MakeCurrent(window, SDL_GL_GetCurrentContext()), 0) << SDL_GetError();
        width = w;
        height = h;
        clear();
    }
    void closeWindow()
    {
        if (!window)
            return;
        SDL_GL_MakeCurrent(testgl::window(), SDL_GL_GetCurrentContext());
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    void clear()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const GLuint hud = getShader("hud");
        glUseProgram(hud);
        setUniform(hud, "projMatrix",
                   glm::ortho(0.0f, float(width), 0.0f, float(height), -50.0f, 50.0f));
        glDisable(GL_DEPTH_TEST);
    }
    // The window's back buffer, top row first.
    std::vector<uint8_t> frame()
    {
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        return testgl::readPixels(width, height);
    }
    glm::ivec3 at(const std::vector<uint8_t>& px, int x, int y) const
    {
        const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return glm::ivec3(p[0], p[1], p[2]);
    }
    // Pixels in the window rectangle [x0, x1) × [y0, y1) (y from the top)
    // that pass the test.
    template <typename Test>
    int count(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, Test test) const
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                n += test(at(px, x, y));
        return n;
    }
    static bool lit(glm::ivec3 c) { return c.r + c.g + c.b > 60; }

    SDL_Window* window = nullptr;
    int width = 0, height = 0;
    KeyBindings savedBinds;
};

// Sets `theStudio` for a test and clears it again.
struct ScopedStudio {
    ScopedStudio() { theStudio = &studio; }
    ~ScopedStudio() { theStudio = nullptr; }
    Studio studio;
};

} // namespace

TEST_F(TipBoxGLTest, HiddenAndForcedHints)
{
    openWindow(1024, 768);
    gameOptions.setBool("SHOW_TIPS", false);
    TipBox hidden("A hint", 400, false);
    hidden.setPos(worldTipPlace(1024, 768));
    hidden.render();
    EXPECT_EQ(hidden.getContainer(), nullptr) << "a hidden hint draws nothing";
    EXPECT_EQ(testgl::countNot(frame(), 0, 0, 0), 0);
    for (const SDL_Event& e : {ev::press(SDL_BUTTON_LEFT, 512, 45), ev::release(SDL_BUTTON_LEFT, 512, 45),
                               ev::motion(512, 45), ev::down(SDLK_a), ev::wheel(1)})
        EXPECT_FALSE(hidden.input(e));

    // A message shows all the same, over "Dismiss" alone: it is no tip, so
    // it offers no "No More Tips!".
    TipBox forced("Could not load x", 400, true);
    forced.setPos(worldTipPlace(1024, 768));
    forced.render();
    ASSERT_NE(forced.getContainer(), nullptr);
    EXPECT_EQ(forced.getContainer()->getSize(), glm::vec2(400, 60));
    std::vector<std::string> buttons;
    for (const auto& [at, child] : forced.getContainer()->getChildren())
        if (auto* b = dynamic_cast<KButton*>(child))
            buttons.push_back(b->getText());
    EXPECT_EQ(buttons, std::vector<std::string>{"Dismiss"});
    EXPECT_GT(count(frame(), 312, 0, 712, 60, lit), 500);
    EXPECT_TRUE(forced.input(ev::motion(512, 45)));
}

TEST_F(TipBoxGLTest, NoMoreTipsWritesTheSettingAndHidesBothBoxes)
{
    openWindow(1024, 768);
    gameOptions.setInt("SOME_OTHER", 7);
    RunningWorld r;
    r.world.setTipBox("One line", 0);
    ScopedStudio s;
    s.studio.mTipBox = new TipBox("The studio's", 400, false);
    s.studio.mTipBox->setPos(studioTipPlace(300, 768));
    TipBox* box = r.world.getTipBox();
    ASSERT_NE(box, nullptr);
    box->render();
    s.studio.mTipBox->render();
    // The press lands on the middle row: "No More Tips!".
    EXPECT_TRUE(box->input(ev::press(SDL_BUTTON_LEFT, 512, 45)));
    EXPECT_FALSE(box->isShown());
    EXPECT_FALSE(s.studio.mTipBox->isShown());
    EXPECT_FALSE(gameOptions.getBool("SHOW_TIPS", true));
    const std::string written = readFile("settings.ini").value_or(std::string());
    EXPECT_NE(written.find("SHOW_TIPS=false\n"), std::string::npos) << written;
    EXPECT_NE(written.find("SOME_OTHER=7\n"), std::string::npos) << written;
    EXPECT_NE(written.find("XRES=1024\n"), std::string::npos) << written;
    // A later hint that is not forced starts hidden.
    r.world.setTipBox("Another", 0);
    EXPECT_FALSE(r.world.getTipBox()->isShown());
}

// "No More Tips!" over a "settings.ini" that was there at start but could
// not be read (here a file of mode 000 holding the player's own key): tips
// are off for the run, the file is left as it was, and both boxes say so.
TEST_F(TipBoxGLTest, NoMoreTipsOverAFileThatCouldNotBeReadOrIsReadOnlySaysSoAndKeepsIt)
{
    openWindow(1024, 768);
    gameOptions.properties.erase("SHOW_TIPS");
    dir.write("settings.ini", "MY_KEEP=precious\n");
    ASSERT_EQ(::chmod("settings.ini", 0), 0);
    testing::internal::CaptureStderr();
    {
        const ModesHold modes;
        ASSERT_TRUE(modes.active);
        gameOptions.load("settings.ini");
    }
    const std::string before = fileState("settings.ini");
    RunningWorld r;
    r.world.setTipBox("One line", 0);
    ScopedStudio s;
    s.studio.mTipBox = new TipBox("The studio's", 400, false);
    s.studio.mTipBox->setPos(studioTipPlace(300, 768));
    r.world.getTipBox()->render();
    EXPECT_TRUE(r.world.getTipBox()->input(ev::press(SDL_BUTTON_LEFT, 512, 45)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings.ini: could not be read; not written over"), std::string::npos) << err;
    EXPECT_FALSE(gameOptions.getBool("SHOW_TIPS", true));
    EXPECT_EQ(fileState("settings.ini"), before);
    EXPECT_EQ(temporariesOf("settings.ini"), std::vector<std::string>{});
    // Each box is now a message with its one button, shown though tips are off.
    for (TipBox* box : {r.world.getTipBox(), s.studio.mTipBox}) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isShown());
        EXPECT_EQ(box->getText(), "Not saved: settings.ini could not be read");
    }
    clear();
    r.world.renderTipBox();
    const auto px = frame();
    testgl::saveScreenshot("tipbox-not-saved", width, height, px);
    EXPECT_EQ(r.world.getTipBox()->getContainer()->getSize(), glm::vec2(400, 60));
    EXPECT_GT(count(px, 312, 0, 712, 30, lit), 100) << "the message row";
    // Its "Dismiss" hides it and writes nothing.
    EXPECT_TRUE(r.world.getTipBox()->input(ev::press(SDL_BUTTON_LEFT, 512, 45)));
    EXPECT_FALSE(r.world.getTipBox()->isShown());
    EXPECT_EQ(fileState("settings.ini"), before);

    // Read, then made read-only by the player: kept as it is, and said so.
    ::chmod("settings.ini", 0644);
    gameOptions.load("settings.ini");
    ASSERT_FALSE(gameOptions.wasUnread("settings.ini"));
    ::chmod("settings.ini", 0444);
    const std::string locked = fileState("settings.ini");
    testing::internal::CaptureStderr();
    dontTip(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileState("settings.ini"), locked);
    for (TipBox* box : {r.world.getTipBox(), s.studio.mTipBox})
        EXPECT_EQ(box->getText(), "Not saved: settings.ini is read-only");
    clear();
    r.world.renderTipBox();
    testgl::saveScreenshot("tipbox-read-only", width, height, frame());
    ::chmod("settings.ini", 0644);
    std::remove("settings.ini");
    gameOptions.load("settings.ini");
}

TEST_F(TipBoxGLTest, DismissWithoutAStudioHidesTheWorldsBox)
{
    openWindow(1024, 768);
    gameOptions.properties.erase("SHOW_TIPS");
    RunningWorld r;
    r.world.setTipBox("One line", 0);
    TipBox* box = r.world.getTipBox();
    box->render();
    EXPECT_TRUE(box->input(ev::press(SDL_BUTTON_LEFT, 512, 75)));
    EXPECT_FALSE(box->isShown());
    EXPECT_TRUE(gameOptions.getBool("SHOW_TIPS", true));
    EXPECT_FALSE(std::ifstream("settings.ini").good()) << "Dismiss writes nothing";
}

TEST_F(TipBoxGLTest, PagerForwardRebuildsOnceAtTheNextRender)
{
    openWindow(1024, 768);
    Tutorial tut;
    TipBox pager(&tut, 400);
    pager.setPos(worldTipPlace(1024, 768));
    pager.render();
    EXPECT_EQ(pager.getBuilds(), 1);
    const float firstHeight = pager.getContainer()->getSize().y;
    EXPECT_EQ(firstHeight, float(pagerBoxSize(tut.getMessage(), 400, 768).y));
    pager.render();
    pager.render();
    EXPECT_EQ(pager.getBuilds(), 1) << "not rebuilt every frame";

    // "Forward" is the second row, under "Back".
    const int forwardY = 45;
    EXPECT_TRUE(pager.input(ev::press(SDL_BUTTON_LEFT, 512, forwardY)));
    EXPECT_EQ(tut.getPos(), 1);
    EXPECT_EQ(pager.getBuilds(), 1);
    clear();
    pager.render();
    EXPECT_EQ(pager.getBuilds(), 2);
    EXPECT_EQ(pager.getText(), getLocalText("TUT2"));
    pager.render();
    EXPECT_EQ(pager.getBuilds(), 2);
    // "Back" is the top row; a hidden pager still draws and pages.
    pager.hide();
    const int backY = 15;
    clear();
    pager.render();
    EXPECT_GT(count(frame(), 312, 0, 712, 60, lit), 300);
    EXPECT_FALSE(pager.input(ev::press(SDL_BUTTON_LEFT, 512, backY)));
}

TEST_F(TipBoxGLTest, AClickTheGamesTipBoxTakesReachesNothingBehindIt)
{
    openWindow(1024, 768);
    gameOptions.properties.erase("SHOW_TIPS");
    RunningWorld r;
    fillFloor(r.world);
    RecordingAbility ability(AbleType::Attack);
    // Straight down onto the floor, in pointer mode.
    resetInput();
    mainCam.mode = 1;
    mainCam.pos = glm::vec3(-56, -30, -56);
    mainCam.angle = glm::vec3(1.570795f, 0, 0);
    mainCam.updateView();
    bool quit = false;
    const auto click = [&](int x, int y) {
        for (const SDL_Event& e : {ev::press(SDL_BUTTON_LEFT, x, y), ev::release(SDL_BUTTON_LEFT, x, y)})
            handleGameEvent(e, worldInputTarget(), quit);
    };
    // Beside the box, a click spends the waiting ability on the ground.
    r.world.setTipBox("One line", 0);
    r.world.getTipBox()->render();
    r.world.setCallback(&ability);
    click(200, 400);
    ASSERT_EQ(r.world.getCallback(), nullptr);

    // "Dismiss" hides the box and does nothing else.
    r.world.setCallback(&ability);
    click(512, 75);
    EXPECT_FALSE(r.world.getTipBox()->isShown());
    EXPECT_EQ(r.world.getCallback(), &ability);
    EXPECT_EQ(dragging, 0);
    r.world.setCallback(nullptr);
    resetInput();
}

TEST_F(TipBoxGLTest, TheStudiosPagerKeepsItsClicksAndItsButtonsInPlace)
{
    openWindow(1024, 768);
    ScopedStudio s;
    s.studio.addMod(glm::vec3(8, 2, 8), 2);
    // Straight down onto the grid, in pointer mode.
    resetInput();
    mainCam.mode = 1;
    mainCam.pos = glm::vec3(-8.5f, -20, -8.5f);
    mainCam.angle = glm::vec3(1.570795f, 0, 0);
    mainCam.updateView();
    Tutorial tut;
    s.studio.tips->showTutorial(&tut, studioTipPlace(intSetting(Setting::StudioWidth), 768));
    ASSERT_NE(s.studio.mTipBox, nullptr);
    const glm::ivec2 box = tipBoxPoint(s.studio.mTipBox->getPos(), 0, 0, 768);
    // "Forward", the second row, where the first page put it; the third
    // page is a row shorter than the first two.
    const glm::ivec2 forward(200 - box.x, 45 - box.y);
    const auto modules = [&] {
        int n = 0;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    n += s.studio.getPrint()->getMod(glm::vec3(x, y, z)) != nullptr;
        return n;
    };
    const int before = modules();
    bool quit = false;
    for (int page = 1; page <= 3; ++page) {
        s.studio.tips->render();
        for (SDL_Event e : {ev::press(SDL_BUTTON_LEFT, forward.x, forward.y),
                            ev::release(SDL_BUTTON_LEFT, forward.x, forward.y)})
            studioEvent(e, quit);
        EXPECT_EQ(tut.getPos(), page);
        EXPECT_EQ(modules(), before) << "page " << page;
    }
    resetInput();
}

TEST_F(TipBoxGLTest, PicturesOfTheBoxesAndTheTooltip)
{
    openWindow(1024, 768);
    RunningWorld r;
    gameOptions.properties.erase("SHOW_TIPS");
    r.world.setTipBox(1);
    r.world.renderTipBox();
    auto px = frame();
    testgl::saveScreenshot("tipbox-tip4", width, height, px);
    // Three text rows and two buttons under them, at the top centre.
    EXPECT_EQ(r.world.getTipBox()->getContainer()->getSize(), glm::vec2(400, 150));
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(count(px, 312, row * 30, 712, row * 30 + 30, lit), 100) << "row " << row;
    EXPECT_EQ(count(px, 0, 160, 1024, 768, lit), 0);
    // The buttons' bevelled frames: blue light across the bottom two rows.
    auto blue = [](glm::ivec3 c) { return c.b > 100 && c.b > c.r + 30; };
    EXPECT_GT(count(px, 312, 90, 712, 150, blue), 400);

    // A pager on a long wrapped page.
    Tutorial tut;
    for (int i = 0; i < 19; ++i)
        tut.move(1);
    tut.setResources(570, 180);
    r.world.setTutorial(new Tutorial(tut));
    clear();
    r.world.renderTipBox();
    px = frame();
    testgl::saveScreenshot("tipbox-pager", width, height, px);
    const glm::ivec2 size = pagerBoxSize(r.world.getTipText(), 400, 768);
    EXPECT_GE(size.y, 4 * 30);
    // The buttons on top, where pages of any length leave them.
    EXPECT_GT(count(px, 312, 0, 712, 60, blue), 400);
    EXPECT_GT(count(px, 312, 60, 712, size.y, lit), 300);

    // The studio's place at 800 × 600.
    openWindow(800, 600);
    TipBox studioBox(&tut, 400);
    studioBox.setPos(studioTipPlace(300, 600));
    studioBox.render();
    px = frame();
    testgl::saveScreenshot("tipbox-studio-pager", width, height, px);
    EXPECT_EQ(count(px, 0, 0, 350, 600, lit), 0);
    EXPECT_GT(count(px, 350, 30, 750, 120, lit), 300);

    // The tooltip at (100, 200), short and running past its plate.
    openWindow(1024, 768);
    for (const char* text : {"Short", "A text much longer than the plate is wide"}) {
        clear();
        Tooltip tip;
        tip.setPos(glm::vec2(100, 200));
        tip.setTip(text);
        tip.render();
        EXPECT_EQ(testgl::readBuffer<float>(tip.getBuffer(0)).size() * sizeof(float), 96u);
        EXPECT_EQ(testgl::readBuffer<float>(tip.getBuffer(1)).size() * sizeof(float), 128u);
        px = frame();
        testgl::saveScreenshot(std::string("tooltip-") + (text[0] == 'S' ? "short" : "long"), width, height, px);
        // Window rows from the top: the plate spans y 768 - 250 to 768 - 200.
        const glm::ivec3 rim = at(px, 101, 768 - 225);
        EXPECT_NEAR(rim.r, 102, 3);
        EXPECT_LE(rim.g, 2);
        EXPECT_LE(rim.b, 2);
        EXPECT_EQ(at(px, 110, 768 - 204), glm::ivec3(0, 0, 0)) << "the black plate";
        // Text tinted (0.5, 0.7, 1.0) in the band from 37.5 above pos down 25.
        auto tinted = [](glm::ivec3 c) { return c.b > 150 && c.g > c.r && c.b > c.g; };
        EXPECT_GT(count(px, 130, 768 - 238, 330, 768 - 212, tinted), 50);
        if (text[0] == 'A')
            EXPECT_GT(count(px, 400, 768 - 238, 700, 768 - 212, tinted), 50) << "runs past the plate";
    }
}

TEST_F(TipBoxGLTest, RunShowsTheOpeningHintAndStepNineFollowsShowUI)
{
    openWindow(1024, 768);
    gameOptions.properties.erase("SHOW_TIPS");
    gameOptions.properties.erase("CAMERA");
    makeStars(5);
    {
        RunningWorld r(2, 1, 2);
        fillFloor(r.world, 1);
        r.world.generate(false, 0, 0);
        r.world.setFrameLimit(2);
        r.world.run(window);
        EXPECT_EQ(r.world.getTipText(), "Press Tab to switch between the pointer and free look.");
        const auto frameWithUI = frame();
        auto px = frameWithUI;
        testgl::saveScreenshot("tipbox-run-opening", width, height, px);
        EXPECT_GT(count(px, 312, 0, 712, 30, lit), 200);
        const auto white = [](glm::ivec3 c) { return c.r > 200 && c.g > 200 && c.b > 200; };
        EXPECT_GT(count(px, 312, 0, 712, 30, white), 30) << "the hint's text";

        // With showUI off neither the box nor a tooltip with text is drawn.
        r.world.getTooltip().setTip("Tooltip");
        r.world.getTooltip().setPos(glm::vec2(100, 200));
        r.world.toggleUI();
        r.world.setFrameLimit(r.world.getFramesRun() + 1);
        clear();
        r.world.frame(window, 0);
        px = frame();
        // Only a few stars of the backdrop where the box's text and buttons were.
        const auto blue = [](glm::ivec3 c) { return c.b > 100 && c.b > c.r + 30; };
        EXPECT_GT(count(frameWithUI, 312, 30, 712, 90, blue), 400);
        EXPECT_LT(count(px, 312, 30, 712, 90, blue), 20);
        EXPECT_LT(count(px, 312, 0, 712, 30, white), 10);
        EXPECT_EQ(count(px, 100, 768 - 250, 370, 768 - 200, [](glm::ivec3 c) { return c.r > 90 && c.g < 10; }), 0);
        // With showUI on the tooltip shows; with an empty text it is not drawn.
        r.world.toggleUI();
        clear();
        r.world.frame(window, 0);
        px = frame();
        EXPECT_GT(count(px, 100, 768 - 250, 370, 768 - 200, [](glm::ivec3 c) { return c.r > 90 && c.g < 10; }), 20);
        r.world.getTooltip().setTip("");
        clear();
        r.world.frame(window, 0);
        px = frame();
        EXPECT_EQ(count(px, 100, 768 - 250, 370, 768 - 200, [](glm::ivec3 c) { return c.r > 90 && c.g < 10; }), 0);
    }
}
