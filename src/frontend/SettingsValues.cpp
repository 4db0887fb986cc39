/*
 * Converts between the settings store and the plain record the settings screen edits: loading
 * reads each value through the numeric-setting accessors or the store's booleans, and storing
 * writes them back under their keys. The resolution and multisampling helpers map a stored size
 * and sample count onto the rows of the screen's drop menus.
 */
#include "frontend/SettingsValues.h"

#include <algorithm>

#include "engine/NumericSettings.h"
#include "hud/KeyBinding.h"

int resolutionIndex(int x, int y)
{
    // Starts at 1, so "Custom" is never matched by its own entry; any size the loop does not find
    // falls through to 0.
    for (size_t i = 1; i < kResolutions.size(); ++i)
        if (kResolutions[i].x == x && kResolutions[i].y == y)
            return int(i);
    return 0;
}

std::vector<int> msaaChoices(int samples)
{
    std::vector<int> choices(kMsaaSamples.begin(), kMsaaSamples.end());
    // A count such as 6 is appended after 16, giving rows 0, 2, 4, 8, 16, 6; a count already
    // listed adds nothing, so no row repeats.
    if (std::find(choices.begin(), choices.end(), samples) == choices.end())
        choices.push_back(samples);
    return choices;
}

SettingsValues loadSettings(const GameOptions& store)
{
    SettingsValues v;
    v.screenMode = intSetting(Setting::ScreenMode, store);
    v.winSize = resolutionIndex(intSetting(Setting::WindowX, store), intSetting(Setting::WindowY, store));
    v.msaa = intSetting(Setting::Msaa, store);
    v.replay = store.getBool("SAVE_REPLAY", true) ? 1 : 0;
    v.tips = store.getBool("SHOW_TIPS", true) ? 1 : 0;
    v.vol = floatSetting(Setting::Volume, store);
    v.fov = floatSetting(Setting::FieldOfView, store);
    v.gpan = floatSetting(Setting::GamePan, store);
    v.span = floatSetting(Setting::StudioPan, store);
    v.hud = floatSetting(Setting::HudHeight, store);
    v.font = floatSetting(Setting::FontRatio, store);
    return v;
}

void storeSettings(const SettingsValues& v, GameOptions& store)
{
    store.setInt("FULLSCREEN", v.screenMode);
    store.setBool("SAVE_REPLAY", v.replay != 0);
    store.setBool("SHOW_TIPS", v.tips != 0);
    store.setFloat("VOL", v.vol);
    store.setFloat("FOV", v.fov);
    store.setFloat("SPAN", v.span);
    store.setFloat("GPAN", v.gpan);
    store.setFloat("HUD_HEIGHT", v.hud);
    store.setFloat("FONT_RATIO", v.font);
    storeKeyBinds(store);
    store.setInt("MSAA", v.msaa);
    if (v.winSize >= 1 && v.winSize < int(kResolutions.size())) {
        const Resolution& r = kResolutions[size_t(v.winSize)];
        store.setFloat("X_RES", float(r.x));
        store.setFloat("Y_RES", float(r.y));
    }
}
