#pragma once

#include <vector>

#include "frontend/SettingsValues.h"

class Container;
class KDropMenu;
class Label;
class KeyListener;
class KSlider;

// The settings screen and the key re-binding screen, built once by
// `setupSettings` from the "XRES" and "YRES" of that moment and deleted by
// `cleanupSettings`. Every value the settings screen shows is loaded from
// `gameOptions` when it opens from the main menu, kept while the player
// visits the key screen, and stored back only by its save. A key re-bound on
// the key screen is in effect at once; a cancel or a save that fails puts
// back every key the store holds, so the program runs on the keys a restart
// would read. Main thread.

extern Container* settingsContainer;
extern Container* keyContainer;
extern KeyListener* keyLister;
// The key screen's scrolling list of binding rows.
extern Container* keyScroll;

/** The settings screen's value widgets, owned by `settingsContainer`. */
struct SettingsWidgets {
    KSlider *vol = nullptr, *FOV = nullptr, *SPan = nullptr, *GPan = nullptr, *hudSize = nullptr,
            *fontSize = nullptr;
    KDropMenu *setScreen = nullptr, *winSize = nullptr, *msaa = nullptr, *eReplay = nullptr,
              *showTips = nullptr;
    // The samples of each row of `msaa` (`msaaChoices`).
    std::vector<int> msaaRows;
    // Beside the title: why the last save stored nothing; empty otherwise.
    Label* notice = nullptr;
};
extern SettingsWidgets settings;

// Builds both screens and gives every binding of `keyBinds` its button.
void setupSettings();
// Deletes both screens and sets every binding's button back to null; safe
// before `setupSettings` and a second time.
void cleanupSettings();

// Button callbacks; the arguments are ignored except `setKey`'s.
// Loads the screen from the store and shows it, without a notice.
void doSettings(void*);
// The key screen's way back: shows the settings screen as the player left it.
void backToSettings(void*);
// The settings screen's "CN": drops the unsaved edits, the re-bound keys
// too (every binding takes the key the store holds), and shows the main menu.
void cancelSettings(void*);
// Stores the screen's values and every binding, rewrites "settings.ini" and
// shows the main menu. The store takes the values only once the file holds
// them: when it cannot be written (the reason on standard error) nothing is
// stored, the screen stays, says "SNW" beside its title ("SNR" when the file
// is there but could not be read at start, and is left as it is), shows
// again the values the program uses and puts back the keys the store holds.
void saveSettngs(void*);
// Shows every binding's key name and the key screen.
void keySettings(void*);
// `binding` is the `KeyBind*` whose button was pressed: its button reads
// "Press Key" and the listener waits for its key.
void setKey(void* binding);

// The values the widgets show now, and the values put into them (the screen
// mode through the menu, which refuses an index it lacks; the multisampling
// menu gains a row for a count it does not offer).
SettingsValues shownSettings();
void showSettings(const SettingsValues& values);
