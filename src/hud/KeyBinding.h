#pragma once

#include <array>
#include <cstddef>

#include "hud/KeyBind.h"

inline constexpr size_t kKeyBindCount = 43;

/**
 * Every bindable action of the game, the studio and the map maker, by name
 * (`keyBinds.forward`). The settings and key screens walk them in field
 * order through `all`.
 */
struct KeyBindings {
    KeyBind up, down, left, right, forward, backward, sprint;
    KeyBind togCam, togChat, togUI;
    KeyBind attack, repair, harvest, stop, hold;
    KeyBind selAttack, selRepair, selHarvest, selMove;
    KeyBind incChatMode, pause, absPath;
    KeyBind build[8];
    KeyBind ctrlGroup[8];
    KeyBind clone, studioShift, cssInc, cssDec, cssMode;

    // The 43 bindings in field order: up first, cssMode last.
    std::array<KeyBind*, kKeyBindCount> all();
    std::array<const KeyBind*, kKeyBindCount> all() const;
};

// The bindings of the running program; empty until `readPrefs`.
extern KeyBindings keyBinds;

// Fills every binding of `keyBinds` from `gameOptions`, its label from the
// language file; run after the language file is loaded.
void readPrefs();
// Stores every binding of `keyBinds`, in field order, under its settings key
// as the SDL name of its key (`GameOptions::setKey`); the modifiers are not
// stored. The caller writes the file.
void storeKeyBinds(GameOptions& options);
// Gives every binding of `keyBinds` the key `options` holds under its
// settings key, or its default, as a start would read it; labels and
// buttons stay. Undoes the re-bindings that were never stored.
void loadKeyBinds(const GameOptions& options);
