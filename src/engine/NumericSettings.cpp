/*
 * Reads every numeric setting through one constant table of rules, one per `Setting` in enum
 * order, each giving a key, a default, an inclusive range and whether the value is truncated.
 * `stored` parses a key's text and refuses anything that is not wholly a finite number inside the
 * range. The accessors fall back to the default on a refusal, and the report walks the same table
 * to print each refused key. A compile-time check keeps the table in enum order, so indexing by
 * the enum's value lands on its own rule.
 */
#include "engine/NumericSettings.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The table every numeric setting is read through, in enum order.
constexpr std::array<SettingRule, 19> kRules{{
    {Setting::XRes, "XRES", 800, 64, 16384, true},
    {Setting::YRes, "YRES", 600, 64, 16384, true},
    {Setting::WindowX, "X_RES", 800, 640, 16384, true},
    {Setting::WindowY, "Y_RES", 600, 480, 16384, true},
    {Setting::ScreenMode, "FULLSCREEN", 0, 0, 2, true},
    {Setting::Msaa, "MSAA", 4, 0, 16, true},
    {Setting::Volume, "VOL", 0.5, 0, 2, false},
    {Setting::FieldOfView, "FOV", 67, 30, 150, false},
    {Setting::GamePan, "GPAN", 1.7, 0.1, 10, false},
    {Setting::StudioPan, "SPAN", 1, 0.1, 10, false},
    {Setting::HudHeight, "HUD_HEIGHT", 0.1, 0.01, 0.3, false},
    {Setting::FontRatio, "FONT_RATIO", 0.4, 0.1, 1, false},
    {Setting::Sensitivity, "SENSITIVITY", 0.005, 0.0001, 0.1, false},
    {Setting::StudioWidth, "STUDIO_WIDTH", 300, 100, 1000, true},
    {Setting::HostPort, "HOST_PORT", 21405, 0, 65535, true},
    {Setting::LobbyPort, "LOBBY_PORT", 21406, 0, 65535, true},
    {Setting::StarRes, "STAR_RES", 1024, 16, 4096, true},
    {Setting::CubeTextureSize, "TT_SIZE", 512, 1, 4096, true},
    {Setting::ModuleTextureSize, "MT_SIZE", 128, 1, 4096, true},
}};

// Checks that kRules[i].setting equals i for every row, so `settingRule` may index by the enum's
// value; a new enumerator without its row in the same place fails the build.
constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < kRules.size(); ++i)
        if (size_t(kRules[i].setting) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(), "the rules stand in the order of Setting");

// The stored number of the key, when the store holds a usable one.
std::optional<double> stored(const SettingRule& rule, const GameOptions& store)
{
    const auto it = store.properties.find(rule.key);
    if (it == store.properties.end())
        return std::nullopt;
    const char* text = it->second.c_str();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // strtod skips leading blanks itself; end == text means no number was read at all, as for
    // "abc" or an empty value.
    if (end == text)
        return std::nullopt;
    // Trailing blanks are allowed, but any other leftover character refuses the value: "800px"
    // gives the default rather than 800.
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    // The range is checked before truncation: for XRes, "63.9" is below 64 and refused (800 is
    // used), while "64.7" passes and becomes 64.
    if (*end != '\0' || !std::isfinite(value) || value < rule.min || value > rule.max)
        return std::nullopt;
    return rule.whole ? std::trunc(value) : value;
}

} // namespace

std::span<const SettingRule> settingRules()
{
    return kRules;
}

const SettingRule& settingRule(Setting s)
{
    return kRules[size_t(s)];
}

double settingValue(Setting s, const GameOptions& store)
{
    const SettingRule& rule = settingRule(s);
    return stored(rule, store).value_or(rule.def);
}

float floatSetting(Setting s, const GameOptions& store)
{
    return float(settingValue(s, store));
}

int intSetting(Setting s, const GameOptions& store)
{
    // Every range lies within an int.
    return int(settingValue(s, store));
}

int reportRefusedSettings(const GameOptions& store, const std::string& file)
{
    int lines = 0;
    for (const SettingRule& rule : kRules) {
        const auto it = store.properties.find(rule.key);
        // A missing key prints nothing, since it simply takes its default; only a present key that
        // `stored` refuses gets a line.
        if (it == store.properties.end() || stored(rule, store))
            continue;
        std::fprintf(stderr, "%s: %s=%s refused (a number from %g to %g); %g is used\n", file.c_str(), rule.key,
                     it->second.c_str(), rule.min, rule.max, rule.def);
        ++lines;
    }
    return lines;
}
