#pragma once

#include "hud/GameInput.h"

// Holds the Shift state for a scope and restores it after.
struct ShiftHeld {
    explicit ShiftHeld(bool on) : was(shiftMod) { shiftMod = on; }
    ~ShiftHeld() { shiftMod = was; }
    ShiftHeld(const ShiftHeld&) = delete;
    ShiftHeld& operator=(const ShiftHeld&) = delete;
    bool was;
};
