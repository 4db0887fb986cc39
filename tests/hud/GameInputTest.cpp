/*
 * Tests that feed synthetic SDL events through handleGameEvent into a Recorder, a GameInputTarget
 * that logs each callback as a string and keeps the directions and selection planes it was given.
 * The GameInput fixture fixes a 1024 x 768 window and sets thisPlayer to 1 for the test's length.
 * Input state kept between events, such as dragging, dragRay, mousePan, chatBar, shiftMod and
 * mainCam, is global and survives from one run to the next. Table-driven tests therefore call
 * resetInput before each case, and tests then check both the recorded calls and that global state.
 */
#include "hud/GameInput.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/InputEvents.h"
#include "world/World.h"

namespace {

// Turns an event into the short label used in recorded call strings: key-downs carry the SDL key
// name and text events their text. Key-ups, wheel events and anything else unlisted become
// "other".
std::string eventName(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN: return std::string("key ") + SDL_GetKeyName(e.key.keysym.sym);
    case SDL_TEXTINPUT: return std::string("text ") + e.text.text;
    case SDL_MOUSEMOTION: return "motion";
    case SDL_MOUSEBUTTONDOWN: return "press";
    case SDL_MOUSEBUTTONUP: return "release";
    default: return "other";
    }
}

// Formats a point as "x,y", truncating each coordinate toward zero; (109.7, 91.2) gives "109,91".
std::string pt(glm::vec2 p)
{
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

/** Writes down every call, with the directions and planes it was given. */
class Recorder : public GameInputTarget {
public:
    void toggleMenu() override { add("toggleMenu"); }
    void hudIncChat() override { add("hudIncChat"); }
    void hudChat() override { add("hudChat"); }
    void hudInput(const SDL_Event& e) override { add("hudInput(" + eventName(e) + ")"); }
    void setPathing(int p, bool on) override
    {
        add("setPathing(" + std::to_string(p) + (on ? ",true)" : ",false)"));
    }
    void toggleUI() override { add("toggleUI"); }
    void selectMask(int m) override { add("selectMask(" + std::to_string(m) + ")"); }
    void activateHotkey(int t, int i) override
    {
        add("activateHotkey(" + std::to_string(t) + "," + std::to_string(i) + ")");
    }
    void togPause() override { add("togPause"); }
    void setCtrlGroup(int g) override { add("setCtrlGroup(" + std::to_string(g) + ")"); }
    void useCtrlGroup(int g) override { add("useCtrlGroup(" + std::to_string(g) + ")"); }
    // Records only whether an ability was armed or cleared, not which one.
    void setCallback(Ability* a) override { add(a ? "setCallback(armed)" : "setCallback(null)"); }
    void preSelect(glm::vec3 d) override
    {
        add("preSelect");
        dirs.push_back(d);
    }
    // The test chooses whether the pointer is over something selectable; the double-click cases
    // only reach selectType when this is true.
    bool hasPreselect() override { return hover; }
    void setMDrag(glm::vec2 a, glm::vec2 b) override { add("setMDrag(" + pt(a) + ";" + pt(b) + ")"); }
    void select(glm::vec3 d) override
    {
        add("select");
        dirs.push_back(d);
    }
    void selectType(glm::vec3 r, glm::vec3 t, glm::vec3 b, glm::vec3 l) override
    {
        add("selectType");
        planes.push_back({r, t, b, l});
    }
    void groupSelect(glm::vec3 r, glm::vec3 t, glm::vec3 b, glm::vec3 l) override
    {
        add("groupSelect");
        planes.push_back({r, t, b, l});
    }
    void sendAA(glm::vec3 d) override
    {
        add("sendAA");
        dirs.push_back(d);
    }
    void adjustHeightOff(int s) override { add("adjustHeightOff(" + std::to_string(s) + ")"); }
    // Always returns false, so the tip box never consumes an event and the handler goes on to the
    // game's own handling.
    bool tipBoxInput(const SDL_Event& e) override
    {
        add("tipBox(" + eventName(e) + ")");
        return false;
    }
    // True only for points strictly left of and above menuSeen. With menu (300,200), (100,100) is
    // inside but (300,100) is not. With the default (0,0), no point with non-negative coordinates
    // counts.
    bool menuSeenAt(glm::ivec2 w) override { return w.x < menuSeen.x && w.y < menuSeen.y; }

    // The calls, less those every motion makes (the HUD, the tip box and
    // the hover pick) unless `everything`.
    std::vector<std::string> calls;
    // Every call in order, unfiltered; the motion test uses it to see the calls that calls drops.
    std::vector<std::string> all;
    // Directions given to preSelect, select and sendAA, in call order.
    std::vector<glm::vec3> dirs;
    // Planes given to selectType and groupSelect, in call order.
    std::vector<SelectionPlanes> planes;
    bool hover = false;
    glm::ivec2 menuSeen{0};   // the in-game menu may be on screen left of and above this

private:
    // Every call goes into all; only those outside everyMotion also go into calls.
    void add(const std::string& c)
    {
        all.push_back(c);
        static const std::set<std::string> everyMotion = {"hudInput(motion)", "tipBox(motion)", "preSelect",
                                                          "tipBox(press)"};
        if (!everyMotion.count(c))
            calls.push_back(c);
    }
};

using Calls = std::vector<std::string>;

// Fixture that fixes the window size and the local player, and runs event lists through a fresh
// Recorder.
class GameInput : public InputTest {
protected:
    // The window size sets the measures the tests rely on, such as the HUD strip edge at 665.6 and
    // the whole-window box 0,0,1024,768.
    void SetUp() override
    {
        InputTest::SetUp();
        windowSize(1024, 768);
        savedPlayer = thisPlayer;
        thisPlayer = 1;
    }
    void TearDown() override
    {
        // Restores the player before the base teardown, the reverse of the order SetUp used.
        thisPlayer = savedPlayer;
        InputTest::TearDown();
    }

    // Each call starts a new Recorder, but global input state carries over from earlier runs. A
    // run may therefore finish what an earlier run began, such as a drag's release.
    Recorder run(const std::vector<SDL_Event>& events, bool hover = false, glm::ivec2 menuSeen = glm::ivec2(0))
    {
        Recorder r;
        r.hover = hover;
        r.menuSeen = menuSeen;
        for (const SDL_Event& e : events)
            handleGameEvent(e, r, quit);
        return r;
    }

    // A left drag from `from` to `to` in pointer mode.
    static std::vector<SDL_Event> leftDrag(glm::ivec2 from, glm::ivec2 to)
    {
        return {ev::press(SDL_BUTTON_LEFT, from.x, from.y), ev::motion(to.x, to.y),
                ev::release(SDL_BUTTON_LEFT, to.x, to.y)};
    }
    // Right press at (500,300), then `moves` motions each with relative movement (1,0), then a
    // release at (520,300). The cases show 13 such motions still send a command and 14 do not.
    static std::vector<SDL_Event> rightDrag(int moves)
    {
        std::vector<SDL_Event> events = {ev::press(SDL_BUTTON_RIGHT, 500, 300)};
        for (int i = 0; i < moves; ++i)
            events.push_back(ev::motion(500 + i, 300, 1, 0));
        events.push_back(ev::release(SDL_BUTTON_RIGHT, 520, 300));
        return events;
    }

    // Compares each of the four normals exactly, since the planes under test come from identical
    // inputs.
    static void expectSame(const SelectionPlanes& a, const SelectionPlanes& b)
    {
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.bottom, b.bottom);
        EXPECT_EQ(a.left, b.left);
    }

    // Set by handleGameEvent on SDL_QUIT and shared by every run in a test.
    bool quit = false;
    int savedPlayer = 0;
};

} // namespace

TEST_F(GameInput, TheMeasures)
{
    // 1024 x 768: the strip starts below 768 - 0.1 x 1024 = 665.6.
    EXPECT_FALSE(inHudStrip(665));
    // 666 is past 665.6, so it is in the strip.
    EXPECT_TRUE(inHudStrip(666));
    // An offset of 9 on each axis, even in opposite directions, is still a click; 10 on either
    // axis is not.
    EXPECT_TRUE(isClick({100, 100}, {109, 91}));
    EXPECT_FALSE(isClick({100, 100}, {110, 100}));
    EXPECT_FALSE(isClick({100, 100}, {100, 90}));

    // The planes of a box face into it: a ray through its middle lies on
    // the inner side of all four, one outside a side does not.
    mainCam.angle = glm::vec3(0.4f, 0.7f, 0.0f);
    // An off-axis camera pose, so the plane checks do not hold only by symmetry.
    mainCam.pos = glm::vec3(-30, -12, -40);
    mainCam.updateView();
    // A box from (100,100) to (300,200) whose middle is (200,150). The test rays below step past
    // one side each: x 350 > 300, y 50 < 100, y 250 > 200 and x 50 < 100.
    const SelectionPlanes p = selectionPlanes(100, 100, 300, 200);
    const glm::vec3 inside = buildRay(200, 150);
    for (glm::vec3 n : {p.right, p.top, p.bottom, p.left})
        EXPECT_GT(glm::dot(n, inside), 0.0f);
    EXPECT_LT(glm::dot(p.right, buildRay(350, 150)), 0.0f);
    EXPECT_LT(glm::dot(p.top, buildRay(200, 50)), 0.0f);
    EXPECT_LT(glm::dot(p.bottom, buildRay(200, 250)), 0.0f);
    EXPECT_LT(glm::dot(p.left, buildRay(50, 150)), 0.0f);
}

TEST_F(GameInput, PointerSequences)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        Calls calls;
        bool hover = false;
        glm::ivec2 menuSeen{0};
    };
    // The in-game menu, closed just now, over the top left corner.
    const glm::ivec2 menu(300, 200);
    // Each case lists the filtered calls it expects. hover feeds hasPreselect and menuSeen feeds
    // menuSeenAt, which marks where the menu may have been.
    const Case cases[] = {
        {"a click selects at the press", leftDrag({100, 100}, {109, 109}),
         {"setMDrag(100,100;109,109)", "select", "setMDrag(100,100;0,0)"}},
        {"10 pixels make a box", leftDrag({100, 100}, {110, 100}),
         {"setMDrag(100,100;110,100)", "groupSelect", "setMDrag(100,100;0,0)"}},
        {"a drag ending over the strip selects nothing", leftDrag({100, 100}, {100, 700}),
         {"setMDrag(100,100;100,700)", "setMDrag(100,100;0,0)", "hudInput(release)"}},
        {"a right press over the strip goes to the HUD, its release commands",
         {ev::press(SDL_BUTTON_RIGHT, 100, 700), ev::release(SDL_BUTTON_RIGHT, 100, 700)},
         {"hudInput(press)", "sendAA"}},
        {"a right drag that turned sends nothing", rightDrag(14), {}},
        {"a shorter right drag sends", rightDrag(13), {"sendAA"}},
        {"a double click on a unit selects its type",
         {ev::press(SDL_BUTTON_LEFT, 200, 200), ev::release(SDL_BUTTON_LEFT, 200, 200),
          ev::press(SDL_BUTTON_LEFT, 200, 200, 2), ev::release(SDL_BUTTON_LEFT, 200, 200, 2)},
         {"select", "setMDrag(200,200;0,0)", "selectType"}, true},
        {"a right press ends a left drag and its box",
         {ev::press(SDL_BUTTON_LEFT, 100, 100), ev::motion(150, 150), ev::press(SDL_BUTTON_RIGHT, 150, 150),
          ev::release(SDL_BUTTON_RIGHT, 150, 150), ev::release(SDL_BUTTON_LEFT, 150, 150)},
         {"setMDrag(100,100;150,150)", "setMDrag(100,100;0,0)", "sendAA"}},
        {"a double click that selects a type ends the box it moved",
         {ev::press(SDL_BUTTON_LEFT, 200, 200, 2), ev::motion(205, 205), ev::release(SDL_BUTTON_LEFT, 205, 205, 2)},
         {"setMDrag(200,200;205,205)", "selectType", "setMDrag(200,200;0,0)"}, true},
        {"a double click on open ground is a click",
         {ev::press(SDL_BUTTON_LEFT, 200, 200, 2), ev::release(SDL_BUTTON_LEFT, 200, 200, 2)},
         {"select", "setMDrag(200,200;0,0)"}},
        {"a press over the strip released above it selects nothing; the HUD hears the release",
         {ev::press(SDL_BUTTON_LEFT, 300, 700), ev::release(SDL_BUTTON_LEFT, 300, 300)},
         {"hudInput(press)", "hudInput(release)"}},
        {"the wheel", {ev::wheel(2), ev::wheel(-1)}, {"adjustHeightOff(2)", "adjustHeightOff(-1)"}},
        {"releases of presses the game never saw (a menu's, before the game began)",
         {ev::release(SDL_BUTTON_RIGHT, 500, 300), ev::release(SDL_BUTTON_LEFT, 100, 700),
          ev::release(SDL_BUTTON_LEFT, 200, 200, 2)},
         {}, true},
        {"a click where the closed menu may still have been on screen is nobody's", leftDrag({100, 100}, {109, 109}),
         {}, false, menu},
        {"so are a right click and a double click on a unit there",
         {ev::press(SDL_BUTTON_RIGHT, 100, 100), ev::release(SDL_BUTTON_RIGHT, 100, 100),
          ev::press(SDL_BUTTON_LEFT, 200, 150, 2), ev::release(SDL_BUTTON_LEFT, 200, 150, 2)},
         {}, true, menu},
        {"beside it the game takes the click", leftDrag({300, 100}, {309, 109}),
         {"setMDrag(300,100;309,109)", "select", "setMDrag(300,100;0,0)"}, false, menu},
    };
    // resetInput, a zeroed lastRay and a level camera make each case independent of the one
    // before.
    for (const Case& c : cases) {
        resetInput();
        lastRay = glm::vec2(0.0f);
        mainCam.angle = glm::vec3(0.0f);
        mainCam.updateView();
        const Recorder r = run(c.events, c.hover, c.menuSeen);
        EXPECT_EQ(r.calls, c.calls) << c.name;
        // Every sequence must finish with no drag under way and the drag point cleared, including
        // those cut short by a right press or by the menu area.
        EXPECT_EQ(dragging, 0) << c.name;
        EXPECT_EQ(dragRay, glm::vec2(0.0f)) << c.name;
    }
}

TEST_F(GameInput, SelectionsTakeTheirRaysAndPlanes)
{
    // The click's one direction is the ray at the press point (100,100), not at the release
    // (109,109).
    Recorder r = run(leftDrag({100, 100}, {109, 109}));
    ASSERT_EQ(r.dirs.size(), 1u);  // a left drag hovers nothing
    EXPECT_EQ(r.dirs.back(), buildRay(100, 100));

    // A drag from (130,300) to (100,250) yields the same planes as the box ordered from its
    // smaller corner, (100,250) to (130,300).
    r = run(leftDrag({130, 300}, {100, 250}));
    ASSERT_EQ(r.planes.size(), 1u);
    expectSame(r.planes[0], selectionPlanes(100, 250, 130, 300));

    // A double click over a selectable unit with no motion records only selectType, with planes
    // spanning the whole window.
    r = run({ev::press(SDL_BUTTON_LEFT, 5, 5, 2), ev::release(SDL_BUTTON_LEFT, 5, 5, 2)}, true);
    ASSERT_EQ(r.calls, Calls{"selectType"});
    expectSame(r.planes[0], selectionPlanes(0, 0, 1024, 768));

    // A right press in the strip (y 700) released at (640,200) commands along the ray at the
    // release point.
    r = run({ev::press(SDL_BUTTON_RIGHT, 600, 700), ev::release(SDL_BUTTON_RIGHT, 640, 200)});
    ASSERT_EQ(r.dirs.size(), 1u);
    EXPECT_EQ(r.dirs[0], buildRay(640, 200));
}

TEST_F(GameInput, MotionHoversDragsAndPans)
{
    Recorder r = run({ev::motion(300, 200)});
    // A plain motion reaches the HUD, then the tip box, then the hover pick; all is checked
    // because calls filters these out.
    EXPECT_EQ(r.all, (Calls{"hudInput(motion)", "tipBox(motion)", "preSelect"}));
    EXPECT_EQ(r.dirs[0], buildRay(300, 200));
    EXPECT_EQ(mainCam.mouseLoc, glm::vec2(300, 200));

    // A left drag moves the box and picks nothing.
    r = run({ev::press(SDL_BUTTON_LEFT, 300, 200), ev::motion(320, 230)});
    // The press reaches the tip box first. While the left button is held, motion moves the box
    // with setMDrag instead of picking.
    EXPECT_EQ(r.all, (Calls{"tipBox(press)", "hudInput(motion)", "tipBox(motion)", "setMDrag(300,200;320,230)"}));
    EXPECT_EQ(dragRay, glm::vec2(320, 230));
    // Ends the drag so the edge check below starts from no drag.
    run({ev::release(SDL_BUTTON_LEFT, 320, 230)});

    // The window edge pans.
    run({ev::motion(1022, 300)});
    EXPECT_TRUE(mousePan);
    EXPECT_EQ(mainCam.vel.x, 1);
}

TEST_F(GameInput, KeySequences)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        Calls calls;
    };
    // Ctrl with F1 to F8 stores groups 0 to 7 and F-keys alone recall them. h, j, k and l pick
    // masks 2, 4, 8 and 16, and either Shift adds 1, giving 3 and 17. In the held-key case, two
    // Return presses open and then close the bar, and the repeats in between do nothing.
    const Case cases[] = {
        {"control groups", {ev::down(SDLK_F1, KMOD_LCTRL), ev::down(SDLK_F1), ev::down(SDLK_F8, KMOD_RCTRL)},
         {"setCtrlGroup(0)", "useCtrlGroup(0)", "setCtrlGroup(7)"}},
        {"selection masks",
         {ev::down(SDLK_h), ev::down(SDLK_j), ev::down(SDLK_k), ev::down(SDLK_l), ev::down(SDLK_h, KMOD_LSHIFT),
          ev::down(SDLK_l, KMOD_RSHIFT)},
         {"selectMask(2)", "selectMask(4)", "selectMask(8)", "selectMask(16)", "selectMask(3)", "selectMask(17)"}},
        {"ability hotkeys",
         {ev::down(SDLK_q), ev::down(SDLK_y), ev::down(SDLK_i), ev::down(SDLK_o), ev::down(SDLK_m), ev::down(SDLK_3),
          ev::down(SDLK_1)},
         {"activateHotkey(3,1)", "activateHotkey(1,1)", "activateHotkey(2,1)", "activateHotkey(5,1)",
          "activateHotkey(9,1)", "activateHotkey(0,3)", "activateHotkey(0,1)"}},
        {"path finding off while left Alt is held", {ev::down(SDLK_LALT), ev::up(SDLK_LALT)},
         {"setPathing(1,false)", "setPathing(1,true)"}},
        {"Shift released disarms", {ev::down(SDLK_RSHIFT), ev::up(SDLK_RSHIFT)}, {"setCallback(null)"}},
        {"menu, chat mode, interface, pause",
         {ev::down(SDLK_ESCAPE), ev::down(SDLK_F15), ev::down(SDLK_u), ev::down(SDLK_LEFTBRACKET)},
         {"toggleMenu", "hudIncChat", "toggleUI", "togPause"}},
        {"text without the chat bar", {ev::text("x"), ev::down(SDLK_BACKSPACE)}, {}},
        {"a held key's command acts once per press",
         {ev::down(SDLK_o), ev::held(SDLK_o), ev::held(SDLK_o), ev::down(SDLK_1), ev::held(SDLK_1),
          ev::down(SDLK_ESCAPE), ev::held(SDLK_ESCAPE), ev::down(SDLK_F2), ev::held(SDLK_F2), ev::down(SDLK_h),
          ev::held(SDLK_h), ev::down(SDLK_u), ev::held(SDLK_u), ev::down(SDLK_LEFTBRACKET),
          ev::held(SDLK_LEFTBRACKET), ev::down(SDLK_RETURN), ev::held(SDLK_RETURN), ev::down(SDLK_RETURN)},
         {"activateHotkey(5,1)", "activateHotkey(0,1)", "toggleMenu", "useCtrlGroup(1)", "selectMask(2)",
          "toggleUI", "togPause", "hudChat", "hudChat"}},
    };
    for (const Case& c : cases) {
        resetInput();
        EXPECT_EQ(run(c.events).calls, c.calls) << c.name;
        // Every case ends with the chat bar closed, including the one that presses Return twice.
        EXPECT_FALSE(chatBar) << c.name;
    }
}

// Held, the camera keys go on moving the camera (a repeat after the focus
// came back starts it again) and Backspace goes on erasing in the chat bar;
// the camera switches mode once per press.
TEST_F(GameInput, HeldKeysThatActWhileHeld)
{
    // A repeat alone, with no key-down before it, still moves the camera.
    run({ev::held(SDLK_w)});
    EXPECT_EQ(mainCam.vel.z, -1);
    testing::internal::CaptureStdout();   // no window takes the relative mouse
    run({ev::down(SDLK_TAB), ev::held(SDLK_TAB)});
    testing::internal::GetCapturedStdout();
    // The held repeat of Tab does not switch the mode a second time.
    EXPECT_EQ(mainCam.mode, 0);
    // Return opens the bar; Backspace then reaches the HUD both on its press and on its repeat.
    const Recorder r = run({ev::down(SDLK_RETURN), ev::down(SDLK_BACKSPACE), ev::held(SDLK_BACKSPACE)});
    EXPECT_EQ(r.calls, (Calls{"hudChat", "hudInput(key Backspace)", "hudInput(key Backspace)"}));
}

TEST_F(GameInput, ShiftKeysSetTheQueueModifierWhateverTheBindings)
{
    run({ev::down(SDLK_LSHIFT)});
    EXPECT_TRUE(shiftMod);
    EXPECT_TRUE(mainCam.sprint);  // left Shift is also the sprint key
    run({ev::up(SDLK_LSHIFT)});
    EXPECT_FALSE(shiftMod);
    EXPECT_FALSE(mainCam.sprint);

    // With sprint bound elsewhere, the Shift keys still set the queue modifier.
    keyBinds.sprint.key.key = SDLK_v;
    run({ev::down(SDLK_RSHIFT)});
    EXPECT_TRUE(shiftMod);
    run({ev::up(SDLK_RSHIFT), ev::down(SDLK_LSHIFT, KMOD_LSHIFT)});
    EXPECT_TRUE(shiftMod);
}

TEST_F(GameInput, TheChatBarTakesTheKeyboard)
{
    // With the bar open, w and q neither move the camera nor fire a hotkey. Backspace and text go
    // to the HUD, while Escape still opens the menu.
    Recorder r = run({ev::down(SDLK_RETURN), ev::down(SDLK_w), ev::down(SDLK_q), ev::down(SDLK_BACKSPACE),
                      ev::text("hi"), ev::down(SDLK_ESCAPE)});
    EXPECT_EQ(r.calls, (Calls{"hudChat", "hudInput(key Backspace)", "hudInput(text hi)", "toggleMenu"}));
    EXPECT_TRUE(chatBar);
    EXPECT_EQ(mainCam.vel, glm::vec3(0.0f));

    // A key held when the bar opened still stops on its release.
    chatBar = false;
    // w is pressed before Return opens the bar, so the camera is already moving when the bar takes
    // the keyboard.
    run({ev::down(SDLK_w), ev::down(SDLK_RETURN)});
    EXPECT_EQ(mainCam.vel.z, -1);
    run({ev::up(SDLK_w)});
    EXPECT_EQ(mainCam.vel.z, 0);

    // Return again closes it and sends the line.
    r = run({ev::down(SDLK_RETURN), ev::down(SDLK_q)});
    EXPECT_EQ(r.calls, (Calls{"hudChat", "activateHotkey(3,1)"}));
    EXPECT_FALSE(chatBar);
}

TEST_F(GameInput, FreeLookActsAlongTheForward)
{
    mainCam.mode = 0;
    mainCam.angle = glm::vec3(0.2f, 1.0f, 0.0f);
    mainCam.updateView();
    const glm::vec3 forward = cameraForward();
    // In mode 0, clicks act along the camera's forward, not the pointer ray. Even a right press in
    // the strip goes straight to sendAA with no HUD or tip-box call, and no drag box is drawn.
    Recorder r = run({ev::press(SDL_BUTTON_LEFT, 100, 100), ev::release(SDL_BUTTON_LEFT, 100, 100),
                      ev::press(SDL_BUTTON_RIGHT, 100, 700), ev::release(SDL_BUTTON_RIGHT, 100, 700),
                      ev::wheel(1)});
    EXPECT_EQ(r.all, (Calls{"select", "sendAA", "adjustHeightOff(1)"}));
    EXPECT_EQ(r.dirs, (std::vector<glm::vec3>{forward, forward}));

    // Motion turns the camera and hovers along the view the frame began
    // with (the camera rebuilds its view once a frame).
    r = run({ev::motion(10, 10, 20, 0)});
    // A relative motion of 20 pixels turns angle.y from 1.0 to 1.1, which is 0.005 per pixel.
    EXPECT_FLOAT_EQ(mainCam.angle.y, 1.1f);
    EXPECT_EQ(r.calls, Calls{});
    ASSERT_EQ(r.dirs.size(), 1u);
    // The hover still uses the forward computed before the turn, because the view is only rebuilt
    // by updateView.
    EXPECT_EQ(r.dirs[0], forward);
    EXPECT_FALSE(mousePan);  // no edge panning in free look

    EXPECT_FALSE(quit);
    SDL_Event q{};
    q.type = SDL_QUIT;
    run({q});
    EXPECT_TRUE(quit);
}

TEST_F(GameInput, ANewGameForgetsTheLastOnesInput)
{
    // Shift held, a left drag from (50,50) that ends at the left edge (0,300) to start panning,
    // then Return to open the bar. This leaves every kind of state that resetInput must clear.
    run({ev::down(SDLK_LSHIFT), ev::press(SDL_BUTTON_LEFT, 50, 50), ev::motion(90, 90), ev::motion(0, 300),
         ev::down(SDLK_RETURN)});
    ASSERT_TRUE(chatBar);
    ASSERT_TRUE(shiftMod);
    // The left button is still down, so the drag is still under way.
    ASSERT_EQ(dragging, 1);
    ASSERT_TRUE(mousePan);
    resetInput();
    EXPECT_FALSE(chatBar);
    EXPECT_FALSE(shiftMod);
    EXPECT_EQ(dragging, 0);
    EXPECT_EQ(dragRay, glm::vec2(0.0f));
    EXPECT_FALSE(mousePan);
    // Return now opens the bar, as the HUD does.
    EXPECT_EQ(run({ev::down(SDLK_RETURN)}).calls, Calls{"hudChat"});
    EXPECT_TRUE(chatBar);
}
