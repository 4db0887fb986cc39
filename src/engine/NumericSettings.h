#pragma once

#include <span>
#include <string>

#include "engine/GameOptions.h"

/** A numeric key of "settings.ini" (or of an art pack's "pack.ini") that the program reads. */
enum class Setting {
    XRes,              // "XRES": the window's width in pixels, as start-up made it
    YRes,              // "YRES"
    WindowX,           // "X_RES": the windowed mode's width
    WindowY,           // "Y_RES"
    ScreenMode,        // "FULLSCREEN": 0 full-screen desktop, 1 borderless, 2 windowed
    Msaa,              // "MSAA": samples per pixel, 0 off
    Volume,            // "VOL"
    FieldOfView,       // "FOV", in degrees
    GamePan,           // "GPAN": the camera's speed in a game and the map maker
    StudioPan,         // "SPAN": the camera's speed in the studio
    HudHeight,         // "HUD_HEIGHT": the HUD strip over the window's width
    FontRatio,         // "FONT_RATIO": text size of a widget over its height
    Sensitivity,       // "SENSITIVITY": radians per pixel of mouse motion
    StudioWidth,       // "STUDIO_WIDTH": the editors' side strip in pixels
    HostPort,          // "HOST_PORT"
    LobbyPort,         // "LOBBY_PORT"
    StarRes,           // "STAR_RES": the star backdrop's cube face in pixels
    CubeTextureSize,   // "TT_SIZE": a terrain cube map's face in pixels
    ModuleTextureSize, // "MT_SIZE": a module texture layer in pixels
};

/** What one numeric key may hold: its default and its range, both ends included. */
struct SettingRule {
    Setting setting;
    const char* key;
    double def;
    double min;
    double max;
    bool whole;  // read as a whole number (truncated toward zero)
};

// Every numeric key, in the order of `Setting`. The ranges are the settings
// screen's sliders and menus where it has one, else what the reader can use.
std::span<const SettingRule> settingRules();
const SettingRule& settingRule(Setting s);

// The one way a numeric setting is read. A key that is missing, a text that
// is not a number as a whole (surrounding blanks allowed), a number that is
// not finite or one outside the key's range all give the key's default.
double settingValue(Setting s, const GameOptions& store = gameOptions);
float floatSetting(Setting s, const GameOptions& store = gameOptions);
int intSetting(Setting s, const GameOptions& store = gameOptions);

// Prints one line on standard error for every numeric key whose value the
// store holds and the accessor refuses, naming the file, the key, the value
// and the default used instead; gives the number of lines. The store is left
// as it is.
int reportRefusedSettings(const GameOptions& store, const std::string& file);
