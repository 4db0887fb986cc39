// End to end: the real program on its own X server, through the main menu
// to the settings and key screens by clicks at the points their own layout
// gives; what is saved is read back from "settings.ini" and by a restart.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/GameOptions.h"
#include "frontend/MenuLayout.h"
#include "frontend/MenuPoints.h"
#include "frontend/SettingsLayout.h"
#include "support/FileState.h"
#include "support/GameDriver.h"

namespace {

/** Window points of the screens at one window size. */
struct Screens {
    int w, h;

    glm::vec2 mainButton(int index) const
    {
        return menus::columnWidgetCentre(w, h, false, menus::mainMenuColumn(h), index + 2);
    }
    glm::vec2 settingsButton() const { return mainButton(6); }  // "ST"
    glm::vec2 label(int row) const { return menus::settingsLabelCentre(w, h, row); }
    // The inside of the head of the drop menu in value row `row`, where it
    // shows its chosen row.
    menupoints::Band head(int row) const
    {
        const menus::SettingsSizes s = menus::settingsSizes(w, h);
        return menupoints::faceAt(menus::settingsValueCentre(w, h, row), glm::vec2(s.w, s.h));
    }
    // The readout at the left end of the slider in value row `row`, its
    // track's first 1.5 row heights, where the slider writes its value.
    menupoints::Band readout(int row) const
    {
        const menus::SettingsSizes s = menus::settingsSizes(w, h);
        const glm::vec2 c = menus::settingsValueCentre(w, h, row);
        const int x0 = int(c.x) - s.w / 2, y0 = int(c.y) - s.h / 2;
        return {x0 + 1, y0 + 1, x0 + s.h * 3 / 2 - 1, y0 + s.h - 1};
    }

    // The main menu: its column's buttons drawn, their left ends lit, the
    // left margin empty.
    bool mainShown(const Frame& f) const
    {
        if (f.lit(0, 40, 45, h) != 0)
            return false;
        for (int i : {0, 7}) {
            const glm::vec2 c = mainButton(i);
            if (f.lit(int(c.x) - 165, int(c.y) - 6, int(c.x) - 155, int(c.y) + 6) < 60)
                return false;
        }
        return true;
    }
    // The settings screen: its two columns drawn, nothing right of them.
    bool settingsShown(const Frame& f) const
    {
        const menus::SettingsSizes s = menus::settingsSizes(w, h);
        const glm::vec2 value = menus::settingsValueCentre(w, h, 0), cancel = label(menus::kCancelRow);
        // The texts start near their widgets' left ends: the first value's
        // 15 per cent into its menu, "Cancel" 10 per cent into its button.
        return f.lit(int(value.x) - 50, int(value.y) - 5, int(value.x) - 10, int(value.y) + 5) > 20 &&
               f.lit(int(cancel.x) - 60, int(cancel.y) - 5, int(cancel.x) - 20, int(cancel.y) + 5) > 20 &&
               f.lit(50 + 2 * s.w + 20, 60, w, h) == 0;
    }
    // The key screen: the back button's left end in the margin the other
    // screens leave empty, and the first binding's button's left end.
    bool keysShown(const Frame& f) const
    {
        const glm::vec2 back = menus::keyBackCentre(w, h);
        const int left = int(menus::keyButtonCentre(w, h, 0).x) - menus::settingsSizes(w, h).w / 2;
        const int top = menus::keyRowHeight(h);
        return f.lit(0, int(back.y) - 6, 12, int(back.y) + 6) > 20 && f.lit(left, top + 4, left + 10, top + 12) > 20;
    }
};

// A loaded machine runs the sanitized game slowly, above all while it builds
// the stars after a start.
constexpr walk::Work kAfterStart = walk::kStart;

bool waitScreen(GameDriver& game, bool (Screens::*shown)(const Frame&) const, const Screens& s, const char* name,
                walk::Work limit = walk::kStep)
{
    const testing::AssertionResult ok = game.waitFor([&](const Frame& fr) { return (s.*shown)(fr); }, limit, nullptr, name);
    game.screenshot(std::string("e2e_") + name);
    EXPECT_TRUE(ok);
    return ok;
}

// The window once every fade has ended: two captures in a row alike.
Frame steady(GameDriver& game)
{
    Frame last;
    EXPECT_TRUE(game.waitForRest(0, 0, 800, 600, walk::kStep, &last));
    return last;
}

// Sets the volume to 1.5 with a press on its slider, until the slider's
// readout shows a value unlike the one it showed at rest before, so that a
// save takes the new value.
testing::AssertionResult setVolume(GameDriver& game, const Screens& s)
{
    const Frame before = steady(game);
    if (!game.click(menus::settingsSliderPoint(s.w, s.h, 2, 0.0f, 2.0f, 1.5f)))
        return testing::AssertionFailure() << "the press on the volume not sent";
    return game.waitFor(menupoints::changedIn(before, s.readout(2), 10), walk::kStep, nullptr,
                        "the new volume on its readout");
}

// How unlike two frames' texts in a rectangle are: the bright pixels of
// either with no bright pixel of the other within a pixel, since the same
// text may be drawn a fraction of a pixel apart.
int textDistance(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1)
{
    const auto bright = [](const Frame& f, int x, int y) {
        const glm::ivec3 p = f.at(x, y);
        return std::max({p.x, p.y, p.z}) > 100;
    };
    const auto unmatched = [&](const Frame& f, const Frame& g) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = bright(g, x + dx, y + dy);
                n += bright(f, x, y) && !near ? 1 : 0;
            }
        return n;
    };
    return unmatched(a, b) + unmatched(b, a);
}

/** A window rectangle, right and bottom ends excluded. */
struct Box {
    int x0, y0, x1, y1;
};

// The forward button's text at 800x600, inside its frame: the frame's
// colours follow the pointer, the text does not.
Box forwardText()
{
    const glm::vec2 forward = menus::keyButtonCentre(800, 600, 4);
    const int r = menus::keyRowHeight(600), w = menus::settingsSizes(800, 600).w;
    const int x0 = int(forward.x) - w / 2 + 14, y0 = int(forward.y) - r / 2 + 3;
    return {x0, y0, x0 + w / 2, y0 + r - 6};
}

int textDistance(const Frame& a, const Frame& b, const Box& box)
{
    return textDistance(a, b, box.x0, box.y0, box.x1, box.y1);
}

// On the key screen, binds forward to the Up arrow: the forward row pressed
// until it asks for a key, the key pressed until the row shows it (unlike
// `before`, the screen as it was opened, and the question), then back to
// the settings screen.
testing::AssertionResult rebindForwardToUp(GameDriver& game, const Frame& before, const char* name)
{
    const Box t = forwardText();
    if (!game.click(menus::keyButtonCentre(800, 600, 4)))
        return testing::AssertionFailure() << "the press on the forward row not sent";
    Frame pressKey;
    testing::AssertionResult asked = game.waitFor([&](const Frame& fr) { return textDistance(fr, before, t) > 10; },
                                                  walk::kStep, &pressKey, "the forward row asking for a key");
    game.screenshot(std::string("e2e_") + name + "_press_key");
    if (!asked)
        return asked;
    if (!game.key("Up"))
        return testing::AssertionFailure() << "Up not sent";
    testing::AssertionResult rebound = game.waitFor(
        [&](const Frame& fr) { return textDistance(fr, pressKey, t) > 10 && textDistance(fr, before, t) > 10; },
        walk::kStep, nullptr, "the forward row showing Up");
    game.screenshot(std::string("e2e_") + name + "_rebound");
    if (!rebound)
        return rebound;
    if (!game.click(menus::keyBackCentre(800, 600)))
        return testing::AssertionFailure() << "the press on Back not sent";
    return testing::AssertionSuccess();
}

void quit(GameDriver& game)
{
    ASSERT_TRUE(game.key("Escape"));
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}

} // namespace

TEST(SettingsFlow, WindowSizeAndVolumeSavedAndUsedAtTheNextStart)
{
    // Room on the X server for the larger window of the second start. The
    // quick star backdrop; the widgets multisampled as by default.
    GameDriver game("X_RES=800\nY_RES=600\nSTAR_RES=256\nDYNAMIC_DIFF=false\n", 1024, 768);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());
    const Screens small{800, 600};
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, small, "settings_main", kAfterStart));
    ASSERT_TRUE(game.click(small.settingsButton()));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, small, "settings_screen"));

    // The window sizes open: their third row drawn where it was not.
    const Frame closed = steady(game);
    const glm::vec2 item = menus::settingsItemCentre(800, 600, 1, 2);
    ASSERT_TRUE(game.click(menus::settingsValueCentre(800, 600, 1)));
    Frame open;
    ASSERT_TRUE(game.waitFor(
        [&](const Frame& f) {
            return f.differing(closed, int(item.x) - 40, int(item.y) - 6, int(item.x) + 40, int(item.y) + 6) > 20;
        },
        walk::kStep, &open, "the window sizes' list open"));
    game.screenshot("e2e_settings_sizes");
    // The list stands over the volume's slider until the size chosen closes
    // it: the head shows the size first.
    ASSERT_TRUE(game.click(item));  // "1024x768"
    ASSERT_TRUE(game.waitFor(menupoints::changedIn(open, small.head(1)), walk::kStep, nullptr,
                             "1024x768 on the window sizes' head"));
    ASSERT_TRUE(setVolume(game, small));
    game.screenshot("e2e_settings_changed");
    ASSERT_TRUE(game.click(small.label(menus::kSaveRow)));
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, small, "settings_saved"));

    const GameOptions saved(game.folder() / "settings.ini");
    EXPECT_EQ(saved.getString("X_RES", ""), "1024");
    EXPECT_EQ(saved.getString("Y_RES", ""), "768");
    EXPECT_EQ(saved.getString("FULLSCREEN", ""), "2");
    const float vol = saved.getFloat("VOL", 0.0f);
    EXPECT_NEAR(vol, 1.5f, 0.03f);
    const std::string volText = saved.getString("VOL", "");
    quit(game);

    // Windowed at the saved size; the settings screen holds the saved volume,
    // which a save without a change writes back as it was.
    ASSERT_TRUE(game.start());
    const Screens large{1024, 768};
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, large, "settings_main_1024", kAfterStart));
    const Frame f = game.capture();
    EXPECT_EQ(f.width, 1024);
    EXPECT_EQ(f.height, 768);
    ASSERT_TRUE(game.click(large.settingsButton()));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, large, "settings_screen_1024"));
    ASSERT_TRUE(game.click(large.label(menus::kSaveRow)));
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, large, "settings_saved_1024"));
    EXPECT_EQ(GameOptions(game.folder() / "settings.ini").getString("VOL", ""), volText);
    quit(game);
}

TEST(SettingsFlow, KeyRebindingSavedAndShownAfterARestart)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\n", 800, 600);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());
    const Screens s{800, 600};
    const Box t = forwardText();
    const int x0 = t.x0, y0 = t.y0, x1 = t.x1, y1 = t.y1;
    const auto openKeys = [&](const char* name) {
        EXPECT_TRUE(waitScreen(game, &Screens::mainShown, s, (std::string(name) + "_main").c_str(), kAfterStart));
        EXPECT_TRUE(game.click(s.settingsButton()));
        EXPECT_TRUE(waitScreen(game, &Screens::settingsShown, s, (std::string(name) + "_settings").c_str()));
        EXPECT_TRUE(game.click(s.label(menus::kKeyBindingsRow)));
        return waitScreen(game, &Screens::keysShown, s, name);
    };
    ASSERT_TRUE(openKeys("keys"));
    const Frame before = steady(game);

    ASSERT_TRUE(rebindForwardToUp(game, before, "keys"));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, s, "keys_back"));
    ASSERT_TRUE(game.click(s.label(menus::kKeyBindingsRow)));
    ASSERT_TRUE(waitScreen(game, &Screens::keysShown, s, "keys_reopened"));
    const Frame rebound = steady(game);
    EXPECT_GT(textDistance(rebound, before, x0, y0, x1, y1), 10) << "the row shows the new key";
    ASSERT_TRUE(game.click(menus::keyBackCentre(800, 600)));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, s, "keys_back_again"));
    ASSERT_TRUE(game.click(s.label(menus::kSaveRow)));
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, s, "keys_saved"));
    EXPECT_EQ(GameOptions(game.folder() / "settings.ini").getString("FORWARD", ""), "Up");
    quit(game);

    ASSERT_TRUE(game.start());
    ASSERT_TRUE(openKeys("keys_restarted"));
    const Frame after = steady(game);
    game.screenshot("e2e_keys_restarted_steady");
    const int fromOld = textDistance(after, before, x0, y0, x1, y1);
    const int fromNew = textDistance(after, rebound, x0, y0, x1, y1);
    EXPECT_GT(fromOld, 10) << "the forward row no longer shows its old key";
    EXPECT_LE(fromNew, 2) << "\"Up\" on the forward row";
    quit(game);
}

// A save over a "settings.ini" the player made read-only: the screen stays
// and says so beside its title, "settings.ini" keeps every byte and its
// mode, and the key re-bound before the save is given back its stored key,
// which the key screen shows.
TEST(SettingsFlow, ASaveThatCannotBeWrittenSaysSoOnTheScreen)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\n", 800, 600);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());
    const Screens s{800, 600};
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, s, "unsaved_main", kAfterStart));
    ASSERT_TRUE(game.click(s.settingsButton()));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, s, "unsaved_settings"));
    const Frame before = steady(game);
    const int titleEnd = 50 + menus::settingsSizes(800, 600).w;
    EXPECT_EQ(before.lit(titleEnd, 0, 800, 50), 0);

    ASSERT_TRUE(game.click(s.label(menus::kKeyBindingsRow)));
    ASSERT_TRUE(waitScreen(game, &Screens::keysShown, s, "unsaved_keys"));
    const Frame keysBefore = steady(game);
    ASSERT_TRUE(rebindForwardToUp(game, keysBefore, "unsaved_keys"));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, s, "unsaved_keys_back"));

    namespace fs = std::filesystem;
    fs::permissions(game.folder() / "settings.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string file = fileState(game.folder() / "settings.ini");
    ASSERT_TRUE(setVolume(game, s));
    ASSERT_TRUE(game.click(s.label(menus::kSaveRow)));
    Frame told;
    EXPECT_TRUE(game.waitFor([&](const Frame& f) { return f.lit(titleEnd, 0, 800, 50) > 300; }, walk::kStep, &told));
    game.screenshot("e2e_settings_not_saved");
    EXPECT_TRUE(s.settingsShown(told));
    EXPECT_EQ(fileState(game.folder() / "settings.ini"), file);
    EXPECT_EQ(temporariesOf(game.folder() / "settings.ini"), std::vector<std::string>{});

    ASSERT_TRUE(game.click(s.label(menus::kKeyBindingsRow)));
    ASSERT_TRUE(waitScreen(game, &Screens::keysShown, s, "unsaved_keys_after"));
    const Frame keysAfter = steady(game);
    game.screenshot("e2e_unsaved_keys_after_steady");
    EXPECT_LE(textDistance(keysAfter, keysBefore, forwardText()), 2) << "the forward row shows its old key again";
    quit(game);
}

// A "settings.ini" that is a link: the game reads through it, and a save
// writes the file it names; the link stays a link.
TEST(SettingsFlow, ASaveThroughALinkWritesTheFileItNames)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\nMY_KEEP=precious\n", 800, 600);
    ASSERT_TRUE(game.display().ok());
    namespace fs = std::filesystem;
    fs::create_directories(game.folder() / "real");
    fs::rename(game.folder() / "settings.ini", game.folder() / "real/settings.ini");
    fs::create_symlink("real/settings.ini", game.folder() / "settings.ini");
    ASSERT_TRUE(game.start());
    const Screens s{800, 600};
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, s, "link_main", kAfterStart));
    ASSERT_TRUE(game.click(s.settingsButton()));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, s, "link_settings"));
    ASSERT_TRUE(setVolume(game, s));
    ASSERT_TRUE(game.click(s.label(menus::kSaveRow)));
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, s, "link_saved"));
    EXPECT_TRUE(fs::is_symlink(game.folder() / "settings.ini"));
    EXPECT_EQ(fs::read_symlink(game.folder() / "settings.ini"), "real/settings.ini");
    const GameOptions saved(game.folder() / "real/settings.ini");
    EXPECT_NEAR(saved.getFloat("VOL", 0.0f), 1.5f, 0.03f);
    EXPECT_EQ(saved.getString("MY_KEEP", ""), "precious");
    EXPECT_EQ(temporariesOf(game.folder() / "settings.ini"), std::vector<std::string>{});
    EXPECT_EQ(temporariesOf(game.folder() / "real/settings.ini"), std::vector<std::string>{});
    quit(game);
}

// A "settings.ini" the game could not read at start (a link to a file whose
// every read fails): the game runs on its defaults, and Save says so beside
// the title, stores nothing and leaves the link as it was.
TEST(SettingsFlow, ASaveOverAFileThatCouldNotBeReadSaysSoAndKeepsIt)
{
    GameDriver game("", 800, 600);
    ASSERT_TRUE(game.display().ok());
    namespace fs = std::filesystem;
    fs::remove(game.folder() / "settings.ini");
    fs::create_symlink("/proc/self/mem", game.folder() / "settings.ini");
    ASSERT_TRUE(game.start());
    // The default screen mode: the window fills the X server's screen.
    Frame first;
    ASSERT_TRUE(game.waitFor([](const Frame& f) { return f.width > 0; }, walk::kStep, &first));
    const Screens s{first.width, first.height};
    ASSERT_TRUE(waitScreen(game, &Screens::mainShown, s, "unread_main", kAfterStart));
    ASSERT_TRUE(game.click(s.settingsButton()));
    ASSERT_TRUE(waitScreen(game, &Screens::settingsShown, s, "unread_settings"));
    const Frame before = steady(game);
    const int titleEnd = 50 + menus::settingsSizes(s.w, s.h).w;
    EXPECT_EQ(before.lit(titleEnd, 0, s.w, 50), 0);
    ASSERT_TRUE(setVolume(game, s));
    ASSERT_TRUE(game.click(s.label(menus::kSaveRow)));
    Frame told;
    EXPECT_TRUE(game.waitFor([&](const Frame& f) { return f.lit(titleEnd, 0, s.w, 50) > 300; }, walk::kStep, &told));
    game.screenshot("e2e_settings_not_read");
    EXPECT_TRUE(s.settingsShown(told));
    EXPECT_TRUE(fs::is_symlink(game.folder() / "settings.ini"));
    EXPECT_EQ(fs::read_symlink(game.folder() / "settings.ini"), "/proc/self/mem");
    EXPECT_EQ(temporariesOf(game.folder() / "settings.ini"), std::vector<std::string>{});
    quit(game);
}
