/*
 * Checks numeric settings read from a GameOptions store through settingValue, intSetting and
 * floatSetting. An absent value, one that is not a number as a whole, or one outside the rule's
 * range yields the rule's default. A usable value is read as written, and whole-number keys
 * truncate it. Other tests check that every default lies within its own range, that no key has two
 * rules, and that reportRefusedSettings writes one line per refused key and returns their count
 * without changing the stored text.
 */
#include "engine/NumericSettings.h"

#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// A store holding only this key, or empty when value is null, so the setting is read from that one
// text alone.
GameOptions holding(const char* key, const char* value)
{
    GameOptions store;
    if (value)
        store.setString(key, value);
    return store;
}

} // namespace

TEST(NumericSettings, ABadValueGivesTheDefaultAndAGoodOneIsReadAsItStands)
{
    struct Case {
        Setting setting;
        const char* value;  // null: absent
        double want;
    };
    // FieldOfView accepts 30 to 150 inclusive and falls back to 67, so 29.9 and 150.1 give 67, as
    // do nan, -inf, 1e30, empty text and "90deg". HostPort takes 0 but gives its default 21405 for
    // 65536 and for -1.
    const Case cases[] = {
        {Setting::FieldOfView, nullptr, 67},
        {Setting::FieldOfView, "90", 90},
        {Setting::FieldOfView, " 90 ", 90},   // blanks around a number are no fault
        {Setting::FieldOfView, "30", 30},     // both ends are in the range
        {Setting::FieldOfView, "150", 150},
        {Setting::FieldOfView, "29.9", 67},
        {Setting::FieldOfView, "150.1", 67},
        {Setting::FieldOfView, "nan", 67},
        {Setting::FieldOfView, "-inf", 67},
        {Setting::FieldOfView, "1e30", 67},
        {Setting::FieldOfView, "", 67},
        {Setting::FieldOfView, "abc", 67},
        {Setting::FieldOfView, "90deg", 67},  // not a number as a whole
        {Setting::Volume, "0", 0},
        {Setting::Volume, "-0.5", 0.5},
        {Setting::HudHeight, "1e10", 0.1},
        {Setting::Sensitivity, "nan", 0.005},
        {Setting::XRes, "1024.7", 1024},      // a whole key truncates
        {Setting::XRes, "0", 800},
        {Setting::ScreenMode, "2", 2},
        {Setting::ScreenMode, "7", 0},
        {Setting::ScreenMode, "-1", 0},
        {Setting::HostPort, "0", 0},
        {Setting::HostPort, "65536", 21405},
        {Setting::HostPort, "-1", 21405},
    };
    for (const Case& c : cases) {
        const SettingRule& rule = settingRule(c.setting);
        const GameOptions store = holding(rule.key, c.value);
        EXPECT_DOUBLE_EQ(settingValue(c.setting, store), c.want) << rule.key << "=" << (c.value ? c.value : "(absent)");
        // intSetting yields int(want); for XRes "1024.7", settingValue itself already gives 1024.
        EXPECT_EQ(intSetting(c.setting, store), int(c.want)) << rule.key;
        EXPECT_FLOAT_EQ(floatSetting(c.setting, store), float(c.want)) << rule.key;
    }
}

// The default stands in for every refused value, so it must be one the
// range takes; and no key may have two rules.
TEST(NumericSettings, EveryRuleHoldsItsDefaultInItsRangeAndNamesOneKey)
{
    std::set<std::string> keys;
    for (const SettingRule& rule : settingRules()) {
        // insert returns false in second when the key is already present, which would mean two
        // rules name the same key.
        EXPECT_TRUE(keys.insert(rule.key).second) << rule.key;
        EXPECT_LE(rule.min, rule.def) << rule.key;
        EXPECT_LE(rule.def, rule.max) << rule.key;
    }
}

TEST(NumericSettings, AGarbledFileGivesOneLinePerRefusedKey)
{
    GameOptions store;
    store.setString("FOV", "nan");
    store.setString("HUD_HEIGHT", "1e10");
    store.setString("XRES", "wide");
    store.setString("VOL", "1.5");           // usable
    store.setString("LANG", "nan");          // not a numeric key
    testing::internal::CaptureStderr();
    // FOV, HUD_HEIGHT and XRES are refused. VOL=1.5 is usable, and LANG has no numeric rule, so it
    // is not checked. The lines come out in neither the order the keys were set nor alphabetical
    // order: XRES comes first.
    EXPECT_EQ(reportRefusedSettings(store, "settings.ini"), 3);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "settings.ini: XRES=wide refused (a number from 64 to 16384); 800 is used\n"
              "settings.ini: FOV=nan refused (a number from 30 to 150); 67 is used\n"
              "settings.ini: HUD_HEIGHT=1e10 refused (a number from 0.01 to 0.3); 0.1 is used\n");
    // The file's text stays; what is read is the default.
    EXPECT_EQ(store.getString("FOV", ""), "nan");
    // The default 67 is read back while the stored text stays "nan".
    EXPECT_FLOAT_EQ(floatSetting(Setting::FieldOfView, store), 67.0f);

    testing::internal::CaptureStderr();
    // An empty store refuses nothing, returns 0 and prints nothing.
    EXPECT_EQ(reportRefusedSettings(GameOptions(), "settings.ini"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
