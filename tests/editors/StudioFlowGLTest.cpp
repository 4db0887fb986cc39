// End to end: the unit studio driven as a player drives it, on the real
// program with its own X server, at 800 x 600 (the narrow panel layout):
// from the main menu into the studio, a mirror plane and modules placed,
// the design saved, cleared, loaded back, tried in a test battle, and out;
// the press that opens the studio, and a close while the tutorial loads.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <SDL.h>
#include <gtest/gtest.h>

#include "editors/StudioLayout.h"
#include "frontend/MenuLayout.h"
#include "frontend/MenuPoints.h"
#include "hud/HudRules.h"
#include "support/GameDriver.h"
#include "units/BluePrint.h"
#include "units/Module.h"

namespace {

using namespace menupoints;

const StudioLayout kLayout = studioLayout(kW, kH, 300);

// The menu bar's heads and their rows (row 0 of the File menu is its title).
glm::vec2 fileMenu() { return {kLayout.menuWidth / 2.0f, kLayout.r / 2.0f}; }
glm::vec2 modeMenu() { return {3 * kLayout.menuWidth + 300 - kLayout.menuWidth / 2.0f, kLayout.r / 2.0f}; }
glm::vec2 row(glm::vec2 head, int index)
{
    return {head.x - kLayout.menuWidth / 4.0f, float(kLayout.r + kLayout.t * index) + kLayout.t / 2.0f};
}
enum FileRow { kNew = 1, kSave = 2, kSaveAs = 3, kLoad = 4, kTestUnit = 5 };
enum ModeRow { kPlace = 0, kMirror = 2 };
// The file page: its button, then the chooser's name row.
glm::vec2 fileButton() { return {150, kLayout.r + kLayout.r / 2.0f}; }
glm::vec2 chooserName() { return {150, 3 * kLayout.r + kLayout.browserRow / 2.0f}; }

// The studio: the menu bar and the statistics column drawn.
bool studioShown(const Frame& f)
{
    const int statsX = kW - kLayout.rightColumn.x;
    return !mainShown(f) && f.lit(0, 2, kLayout.menuWidth, kLayout.r - 2) > 100 &&
           f.lit(statsX, kLayout.r, kW, kLayout.r + 100) > 50;
}
// The file page: its two buttons lit along their full width, the browser
// opaque black below its few files where the editing page shows the view.
bool filePageShown(const Frame& f)
{
    return studioShown(f) && f.lit(0, kLayout.r, 300, 3 * kLayout.r) > 3000 && f.lit(0, 420, 290, 560) < 300;
}
// The test battle: its HUD's lit bottom strip. The studio's floor lights the
// same strip, so the studio's own menus must be gone as well.
bool battleShown(const Frame& f)
{
    const int h = hud::geometry(kW, kH, 0.1f, 300).hudHeight;
    return !studioShown(f) && f.lit(0, kH - h + 4, kW / 2, kH - 4) > (kW / 2) * (h - 8) * 9 / 10;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A head of the menu bar, and the inside of its frame, where it shows its
// selected row.
const glm::vec2 kHead(kLayout.menuWidth, kLayout.r);
Band headFace(glm::vec2 head) { return faceAt(head, kHead); }
// The file page's name row, where the name is typed (a caret after it while
// it has the focus).
Band nameFace()
{
    const float w = float(kLayout.browser.x);
    return faceOf({0.0f, 3.0f * kLayout.r}, ui::bevelFrameSpan(w, w, float(kLayout.browserRow), glm::vec3(0.0f)));
}

// Opens the menu under `head` with a press on its head, until its list shows
// open below it, so that a press on a row meets the list. A press on the
// head of an open list closes it: the list is first seen closed, as the
// press on a row made before leaves it once the studio has taken that press.
testing::AssertionResult openMenu(GameDriver& game, glm::vec2 head, const std::string& name)
{
    const auto open = [head](const Frame& f) { return listOpenBelow(f, head, kHead, kLayout.t); };
    testing::AssertionResult closed = game.waitFor([&](const Frame& f) { return !open(f); }, walk::kStep, nullptr,
                                                   "the " + name + " menu's list closed");
    if (!closed)
        return closed;
    if (!game.click(head))
        return testing::AssertionFailure() << "the press on " << name << " not sent";
    return game.waitFor(open, walk::kStep, nullptr, "the " + name + " menu's list open");
}

// Chooses a mode from the Mode menu: the list open, then its row pressed,
// until the menu's head shows the row in place of the mode it showed, so a
// press in the view is taken in the new mode.
testing::AssertionResult chooseMode(GameDriver& game, ModeRow mode, const std::string& name)
{
    testing::AssertionResult open = openMenu(game, modeMenu(), "Mode");
    if (!open)
        return open;
    const Frame before = game.capture();
    if (!game.click(row(modeMenu(), mode)))
        return testing::AssertionFailure() << "the press on " << name << " not sent";
    return game.waitFor(changedIn(before, headFace(modeMenu()), 10), walk::kStep, nullptr,
                        name + " on the Mode menu's head");
}

// Presses the file page's name row until its caret shows, so that what is
// typed next goes into it; the last frame goes to `f`.
testing::AssertionResult focusName(GameDriver& game, Frame& f)
{
    const Frame unfocused = game.capture();
    if (!game.click(chooserName()))
        return testing::AssertionFailure() << "the press on the name row not sent";
    return game.waitFor(caretShownIn(unfocused, nameFace()), walk::kStep, &f, "the name row's caret");
}

} // namespace

TEST(StudioFlow, DesignMirroredSavedClearedLoadedAndTested)
{
    // No tip boxes: they would stand over the menus' rows.
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nSHOW_TIPS=false\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());
    Frame f;
    const auto waiter = screenWaiter(game, f, "e2e_studio_");
    const auto waitScreen = [&](const std::function<bool(const Frame&)>& shown, const std::string& shot,
                                walk::Work limit = walk::kStep) { return waiter(shown, shot, limit); };
    ASSERT_TRUE(waitScreen(mainShown, "main", walk::kStart));
    ASSERT_TRUE(game.click(mainButton(2)));  // "BPS"
    ASSERT_TRUE(waitScreen(studioShown, "start"));
    const int midX0 = 300, midX1 = 300 + kLayout.middle.x;
    // The view where the plate stands (the sky above it moves).
    const auto plateChange = [&](const Frame& a, const Frame& b) {
        return a.differing(b, midX0 + 10, 280, midX1 - 10, kH - 10);
    };
    ASSERT_TRUE(game.waitForRest(midX0 + 10, 280, midX1 - 10, kH - 10, walk::kStep, &f));
    const Frame level = f;

    // Turn the camera up with a right drag until a horizontal axis leads:
    // 14 motions pass before the camera turns, the rest lift the view.
    const glm::vec2 centre(kW / 2.0f, kH / 2.0f);
    ASSERT_TRUE(game.drag(centre, centre - glm::vec2(0, 120), 3, 40));
    ASSERT_TRUE(game.waitFor([&](const Frame& fr) { return plateChange(fr, level) > 500; }, walk::kStep, &f,
                             "the view turned"));
    ASSERT_TRUE(game.waitForRest(midX0 + 10, 280, midX1 - 10, kH - 10, walk::kStep, &f));
    const Frame turned = f;
    game.screenshot("e2e_studio_turned");

    // A mirror plane through the picked spot.
    ASSERT_TRUE(chooseMode(game, kMirror, "Mirror"));
    ASSERT_TRUE(game.click(centre + glm::vec2(0, 40)));
    // A loaded machine can hold the game's next frame back for seconds: each
    // change is waited for, never assumed after a fixed pause. The plane and
    // the modules are drawn where the plate stands, not in the moving sky.
    const auto changedFrom = [&](const Frame& before) {
        return [&before, &plateChange](const Frame& fr) { return plateChange(fr, before) > 500; };
    };
    EXPECT_TRUE(waitScreen(changedFrom(turned), "mirror")) << "no plane drawn";
    const Frame mirrored = f;

    // Three modules, each with its image across the plane. The studio takes
    // each press and release in turn and places from the design as it stands
    // then, not from what a frame shows, so the three follow each other at
    // once; the saved design below counts what they placed.
    ASSERT_TRUE(chooseMode(game, kPlace, "Place"));
    for (glm::vec2 p : {glm::vec2(-30, 60), glm::vec2(30, 80), glm::vec2(0, 100)})
        ASSERT_TRUE(game.click(centre + p));
    EXPECT_TRUE(waitScreen(changedFrom(mirrored), "placed")) << "no modules drawn";

    // File, "Save as", a name typed, saved.
    ASSERT_TRUE(openMenu(game, fileMenu(), "File"));
    ASSERT_TRUE(game.click(row(fileMenu(), kSaveAs)));
    ASSERT_TRUE(waitScreen(filePageShown, "save_as"));
    ASSERT_TRUE(focusName(game, f));
    ASSERT_TRUE(game.sendUntilShown([&] { return game.type("walker"); }, textGrownIn(f, nameFace()), walk::kStep,
                                    "\"walker\" in the name row"));
    ASSERT_TRUE(game.click(fileButton()));
    const std::string saved = game.folder() / "Blueprints/walker.print";
    ASSERT_TRUE(game.waitFor([&](const Frame&) { return std::filesystem::exists(saved); }, walk::kStep, nullptr,
                             "walker.print written"));
    ASSERT_TRUE(waitScreen([](const Frame& fr) { return studioShown(fr) && !filePageShown(fr); }, "saved"));
    // The design as saved: every click has been handled once the file is
    // written, which the frame taken after the placing clicks cannot promise.
    const Frame asSaved = f;
    const std::string bytes = readFile(saved);
    {
        BluePrint print("walker");
        print.read(std::string_view(bytes), nullptr);
        std::set<std::tuple<int, int, int>> cells;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    if (print.getMod(glm::vec3(x, y, z)))
                        cells.insert({x, y, z});
        EXPECT_EQ(cells.size(), 6u);
        // Mirrored in one plane across x: each cell has its image.
        int lo = 16, hi = -1;
        for (const auto& [x, y, z] : cells) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        for (const auto& [x, y, z] : cells)
            EXPECT_TRUE(cells.count({lo + hi - x, y, z})) << x << " " << y << " " << z;
    }

    // "New" empties the view, "Load" brings the design back.
    ASSERT_TRUE(openMenu(game, fileMenu(), "File"));
    ASSERT_TRUE(game.click(row(fileMenu(), kNew)));
    EXPECT_TRUE(waitScreen(changedFrom(asSaved), "new")) << "the view not emptied";
    ASSERT_TRUE(openMenu(game, fileMenu(), "File"));
    ASSERT_TRUE(game.click(row(fileMenu(), kLoad)));
    ASSERT_TRUE(waitScreen(filePageShown, "load_page"));
    // The name field keeps what was typed for saving: cleared first.
    ASSERT_TRUE(focusName(game, f));
    ASSERT_TRUE(game.sendUntilShown(
        [&] {
            for (int i = 0; i < 8; ++i)
                if (!game.key("BackSpace"))
                    return false;
            return true;
        },
        textShrunkIn(f, nameFace()), walk::kStep, "the name row cleared", &f));
    ASSERT_TRUE(game.sendUntilShown([&] { return game.type("walker.print"); }, textGrownIn(f, nameFace()),
                                    walk::kStep, "\"walker.print\" in the name row"));
    ASSERT_TRUE(game.click(fileButton()));
    ASSERT_TRUE(waitScreen([](const Frame& fr) { return studioShown(fr) && !filePageShown(fr); }, "loaded"));
    // The design as saved, where the plate stands behind it.
    EXPECT_TRUE(game.waitFor([&](const Frame& fr) { return plateChange(fr, asSaved) < 800; }, walk::kStep, &f,
                             "the design as saved"))
        << plateChange(f, asSaved) << " pixels unlike the design as saved";
    std::filesystem::remove(saved);
    ASSERT_TRUE(openMenu(game, fileMenu(), "File"));
    ASSERT_TRUE(game.click(row(fileMenu(), kSave)));
    // A design is written whole under its name or not at all.
    ASSERT_TRUE(game.waitFor([&](const Frame&) { return std::filesystem::exists(saved); }, walk::kStep, nullptr,
                             "walker.print written again"));
    EXPECT_EQ(readFile(saved), bytes);

    // The test battle, left through its menu, back in the studio.
    ASSERT_TRUE(openMenu(game, fileMenu(), "File"));
    ASSERT_TRUE(game.click(row(fileMenu(), kTestUnit)));
    ASSERT_TRUE(waitScreen(battleShown, "battle", walk::kLoad));
    const Frame battle = f;
    ASSERT_TRUE(game.key("Escape"));
    // The menu slides in a tenth of the way each frame: slow frames, a slow slide.
    ASSERT_TRUE(waitScreen(gameMenuShown(battle), "battle_menu"));
    ASSERT_TRUE(game.click(gameMenuWidget(2)));  // "QT"
    ASSERT_TRUE(waitScreen(studioShown, "back"));

    // Escape over the view: the main menu. The key is the view's while the
    // pointer stands there, which the studio takes from the motion queued
    // ahead of the key, not from a frame: nothing to wait for between them.
    ASSERT_TRUE(game.click(centre + glm::vec2(100, -150)));
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_TRUE(waitScreen(mainShown, "main_after"));
    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// "BPS" is chosen by its press, held while the studio loads; the release,
// made in the studio, lands on the view's floor. It is no click of the
// studio's: the design stays empty and its name unmarked.
TEST(StudioFlow, TheClickThatOpensTheStudioPlacesNothing)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nSHOW_TIPS=false\n", kW, kH);
    Frame f;
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu(game, f, "e2e_studio_open_"));
    const auto waiter = screenWaiter(game, f, "e2e_studio_open_");
    // The button's right end: the view lies there in the studio.
    ASSERT_TRUE(game.press(mainButton(2) + glm::vec2(140, 0)));   // "BPS"
    ASSERT_TRUE(waiter(studioShown, "held", walk::kStep));
    // The camera key switches to free look and back: once the pointer has
    // gone, the studio has taken every event sent before the key, and its
    // panels show what those did. Back in pointer mode the pointer stands at
    // the window's centre, over the floor.
    const auto freeLook = [&](bool on) {
        if (!game.key("Tab"))
            return testing::AssertionFailure() << "Tab not sent";
        return game.waitFor([&](const Frame&) { return game.pointerShown() != on; }, walk::kStep, nullptr,
                            on ? "free look" : "the pointer back");
    };
    // The name field and the design's statistics.
    const glm::ivec4 name(0, 2 * kLayout.r, kLayout.w, 3 * kLayout.r);
    const glm::ivec4 stats(kW - kLayout.rightColumn.x, kLayout.r, kW, kLayout.r + kLayout.statBox.y);
    const auto panels = [&](const std::string& shot) {
        testing::AssertionResult rested = game.waitForRest(name.x, name.y, name.z, name.w, walk::kStep);
        if (rested)
            rested = game.waitForRest(stats.x, stats.y, stats.z, stats.w, walk::kStep, &f);
        game.screenshot("e2e_studio_open_" + shot);
        return rested;
    };
    ASSERT_TRUE(freeLook(true));
    ASSERT_TRUE(panels("opened"));
    const Frame opened = f;
    ASSERT_TRUE(freeLook(false));

    ASSERT_TRUE(game.release());
    ASSERT_TRUE(freeLook(true));
    ASSERT_TRUE(panels("released"));
    EXPECT_EQ(f.differing(opened, name.x, name.y, name.z, name.w), 0) << "the name marked unsaved";
    EXPECT_EQ(f.differing(opened, stats.x, stats.y, stats.z, stats.w), 0) << "a module in the design";

    // Escape: the main menu; a close there ends the program.
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_TRUE(waiter(mainShown, "main_after", walk::kStep));
    ASSERT_TRUE(game.terminate());
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// The window closed while the tutorial loads: once the load is done the
// program ends, as a close on any menu screen ends it; no studio or lobby
// opens.
TEST(StudioFlow, ACloseWhileTheTutorialLoadsEndsTheProgram)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\n", kW, kH);
    Frame f;
    ASSERT_NO_FATAL_FAILURE(startAtMainMenu(game, f, "e2e_tutorial_close_"));
    // The close (SDL makes SIGTERM the window's) waits in the queue right
    // behind the click: the game is held while both are made, so a loaded
    // machine cannot let the studio open before the close arrives (a close
    // in the studio is the studio's, which goes back). The menus take the
    // press and load the tutorial's studio before they take another event,
    // so the close waits while "Loading" shows (or the menus take it first,
    // and start nothing for the press).
    ASSERT_TRUE(game.freeze());
    const bool made = game.click(mainButton(3)) && game.terminate();   // "TU"
    ASSERT_TRUE(game.thaw());
    ASSERT_TRUE(made);
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}
