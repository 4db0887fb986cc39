#pragma once

#include <array>
#include <vector>

class GameOptions;

/**
 * What the settings screen shows, as plain values: the drop menus' indices,
 * the multisampling's samples and the sliders' values. Loading and saving go
 * between this record and the settings store; the screen only copies it into
 * and out of its widgets.
 */
struct SettingsValues {
    int screenMode = 0;  // "FULLSCREEN": 0 full-screen desktop, 1 borderless, 2 windowed
    int winSize = 0;     // index into `kResolutions`; 0 "Custom"
    int msaa = 0;        // "MSAA": samples per pixel, 0 off
    int replay = 0;      // "SAVE_REPLAY": 0 off, 1 on
    int tips = 0;        // "SHOW_TIPS": 0 off, 1 on
    float vol = 0, fov = 0, gpan = 0, span = 0, hud = 0, font = 0;
};

/** One window size the screen offers, and the text it shows. */
struct Resolution {
    const char* text;
    int x, y;
};

// Index 0 is "Custom", which stores no size.
inline constexpr std::array<Resolution, 13> kResolutions{{
    {"Custom", 0, 0},
    {"800x600", 800, 600},
    {"1024x768", 1024, 768},
    {"1152x864", 1152, 864},
    {"1280x720", 1280, 720},
    {"1280x960", 1280, 960},
    {"1280x1024", 1280, 1024},
    {"1366x768", 1366, 768},
    {"1400x1050", 1400, 1050},
    {"1600x900", 1600, 900},
    {"1600x1024", 1600, 1024},
    {"1920x1080", 1920, 1080},
    {"2560x1440", 2560, 1440},
}};

// The index of a window size in `kResolutions`; 0 ("Custom") for a size
// the table lacks.
int resolutionIndex(int x, int y);

// The sample counts the multisampling menu offers, in its order.
inline constexpr std::array<int, 5> kMsaaSamples{0, 2, 4, 8, 16};

// The rows of the multisampling menu for a count in use: the offered counts,
// and after them the count in use when it is none of them (the program
// uses any count the setting's range allows, 3 and 6 too).
std::vector<int> msaaChoices(int samples);

// Every value from the store as the program reads it (the numbers through
// their one accessor, with its defaults and ranges): an absent or refused
// value shows as the default the program uses in its place, and the window
// size is the windowed mode's ("X_RES" by "Y_RES"), "Custom" when the
// table lacks it.
SettingsValues loadSettings(const GameOptions& store);

// Stores the values and every key binding of `keyBinds` in the store, in
// this order: screen mode, replays and tips, the six sliders, the bindings,
// multisampling, and the window size when one of the 12 is chosen ("Custom"
// leaves "X_RES" and "Y_RES" as they were). Writes no file.
void storeSettings(const SettingsValues& values, GameOptions& store);
