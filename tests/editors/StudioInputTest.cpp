#include "editors/StudioInput.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "editors/Studio.h"
#include "editors/StudioRecorders.h"
#include "support/InputEvents.h"
#include "support/ShiftHeld.h"
#include "support/TempDir.h"
#include "units/FactionGen.h"

namespace {

// The panels as the input sees them: every event offered, taken on demand,
// a list open over the whole window on demand.
struct InputPanels : PanelRecorder {
    bool input(SDL_Event& e) override
    {
        offered.push_back(e.type);
        return take;
    }
    bool listOpenAt(glm::ivec2) override { return listOpen; }
    std::vector<Uint32> offered;
    bool take = false;
    bool listOpen = false;
};

// The tip box as the input sees it: the mouse events offered, taken on demand.
struct InputTips : TipRecorder {
    bool input(SDL_Event& e) override
    {
        offered.push_back(e.type);
        return take;
    }
    std::vector<Uint32> offered;
    bool take = false;
};

// A running studio with two blocks at (8, 2, 8) and (3, 2, 3), the camera
// above (8.5, 10, 8.5) looking straight down, in pointer mode, the pointer
// over the view.
class StudioInputTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        dir.write("Blueprints/.keep", "");
        cwd = std::make_unique<ScopedCwd>(dir.path());
        studio = std::make_unique<Studio>();
        studio->setPanels(&panels);
        studio->setTips(&tips);
        theStudio = studio.get();
        studio->addMod(glm::vec3(8, 2, 8), 2);
        studio->addMod(glm::vec3(3, 2, 3), 2);
        mainCam.pos = glm::vec3(-8.5f, -10, -8.5f);
        mainCam.angle = glm::vec3(1.570795f, 0, 0);
        mainCam.updateView();
        ASSERT_LT(cameraForward().y, -0.99f);
        send(ev::motion(400, 300));
        panels.offered.clear();
        tips.offered.clear();
    }
    void TearDown() override
    {
        theStudio = nullptr;
        studio.reset();
        cwd.reset();
        InputTest::TearDown();
    }

    void send(SDL_Event e) { studioEvent(e, quit); }
    std::vector<glm::vec3> cells() const
    {
        std::vector<glm::vec3> out;
        for (const auto& [x, y, z, kind, size] : cellsOf(*studio->print))
            out.emplace_back(x, y, z);
        return out;
    }

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    InputPanels panels;
    InputTips tips;
    std::unique_ptr<Studio> studio;
    bool quit = false;
    ShiftHeld shift{false};
};

using V = std::vector<glm::vec3>;

// The files of the test faction in "Blueprints".
int generatedFiles()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("Blueprints"))
        n += entry.path().filename().string().rfind("T2", 0) == 0;
    return n;
}

} // namespace

TEST_F(StudioInputTest, KeysOverTheLeftPanelReachOnlyThePanels)
{
    send(ev::motion(300, 200));
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_w, SDLK_KP_PLUS}) {
        send(ev::down(k));
        send(ev::down(SDLK_z, KMOD_LCTRL));
    }
    EXPECT_FALSE(quit);
    EXPECT_EQ(mainCam.vel, glm::vec3(0));
    EXPECT_EQ(studio->cssPos, 8);
    EXPECT_EQ(cells(), (V{{3, 2, 3}, {8, 2, 8}}));
    EXPECT_EQ(panels.offered.size(), 7u);   // the motion and six keys
    // Released there, Escape still quits.
    send(ev::up(SDLK_ESCAPE));
    EXPECT_TRUE(quit);
}

TEST_F(StudioInputTest, ShiftNudgesAndCtrlUndoes)
{
    struct Case {
        SDL_Keycode key;
        glm::vec3 step;
    };
    const Case nudges[] = {
        {SDLK_w, {-1, 0, 0}}, {SDLK_s, {1, 0, 0}},  {SDLK_a, {0, 0, 1}},
        {SDLK_d, {0, 0, -1}}, {SDLK_z, {0, -1, 0}}, {SDLK_SPACE, {0, 1, 0}},
    };
    send(ev::down(SDLK_LSHIFT));
    ASSERT_TRUE(shiftMod);
    for (const Case& c : nudges) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        send(ev::down(c.key));
        EXPECT_EQ(cells(), (V{glm::vec3(3, 2, 3) + c.step, glm::vec3(8, 2, 8) + c.step}));
        EXPECT_EQ(mainCam.vel, glm::vec3(0));
        send(ev::up(c.key));
        shiftMod = false;
        send(ev::down(SDLK_z, KMOD_LCTRL));   // undo
        EXPECT_EQ(cells(), (V{{3, 2, 3}, {8, 2, 8}}));
        send(ev::down(SDLK_y, KMOD_RCTRL));   // redo
        EXPECT_EQ(cells(), (V{glm::vec3(3, 2, 3) + c.step, glm::vec3(8, 2, 8) + c.step}));
        send(ev::down(SDLK_z, KMOD_LCTRL));
        shiftMod = true;
    }
    // With the studio-shift key held Ctrl+Z is the down nudge.
    send(ev::down(SDLK_z, KMOD_LCTRL));
    EXPECT_EQ(cells(), (V{{3, 1, 3}, {8, 1, 8}}));
    send(ev::up(SDLK_LSHIFT));
    EXPECT_FALSE(shiftMod);
    EXPECT_FALSE(quit);
}

TEST_F(StudioInputTest, RightClickRemovesAndRightDragTurns)
{
    // 13 motions: still a click on release.
    send(ev::press(SDL_BUTTON_RIGHT, 400, 300));
    for (int i = 0; i < 13; ++i)
        send(ev::motion(400, 300, 0, 0));
    send(ev::release(SDL_BUTTON_RIGHT, 400, 300));
    EXPECT_EQ(cells(), (V{{3, 2, 3}}));

    studio->addMod(glm::vec3(8, 2, 8), 2);
    const glm::vec3 angle = mainCam.angle;
    send(ev::press(SDL_BUTTON_RIGHT, 400, 300));
    for (int i = 0; i < 14; ++i)
        send(ev::motion(400, 300, 4, 0));
    send(ev::release(SDL_BUTTON_RIGHT, 400, 300));
    EXPECT_EQ(cells(), (V{{3, 2, 3}, {8, 2, 8}}));
    EXPECT_NE(mainCam.angle, angle);
}

TEST_F(StudioInputTest, PanelsTakeTheirClicks)
{
    panels.take = true;
    send(ev::press(SDL_BUTTON_RIGHT, 400, 300));
    send(ev::release(SDL_BUTTON_RIGHT, 400, 300));
    EXPECT_EQ(cells().size(), 2u);
    EXPECT_EQ(panels.offered, (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}));
}

TEST_F(StudioInputTest, AReleaseBelongsToWhatTookItsPress)
{
    // The release of a press the studio never saw (the menu button's that
    // opened it) is nobody's.
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT})
        send(ev::release(button, 400, 300));
    EXPECT_EQ(cells(), (V{{3, 2, 3}, {8, 2, 8}}));
    EXPECT_TRUE(panels.offered.empty());
    EXPECT_TRUE(tips.offered.empty());

    // A list row chosen on the press closes the list, so the release lands
    // over the view, which the panel no longer covers: it is still the panel's.
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        SCOPED_TRACE(int(button));
        panels.offered.clear();
        panels.take = true;
        send(ev::press(button, 400, 300));
        panels.take = false;
        send(ev::release(button, 400, 300));
        EXPECT_EQ(cells(), (V{{3, 2, 3}, {8, 2, 8}}));
        EXPECT_EQ(panels.offered, (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}));
    }
    // A press the view took is the view's to release.
    send(ev::press(SDL_BUTTON_RIGHT, 400, 300));
    send(ev::release(SDL_BUTTON_RIGHT, 400, 300));
    EXPECT_EQ(cells(), (V{{3, 2, 3}}));
}

// What is drawn on top takes the press: an open list of the panels, then the
// tip box, then the rest of the panels.
TEST_F(StudioInputTest, AnOpenListTakesPressesBeforeTheTipBox)
{
    tips.take = true;
    panels.take = true;
    panels.listOpen = true;
    send(ev::press(SDL_BUTTON_LEFT, 400, 300));
    send(ev::release(SDL_BUTTON_LEFT, 400, 300));
    EXPECT_TRUE(tips.offered.empty());
    EXPECT_EQ(panels.offered, (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}));

    panels.listOpen = false;
    panels.offered.clear();
    send(ev::press(SDL_BUTTON_LEFT, 400, 300));
    send(ev::release(SDL_BUTTON_LEFT, 400, 300));
    EXPECT_EQ(tips.offered, (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}));
    EXPECT_TRUE(panels.offered.empty());
    EXPECT_EQ(cells().size(), 2u);
}

// A held key repeats its press: the panels' fields and what moves step by
// step (the nudges, the cross-section, the camera) take the repeats; undo,
// redo and the other commands act once per press.
TEST_F(StudioInputTest, HeldKeysRepeatOnlyWhatMovesStepByStep)
{
    const auto shifted = [](float dx) { return V{{3 + dx, 2, 3}, {8 + dx, 2, 8}}; };
    send(ev::down(SDLK_LSHIFT));
    send(ev::held(SDLK_LSHIFT));
    for (SDL_Event e : {ev::down(SDLK_w), ev::held(SDLK_w), ev::held(SDLK_w)})
        send(e);
    EXPECT_EQ(cells(), shifted(-3));
    send(ev::up(SDLK_w));
    send(ev::up(SDLK_LSHIFT));

    for (SDL_Event e : {ev::down(SDLK_z, KMOD_LCTRL), ev::held(SDLK_z, KMOD_LCTRL), ev::held(SDLK_z, KMOD_LCTRL)})
        send(e);
    EXPECT_EQ(cells(), shifted(-2));
    for (SDL_Event e : {ev::down(SDLK_y, KMOD_LCTRL), ev::held(SDLK_y, KMOD_LCTRL)})
        send(e);
    EXPECT_EQ(cells(), shifted(-3));

    for (SDL_Event e : {ev::down(SDLK_KP_PLUS), ev::held(SDLK_KP_PLUS), ev::held(SDLK_KP_PLUS),
                        ev::down(SDLK_KP_MULTIPLY), ev::held(SDLK_KP_MULTIPLY), ev::down(SDLK_d), ev::held(SDLK_d)})
        send(e);
    EXPECT_EQ(studio->cssPos, 11);
    EXPECT_EQ(studio->cssMode, 1);
    EXPECT_EQ(mainCam.vel.x, 1);
    // Every key, repeats too, was offered to the panels' fields.
    EXPECT_EQ(panels.offered.size(), 17u);

    mainCam.mode = 0;
    send(ev::down(SDLK_u));
    send(ev::held(SDLK_u));
    EXPECT_EQ(studio->cView, 3);
}

TEST_F(StudioInputTest, DoubleClickSelectsWheelTurnsKeypadMovesTheSection)
{
    studio->setMode(1);
    send(ev::press(SDL_BUTTON_LEFT, 400, 300));
    send(ev::release(SDL_BUTTON_LEFT, 400, 300, 2));
    EXPECT_EQ(studio->selected.size(), 2u);   // every block of that kind and size

    send(ev::wheel(1));
    EXPECT_EQ(studio->cRot, 1);
    EXPECT_EQ(panels.offered.back(), Uint32(SDL_MOUSEWHEEL));

    setGenDir("Blueprints");
    send(ev::down(SDLK_KP_PLUS));
    EXPECT_EQ(studio->cssPos, 9);
    EXPECT_EQ(generatedFiles(), 0) << "the key is the section's";
    EXPECT_FALSE(quit);
}

// With no studio command on the keypad plus key it generates the test
// faction beside the player's designs, keeping any file of the same name,
// and says what it wrote.
TEST_F(StudioInputTest, KeypadPlusGeneratesOnlyWhileNoCommandHasIt)
{
    setGenDir("Blueprints");
    keyBinds.cssInc.key.key = SDLK_PAGEUP;
    dir.write("Blueprints/T2 0a.print", "%\x05mine!");
    testing::internal::CaptureStdout();
    send(ev::down(SDLK_KP_PLUS));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(studio->cssPos, 8);
    EXPECT_EQ(generatedFiles(), 38);
    EXPECT_EQ(dir.read("Blueprints/T2 0a.print"), "%\x05mine!");
    EXPECT_NE(said.find("wrote Blueprints/T2 Miner 5.print"), std::string::npos) << said;
    EXPECT_NE(said.find("kept Blueprints/T2 0a.print"), std::string::npos) << said;
    EXPECT_NE(said.find("37 designs written, 1 kept"), std::string::npos) << said;

    // A link that loops, in the place of a design, cannot be looked at: it is
    // kept, and the key does not end the studio.
    for (const char* name : {"T2 0a.print", "T2 0b.print"})
        std::filesystem::remove(std::string("Blueprints/") + name);
    std::filesystem::create_symlink("T2 0a.print", "Blueprints/T2 0a.print");
    testing::internal::CaptureStdout();
    send(ev::down(SDLK_KP_PLUS));
    const std::string again = testing::internal::GetCapturedStdout();
    EXPECT_NE(again.find("kept Blueprints/T2 0a.print, it cannot be looked at"), std::string::npos) << again;
    EXPECT_NE(again.find("wrote Blueprints/T2 0b.print"), std::string::npos) << again;
    EXPECT_NE(again.find("1 designs written, 37 kept"), std::string::npos) << again;
}

TEST_F(StudioInputTest, TogglePresentOnlyInFreeLook)
{
    send(ev::down(SDLK_u));
    EXPECT_EQ(studio->cView, 0);
    mainCam.mode = 0;
    send(ev::down(SDLK_u));
    EXPECT_EQ(studio->cView, 3);
    send(ev::down(SDLK_u));
    EXPECT_EQ(studio->cView, 0);
    // In free look the picking ray is the view's centre.
    send(ev::motion(10, 10));
    EXPECT_EQ(glm::vec3(studio->pSpot), glm::vec3(8, 2, 8));
    send(ev::down(SDLK_ESCAPE));
    EXPECT_TRUE(quit);
}
