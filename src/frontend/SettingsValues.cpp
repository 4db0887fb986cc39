#include "frontend/SettingsValues.h"

#include "engine/NumericSettings.h"
#include "hud/KeyBinding.h"

namespace {

// What the screen shows for a key: its own value when the key is absent
// (the screen's defaults for "FULLSCREEN" and "FONT_RATIO" differ from the
// program's), otherwise the value the program reads, so that a refused
// value shows as the default the program uses in its place.
double shown(const GameOptions& store, Setting s, double absent)
{
    return store.has(settingRule(s).key) ? settingValue(s, store) : absent;
}

} // namespace

int msaaIndex(int samples)
{
    for (size_t i = 1; i < kMsaaSamples.size(); ++i)
        if (kMsaaSamples[i] == samples)
            return int(i);
    return 0;
}

int msaaSamples(int index)
{
    return index >= 0 && index < int(kMsaaSamples.size()) ? kMsaaSamples[size_t(index)] : 0;
}

void loadSettings(const GameOptions& store, SettingsValues& v)
{
    const SettingsValues absent;
    v.screenMode = int(shown(store, Setting::ScreenMode, absent.screenMode));
    v.replay = store.getBool("SAVE_REPLAY", true) ? 1 : 0;
    v.tips = store.getBool("SHOW_TIPS", true) ? 1 : 0;
    v.vol = float(shown(store, Setting::Volume, absent.vol));
    v.fov = float(shown(store, Setting::FieldOfView, absent.fov));
    v.span = float(shown(store, Setting::StudioPan, absent.span));
    v.gpan = float(shown(store, Setting::GamePan, absent.gpan));
    v.hud = float(shown(store, Setting::HudHeight, absent.hud));
    v.font = float(shown(store, Setting::FontRatio, absent.font));
    v.msaa = msaaIndex(intSetting(Setting::Msaa, store));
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
    store.setInt("MSAA", msaaSamples(v.msaa));
    if (v.winSize >= 1 && v.winSize < int(kResolutions.size())) {
        const Resolution& r = kResolutions[size_t(v.winSize)];
        store.setFloat("X_RES", float(r.x));
        store.setFloat("Y_RES", float(r.y));
    }
}
