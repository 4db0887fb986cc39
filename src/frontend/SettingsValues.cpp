#include "frontend/SettingsValues.h"

#include <cmath>

#include "engine/GameOptions.h"
#include "hud/KeyBinding.h"

namespace {

// A slider's stored value; a value that is not a finite number ("nan" and
// "inf" read as numbers) would reach the camera and the mixer, so it gives
// the default.
float sliderSetting(const GameOptions& store, const char* key, float def)
{
    const float v = store.getFloat(key, def);
    return std::isfinite(v) ? v : def;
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
    v.screenMode = store.getInt("FULLSCREEN", 1);
    v.replay = store.getBool("SAVE_REPLAY", true) ? 1 : 0;
    v.tips = store.getBool("SHOW_TIPS", true) ? 1 : 0;
    v.vol = sliderSetting(store, "VOL", 0.5f);
    v.fov = sliderSetting(store, "FOV", 67.0f);
    v.span = sliderSetting(store, "SPAN", 1.0f);
    v.gpan = sliderSetting(store, "GPAN", 1.7f);
    v.hud = sliderSetting(store, "HUD_HEIGHT", 0.1f);
    v.font = sliderSetting(store, "FONT_RATIO", 0.45f);
    v.msaa = msaaIndex(store.getInt("MSAA", 4));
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
