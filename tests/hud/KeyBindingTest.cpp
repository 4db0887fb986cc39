/*
 * Tests that readPrefs fills the global keyBinds from gameOptions, that storeKeyBinds writes them
 * back, and that testKeyCombo matches events to a binding. An empty store gives every binding its
 * default. Stored key names resolve whatever their case. The stored names read back as the
 * defaults after a round trip through a file. testKeyCombo compares the key code alone, ignoring
 * modifiers and whether the key went down or up. readPrefs must run before any binding is read,
 * because the fixture starts each test from an empty store and default-constructed bindings.
 */
#include "hud/KeyBinding.h"

#include <string>

#include <gtest/gtest.h>

#include "hud/KeyBindFixture.h"
#include "support/TempDir.h"

namespace {

// The event is zero-initialised, so every field other than type, key and modifier reads as zero;
// the modifier defaults to none.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

class KeyBindingTest : public FreshKeyBinds {};

} // namespace

TEST_F(KeyBindingTest, EmptySettingsGiveTheDefaults)
{
    readPrefs();
    // References into the global keyBinds paired with their expected codes. sprint and studioShift
    // share one code, so two bindings may have the same default.
    const struct {
        const KeyBind& bind;
        SDL_Keycode key;
    } cases[] = {
        {keyBinds.forward, 0x77},         {keyBinds.togCam, 0x09},
        {keyBinds.build[0], 0x31},        {keyBinds.ctrlGroup[7], 0x40000041},
        {keyBinds.incChatMode, 0x4000006a}, {keyBinds.sprint, 0x400000e1},
        {keyBinds.studioShift, 0x400000e1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bind.key.key, c.key) << c.bind.save;
        EXPECT_EQ(c.bind.def, c.key) << c.bind.save;
        EXPECT_EQ(c.bind.key.mod, 0) << c.bind.save;
        EXPECT_EQ(c.bind.button, nullptr);
    }
    // The texts come from the English file that the fixture loads. Labels count from one while the
    // arrays count from zero, so build[2] reads "Build 3".
    EXPECT_EQ(keyBinds.build[2].text, "Build 3");
    EXPECT_EQ(keyBinds.ctrlGroup[7].text, "Control Group 8");
    EXPECT_EQ(keyBinds.forward.text, "Forward");
}

TEST_F(KeyBindingTest, StoredNamesResolveWithoutRegardToCase)
{
    // Each spelling is stored under FORWARD and read again. def keeps the default whatever is
    // stored.
    for (const char* name : {"Up", "up", "UP"}) {
        gameOptions.setString("FORWARD", name);
        readPrefs();
        EXPECT_EQ(keyBinds.forward.key.key, 0x40000052) << name;
        EXPECT_EQ(keyBinds.forward.def, SDLK_w);
    }
    // A name SDL cannot resolve binds key code 0, which only such events carry.
    gameOptions.setString("FORWARD", "NoSuchKey");
    readPrefs();
    EXPECT_EQ(keyBinds.forward.key.key, 0);
    EXPECT_TRUE(testKeyCombo(keyBinds.forward.key, keyEvent(SDL_KEYDOWN, SDLK_UNKNOWN)));
    EXPECT_FALSE(testKeyCombo(keyBinds.forward.key, keyEvent(SDL_KEYDOWN, SDLK_w)));
}

TEST_F(KeyBindingTest, ModifiersAndDirectionAreNotCompared)
{
    readPrefs();
    EXPECT_TRUE(testKeyCombo(keyBinds.forward.key, keyEvent(SDL_KEYDOWN, SDLK_w, KMOD_LSHIFT)));
    EXPECT_TRUE(testKeyCombo(keyBinds.forward.key, keyEvent(SDL_KEYUP, SDLK_w)));
    EXPECT_FALSE(testKeyCombo(keyBinds.forward.key, keyEvent(SDL_KEYDOWN, SDLK_s)));
}

TEST_F(KeyBindingTest, TheWalkGivesEveryBindingInFieldOrder)
{
    readPrefs();
    const auto all = keyBinds.all();
    // 43 bindings, with up first and cssMode last. The checks on save names pin the walk's order
    // at its group boundaries.
    ASSERT_EQ(all.size(), 43u);
    EXPECT_EQ(all[0], &keyBinds.up);
    EXPECT_EQ(all[0]->save, "UP");
    EXPECT_EQ(all[6]->save, "SPRINT");
    EXPECT_EQ(all[22]->save, "BUILD0");
    EXPECT_EQ(all[30]->save, "CTRLG0");
    EXPECT_EQ(all[42]->save, "CSSMODE");
    EXPECT_EQ(all[42], &keyBinds.cssMode);
    // No binding is walked twice.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all[i]->save, all[j]->save);
}

TEST_F(KeyBindingTest, StoredDefaultsReadBackAsTheDefaults)
{
    readPrefs();
    GameOptions stored;
    storeKeyBinds(stored);
    // One property per binding, 43 as in the walk. Values are key names such as "Left Shift", not
    // numeric codes.
    EXPECT_EQ(stored.properties.size(), 43u);
    EXPECT_EQ(stored.getString("SPRINT", ""), "Left Shift");
    EXPECT_EQ(stored.getString("PAUSE", ""), "[");
    EXPECT_EQ(stored.getString("CSSDEC", ""), "Keypad -");
    EXPECT_EQ(stored.getString("CHAT_MODE", ""), "F15");
    EXPECT_EQ(stored.getString("UP", ""), "Space");

    TempDir dir;
    ASSERT_TRUE(stored.writeOptions(dir / "settings.ini"));
    gameOptions.clear();
    gameOptions.load(dir / "settings.ini");
    EXPECT_EQ(gameOptions.properties.size(), 43u);
    // Resetting keyBinds means only readPrefs over the loaded file sets the keys checked below.
    keyBinds = KeyBindings();
    readPrefs();
    for (const KeyBind* b : keyBinds.all())
        EXPECT_EQ(b->key.key, b->def) << b->save;
}
