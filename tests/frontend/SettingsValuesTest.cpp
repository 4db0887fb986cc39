/*
 * Checks that the settings screen reads an option store as the values the program actually uses.
 * It also checks that an untouched save writes back what was read, and that saving from an empty
 * store writes the defaults and every key binding, both in memory and through a written file. Each
 * fixture test starts from freshly read bindings. `loaded` turns a plain key/value map into a
 * throwaway store for `loadSettings`. A last test checks the settings layout's sizes against
 * window dimensions.
 */
#include "frontend/SettingsValues.h"

#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/NumericSettings.h"
#include "frontend/SettingsLayout.h"
#include "hud/KeyBindFixture.h"
#include "support/TempDir.h"

namespace {

/** An empty store and the English bindings, read as the program reads them. */
class SettingsValuesTest : public FreshKeyBinds {
protected:
    void SetUp() override
    {
        FreshKeyBinds::SetUp();
        // Reads the preferences after the base setup, so the bindings each test starts from are
        // the ones the program would hold.
        readPrefs();
    }

    // Builds a fresh store holding only the given keys, so no case's keys leak into another.
    static SettingsValues loaded(const std::map<std::string, std::string>& stored)
    {
        GameOptions store;
        store.properties = stored;
        return loadSettings(store);
    }
};

} // namespace

// The screen shows what the program uses: an absent or refused value shows
// as the default the program takes in its place.
TEST_F(SettingsValuesTest, LoadingReadsEachValueAsTheProgramDoes)
{
    struct Case {
        std::map<std::string, std::string> stored;
        // A pointer to member lets one table check several int fields of the loaded values.
        int SettingsValues::*field;
        int want;
    };
    // Out-of-range or unparsable values fall back to the default (FULLSCREEN "7" gives 0, MSAA
    // "32" gives 4), while MSAA 3 and 6 are kept though they are not standard counts; a window
    // size is its index in the resolution table, with 0 for a pair not in it or a lone X_RES.
    const Case menus[] = {
        {{}, &SettingsValues::screenMode, 0},
        {{{"FULLSCREEN", "2"}}, &SettingsValues::screenMode, 2},
        {{{"FULLSCREEN", "abc"}}, &SettingsValues::screenMode, 0},
        {{{"FULLSCREEN", "7"}}, &SettingsValues::screenMode, 0},
        {{}, &SettingsValues::msaa, 4},
        {{{"MSAA", "0"}}, &SettingsValues::msaa, 0},
        {{{"MSAA", "3"}}, &SettingsValues::msaa, 3},
        {{{"MSAA", "6"}}, &SettingsValues::msaa, 6},
        {{{"MSAA", "16"}}, &SettingsValues::msaa, 16},
        {{{"MSAA", "32"}}, &SettingsValues::msaa, 4},
        // The windowed mode's size, whatever mode is in use.
        {{}, &SettingsValues::winSize, 1},
        {{{"X_RES", "1024"}, {"Y_RES", "768"}}, &SettingsValues::winSize, 2},
        {{{"X_RES", "1600"}, {"Y_RES", "1024"}}, &SettingsValues::winSize, 10},
        {{{"X_RES", "1024"}}, &SettingsValues::winSize, 0},
        {{{"X_RES", "1111"}, {"Y_RES", "999"}}, &SettingsValues::winSize, 0},
        {{{"X_RES", "100"}, {"Y_RES", "600"}}, &SettingsValues::winSize, 1},
        {{}, &SettingsValues::replay, 1},
        {{{"SAVE_REPLAY", "false"}}, &SettingsValues::replay, 0},
        {{{"SAVE_REPLAY", "true"}}, &SettingsValues::replay, 1},
        {{}, &SettingsValues::tips, 1},
        {{{"SHOW_TIPS", "false"}}, &SettingsValues::tips, 0},
    };
    for (const Case& c : menus) {
        std::string what;
        for (const auto& [key, value] : c.stored)
            what += key + "=" + value + " ";
        // The stored pairs label a failure; an empty map labels it with nothing.
        EXPECT_EQ(loaded(c.stored).*c.field, c.want) << what;
    }

    struct Slider {
        const char* key;
        Setting setting;
        float SettingsValues::*value;
        float def;  // what the program uses for an absent key
    };
    const Slider sliders[] = {
        {"VOL", Setting::Volume, &SettingsValues::vol, 0.5f},
        {"FOV", Setting::FieldOfView, &SettingsValues::fov, 67.0f},
        {"GPAN", Setting::GamePan, &SettingsValues::gpan, 1.7f},
        {"SPAN", Setting::StudioPan, &SettingsValues::span, 1.0f},
        {"HUD_HEIGHT", Setting::HudHeight, &SettingsValues::hud, 0.1f},
        {"FONT_RATIO", Setting::FontRatio, &SettingsValues::font, 0.4f},
    };
    for (const Slider& s : sliders) {
        EXPECT_FLOAT_EQ(loaded({}).*s.value, s.def) << s.key << " absent";
        // Non-finite and huge values, in either case and sign, are refused and show the default.
        for (const char* bad : {"nan", "inf", "-inf", "NAN", "1e30", "-1e30"})
            EXPECT_FLOAT_EQ(loaded({{s.key, bad}}).*s.value, s.def) << s.key << "=" << bad;
        const SettingRule& rule = settingRule(s.setting);
        // Both ends of the slider's rule and its midpoint must be kept exactly, so the range check
        // includes its bounds.
        for (double inside : {rule.min, (rule.min + rule.max) / 2, rule.max})
            EXPECT_FLOAT_EQ(loaded({{s.key, std::to_string(inside)}}).*s.value, float(inside)) << s.key;
    }
    // Outside the slider's range: the program's default as well.
    EXPECT_FLOAT_EQ(loaded({{"FOV", "200"}}).fov, 67.0f);
    EXPECT_FLOAT_EQ(loaded({{"VOL", "-3"}}).vol, 0.5f);
}

// A save the player changed nothing for writes back what was read.
TEST_F(SettingsValuesTest, AnUntouchedRoundTripKeepsWhatIsStored)
{
    // String equality means floats must come back in their stored form: "1.32" stays "1.32" and
    // "90" stays "90".
    const std::map<std::string, std::string> kept[] = {
        {{"FULLSCREEN", "2"}, {"X_RES", "1024"}, {"Y_RES", "768"}, {"MSAA", "3"}, {"VOL", "1.32"},
         {"FONT_RATIO", "0.45"}, {"SAVE_REPLAY", "false"}},
        {{"FULLSCREEN", "1"}, {"X_RES", "1111"}, {"Y_RES", "999"}, {"MSAA", "6"}, {"FOV", "90"}},
        {{"FULLSCREEN", "0"}, {"MSAA", "0"}, {"HUD_HEIGHT", "0.2"}, {"SHOW_TIPS", "false"}},
    };
    for (const auto& stored : kept) {
        GameOptions store;
        store.properties = stored;
        // The store is both the source and the target, so keys `storeSettings` does not rewrite
        // also survive.
        storeSettings(loadSettings(store), store);
        for (const auto& [key, value] : stored)
            EXPECT_EQ(store.getString(key, "(absent)"), value) << key;
    }
}

TEST_F(SettingsValuesTest, MultisamplingOffersItsCountsAndTheOneInUse)
{
    const std::vector<int> offered{0, 2, 4, 8, 16};
    // A standard count gives exactly the standard list; an odd one in use is appended last so the
    // menu can still show it.
    for (int n : offered)
        EXPECT_EQ(msaaChoices(n), offered) << n;
    EXPECT_EQ(msaaChoices(3), (std::vector<int>{0, 2, 4, 8, 16, 3}));
    EXPECT_EQ(msaaChoices(6), (std::vector<int>{0, 2, 4, 8, 16, 6}));
}

TEST_F(SettingsValuesTest, SavingFromAnEmptyStoreWritesTheProgramsDefaultsAndEveryBinding)
{
    GameOptions store;
    // These three keys are not screen values; they make up the "3 held before" in the count below.
    store.setInt("XRES", 800);
    store.setInt("YRES", 600);
    store.setInt("STAR_RES", 512);
    // No X_RES is stored, so window size 1 (800 x 600) is loaded and then written as X_RES/Y_RES
    // "800"/"600".
    storeSettings(loadSettings(store), store);

    TempDir dir;
    ASSERT_TRUE(store.writeOptions(dir / "settings.ini"));
    GameOptions file(dir / "settings.ini");
    const std::map<std::string, std::string> want = {
        {"FULLSCREEN", "0"}, {"FONT_RATIO", "0.4"}, {"GPAN", "1.7"}, {"SPAN", "1"},
        {"FOV", "67"}, {"HUD_HEIGHT", "0.1"}, {"MSAA", "4"}, {"SAVE_REPLAY", "true"},
        {"SHOW_TIPS", "true"}, {"VOL", "0.5"}, {"XRES", "800"}, {"YRES", "600"},
        {"X_RES", "800"}, {"Y_RES", "600"},
        {"STAR_RES", "512"}, {"SPRINT", "Left Shift"}, {"PAUSE", "["}, {"CSSINC", "Keypad +"},
    };
    for (const auto& [key, value] : want)
        EXPECT_EQ(file.getString(key, "(absent)"), value) << key;
    // 12 values of the screen, the 3 held before, 43 bindings.
    EXPECT_EQ(file.properties.size(), 12u + 3u + kKeyBindCount);
    for (const KeyBind* b : keyBinds.all())
        EXPECT_TRUE(file.has(b->save)) << b->save;
}

TEST_F(SettingsValuesTest, TheWindowSizeIsStoredOnlyWhenOneIsChosen)
{
    GameOptions store;
    store.setString("X_RES", "1111");
    store.setString("Y_RES", "999");
    SettingsValues v;
    // Index 0 is "Custom": storing it leaves whatever X_RES and Y_RES the store already holds.
    v.winSize = 0;
    storeSettings(v, store);
    EXPECT_EQ(store.getString("X_RES", ""), "1111");
    EXPECT_EQ(store.getString("Y_RES", ""), "999");

    // Row 0 is never read; it only keeps the table indexed like the resolution list.
    const char* const want[13][2] = {
        {"", ""},         {"800", "600"},   {"1024", "768"},  {"1152", "864"},  {"1280", "720"},
        {"1280", "960"},  {"1280", "1024"}, {"1366", "768"},  {"1400", "1050"}, {"1600", "900"},
        {"1600", "1024"}, {"1920", "1080"}, {"2560", "1440"},
    };
    for (int i = 1; i <= 12; ++i) {
        v.winSize = i;
        storeSettings(v, store);
        EXPECT_EQ(store.getString("X_RES", ""), want[i][0]) << kResolutions[size_t(i)].text;
        EXPECT_EQ(store.getString("Y_RES", ""), want[i][1]) << kResolutions[size_t(i)].text;
        EXPECT_EQ(std::string(kResolutions[size_t(i)].text), std::string(want[i][0]) + "x" + want[i][1]);
    }
    EXPECT_STREQ(kResolutions[0].text, "Custom");
}

TEST_F(SettingsValuesTest, SavedBindingsReadBackToTheSameKeys)
{
    // Keys whose names hold symbols, keypad signs or a high function key test the name round trip;
    // only key codes are compared, so togUI's modifier is written but not checked.
    keyBinds.forward.key.key = SDLK_UP;
    keyBinds.up.key.key = SDLK_KP_PLUS;
    keyBinds.backward.key.key = SDLK_LEFTBRACKET;
    keyBinds.build[3].key.key = SDLK_F15;
    keyBinds.cssMode.key.key = SDLK_KP_ENTER;
    keyBinds.togUI.key = {SDLK_k, KMOD_LSHIFT};
    KeyBindings before = keyBinds;

    GameOptions store;
    // Default screen values are stored; the bindings come from the global key bindings regardless.
    storeSettings(SettingsValues{}, store);
    EXPECT_EQ(store.getString("FORWARD", ""), "Up");
    TempDir dir;
    ASSERT_TRUE(store.writeOptions(dir / "settings.ini"));

    // Clearing the global options and resetting the bindings makes `readPrefs` take every key from
    // the file alone.
    gameOptions.clear();
    gameOptions.load(dir / "settings.ini");
    keyBinds = KeyBindings();
    readPrefs();
    const auto was = before.all();
    const auto now = keyBinds.all();
    // Both lists come from `all()`, so equal indices pair the same binding.
    for (size_t i = 0; i < kKeyBindCount; ++i)
        EXPECT_EQ(now[i]->key.key, was[i]->key.key) << now[i]->save << " " << SDL_GetKeyName(was[i]->key.key);
}

TEST(SettingsLayout, SizesFollowTheWindow)
{
    // 1280 gives 256 and 1749 gives 349, a fifth of the width rounded down; from 1750 on the width
    // holds at 350.
    const menus::SettingsSizes hd = menus::settingsSizes(1280, 720);
    EXPECT_EQ(hd.w, 256);
    EXPECT_EQ(hd.h, 34);
    EXPECT_EQ(hd.item, 17);
    EXPECT_EQ(menus::settingsSizes(1750, 1000).w, 350);
    EXPECT_EQ(menus::settingsSizes(1749, 1000).w, 349);
    EXPECT_EQ(menus::settingsSizes(2560, 1440).w, 350);

    EXPECT_EQ(menus::keyHeaderCells(800), 2);
    EXPECT_EQ(menus::keyHeaderCells(1920), 2);
    EXPECT_EQ(menus::keyHeaderCells(2560), 3);
    // k x 2w must stay below XRES: 2100 is exactly three cells of 700.
    EXPECT_EQ(menus::keyHeaderCells(2100), 2);
    EXPECT_EQ(menus::keyHeaderCells(2101), 3);
    // The key list keeps the full width and gives up 48 pixels of an 800 x 600 window's height.
    EXPECT_EQ(menus::keyListSize(800, 600), glm::ivec2(800, 552));
    EXPECT_FLOAT_EQ(menus::keyScrollStep(600), 15.0f);
    EXPECT_FLOAT_EQ(menus::keyScrollStep(1079), 26.0f);
}
