#pragma once

#include <cstring>
#include <map>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "hud/GameInput.h"
#include "hud/KeyBinding.h"
#include "hud/PointerInput.h"
#include "ui/Component.h"

// SDL events built by hand, as the window would deliver them.
namespace ev {

inline SDL_Event key(Uint32 type, SDL_Keycode k, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
}
inline SDL_Event down(SDL_Keycode k, Uint16 mod = KMOD_NONE) { return key(SDL_KEYDOWN, k, mod); }
inline SDL_Event up(SDL_Keycode k, Uint16 mod = KMOD_NONE) { return key(SDL_KEYUP, k, mod); }
// A press the window repeats while the key is held.
inline SDL_Event held(SDL_Keycode k, Uint16 mod = KMOD_NONE)
{
    SDL_Event e = down(k, mod);
    e.key.repeat = 1;
    return e;
}

inline SDL_Event motion(int x, int y, int xrel = 0, int yrel = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

inline SDL_Event button(Uint32 type, Uint8 which, int x, int y, Uint8 clicks = 1)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}
inline SDL_Event press(Uint8 which, int x, int y, Uint8 clicks = 1)
{
    return button(SDL_MOUSEBUTTONDOWN, which, x, y, clicks);
}
inline SDL_Event release(Uint8 which, int x, int y, Uint8 clicks = 1)
{
    return button(SDL_MOUSEBUTTONUP, which, x, y, clicks);
}

inline SDL_Event wheel(int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}

inline SDL_Event text(const char* t)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, t, sizeof e.text.text - 1);
    return e;
}

inline SDL_Event window(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// A left press on a widget (a button), as the pointer gives it.
inline void pressOn(Component* widget)
{
    ASSERT_NE(widget, nullptr);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    widget->handleEvent(e);
}

} // namespace ev

/**
 * An input test: the default key bindings, the camera at the origin in
 * pointer mode, the window size given, and fresh drag state; the settings,
 * camera and bindings are put back afterwards.
 */
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedOptions = gameOptions.properties;
        savedCam = mainCam;
        gameOptions.clear();
        readPrefs();
        mainCam = Camera();
        mainCam.mode = 1;
        mainCam.updateView();
        resetInput();
        hasFocus = true;
        lastRay = glm::vec2(0.0f);
    }
    void TearDown() override
    {
        gameOptions.properties = savedOptions;
        mainCam = savedCam;
        keyBinds = KeyBindings();
        resetInput();
        hasFocus = true;
    }

    void windowSize(int x, int y)
    {
        gameOptions.setInt("XRES", x);
        gameOptions.setInt("YRES", y);
    }

    std::map<std::string, std::string> savedOptions;
    Camera savedCam;
};
