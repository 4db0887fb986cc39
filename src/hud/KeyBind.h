#pragma once

#include <string>

#include "engine/GameOptions.h"

class KButton;

/**
 * One bound action: its key, the settings key it is stored under, its label,
 * its default, and the settings screen's button that shows the key's name.
 * The key re-binding screen fills `key` through `KeyListener`.
 */
struct KeyBind {
    KeyBind() = default;
    // The binding stored under `save`: its key is the settings' key of that
    // name (`GameOptions::getKeyCombo` on `gameOptions`), or `def` when the
    // settings hold none; a name SDL cannot resolve gives key 0.
    KeyBind(const std::string& save, SDL_Keycode def, const std::string& text);

    KeyCombo key;
    std::string save;           // the settings key, e.g. "FORWARD"
    std::string text;           // the label, in the language of the start
    SDL_Keycode def = SDLK_UNKNOWN;
    KButton* button = nullptr;  // not owned; null until the settings screen is built
};

// True when the key event's key is the combo's key. Modifiers are not
// compared, so a binding fires with Shift, Ctrl or Alt held, and for key-up
// as for key-down (the caller tells them apart).
bool testKeyCombo(const KeyCombo& combo, const SDL_Event& event);

// True when the key event's key is the binding's (as `testKeyCombo`).
inline bool isKey(const KeyBind& bind, const SDL_Event& event)
{
    return testKeyCombo(bind.key, event);
}
