/*
 * Tests the pointer-input functions through the globals they share: mainCam, mousePan, hasFocus
 * and dragging. They cover edge panning, turning by right-drag and by free look, movement keys and
 * focus loss, and buildRay's picking rays. The fixture fixes the window at 800 × 600, so the edge
 * bands and pixel rays have known numbers.
 */
#include "hud/PointerInput.h"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "support/InputEvents.h"

namespace {

class PointerInput : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        windowSize(800, 600);
    }
};

// A right or left drag in pointer mode: press, `moves` motions of xrel 10,
// release; the yaw after each motion goes to `yaws`.
bool drag(Uint8 which, int moves, std::vector<float>& yaws)
{
    // Press and release at the centre; doDragUp's result tells whether the drag counted as a turn.
    doDragDown(ev::press(which, 400, 300));
    for (int i = 0; i < moves; ++i) {
        doCamMotion(ev::motion(400, 300, 10, 0));
        yaws.push_back(mainCam.angle.y);
    }
    return doDragUp(ev::release(which, 400, 300));
}

float angleBetween(glm::vec3 a, glm::vec3 b)
{
    return std::acos(glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

} // namespace

TEST_F(PointerInput, EdgePanningStartsAndStopsAtItsBands)
{
    struct Case {
        const char* name;
        bool focus;
        bool forwardHeld;
        std::vector<glm::ivec2> moves;
        glm::vec3 vel;
        bool pan;
    };
    const Case cases[] = {
        {"left edge pans left", true, false, {{4, 300}}, {-1, 0, 0}, true},
        {"x 5 keeps panning", true, false, {{4, 300}, {5, 300}}, {-1, 0, 0}, true},
        {"x 6 stops it and the held key's motion", true, true, {{4, 300}, {6, 300}}, {0, 0, 0}, false},
        {"unfocused: nothing", false, false, {{4, 300}}, {0, 0, 0}, false},
        {"x 796 pans right", true, false, {{796, 300}}, {1, 0, 0}, true},
        {"x 795 starts nothing", true, false, {{795, 300}}, {0, 0, 0}, false},
        {"x 795 keeps it", true, false, {{796, 300}, {795, 300}}, {1, 0, 0}, true},
        {"x 794 stops it", true, false, {{796, 300}, {794, 300}}, {0, 0, 0}, false},
        {"a corner starts two axes", true, false, {{0, 0}}, {-1, 0, -1}, true},
        {"y 596 pans back", true, false, {{400, 596}}, {0, 0, 1}, true},
        {"a second edge adds nothing", true, false, {{4, 300}, {4, 0}}, {-1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        // Velocity and mousePan are reset so that one case cannot carry into the next.
        mainCam.vel = glm::vec3(0.0f);
        mousePan = false;
        hasFocus = c.focus;
        if (c.forwardHeld)
            moveKeyDown(ev::down(SDLK_w));
        for (glm::ivec2 m : c.moves)
            checkMousePan(ev::motion(m.x, m.y));
        EXPECT_EQ(mainCam.vel, c.vel) << c.name;
        EXPECT_EQ(mousePan, c.pan) << c.name;
    }
}

TEST_F(PointerInput, ARightDragTurnsFromItsFourteenthMotion)
{
    std::vector<float> yaws;
    // 13 motions turn nothing, leave dragging at 0 and doDragUp returns false. With 14 motions
    // only the 14th turns: 10 pixels of xrel give 0.05 of yaw, 0.005 per pixel, and pitch stays 0.
    // A left drag never turns.
    EXPECT_FALSE(drag(SDL_BUTTON_RIGHT, 13, yaws));
    EXPECT_EQ(mainCam.angle.y, 0.0f);
    EXPECT_EQ(dragging, 0);

    yaws.clear();
    EXPECT_TRUE(drag(SDL_BUTTON_RIGHT, 14, yaws));
    EXPECT_EQ(yaws[12], 0.0f);
    EXPECT_FLOAT_EQ(yaws[13], 0.05f);
    EXPECT_EQ(mainCam.angle.x, 0.0f);

    mainCam.angle = glm::vec3(0.0f);
    yaws.clear();
    EXPECT_FALSE(drag(SDL_BUTTON_LEFT, 50, yaws));
    EXPECT_EQ(mainCam.angle.y, 0.0f);
    EXPECT_EQ(dragging, 0);
}

TEST_F(PointerInput, FreeLookTurnsOnEveryMotionWithinThePitchLimit)
{
    // Mode 0 is free look, where every motion turns: three motions of (10, 10) give 0.15 of yaw
    // and of pitch.
    mainCam.mode = 0;
    for (int i = 0; i < 3; ++i)
        doCamMotion(ev::motion(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(mainCam.angle.y, 0.15f);
    EXPECT_FLOAT_EQ(mainCam.angle.x, 0.15f);

    // INVERT flips the pitch only.
    mainCam.angle = glm::vec3(0.0f, 0.0f, 0.25f);
    gameOptions.setString("INVERT", "true");
    doCamMotion(ev::motion(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(mainCam.angle.x, -0.05f);
    EXPECT_FLOAT_EQ(mainCam.angle.y, 0.05f);
    EXPECT_EQ(mainCam.angle.z, 0.25f);  // roll untouched

    // A huge yrel either way clamps the pitch to ±1.570795.
    doCamMotion(ev::motion(0, 0, 0, -100000));
    EXPECT_EQ(mainCam.angle.x, 1.570795f);
    doCamMotion(ev::motion(0, 0, 0, 100000));
    EXPECT_EQ(mainCam.angle.x, -1.570795f);
}

TEST_F(PointerInput, KeysMoveAndReleasesStopEachAxis)
{
    // S after W sets z to +1. Releasing W then zeroes z even with S still held, so a key-up clears
    // its whole axis.
    moveKeyDown(ev::down(SDLK_w));
    EXPECT_EQ(mainCam.vel.z, -1);
    moveKeyDown(ev::down(SDLK_s));
    EXPECT_EQ(mainCam.vel.z, 1);
    moveKeyUp(ev::up(SDLK_w));
    EXPECT_EQ(mainCam.vel.z, 0);

    moveKeyDown(ev::down(SDLK_a));
    moveKeyDown(ev::down(SDLK_SPACE));
    moveKeyDown(ev::down(SDLK_LSHIFT));
    EXPECT_EQ(mainCam.vel, glm::vec3(-1, 1, 0));
    EXPECT_TRUE(mainCam.sprint);
    moveKeyUp(ev::up(SDLK_LSHIFT));
    EXPECT_FALSE(mainCam.sprint);

    // Losing focus stops the camera; the later key-up keeps it stopped.
    moveKeyDown(ev::down(SDLK_w));
    // Losing focus zeroes all velocity. The later key-up of W must not give motion back.
    checkGlobalEvents(ev::window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(hasFocus);
    EXPECT_EQ(mainCam.vel, glm::vec3(0.0f));
    moveKeyUp(ev::up(SDLK_w));
    EXPECT_EQ(mainCam.vel, glm::vec3(0.0f));
    checkGlobalEvents(ev::window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(hasFocus);
}

TEST_F(PointerInput, RaysRunThroughTheirPixels)
{
    const struct {
        glm::vec3 pos, angle;
    } poses[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, -5, 3}, {0.3f, 1.2f, 0}},
        {{-50, 20, 7}, {-1.2f, -2.5f, 0.1f}},
    };
    // 67 degrees of field of view in radians, matching the projection that the expected rays are
    // built from.
    const float fov = 67.0f * 0.01745328f;
    const glm::mat4 proj = glm::perspective(fov, 800.0f / 600.0f, 1.0f, 5000.0f);
    const glm::vec4 viewport(0, 0, 800, 600);
    for (const auto& p : poses) {
        mainCam.pos = p.pos;
        mainCam.angle = p.angle;
        mainCam.updateView();
        const glm::vec3 forward = cameraForward();
        EXPECT_NEAR(glm::length(forward), 1.0f, 1e-5f);
        EXPECT_LT(angleBetween(buildRay(400, 300), forward), 1e-3f);
        // The top edge lies half the field of view above the centre.
        EXPECT_NEAR(angleBetween(buildRay(400, 0), forward), fov / 2, 1e-3f);
        for (glm::ivec2 c : {glm::ivec2(0, 0), glm::ivec2(800, 0), glm::ivec2(0, 600), glm::ivec2(800, 600)}) {
            // unProject counts window y from the bottom, so the top-left pixel row c.y maps to 600
            // - c.y.
            const glm::vec3 far = glm::unProject(glm::vec3(c.x, 600 - c.y, 0.5f), mainCam.getView(), proj, viewport);
            const glm::vec3 expected = glm::normalize(far + mainCam.pos);
            const glm::vec3 ray = buildRay(c.x, c.y);
            EXPECT_NEAR(glm::length(ray), 1.0f, 1e-5f);
            EXPECT_LT(angleBetween(ray, expected), 1e-4f) << c.x << "," << c.y;
        }
    }
    // The centre ray of the first pose looks down -z.
    mainCam = Camera();
    mainCam.updateView();
    EXPECT_LT(angleBetween(buildRay(400, 300), glm::vec3(0, 0, -1)), 1e-4f);
}
