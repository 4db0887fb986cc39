#pragma once

#include <array>

class GameOptions;

/**
 * What the settings screen shows, as plain values: the drop menus' indices
 * and the sliders' values. Loading and saving go between this record and the
 * settings store; the screen only copies it into and out of its widgets.
 */
struct SettingsValues {
    int screenMode = 1;  // "FULLSCREEN": 0 full-screen desktop, 1 borderless, 2 windowed
    int winSize = 0;     // index into `kResolutions`; 0 "Custom"
    int msaa = 2;        // index into `kMsaaSamples`
    int replay = 1;      // "SAVE_REPLAY": 0 off, 1 on
    int tips = 1;        // "SHOW_TIPS": 0 off, 1 on
    float vol = 0.5f, fov = 67.0f, gpan = 1.7f, span = 1.0f, hud = 0.1f, font = 0.45f;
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

// The multisampling menu: index to samples.
inline constexpr std::array<int, 5> kMsaaSamples{0, 2, 4, 8, 16};

// The menu index of a stored sample count: 2, 4, 8, 16 give 1 to 4, any
// other count 0 (off).
int msaaIndex(int samples);
// The samples of a menu index; an index outside the menu gives 0.
int msaaSamples(int index);

// Every value but the window size from the store, with the screen's own
// defaults for absent keys (which differ from start-up's for "FULLSCREEN"
// and "FONT_RATIO"). A present value is read as the program reads it: one
// the program refuses (no number, not finite, outside the slider's or the
// menu's range) shows the program's default. `winSize` keeps the value it had.
void loadSettings(const GameOptions& store, SettingsValues& values);

// Stores the values and every key binding of `keyBinds` in the store, in
// this order: screen mode, replays and tips, the six sliders, the bindings,
// multisampling, and the window size when one of the 12 is chosen ("Custom"
// leaves "X_RES" and "Y_RES" as they were). Writes no file.
void storeSettings(const SettingsValues& values, GameOptions& store);
