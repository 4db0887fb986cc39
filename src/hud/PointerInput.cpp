/*
 * Keeps the pointer, drag and press-ownership state that the 3D input loops share, and turns SDL
 * events into camera motion. Each mouse button's press owner is kept in `pressOwners`, so its
 * release can go back to whatever took the press. The key and edge-pan handlers write
 * `mainCam.vel`. `doDragDown`, `doCamMotion` and `doDragUp` bracket a drag, and the motion count
 * kept in `dragging` decides whether a right drag turns the camera.
 */
#include "hud/PointerInput.h"

#include <algorithm>
#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Camera.h"
#include "engine/Cursor.h"
#include "engine/NumericSettings.h"
#include "hud/GameInput.h"
#include "hud/KeyBinding.h"

int dragging = 0;
glm::vec2 lastRay{0.0f};
glm::vec2 dragRay{0.0f};
bool mousePan = false;
bool hasFocus = true;
bool chatBar = false;

namespace {

// Degrees to radians as the camera's projection converts them.
constexpr float kDegree = 0.01745328f;
// Just under pi/2, so the pitch stops short of straight up or straight down.
constexpr float kPitchLimit = 1.570795f;
// A right drag turns the camera once `dragging` passes this.
constexpr int kTurnDrag = 15;

} // namespace

namespace {

// Per SDL button 1 to 32 (index button - 1), what took its press.
std::array<PressOwner, 32> pressOwners{};
static_assert(PressOwner{} == PressOwner::Unseen, "no press is seen before the first");

PressOwner* pressOf(const SDL_Event& e)
{
    // Buttons outside 1..32 have no slot: their presses are not noted, and their releases read as
    // `Unseen`.
    return e.button.button >= 1 && e.button.button <= 32 ? &pressOwners[e.button.button - 1u] : nullptr;
}

} // namespace

bool notePress(const SDL_Event& press, PressOwner taker)
{
    if (PressOwner* p = pressOf(press))
        *p = taker;
    // True for any taker except `View`, `Unseen` included.
    return taker != PressOwner::View;
}

PressOwner releaseOwner(const SDL_Event& release)
{
    PressOwner* p = pressOf(release);
    if (!p)
        return PressOwner::Unseen;
    const PressOwner taker = *p;
    *p = PressOwner::Unseen;
    return taker;
}

void forgetPresses()
{
    pressOwners.fill(PressOwner::Unseen);
}

void resetInput()
{
    forgetPresses();
    chatBar = false;
    dragging = 0;
    dragRay = glm::vec2(0.0f);
    mousePan = false;
    shiftMod = false;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetRelativeMouseMode(SDL_FALSE);
    setCursor(0);
}

void moveKeyDown(const SDL_Event& e)
{
    glm::vec3& vel = mainCam.vel;
    if (isKey(keyBinds.forward, e))
        vel.z = -1;
    if (isKey(keyBinds.backward, e))
        vel.z = 1;
    if (isKey(keyBinds.left, e))
        vel.x = -1;
    if (isKey(keyBinds.right, e))
        vel.x = 1;
    if (isKey(keyBinds.down, e))
        vel.y = -1;
    if (isKey(keyBinds.up, e))
        vel.y = 1;
    // The mode switches once per press, however long the key is held.
    if (isKey(keyBinds.togCam, e) && e.key.repeat == 0)
        mainCam.toggleMode();
    if (isKey(keyBinds.sprint, e))
        mainCam.setSprint(true);
}

void moveKeyUp(const SDL_Event& e)
{
    glm::vec3& vel = mainCam.vel;
    if (isKey(keyBinds.forward, e) || isKey(keyBinds.backward, e))
        vel.z = 0;
    if (isKey(keyBinds.left, e) || isKey(keyBinds.right, e))
        vel.x = 0;
    if (isKey(keyBinds.down, e) || isKey(keyBinds.up, e))
        vel.y = 0;
    if (isKey(keyBinds.sprint, e))
        mainCam.setSprint(false);
}

void checkMousePan(const SDL_Event& e)
{
    const int x = e.motion.x, y = e.motion.y;
    const int xres = intSetting(Setting::XRes);
    const int yres = intSetting(Setting::YRes);
    glm::vec3& vel = mainCam.vel;
    if (mousePan) {
        // Touching a second edge while panning adds nothing.
        if (x > 5 && x < xres - 5 && y > 5 && y < yres - 5) {
            vel = glm::vec3(0.0f);
            mousePan = false;
        }
        return;
    }
    if (!hasFocus)
        return;
    // Several edges can start in one event, so a corner pans on both axes.
    if (y <= 4) {
        vel.z = -1;
        mousePan = true;
    }
    if (y > yres - 5) {
        vel.z = 1;
        mousePan = true;
    }
    if (x > xres - 5) {
        vel.x = 1;
        mousePan = true;
    }
    if (x <= 4) {
        vel.x = -1;
        mousePan = true;
    }
}

void doDragDown(const SDL_Event& e)
{
    if (e.button.button == SDL_BUTTON_LEFT)
        dragging = 1;
    else if (e.button.button == SDL_BUTTON_RIGHT)
        dragging = 2;
}

bool doDragUp(const SDL_Event&)
{
    // A right drag counts 2 plus its pointer-mode motions, so it has turned once it saw 14 motions
    // (2 + 14 = 16 > 15). A left drag (1) never turns.
    const bool turned = dragging > kTurnDrag;
    dragging = 0;
    return turned;
}

void doCamMotion(const SDL_Event& e)
{
    // Only right drags (2 and up) count, and only in pointer mode; in free look (mode 0) every
    // motion turns. Example: the press sets 2, the 13th motion brings it to 15 and is ignored, and
    // the 14th brings it to 16 and turns.
    if (mainCam.mode != 0 && dragging > 1)
        ++dragging;
    if (mainCam.mode != 0 && dragging <= kTurnDrag)
        return;
    const float sensitivity = floatSetting(Setting::Sensitivity);
    const float invert = gameOptions.getBool("INVERT", false) ? -1.0f : 1.0f;
    glm::vec3& angle = mainCam.angle;
    angle.x += float(e.motion.yrel) * invert * sensitivity;
    angle.y += float(e.motion.xrel) * sensitivity;
    angle.x = std::clamp(angle.x, -kPitchLimit, kPitchLimit);
}

void checkGlobalEvents(const SDL_Event& e)
{
    if (e.type != SDL_WINDOWEVENT)
        return;
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        hasFocus = false;
        mainCam.vel = glm::vec3(0.0f);
    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        hasFocus = true;
    }
}

glm::vec3 buildRay(int x, int y)
{
    const int xres = intSetting(Setting::XRes);
    const int yres = intSetting(Setting::YRes);
    const glm::mat4 proj = glm::perspective(floatSetting(Setting::FieldOfView) * kDegree,
                                            float(xres) / float(yres), 1.0f, 5000.0f);
    const glm::vec4 viewport(0.0f, 0.0f, float(xres), float(yres));
    // Window y runs down and GL's runs up, so y is flipped; depth 0.5 picks a point between the
    // near and far planes.
    const glm::vec3 p = glm::unProject(glm::vec3(float(x), float(yres - y), 0.5f), mainCam.getView(), proj,
                                       viewport);
    return glm::normalize(p + mainCam.pos);
}

glm::vec3 cameraForward()
{
    // Putting the row vector on the left yields the negated third row of the view's rotation, the
    // view's -Z in world space. The translation reaches only w, which the vec3 drops.
    return glm::vec3(glm::vec4(0.0f, 0.0f, -1.0f, 0.0f) * mainCam.getView());
}
