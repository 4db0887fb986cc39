#include "hud/GameInput.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/NumericSettings.h"
#include "hud/KeyBinding.h"
#include "hud/PointerInput.h"
#include "world/World.h"

bool shiftMod = false;

namespace {

bool isShiftKey(SDL_Keycode k)
{
    return k == SDLK_LSHIFT || k == SDLK_RSHIFT;
}

// A held key repeats its press: the chat bar's Backspace and the keys that
// act while held (camera motion, path finding off, Shift) take the repeats;
// every command acts once per press.
void onKeyDown(const SDL_Event& e, GameInputTarget& t)
{
    const bool repeat = e.key.repeat != 0;
    if (!repeat) {
        if (e.key.keysym.sym == SDLK_ESCAPE)
            t.toggleMenu();
        if (isKey(keyBinds.incChatMode, e))
            t.hudIncChat();
        if (isKey(keyBinds.togChat, e)) {
            t.hudChat();
            chatBar = !chatBar;
        }
    }
    if (chatBar) {
        if (e.key.keysym.sym == SDLK_BACKSPACE)
            t.hudInput(e);
        return;
    }
    moveKeyDown(e);
    if (isKey(keyBinds.absPath, e))
        t.setPathing(thisPlayer, false);
    if (isShiftKey(e.key.keysym.sym))
        shiftMod = true;
    if (repeat)
        return;
    if (isKey(keyBinds.togUI, e))
        t.toggleUI();
    const int extend = (e.key.keysym.mod & KMOD_SHIFT) ? 1 : 0;
    if (isKey(keyBinds.selAttack, e))
        t.selectMask(2 + extend);
    if (isKey(keyBinds.selRepair, e))
        t.selectMask(4 + extend);
    if (isKey(keyBinds.selHarvest, e))
        t.selectMask(8 + extend);
    if (isKey(keyBinds.selMove, e))
        t.selectMask(16 + extend);
    if (isKey(keyBinds.attack, e))
        t.activateHotkey(3, 1);
    if (isKey(keyBinds.repair, e))
        t.activateHotkey(1, 1);
    if (isKey(keyBinds.harvest, e))
        t.activateHotkey(2, 1);
    if (isKey(keyBinds.stop, e))
        t.activateHotkey(5, 1);
    if (isKey(keyBinds.hold, e))
        t.activateHotkey(9, 1);
    if (isKey(keyBinds.pause, e))
        t.togPause();
    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
    for (int n = 0; n < 8; ++n) {
        if (isKey(keyBinds.build[n], e))
            t.activateHotkey(0, n + 1);
        if (isKey(keyBinds.ctrlGroup[n], e)) {
            if (ctrl)
                t.setCtrlGroup(n);
            else
                t.useCtrlGroup(n);
        }
    }
}

// Key-ups count even while the chat bar is open, so a held key never sticks.
void onKeyUp(const SDL_Event& e, GameInputTarget& t)
{
    moveKeyUp(e);
    if (isKey(keyBinds.absPath, e))
        t.setPathing(thisPlayer, true);
    if (isShiftKey(e.key.keysym.sym)) {
        shiftMod = false;
        t.setCallback(nullptr);
    }
}

void onMotion(const SDL_Event& e, GameInputTarget& t)
{
    const int x = e.motion.x, y = e.motion.y;
    mainCam.mouseLoc = glm::vec2(float(x), float(y));
    t.hudInput(e);
    t.tipBoxInput(e);
    doCamMotion(e);
    const bool pointer = mainCam.mode != 0;
    if (pointer) {
        checkMousePan(e);
        if (dragging == 1) {
            dragRay = glm::vec2(float(x), float(y));
            t.setMDrag(lastRay, dragRay);
        } else if (dragging <= 0) {
            t.preSelect(buildRay(x, y));
        }
    }
    if (!pointer || dragging > 15)
        t.preSelect(cameraForward());
}

// Takes the drag box off the screen, where a left drag drew it.
void endDragBox(GameInputTarget& t)
{
    if (dragRay == glm::vec2(0.0f))
        return;
    dragRay = glm::vec2(0.0f);
    t.setMDrag(lastRay, dragRay);
}

void onButtonDown(const SDL_Event& e, GameInputTarget& t)
{
    // A press over the in-game menu as a frame that may have been on screen
    // showed it (it closed just now) is nobody's: nothing the menu covered is
    // clicked, and its release does nothing.
    if (t.menuSeenAt(glm::ivec2(e.button.x, e.button.y)))
        return;
    // In free look a press only waits for its release.
    if (mainCam.mode == 0) {
        notePress(e, PressOwner::View);
        return;
    }
    // A press the tip box takes is its alone: nothing behind it is clicked.
    if (t.tipBoxInput(e)) {
        notePress(e, PressOwner::TipBox);
        return;
    }
    if (notePress(e, inHudStrip(float(e.button.y)) ? PressOwner::Hud : PressOwner::View)) {
        t.hudInput(e);
        return;
    }
    // A right press takes over a left drag: its box goes with it.
    const bool leftDrag = dragging == 1;
    doDragDown(e);
    if (leftDrag && dragging != 1)
        endDragBox(t);
    lastRay = glm::vec2(float(e.button.x), float(e.button.y));
}

// Ends the drag at the release: one unit at the press point for a click,
// the units inside the box otherwise.
void finishLeftDrag(GameInputTarget& t)
{
    if (dragRay == glm::vec2(0.0f) || isClick(lastRay, dragRay)) {
        t.select(buildRay(int(lastRay.x), int(lastRay.y)));
    } else {
        const int x0 = int(std::min(lastRay.x, dragRay.x)), x1 = int(std::max(lastRay.x, dragRay.x));
        const int y0 = int(std::min(lastRay.y, dragRay.y)), y1 = int(std::max(lastRay.y, dragRay.y));
        const SelectionPlanes p = selectionPlanes(x0, y0, x1, y1);
        t.groupSelect(p.right, p.top, p.bottom, p.left);
    }
    dragRay = glm::vec2(0.0f);
    t.setMDrag(lastRay, dragRay);
}

void onButtonUp(const SDL_Event& e, GameInputTarget& t)
{
    const PressOwner owner = releaseOwner(e);
    if (owner == PressOwner::Unseen)
        return;
    if (owner == PressOwner::TipBox) {
        t.tipBoxInput(e);
        return;
    }
    // Only a left press the game took (outside the strip) selects on release.
    const bool leftDrag = dragging == 1;
    if (doDragUp(e))
        return;
    const bool pointer = mainCam.mode != 0;
    if (e.button.button == SDL_BUTTON_LEFT) {
        const bool overStrip = inHudStrip(float(e.button.y));
        if (e.button.clicks >= 2 && t.hasPreselect() && !overStrip) {
            const SelectionPlanes p = selectionPlanes(0, 0, intSetting(Setting::XRes),
                                                      intSetting(Setting::YRes));
            t.selectType(p.right, p.top, p.bottom, p.left);
        } else if (!pointer) {
            t.select(cameraForward());
        } else if (overStrip) {
            dragRay = glm::vec2(0.0f);
            t.setMDrag(lastRay, dragRay);
            t.hudInput(e);
        } else if (owner == PressOwner::Hud) {
            // The HUD hears the end of its press wherever it lands, so that a
            // card button lets go of it.
            t.hudInput(e);
        } else if (leftDrag) {
            finishLeftDrag(t);
        }
        // Whatever took the release, the box it ends goes (a double click
        // that selected a type, a switch to free look during the drag).
        endDragBox(t);
    } else if (e.button.button == SDL_BUTTON_RIGHT) {
        t.sendAA(pointer ? buildRay(e.button.x, e.button.y) : cameraForward());
    }
}

} // namespace

SelectionPlanes selectionPlanes(int x0, int y0, int x1, int y1)
{
    const glm::vec3 tr = buildRay(x1, y0), br = buildRay(x1, y1);
    const glm::vec3 tl = buildRay(x0, y0), bl = buildRay(x0, y1);
    return {glm::cross(tr, br), glm::cross(tl, tr), glm::cross(br, bl), glm::cross(bl, tl)};
}

bool inHudStrip(float y)
{
    const float xres = float(intSetting(Setting::XRes));
    const float yres = float(intSetting(Setting::YRes));
    return y > yres - floatSetting(Setting::HudHeight) * xres;
}

bool isClick(glm::vec2 press, glm::vec2 end)
{
    const glm::vec2 d = glm::abs(end - press);
    return d.x < 10.0f && d.y < 10.0f;
}

void handleGameEvent(const SDL_Event& e, GameInputTarget& t, bool& quit)
{
    switch (e.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_KEYDOWN: onKeyDown(e, t); break;
    case SDL_KEYUP: onKeyUp(e, t); break;
    case SDL_TEXTINPUT:
        if (chatBar)
            t.hudInput(e);
        break;
    case SDL_MOUSEMOTION: onMotion(e, t); break;
    case SDL_MOUSEBUTTONDOWN: onButtonDown(e, t); break;
    case SDL_MOUSEBUTTONUP: onButtonUp(e, t); break;
    case SDL_MOUSEWHEEL: t.adjustHeightOff(e.wheel.y); break;
    default: break;
    }
}

void gameInput(bool& quit)
{
    GameInputTarget& target = worldInputTarget();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        checkGlobalEvents(e);
        handleGameEvent(e, target, quit);
    }
}
