#include "editors/StudioInput.h"

#include <filesystem>
#include <iostream>
#include <string>

#include <glm/glm.hpp>

#include "editors/Studio.h"
#include "engine/Camera.h"
#include "engine/NumericSettings.h"
#include "hud/GameInput.h"
#include "hud/KeyBinding.h"
#include "hud/PointerInput.h"
#include "units/BluePrint.h"
#include "units/FactionGen.h"

namespace {

bool pointerMode()
{
    return mainCam.mode != 0;
}

bool ctrlHeld(const SDL_Event& e)
{
    return (e.key.keysym.mod & (KMOD_LCTRL | KMOD_RCTRL)) != 0;
}

// The shift nudges, the first binding that matches; true when one did.
bool nudge(Studio& s, const SDL_Event& e)
{
    if (!shiftMod)
        return false;
    const struct {
        const KeyBind& bind;
        glm::vec3 step;
    } nudges[] = {
        {keyBinds.forward, {-1, 0, 0}}, {keyBinds.backward, {1, 0, 0}}, {keyBinds.left, {0, 0, 1}},
        {keyBinds.right, {0, 0, -1}},   {keyBinds.down, {0, -1, 0}},    {keyBinds.up, {0, 1, 0}},
    };
    for (const auto& n : nudges) {
        if (isKey(n.bind, e)) {
            s.nudge(n.step);
            return true;
        }
    }
    return false;
}

// True when a command the studio acts on (the camera's included) is bound
// to the key.
bool studioBinds(SDL_Keycode key)
{
    const KeyBind* binds[] = {&keyBinds.up,      &keyBinds.down,   &keyBinds.left,   &keyBinds.right,
                              &keyBinds.forward, &keyBinds.backward, &keyBinds.sprint, &keyBinds.togCam,
                              &keyBinds.togUI,   &keyBinds.clone,  &keyBinds.studioShift, &keyBinds.cssInc,
                              &keyBinds.cssDec,  &keyBinds.cssMode};
    for (const KeyBind* b : binds)
        if (b->key.key == key)
            return true;
    return false;
}

// The test faction ("T2", 4 designs a tier, 5 tiers) into the generation
// folder, beside the player's own designs: a file of a name already there
// is kept. Says what it wrote and what it kept.
void genTestFaction()
{
    int written = 0, kept = 0;
    for (const auto& print : makeFaction("T2", 4, 5)) {
        const std::string path = genPath(print->getName());
        // An entry that cannot be looked at (a link that loops, a folder
        // closed to us) is kept as one that is there.
        std::error_code ec;
        if (std::filesystem::exists(path, ec) || ec) {
            std::cout << "studio: kept " << path << ", "
                      << (ec ? "it cannot be looked at (" + ec.message() + ")" : "a design of that name is there")
                      << std::endl;
            ++kept;
        } else if (saveGPrint(print.get(), false)) {
            std::cout << "studio: wrote " << path << std::endl;
            ++written;
        }
    }
    std::cout << "studio: test faction T2: " << written << " designs written, " << kept << " kept" << std::endl;
}

// A held key repeats its press. The panels' fields type on with the
// repeats, and what moves step by step while held (the camera, the nudges,
// the cross-section) goes on; every other command, undo and redo among them,
// acts once per press.
void keyDown(SDL_Event& e, bool& quit)
{
    Studio* s = theStudio;
    if (pointerMode()) {
        if (s)
            s->hudInput(e);
        // Over the left panel the key is the panel's alone.
        if (mainCam.mouseLoc.x <= float(intSetting(Setting::StudioWidth)))
            return;
    }
    if (s && nudge(*s, e))
        return;
    const bool repeat = e.key.repeat != 0;
    const SDL_Keycode key = e.key.keysym.sym;
    if (s && ctrlHeld(e) && key == SDLK_z) {
        if (!repeat)
            s->undo();
        return;
    }
    if (s && ctrlHeld(e) && key == SDLK_y) {
        if (!repeat)
            s->redo();
        return;
    }
    moveKeyDown(e);
    if (key == SDLK_ESCAPE)
        quit = true;
    if (isKey(keyBinds.studioShift, e))
        shiftMod = true;
    if (s && isKey(keyBinds.cssInc, e))
        s->moveCSS(1);
    if (s && isKey(keyBinds.cssDec, e))
        s->moveCSS(-1);
    if (repeat)
        return;
    // The keypad plus key belongs to a studio command bound to it (the
    // default section step) before the generator.
    if (key == SDLK_KP_PLUS && !studioBinds(key))
        genTestFaction();
    if (isKey(keyBinds.togUI, e) && !pointerMode() && s)
        s->togglePresent();
    if (s && isKey(keyBinds.cssMode, e))
        s->incCSSMode(1);
    if (s && isKey(keyBinds.clone, e))
        s->cloneMod();
}

void keyUp(const SDL_Event& e, bool& quit)
{
    moveKeyUp(e);
    if (e.key.keysym.sym == SDLK_ESCAPE)
        quit = true;
    if (isKey(keyBinds.studioShift, e))
        shiftMod = false;
}

void motion(SDL_Event& e)
{
    mainCam.mouseLoc = glm::vec2(float(e.motion.x), float(e.motion.y));
    if (Studio* s = theStudio) {
        if (pointerMode()) {
            s->tips->input(e);   // its answer is not used
            checkMousePan(e);
            if (!s->hudInput(e))
                s->tracePos(buildRay(e.motion.x, e.motion.y));
        } else {
            const glm::vec4 dir = glm::vec4(0, 0, -1, 0) * mainCam.getView();
            s->tracePos(glm::vec3(dir));
        }
    }
    doCamMotion(e);
}

// What takes a press: in pointer mode what is drawn on top there (an open
// list of the HUD, the tip box, the rest of the HUD); otherwise the view.
PressOwner takePress(Studio& s, SDL_Event& e)
{
    if (!pointerMode())
        return PressOwner::View;
    if (!s.hud->listOpenAt({e.button.x, e.button.y}) && s.tips->input(e))
        return PressOwner::TipBox;
    return s.hudInput(e) ? PressOwner::Hud : PressOwner::View;
}

void buttonDown(SDL_Event& e)
{
    if (Studio* s = theStudio) {
        if (notePress(e, takePress(*s, e)))
            return;
        doDragDown(e);
    }
}

void buttonUp(SDL_Event& e)
{
    // The release of a press a panel took is that panel's alone, wherever it
    // lands (a list row chosen on the press has closed the list under it; a
    // tutorial page turned on the press may have shrunk the box under it).
    const PressOwner owner = releaseOwner(e);
    // The press that opened the studio (a menu's button) is not the view's.
    if (owner == PressOwner::Unseen)
        return;
    if (doDragUp(e))
        return;
    Studio* s = theStudio;
    if (!s)
        return;
    if (owner != PressOwner::View) {
        if (!pointerMode())
            return;
        if (owner == PressOwner::TipBox)
            s->tips->input(e);
        else
            s->hudInput(e);
        return;
    }
    if (pointerMode()) {
        if (s->hudInput(e))
            return;
        s->tracePos(buildRay(e.button.x, e.button.y));
    }
    if (e.button.button == SDL_BUTTON_LEFT)
        s->place(e.button.clicks);
    else if (e.button.button == SDL_BUTTON_RIGHT)
        s->remove();
}

} // namespace

void studioEvent(SDL_Event& e, bool& quit)
{
    switch (e.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_KEYDOWN: keyDown(e, quit); break;
    case SDL_KEYUP: keyUp(e, quit); break;
    case SDL_TEXTINPUT:
        if (pointerMode() && theStudio)
            theStudio->hudInput(e);
        break;
    case SDL_MOUSEMOTION: motion(e); break;
    case SDL_MOUSEBUTTONDOWN: buttonDown(e); break;
    case SDL_MOUSEBUTTONUP: buttonUp(e); break;
    case SDL_MOUSEWHEEL:
        if (theStudio) {
            theStudio->changeRot(e.wheel.y);
            theStudio->hudInput(e);
        }
        break;
    default: break;
    }
}

void studioInput(bool& quit)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        checkGlobalEvents(e);
        studioEvent(e, quit);
    }
}
