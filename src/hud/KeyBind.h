#pragma once

#include "engine/GameOptions.h"

class KButton;

/**
 * One bound action: its key, and the settings screen's button that shows the
 * key's name. The key re-binding screen fills these through `KeyListener`.
 */
struct KeyBind {
    KeyCombo key;
    KButton* button = nullptr;  // not owned; null until the settings screen is built
};
