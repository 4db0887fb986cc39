// The settings and key re-binding screens on a real context, driven with
// synthetic SDL events through the menu loop's input pass.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/MenuFixture.h"
#include "frontend/Settings.h"
#include "frontend/SettingsLayout.h"
#include "hud/KeyBinding.h"
#include "hud/KeyListener.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "support/InputEvents.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/KSlider.h"
#include "ui/Label.h"
#include "ui/MenuItem.h"
#include "ui/UI.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORV_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORV_HAS_ASAN 1
#endif
#ifdef KORV_HAS_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

constexpr int kW = 800, kH = 600;

/** The menus with the key bindings of an empty store, as the program has them. */
class SettingsGL : public MenuGL {
protected:
    void SetUp() override
    {
        MenuGL::SetUp();
        if (HasFatalFailure())
            return;
        readPrefs();
        build();
    }
    void TearDown() override
    {
        MenuGL::TearDown();
        keyBinds = KeyBindings();
    }

    // One event through the menu loop's input pass, to the shown screen.
    static void send(SDL_Event e)
    {
        SDL_PushEvent(&e);
        mainUI->input();
    }
    static void click(glm::vec2 at)
    {
        send(ev::press(SDL_BUTTON_LEFT, int(at.x), int(at.y)));
        send(ev::release(SDL_BUTTON_LEFT, int(at.x), int(at.y)));
    }
    static void chooseItem(int row, int item)
    {
        click(menus::settingsValueCentre(kW, kH, row));
        click(menus::settingsItemCentre(kW, kH, row, item));
    }
    static void clickLabelRow(int row) { click(menus::settingsLabelCentre(kW, kH, row)); }
    static void clickBinding(const KeyBind& b)
    {
        const auto all = keyBinds.all();
        const size_t index = size_t(std::find(all.begin(), all.end(), &b) - all.begin());
        click(menus::keyButtonCentre(kW, kH, int(index)));
    }
    static std::string saved()
    {
        return GameOptions("settings.ini").getString("FORWARD", "(absent)");
    }
};

// The window position of a child of a child of ... of `root`.
glm::vec2 positionOf(Container* root, std::initializer_list<int> path)
{
    glm::vec2 at(0.0f);
    Component* c = root;
    for (int i : path) {
        const auto& [pos, child] = static_cast<Container*>(c)->getChildren()[size_t(i)];
        at += pos;
        c = child;
    }
    return at;
}

} // namespace

TEST_F(SettingsGL, ScreenHoldsItsRowsItemsAndSizes)
{
    const menus::SettingsSizes s = menus::settingsSizes(kW, kH);
    ASSERT_NE(settingsContainer, nullptr);
    ASSERT_EQ(settingsContainer->getChildren().size(), 6u);
    const std::vector<Component*> values = {settings.setScreen, settings.winSize, settings.vol, settings.FOV,
                                            settings.GPan, settings.SPan, settings.hudSize, settings.fontSize,
                                            settings.msaa, settings.eReplay, settings.showTips};
    auto* setSub1 = static_cast<Container*>(settingsContainer->getChildren()[4].second);
    auto* setSub2 = static_cast<Container*>(settingsContainer->getChildren()[5].second);
    ASSERT_EQ(setSub2->getChildren().size(), 11u);
    ASSERT_EQ(setSub1->getChildren().size(), 14u);
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(setSub2->getChildren()[size_t(row)].second, values[size_t(row)]) << row;
        EXPECT_EQ(values[size_t(row)]->getSize(), glm::vec2(s.w, s.h)) << row;
        // The layout the driver clicks by is the one the screen has.
        EXPECT_EQ(positionOf(settingsContainer, {5, row}) + glm::vec2(s.w, s.h) * 0.5f,
                  menus::settingsValueCentre(kW, kH, row));
        EXPECT_EQ(positionOf(settingsContainer, {4, row}).y, positionOf(settingsContainer, {5, row}).y) << row;
    }
    EXPECT_EQ(positionOf(settingsContainer, {4, menus::kCancelRow}) + glm::vec2(s.w, s.h) * 0.5f,
              menus::settingsLabelCentre(kW, kH, menus::kCancelRow));
    std::vector<std::string> labels;
    for (const auto& [pos, c] : setSub1->getChildren()) {
        if (auto* l = dynamic_cast<Label*>(c))
            labels.push_back(l->getText());
        if (auto* b = dynamic_cast<KButton*>(c))
            labels.push_back(b->getText());
    }
    std::vector<std::string> want;
    for (const char* k : {"SS", "WWS", "VL", "FOV", "GPS", "SPS", "UIS", "FOS", "AA", "RR", "SHT", "KB", "SV", "CN"})
        want.push_back(getLocalText(k));
    EXPECT_EQ(labels, want);

    const auto itemTexts = [&s](KDropMenu* m) {
        std::vector<std::string> out;
        for (int i = 0; i < m->getItemNum(); ++i) {
            auto* t = dynamic_cast<TextItem*>(m->getItem(i));
            out.push_back(t ? t->getText() : "?");
            EXPECT_EQ(m->getItem(i)->getSizeY(), s.item);
            if (t)
                EXPECT_EQ(t->getColor(), glm::vec3(0.6f, 1.0f, 0.8f));
        }
        return out;
    };
    EXPECT_EQ(itemTexts(settings.setScreen),
              (std::vector<std::string>{getLocalText("FS"), getLocalText("FSW"), getLocalText("SW")}));
    const std::vector<std::string> sizes = itemTexts(settings.winSize);
    ASSERT_EQ(sizes.size(), 13u);
    EXPECT_EQ(sizes[0], "Custom");
    EXPECT_EQ(sizes[10], "1600x1024");
    const std::string ms = getLocalText("MSAA");
    EXPECT_EQ(itemTexts(settings.msaa),
              (std::vector<std::string>{getLocalText("OFF"), ms + " 2x", ms + " 4x", ms + " 8x", ms + " 16x"}));
    EXPECT_EQ(itemTexts(settings.eReplay), (std::vector<std::string>{getLocalText("DN"), getLocalText("EN")}));
}

// The screen shows what the program does with the stored values: one it
// refuses (outside the row's range, not a number) or lacks shows, and is
// saved as, the default the program uses in its place.
TEST_F(SettingsGL, OpeningShowsTheValuesAsTheProgramReadsThem)
{
    gameOptions.setString("FULLSCREEN", "2");
    gameOptions.setString("FOV", "200");
    gameOptions.setString("VOL", "nan");
    gameOptions.setString("GPAN", "inf");
    gameOptions.setString("SHOW_TIPS", "false");
    gameOptions.setString("X_RES", "1024");
    gameOptions.setString("Y_RES", "768");
    doSettings(nullptr);
    EXPECT_EQ(mainUI->getMainPane(), settingsContainer);
    EXPECT_EQ(settings.setScreen->getSelection(), 2);
    EXPECT_FLOAT_EQ(settings.FOV->getValue(), 67.0f);
    EXPECT_FLOAT_EQ(settings.vol->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(settings.GPan->getValue(), 1.7f);
    EXPECT_EQ(settings.showTips->getSelection(), 0);
    EXPECT_EQ(settings.eReplay->getSelection(), 1);
    EXPECT_FLOAT_EQ(settings.fontSize->getValue(), 0.4f);
    EXPECT_EQ(static_cast<TextItem*>(settings.winSize->getItem())->getText(), "1024x768");
    EXPECT_EQ(static_cast<TextItem*>(settings.msaa->getItem())->getText(), getLocalText("OFF"));

    // Start-up opens a full-screen window for a mode it cannot use, and for none.
    for (const char* mode : {"7", static_cast<const char*>(nullptr)}) {
        if (mode)
            gameOptions.setString("FULLSCREEN", mode);
        else
            gameOptions.properties.erase("FULLSCREEN");
        testing::internal::CaptureStdout();
        doSettings(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(settings.setScreen->getSelection(), 0) << (mode ? mode : "(absent)");
    }

    saveSettngs(nullptr);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    const GameOptions file("settings.ini");
    EXPECT_EQ(file.getString("FULLSCREEN", ""), "0");
    EXPECT_EQ(file.getString("FOV", ""), "67");
    EXPECT_EQ(file.getString("VOL", ""), "0.5");
    EXPECT_EQ(file.getString("GPAN", ""), "1.7");
    EXPECT_EQ(file.getString("FONT_RATIO", ""), "0.4");
    EXPECT_EQ(file.getString("MSAA", ""), "0");
    EXPECT_EQ(file.getString("SHOW_TIPS", ""), "false");
    EXPECT_EQ(file.getString("X_RES", ""), "1024");
    EXPECT_EQ(file.getString("Y_RES", ""), "768");
}

// A sample count the menu does not offer, which the program uses, gets a
// row of its own; choosing an offered count and back works through the rows.
TEST_F(SettingsGL, AMultisamplingCountInUseIsShownAndKept)
{
    for (const char* samples : {"3", "6"}) {
        gameOptions.setString("MSAA", samples);
        doSettings(nullptr);
        ASSERT_EQ(settings.msaa->getItemNum(), 6);
        EXPECT_EQ(static_cast<TextItem*>(settings.msaa->getItem())->getText(),
                  getLocalText("MSAA") + " " + samples + "x");
        clickLabelRow(menus::kSaveRow);
        EXPECT_EQ(GameOptions("settings.ini").getString("MSAA", ""), samples);
    }
    doSettings(nullptr);
    chooseItem(8, 3);
    clickLabelRow(menus::kSaveRow);
    EXPECT_EQ(GameOptions("settings.ini").getString("MSAA", ""), "8");
    doSettings(nullptr);
    EXPECT_EQ(settings.msaa->getItemNum(), 5);
    EXPECT_EQ(settings.msaa->getSelection(), 3);
}

// Edits outlive a visit to the key screen; "CN" drops them, and a size
// chosen before it with them.
TEST_F(SettingsGL, UnsavedEditsSurviveTheKeyScreenCancelDropsThem)
{
    std::remove("settings.ini");
    gameOptions.setString("X_RES", "640");
    gameOptions.setString("Y_RES", "480");
    doSettings(nullptr);
    EXPECT_EQ(settings.winSize->getSelection(), 0) << "640x480 is none of the sizes offered";
    chooseItem(1, 7);  // "1366x768"
    chooseItem(0, 2);  // windowed
    click(menus::settingsSliderPoint(kW, kH, 2, 0.0f, 2.0f, 1.32f));
    const float vol = settings.vol->getValue();
    EXPECT_NEAR(vol, 1.32f, 0.02f);
    clickLabelRow(menus::kCancelRow);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    EXPECT_FALSE(dir.exists("settings.ini"));
    EXPECT_EQ(gameOptions.getString("X_RES", ""), "640");

    doSettings(nullptr);
    EXPECT_EQ(settings.winSize->getSelection(), 0);
    EXPECT_EQ(settings.setScreen->getSelection(), 0);
    EXPECT_FLOAT_EQ(settings.vol->getValue(), 0.5f) << "unsaved edits are dropped";

    chooseItem(1, 7);
    chooseItem(0, 2);
    click(menus::settingsSliderPoint(kW, kH, 2, 0.0f, 2.0f, 1.32f));
    clickLabelRow(menus::kKeyBindingsRow);
    ASSERT_EQ(mainUI->getMainPane(), keyContainer);
    click(menus::keyBackCentre(kW, kH));
    ASSERT_EQ(mainUI->getMainPane(), settingsContainer);
    EXPECT_EQ(settings.winSize->getSelection(), 7);
    EXPECT_EQ(settings.setScreen->getSelection(), 2);
    EXPECT_FLOAT_EQ(settings.vol->getValue(), vol);
    clickLabelRow(menus::kSaveRow);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    const GameOptions file("settings.ini");
    EXPECT_EQ(file.getString("X_RES", ""), "1366");
    EXPECT_EQ(file.getString("Y_RES", ""), "768");
    EXPECT_EQ(file.getString("FULLSCREEN", ""), "2");
    EXPECT_NEAR(file.getFloat("VOL", 0.0f), 1.32f, 0.02f);
}

TEST_F(SettingsGL, RebindingOnTheKeyScreen)
{
    std::remove("settings.ini");
    doSettings(nullptr);
    clickLabelRow(menus::kKeyBindingsRow);
    ASSERT_EQ(mainUI->getMainPane(), keyContainer);
    for (const KeyBind* b : keyBinds.all())
        ASSERT_EQ(b->button->getText(), SDL_GetKeyName(b->key.key)) << b->save;
    const SDL_Keycode forwardWas = keyBinds.forward.key.key;

    // A second action armed before any key: the first keeps "Press Key" and its key.
    clickBinding(keyBinds.forward);
    EXPECT_EQ(keyBinds.forward.button->getText(), "Press Key");
    clickBinding(keyBinds.backward);
    EXPECT_EQ(keyBinds.forward.button->getText(), "Press Key");
    EXPECT_EQ(keyBinds.backward.button->getText(), "Press Key");
    send(ev::down(SDLK_g));
    EXPECT_EQ(keyBinds.forward.key.key, forwardWas);
    EXPECT_EQ(keyBinds.backward.key.key, SDLK_g);
    EXPECT_EQ(keyBinds.backward.button->getText(), "G");
    EXPECT_FALSE(keyLister->isArmed());

    // Shift+K binds k; the binding's modifier stays as it was.
    keyBinds.togUI.key.mod = KMOD_RCTRL;
    clickBinding(keyBinds.togUI);
    send(ev::down(SDLK_k, KMOD_LSHIFT));
    EXPECT_EQ(keyBinds.togUI.key.key, SDLK_k);
    EXPECT_EQ(keyBinds.togUI.key.mod, KMOD_RCTRL);

    // Mouse buttons and the wheel leave an armed listener armed.
    clickBinding(keyBinds.forward);
    send(ev::press(SDL_BUTTON_RIGHT, 5, 5));
    send(ev::release(SDL_BUTTON_RIGHT, 5, 5));
    send(ev::wheel(-1));
    send(ev::wheel(1));
    EXPECT_TRUE(keyLister->isArmed());
    EXPECT_EQ(keyBinds.forward.key.key, forwardWas);

    // "BK" while armed keeps it armed; "KB" shows every name again, and the
    // next key still goes to the waiting action.
    click(menus::keyBackCentre(kW, kH));
    EXPECT_EQ(mainUI->getMainPane(), settingsContainer);
    EXPECT_TRUE(keyLister->isArmed());
    clickLabelRow(menus::kKeyBindingsRow);
    EXPECT_EQ(keyBinds.forward.button->getText(), SDL_GetKeyName(forwardWas));
    send(ev::down(SDLK_UP));
    EXPECT_EQ(keyBinds.forward.key.key, SDLK_UP);
    EXPECT_EQ(keyBinds.forward.button->getText(), "Up");

    // "CN" writes nothing and puts back every key the store holds (here
    // none: the defaults, without modifiers, as a start reads them); the key
    // screen shows them again.
    click(menus::keyBackCentre(kW, kH));
    clickLabelRow(menus::kCancelRow);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    EXPECT_FALSE(dir.exists("settings.ini"));
    for (const KeyBind* b : keyBinds.all()) {
        EXPECT_EQ(b->key.key, b->def) << b->save;
        EXPECT_EQ(b->key.mod, 0) << b->save;
    }
    doSettings(nullptr);
    clickLabelRow(menus::kKeyBindingsRow);
    EXPECT_EQ(keyBinds.forward.button->getText(), "W");

    // "SV" writes the new key and keeps it in effect, and a later "CN"
    // keeps it too.
    clickBinding(keyBinds.forward);
    send(ev::down(SDLK_UP));
    click(menus::keyBackCentre(kW, kH));
    clickLabelRow(menus::kSaveRow);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    EXPECT_EQ(saved(), "Up");
    EXPECT_EQ(keyBinds.forward.key.key, SDLK_UP);
    doSettings(nullptr);
    clickLabelRow(menus::kCancelRow);
    EXPECT_EQ(keyBinds.forward.key.key, SDLK_UP);
    EXPECT_EQ(keyBinds.backward.key.key, keyBinds.backward.def);
}

// A save the file does not take stores nothing: the screen stays, says so
// beside its title and shows again what the program uses, which a restart
// would read back; a key re-bound before it has its stored key again. Once
// the file can be written the next save goes on as ever.
TEST_F(SettingsGL, ASaveTheFileRefusesStoresNothingAndSaysSo)
{
    std::remove("settings.ini");
    std::filesystem::create_directory("settings.ini");  // no file can take its place
    gameOptions.setString("FULLSCREEN", "1");
    gameOptions.setString("BACK", "Down");
    keyBinds.backward.key.key = SDLK_DOWN;  // as a start with that store reads it
    const std::map<std::string, std::string> before = gameOptions.properties;
    const SettingsValues inEffect = loadSettings(gameOptions);
    ASSERT_NE(inEffect.winSize, 7);
    doSettings(nullptr);
    EXPECT_EQ(settings.notice->getText(), "");
    chooseItem(1, 7);  // "1366x768"
    chooseItem(0, 2);  // windowed
    click(menus::settingsSliderPoint(kW, kH, 2, 0.0f, 2.0f, 1.32f));
    ASSERT_NEAR(settings.vol->getValue(), 1.32f, 0.02f);
    // Forward (absent from the store) and backward (stored) re-bound.
    const auto rebind = [](KeyBind& b, SDL_Keycode key) {
        clickLabelRow(menus::kKeyBindingsRow);
        clickBinding(b);
        send(ev::down(key));
        click(menus::keyBackCentre(kW, kH));
        ASSERT_EQ(b.key.key, key);
    };
    rebind(keyBinds.forward, SDLK_UP);
    rebind(keyBinds.backward, SDLK_b);
    ASSERT_EQ(mainUI->getMainPane(), settingsContainer);
    testing::internal::CaptureStderr();
    clickLabelRow(menus::kSaveRow);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings.ini: cannot write settings"), std::string::npos) << err;

    EXPECT_EQ(mainUI->getMainPane(), settingsContainer);
    ASSERT_FALSE(getLocalText("SNW").empty());
    EXPECT_EQ(settings.notice->getText(), getLocalText("SNW"));
    EXPECT_EQ(gameOptions.properties, before) << "the store keeps what the file holds";
    EXPECT_TRUE(std::filesystem::is_directory("settings.ini"));
    EXPECT_FLOAT_EQ(settings.vol->getValue(), inEffect.vol);
    EXPECT_EQ(settings.winSize->getSelection(), inEffect.winSize);
    EXPECT_EQ(settings.setScreen->getSelection(), 1);
    // The notice is drawn in the top row, right of the title.
    const menus::SettingsSizes s = menus::settingsSizes(kW, kH);
    const std::vector<uint8_t> px = menutest::draw(*settingsContainer);
    int lit = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 50 + s.w; x < kW; ++x) {
            const size_t i = (size_t(y) * kW + size_t(x)) * 4;
            lit += (px[i] | px[i + 1] | px[i + 2]) ? 1 : 0;
        }
    EXPECT_GT(lit, 500);
    // The keys a restart would read, in effect and on the key screen.
    EXPECT_EQ(keyBinds.forward.key.key, SDLK_w);
    EXPECT_EQ(keyBinds.backward.key.key, SDLK_DOWN);
    clickLabelRow(menus::kKeyBindingsRow);
    EXPECT_EQ(keyBinds.forward.button->getText(), "W");
    EXPECT_EQ(keyBinds.backward.button->getText(), "Down");
    click(menus::keyBackCentre(kW, kH));

    // Opened again, the screen holds no old notice; a save the file takes
    // stores and leaves, the key re-bound since in effect and written.
    clickLabelRow(menus::kCancelRow);
    doSettings(nullptr);
    EXPECT_EQ(settings.notice->getText(), "");
    std::filesystem::remove("settings.ini");
    click(menus::settingsSliderPoint(kW, kH, 2, 0.0f, 2.0f, 1.32f));
    rebind(keyBinds.forward, SDLK_UP);
    clickLabelRow(menus::kSaveRow);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    EXPECT_EQ(settings.notice->getText(), "");
    const GameOptions file("settings.ini");
    EXPECT_NEAR(file.getFloat("VOL", 0.0f), 1.32f, 0.02f);
    EXPECT_NEAR(gameOptions.getFloat("VOL", 0.0f), 1.32f, 0.02f);
    EXPECT_EQ(file.getString("FORWARD", ""), "Up");
    EXPECT_EQ(file.getString("BACK", ""), "Down");
    EXPECT_EQ(keyBinds.forward.key.key, SDLK_UP);
    EXPECT_EQ(keyBinds.backward.key.key, SDLK_DOWN);
}

// A "settings.ini" that was there at start but could not be read (a folder,
// a file that will not open or read, a file of mode 000 holding the
// player's own key) is never written over: Save stores nothing, stays and
// says "SNR" beside the title, and the path is as it was.
TEST_F(SettingsGL, ASaveOverAFileThatCouldNotBeReadIsRefusedOnTheScreen)
{
    struct Case {
        std::string what;
        std::function<void()> make;
    };
    std::vector<Case> cases;
    for (const badfile::Case& c : badfile::kCases)
        if (c.kind != badfile::Kind::Empty)
            cases.push_back({c.what, [this, kind = c.kind] { badfile::make(dir, "settings.ini", kind); }});
    cases.push_back({"a file of mode 000", [this] {
                         dir.write("settings.ini", "MY_KEEP=precious\n");
                         ::chmod((dir / "settings.ini").c_str(), 0);
                     }});
    const std::map<std::string, std::string> store = gameOptions.properties;
    for (const Case& c : cases) {
        std::filesystem::remove_all("settings.ini");
        c.make();
        const std::string before = fileState("settings.ini");
        testing::internal::CaptureStderr();
        {
            // As the program's start reads it, for a player whose file's
            // mode holds.
            const ModesHold modes;
            gameOptions.load("settings.ini");
        }
        ASSERT_TRUE(gameOptions.wasUnread("settings.ini")) << c.what;
        doSettings(nullptr);
        click(menus::settingsSliderPoint(kW, kH, 2, 0.0f, 2.0f, 1.32f));
        clickLabelRow(menus::kSaveRow);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("settings.ini: could not be read; not written over"), std::string::npos) << c.what << err;
        EXPECT_EQ(mainUI->getMainPane(), settingsContainer) << c.what;
        ASSERT_EQ(getLocalText("SNR"), "Not saved: settings.ini could not be read");
        EXPECT_EQ(settings.notice->getText(), getLocalText("SNR")) << c.what;
        EXPECT_EQ(gameOptions.properties, store) << c.what;
        EXPECT_EQ(fileState("settings.ini"), before) << c.what;
        EXPECT_EQ(temporariesOf("settings.ini"), std::vector<std::string>{}) << c.what;
        if (c.what == "a file of mode 000")
            menutest::saveScreen(*settingsContainer, "settings_not_saved_unread");
        clickLabelRow(menus::kCancelRow);
    }
    // Gone, the file is no longer unread: the next start's save goes on.
    std::filesystem::remove_all("settings.ini");
    gameOptions.load("settings.ini");
    doSettings(nullptr);
    clickLabelRow(menus::kSaveRow);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    EXPECT_TRUE(dir.exists("settings.ini"));
}

// A save keeps "settings.ini"'s mode. One the player made read-only is
// refused on the screen and kept as it is, and saves again once writable.
TEST_F(SettingsGL, ASaveKeepsTheFilesModeAndLeavesAReadOnlyFileAlone)
{
    const auto saveVolume = [](float volume) {
        doSettings(nullptr);
        click(menus::settingsSliderPoint(kW, kH, 2, 0.0f, 2.0f, volume));
        clickLabelRow(menus::kSaveRow);
    };
    for (const mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        dir.write("settings.ini", "MY_KEEP=precious\n");
        ASSERT_EQ(::chmod("settings.ini", mode), 0);
        gameOptions.load("settings.ini");
        saveVolume(1.5f);
        EXPECT_EQ(mainUI->getMainPane(), mainContainer);
        char kept[32];
        std::snprintf(kept, sizeof kept, "a file of mode %04o", unsigned(mode));
        EXPECT_EQ(fileState("settings.ini").substr(0, 19), kept);
        EXPECT_NEAR(GameOptions("settings.ini").getFloat("VOL", 0.0f), 1.5f, 0.02f);
    }

    ASSERT_EQ(::chmod("settings.ini", 0444), 0);
    const std::string before = fileState("settings.ini");
    testing::internal::CaptureStderr();
    saveVolume(0.5f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings.ini: cannot write settings: is read-only"), std::string::npos) << err;
    EXPECT_EQ(mainUI->getMainPane(), settingsContainer);
    EXPECT_EQ(settings.notice->getText(), "Not saved: settings.ini is read-only");
    EXPECT_EQ(fileState("settings.ini"), before);
    EXPECT_NEAR(gameOptions.getFloat("VOL", 0.0f), 1.5f, 0.02f) << "the store keeps what the file holds";
    EXPECT_EQ(temporariesOf("settings.ini"), std::vector<std::string>{});
    menutest::saveScreen(*settingsContainer, "settings_not_saved_read_only");

    ASSERT_EQ(::chmod("settings.ini", 0644), 0);
    saveVolume(0.5f);
    EXPECT_EQ(mainUI->getMainPane(), mainContainer);
    EXPECT_NEAR(GameOptions("settings.ini").getFloat("VOL", 0.0f), 0.5f, 0.02f);
}

TEST_F(SettingsGL, KeyScreenLayout)
{
    const int w = menus::settingsSizes(kW, kH).w, r = menus::keyRowHeight(kH);
    const auto& top = keyContainer->getChildren();
    ASSERT_EQ(top.size(), size_t(menus::keyHeaderCells(kW)) + 2);
    EXPECT_EQ(top[0].second->getSize(), glm::vec2(2 * w, r));
    EXPECT_EQ(keyScroll->getSize(), glm::vec2(800, 552));
    EXPECT_EQ(top[2].second, keyScroll);
    EXPECT_EQ(top[3].second->getSize(), glm::vec2(menus::keyBackSize(kW, kH)));
    EXPECT_EQ(top[3].first + top[3].second->getSize() * 0.5f, menus::keyBackCentre(kW, kH));

    const auto& rows = keyScroll->getChildren();
    ASSERT_EQ(rows.size(), kKeyBindCount + 1);
    EXPECT_EQ(rows.back().second, keyLister);
    const auto all = keyBinds.all();
    for (size_t i = 0; i < kKeyBindCount; ++i) {
        auto* row = static_cast<Container*>(rows[i].second);
        ASSERT_EQ(row->getChildren().size(), 2u);
        EXPECT_EQ(static_cast<Label*>(row->getChildren()[0].second)->getText(), all[i]->text);
        EXPECT_EQ(row->getChildren()[1].second, all[i]->button);
        const glm::vec2 centre = top[2].first + rows[i].first + row->getChildren()[1].first + glm::vec2(w, r) * 0.5f;
        EXPECT_EQ(centre, menus::keyButtonCentre(kW, kH, int(i))) << i;
    }
}

TEST_F(SettingsGL, CleanupFreesBothScreensAndLeavesNoBindingOnAButton)
{
    std::vector<const void*> widgets = {settingsContainer, keyContainer, keyLister, keyScroll};
    for (const KeyBind* b : keyBinds.all())
        widgets.push_back(b->button);
    cleanupSettings();
    for (const KeyBind* b : keyBinds.all())
        EXPECT_EQ(b->button, nullptr) << b->save;
    EXPECT_EQ(settingsContainer, nullptr);
    EXPECT_EQ(keyContainer, nullptr);
    EXPECT_EQ(keyLister, nullptr);
    EXPECT_EQ(settings.vol, nullptr);
#ifdef KORV_HAS_ASAN
    for (const void* p : widgets)
        EXPECT_FALSE(__sanitizer_get_ownership(p)) << "still allocated: " << p;
#endif
    cleanupSettings();
    setupSettings();
    for (const KeyBind* b : keyBinds.all())
        EXPECT_NE(b->button, nullptr);
}

TEST_F(SettingsGL, BothScreensDrawAtTwoSizes)
{
    for (const glm::ivec2& size : {glm::ivec2(800, 600), glm::ivec2(1920, 1080)}) {
        gameOptions.setInt("XRES", size.x);
        gameOptions.setInt("YRES", size.y);
        setupSettings();
        doSettings(nullptr);
        keySettings(nullptr);
        const std::string tag = std::to_string(size.x) + "x" + std::to_string(size.y);
        const std::vector<uint8_t> settingsPx = menutest::draw(*settingsContainer);
        testgl::saveScreenshot("settings_" + tag, size.x, size.y, settingsPx);
        const std::vector<uint8_t> keysPx = menutest::draw(*keyContainer);
        testgl::saveScreenshot("keys_" + tag, size.x, size.y, keysPx);
        // Text and frames in both columns, nothing right of them; the key
        // list's names fill its rows.
        const menus::SettingsSizes s = menus::settingsSizes(size.x, size.y);
        const auto litIn = [&](const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const size_t i = (size_t(y) * size_t(size.x) + size_t(x)) * 4;
                    n += (px[i] | px[i + 1] | px[i + 2]) ? 1 : 0;
                }
            return n;
        };
        EXPECT_GT(litIn(settingsPx, 50, 50, 50 + s.w, size.y), 2000) << tag;
        EXPECT_GT(litIn(settingsPx, 50 + s.w, 50, 50 + 2 * s.w, size.y), 2000) << tag;
        EXPECT_EQ(litIn(settingsPx, 50 + 2 * s.w + 10, 60, size.x, size.y), 0) << tag;
        EXPECT_GT(litIn(keysPx, 0, menus::keyRowHeight(size.y), size.x, size.y / 2), 5000) << tag;
    }
}
