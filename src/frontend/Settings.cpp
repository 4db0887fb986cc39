/*
 * Builds and tears down the settings screen and the key screen, and moves values between their
 * widgets and `gameOptions`. `setupSettings` clears any earlier build first; the widgets in
 * `settings` and the key rows are owned by the two containers, so `cleanupSettings` nulls every
 * pointer into them after deleting them. `doSettings` fills the widgets through `showSettings`
 * from the values loaded out of the store. `saveSettngs` reads them back through `shownSettings`
 * into a copy of the store and keeps that copy only once the file is written. Each binding's
 * button passes its `KeyBind` to `setKey`, which hands it to `keyLister`.
 */
#include "frontend/Settings.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "frontend/Menus.h"
#include "frontend/SettingsLayout.h"
#include "hud/KeyBinding.h"
#include "hud/KeyListener.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/KSlider.h"
#include "ui/Label.h"
#include "ui/UI.h"

Container* settingsContainer = nullptr;
Container* keyContainer = nullptr;
KeyListener* keyLister = nullptr;
Container* keyScroll = nullptr;
SettingsWidgets settings;

namespace {

// Colour of every drop-menu row.
constexpr glm::vec3 kItemColour{0.6f, 1.0f, 0.8f};

// Read on each call, so sizes follow the resolution at build time.
int xres()
{
    return intSetting(Setting::XRes);
}

int yres()
{
    return intSetting(Setting::YRes);
}

// No callback: a selection is only read later, by `shownSettings`.
KDropMenu* dropMenu(const menus::SettingsSizes& s, std::initializer_list<std::string> items)
{
    auto* menu = new KDropMenu(s.w, s.h, nullptr);
    for (const std::string& text : items)
        menu->addItem(new TextItem(s.w, s.item, text, kItemColour));
    return menu;
}

// A slider over the setting's range, at its default.
KSlider* slider(const menus::SettingsSizes& s, Setting setting)
{
    const SettingRule& rule = settingRule(setting);
    return new KSlider(s.w, s.h, float(rule.min), float(rule.max), float(rule.def), nullptr);
}

std::string msaaText(int samples)
{
    // For example 4 gives the localised "MSAA" followed by " 4x"; 0 gives "OFF".
    return samples == 0 ? getLocalText("OFF") : getLocalText("MSAA") + " " + std::to_string(samples) + "x";
}

// Gives the multisampling menu the rows of `msaaChoices(samples)`, unless it has them.
void fillMsaaMenu(int samples)
{
    // `msaaRows` must match the menu's rows one for one, because `shownSettings` looks up the
    // selected row's sample count there; skipping an identical list keeps the current items.
    const std::vector<int> rows = msaaChoices(samples);
    if (rows == settings.msaaRows)
        return;
    const menus::SettingsSizes s = menus::settingsSizes(xres(), yres());
    settings.msaa->clearItems();
    for (int n : rows)
        settings.msaa->addItem(new TextItem(s.w, s.item, msaaText(n), kItemColour));
    settings.msaaRows = rows;
}

void buildValueWidgets(const menus::SettingsSizes& s)
{
    settings.setScreen = dropMenu(s, {getLocalText("FS"), getLocalText("FSW"), getLocalText("SW")});
    settings.winSize = dropMenu(s, {});
    for (const Resolution& r : kResolutions)
        settings.winSize->addItem(new TextItem(s.w, s.item, r.text, kItemColour));
    settings.msaa = dropMenu(s, {});
    fillMsaaMenu(kMsaaSamples[0]);
    // Row 0 is "DN" and row 1 is "EN"; the selected index itself is the stored value.
    settings.eReplay = dropMenu(s, {getLocalText("DN"), getLocalText("EN")});
    settings.showTips = dropMenu(s, {getLocalText("DN"), getLocalText("EN")});

    settings.vol = slider(s, Setting::Volume);
    settings.FOV = slider(s, Setting::FieldOfView);
    settings.GPan = slider(s, Setting::GamePan);
    settings.SPan = slider(s, Setting::StudioPan);
    settings.hudSize = slider(s, Setting::HudHeight);
    settings.fontSize = slider(s, Setting::FontRatio);
}

void buildSettingsScreen(int xr, int yr)
{
    const menus::SettingsSizes s = menus::settingsSizes(xr, yr);
    settingsContainer = new Container(xr, yr);
    keyContainer = new Container(xr, yr);
    auto* setSub1 = new Container(s.w, yr);
    auto* setSub2 = new Container(s.w, yr);
    setSub1->setLayout(4);
    setSub2->setLayout(4);

    auto* cancel = new KButton(s.w, s.h, cancelSettings, getLocalText("CN"), nullptr);
    auto* save = new KButton(s.w, s.h, saveSettngs, getLocalText("SV"), nullptr);
    buildValueWidgets(s);

    // Same order as the label keys below: `setSub1` holds the names and `setSub2` the widgets,
    // paired row by row.
    for (Component* c : std::initializer_list<Component*>{
             settings.setScreen, settings.winSize, settings.vol, settings.FOV, settings.GPan, settings.SPan,
             settings.hudSize, settings.fontSize, settings.msaa, settings.eReplay, settings.showTips})
        setSub2->add(c);
    for (const char* key : {"SS", "WWS", "VL", "FOV", "GPS", "SPS", "UIS", "FOS", "AA", "RR", "SHT"})
        setSub1->add(new Label(s.w, s.h, getLocalText(key), 0));
    setSub1->add(new KButton(s.w, s.h, keySettings, getLocalText("KB"), nullptr));
    setSub1->add(save);
    setSub1->add(cancel);

    // A 50 by 50 spacer in the top-left corner.
    settingsContainer->add(new Container(50, 50));
    settingsContainer->add(new Label(s.w, 50, getLocalText("ST"), 0));
    // The rest of the top row, empty but for a failed save's notice.
    settings.notice = new Label(xr - s.w - 50, 50, "", 0);
    settingsContainer->add(settings.notice);
    settingsContainer->add(new Container(50, yr));
    settingsContainer->add(setSub1);
    settingsContainer->add(setSub2);
}

Container* keyHeader(int w, int r)
{
    auto* cell = new Container(2 * w, r);
    cell->add(new Label(w, r, getLocalText("CTL"), 0));
    cell->add(new Label(w, r, getLocalText("BND"), 0));
    return cell;
}

// Fills `keyContainer`, made with the settings screen.
void buildKeyScreen(int xr, int yr)
{
    const int w = menus::settingsSizes(xr, yr).w, r = menus::keyRowHeight(yr);
    keyLister = new KeyListener(50, 50);
    const glm::ivec2 list = menus::keyListSize(xr, yr);
    keyScroll = new Container(list.x, list.y);
    keyScroll->setLayout(4);
    keyScroll->setScrollable(true);
    keyScroll->setScrollScale(menus::keyScrollStep(yr));
    const glm::ivec2 back = menus::keyBackSize(xr, yr);
    auto* backButton = new KButton(back.x, back.y, backToSettings, getLocalText("BK"), nullptr);

    // One header pair for each further 2w that fits: with xr 1000 and w 200, x takes 400 and 800,
    // so two headers are added.
    for (int x = 2 * w; xr > x; x += 2 * w)
        keyContainer->add(keyHeader(w, r));
    keyContainer->add(keyScroll);
    keyContainer->add(backButton);

    for (KeyBind* b : keyBinds.all()) {
        // The binding is the button's argument, which `setKey` casts back.
        b->button = new KButton(w, r, setKey, "", b);
        auto* row = new Container(2 * w, r);
        row->add(new Label(w, r, b->text, 0));
        row->add(b->button);
        keyScroll->add(row);
    }
    keyScroll->add(keyLister);
}

// Nulling after delete makes a second cleanup delete nothing.
template <typename T>
void deleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}

} // namespace

SettingsValues shownSettings()
{
    SettingsValues v;
    v.screenMode = settings.setScreen->getSelection();
    v.winSize = settings.winSize->getSelection();
    const int row = settings.msaa->getSelection();
    // A selection outside the rows, such as none, counts as multisampling off.
    v.msaa = row >= 0 && row < int(settings.msaaRows.size()) ? settings.msaaRows[size_t(row)] : 0;
    v.replay = settings.eReplay->getSelection();
    v.tips = settings.showTips->getSelection();
    v.vol = settings.vol->getValue();
    v.fov = settings.FOV->getValue();
    v.gpan = settings.GPan->getValue();
    v.span = settings.SPan->getValue();
    v.hud = settings.hudSize->getValue();
    v.font = settings.fontSize->getValue();
    return v;
}

void showSettings(const SettingsValues& v)
{
    settings.setScreen->setSelection(v.screenMode);
    settings.winSize->setSelection(v.winSize);
    fillMsaaMenu(v.msaa);
    // `fillMsaaMenu` has just ensured a row for `v.msaa`, so the match gives its index.
    const auto row = std::find(settings.msaaRows.begin(), settings.msaaRows.end(), v.msaa);
    settings.msaa->setSelection(int(row - settings.msaaRows.begin()));
    settings.eReplay->setSelection(v.replay);
    settings.showTips->setSelection(v.tips);
    settings.vol->setValue(v.vol);
    settings.FOV->setValue(v.fov);
    settings.GPan->setValue(v.gpan);
    settings.SPan->setValue(v.span);
    settings.hudSize->setValue(v.hud);
    settings.fontSize->setValue(v.font);
}

void setupSettings()
{
    // Rebuilding over an earlier build would otherwise leave the old screens and pointers behind.
    cleanupSettings();
    buildSettingsScreen(xres(), yres());
    buildKeyScreen(xres(), yres());
}

void cleanupSettings()
{
    // The window must not keep a pane that is about to be deleted.
    if (mainUI && settingsContainer &&
        (mainUI->getMainPane() == settingsContainer || mainUI->getMainPane() == keyContainer))
        mainUI->setMainPane(nullptr);
    deleteAndClear(settingsContainer);
    deleteAndClear(keyContainer);
    // Both are owned by `keyContainer`, already deleted, so they are only nulled.
    keyLister = nullptr;
    keyScroll = nullptr;
    // This also empties `msaaRows`, so the next build's `fillMsaaMenu` refills the new menu.
    settings = {};
    // These buttons went with `keyContainer`.
    for (KeyBind* b : keyBinds.all())
        b->button = nullptr;
}

void doSettings(void*)
{
    if (!settingsContainer)
        return;
    showSettings(loadSettings(gameOptions));
    settings.notice->setText("");
    setScreen(settingsContainer);
}

void backToSettings(void*)
{
    if (settingsContainer)
        setScreen(settingsContainer);
}

void cancelSettings(void*)
{
    // Only the keys are reverted here; the value widgets are reloaded the next time `doSettings`
    // opens the screen.
    loadKeyBinds(gameOptions);
    backToMain(nullptr);
}

void saveSettngs(void*)
{
    if (!settingsContainer)
        return;
    // Stored only once written, so the program never runs on values that a
    // restart would not bring back.
    GameOptions saved = gameOptions;
    // Values and bindings go into the copy, so `gameOptions` stays untouched until the write
    // succeeds.
    storeSettings(shownSettings(), saved);
    WriteFailure failure;
    if (!saved.writeOptions("settings.ini", &failure)) {
        // The widgets and keys go back to what the program still runs on.
        showSettings(loadSettings(gameOptions));
        loadKeyBinds(gameOptions);
        // A file the program could not read, or the player made read-only,
        // is kept as it is.
        settings.notice->setText(saved.notWrittenText("settings.ini", failure));
        return;
    }
    gameOptions = std::move(saved);
    settings.notice->setText("");
    backToMain(nullptr);
}

void keySettings(void*)
{
    // Refreshed on each visit, so a key re-bound or reverted since then shows its current name.
    for (KeyBind* b : keyBinds.all())
        if (b->button)
            b->button->setText(SDL_GetKeyName(b->key.key));
    setScreen(keyContainer);
}

void setKey(void* binding)
{
    auto* b = static_cast<KeyBind*>(binding);
    if (!b || !keyLister)
        return;
    // The button's text changes at once; `keyLister` then holds the binding until a key arrives.
    if (b->button)
        b->button->setText("Press Key");
    keyLister->setKey(b);
}
