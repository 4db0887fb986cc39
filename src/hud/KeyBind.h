#pragma once

#include "engine/GameOptions.h"

/**
 * One bound action: a key with its modifiers, or a mouse button. The key
 * re-binding screen fills these through `KeyListener`.
 */
struct KeyBind {
    KeyCombo key;
    Uint8 button = 0;  // an SDL mouse button, 0 when the binding is a key
};
