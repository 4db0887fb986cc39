// End to end: the real program on its own X server, driven through the main
// menu and the single-player pages by clicks at the points the menus' own
// layout gives.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/FileSystem.h"

#include "frontend/LobbyRules.h"
#include "frontend/MenuPoints.h"
#include "support/GameDriver.h"
#include "ui/KFileChooser.h"
#include "ui/Layout.h"
#include "ui/MenuRules.h"
#include "world/Feature.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"

using namespace menupoints;

namespace {

// The loading screen: its bar below the centre, empty or filling, on black
// (a sky of stars lights the lower half of any other screen).
bool loadingShown(const Frame& fr)
{
    return fr.lit(152, 162, 648, 198) > 17000 && fr.lit(0, 300, kW, kH) < 100 && screenOf(fr) == "other";
}

} // namespace

TEST(MenuFlow, MainMenuSinglePlayerPagesAndExit)
{
    GameDriver game("STAR_RES=512\nDYNAMIC_DIFF=true\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());

    // The loading screen: its bar filling below the centre while the stars
    // are built. Not every machine is slow enough to catch it.
    Frame f;
    if (game.waitFor([&](const Frame& fr) { return loadingShown(fr) || screenOf(fr) == "main"; }, walk::kStart, &f) &&
        loadingShown(f))
        game.screenshot("e2e_loading");

    const auto waitScreen = [&](const std::string& screen, const std::string& shot,
                                walk::Work limit = walk::kStep) {
        const testing::AssertionResult ok =
            game.waitFor([&](const Frame& fr) { return screenOf(fr) == screen; }, limit, &f, screen);
        EXPECT_TRUE(ok);
        game.screenshot("e2e_" + shot);
        return bool(ok);
    };
    ASSERT_TRUE(waitScreen("main", "main", walk::kStart));

    ASSERT_TRUE(game.click(mainButton(0)));  // "SP"
    ASSERT_TRUE(waitScreen("single 0", "single_0"));
    ASSERT_TRUE(game.click(pageWidget(0, 1)));  // "NC": the name page
    ASSERT_TRUE(waitScreen("single 1", "single_1"));
    const glm::vec2 name = pageWidget(1, 1);
    const Frame empty = f;
    ASSERT_TRUE(game.click(name));  // the name field
    ASSERT_TRUE(game.type("Vega"));
    // The name drawn in the field's left half.
    EXPECT_TRUE(game.waitFor(
        [&](const Frame& fr) {
            return fr.differing(empty, int(name.x) - 150, int(name.y) - 8, int(name.x), int(name.y) + 8) > 20;
        },
        walk::kStep, &f));
    game.screenshot("e2e_single_1_typed");
    ASSERT_TRUE(game.click(pageWidget(1, 3)));  // its "BK"
    ASSERT_TRUE(waitScreen("main", "main_again"));
    ASSERT_TRUE(game.click(mainButton(0)));
    ASSERT_TRUE(waitScreen("single 0", "single_0_again"));
    ASSERT_TRUE(game.click(pageWidget(0, 2)));  // "LC": the list page
    ASSERT_TRUE(waitScreen("single 2", "single_2"));
    ASSERT_TRUE(game.click(pageWidget(2, 2)));  // its "BK"
    ASSERT_TRUE(waitScreen("main", "main_last"));

    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}

// A folder named like a design, the only "design" there is (a player made
// one by mistake, or unpacked an archive so): the game reaches its main menu,
// whose turning design shows nothing, and exits cleanly.
TEST(MenuFlow, AFolderAsTheOnlyDesignReachesTheMainMenu)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    const std::string designs = game.folder() / "Blueprints";
    for (const std::string& name : listDirectory(designs).value_or(std::vector<std::string>{}))
        if (isFileOfKind(name, FileKind::Design))
            std::filesystem::remove(designs + "/" + name);
    game.folder().write("Blueprints/zz.print/inside", "");
    game.folder().write("Blueprints/zz.start", "\x0D\x20\x05");
    ASSERT_EQ(listDirectory(designs), (std::vector<std::string>{"zz.print", "zz.start"}));
    ASSERT_TRUE(game.start());

    Frame f;
    const testing::AssertionResult shown =
        game.waitFor([](const Frame& fr) { return screenOf(fr) == "main"; }, walk::kStart, &f, "main");
    game.screenshot("e2e_folder_design_main");
    ASSERT_TRUE(shown);
    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}

// A skirmish as a player leaves it: the lobby's two computer players, the
// battle, a press at the top of the in-game menu's "BK" as a frame of its
// slide shows it (the game stopped with that frame on screen), which does not
// quit, the menu's "QT" once it is in place, the score screen, back to the
// main menu and out.
TEST(MenuFlow, SkirmishFromTheMainMenuToTheScoreScreenAndExit)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());

    Frame f;
    const auto waiter = screenWaiter(game, f, "e2e_skirmish_");
    const auto waitScreen = [&](const std::function<bool(const Frame&)>& shown, const std::string& shot,
                                walk::Work limit = walk::kStep) { return waiter(shown, shot, limit); };
    const auto isScreen = [](const std::string& name) {
        return [name](const Frame& fr) { return screenOf(fr) == name; };
    };
    ASSERT_TRUE(waitScreen(isScreen("main"), "main", walk::kStart));
    ASSERT_TRUE(game.click(mainButton(0)));  // "SP"
    ASSERT_TRUE(waitScreen(isScreen("single 0"), "single_0"));
    ASSERT_TRUE(game.click(pageWidget(0, 0)));  // "SK"
    ASSERT_TRUE(waitScreen(lobbyShown, "lobby"));
    ASSERT_TRUE(game.click(lobbyWidget(kAddAI)));
    ASSERT_TRUE(game.click(lobbyWidget(kAddAI)));
    // Two rows below the local player's: the name column's third row drawn.
    const lobby::Sizes s = lobby::sizes(kW, kH, 0);
    ASSERT_TRUE(waitScreen(
        [&](const Frame& fr) {
            return lobbyShown(fr) && fr.lit(s.optionsW + 4, s.headingH + 2 * s.rowH + 4, s.optionsW + 40,
                                            s.headingH + 3 * s.rowH - 4) > 40;
        },
        "lobby_two_ai"));

    ASSERT_TRUE(game.click(lobbyWidget(kBegin)));  // "BG"
    // The loading screen, then the battle with the HUD.
    // A fast machine may pass the loading screen between two looks.
    if (game.waitFor([](const Frame& fr) { return !lobbyShown(fr); }, walk::kLoad, &f) && !hudShown(f))
        game.screenshot("e2e_skirmish_loading");
    ASSERT_TRUE(waitScreen(hudShown, "battle", walk::kLoad));

    // The in-game menu slides down over the top left corner. The game is
    // stopped with a frame of the slide on screen that shows "BK" in part,
    // and pressed at the first row inside it: the press acts on "BK" or on
    // nothing, never on "QT" above it, which the page covers there on the
    // next frame. A slide that ended before the game stopped is tried again.
    const Frame battle = f;
    const hud::Geometry g = hud::geometry(kW, kH, 0.1f, 300);
    const int R = g.rowHeight, margin = hud::menuPanel(g, 300.0f, 4.0f * float(R)).margin;
    const int inPlace = 4 * R + 2 * margin - 1;   // the border's row once the page is in place
    // The first row inside "BK" over a border at `bottom`: "BK" ends the margin above it.
    const auto backTop = [&](int bottom) { return bottom + 1 - margin - R + 1; };
    const auto sliding = [&](const Frame& fr) {
        const int bottom = gameMenuPanelBottom(fr);
        return bottom >= 0 && bottom < inPlace && backTop(bottom) >= 0;
    };
    bool pressed = false;
    for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
        ASSERT_TRUE(game.key("Escape"));
        // "BK" in view in part or whole: sliding, or in place already.
        ASSERT_TRUE(game.waitFor(
            [&](const Frame& fr) {
                const int bottom = gameMenuPanelBottom(fr);
                return bottom >= 0 && backTop(bottom) >= 0;
            },
            walk::kStep, &f));
        ASSERT_TRUE(game.freeze());
        f = game.capture();
        if (sliding(f)) {
            game.screenshot("e2e_skirmish_game_menu_sliding");
            ASSERT_TRUE(game.click({150.0f, float(backTop(gameMenuPanelBottom(f)))}));
            pressed = true;
        }
        ASSERT_TRUE(game.thaw());
        if (!pressed) {
            // In place already: closed, to open it again.
            ASSERT_TRUE(game.key("Escape"));
            ASSERT_TRUE(game.waitFor([](const Frame& fr) { return gameMenuPanelBottom(fr) < 0; }, walk::kStep, &f));
        }
    }
    EXPECT_TRUE(pressed) << "no frame of the slide caught";
    // The page comes to its place, or "BK" closed it; "QT" would have ended the game mid-slide.
    const auto closed = [](const Frame& fr) { return hudShown(fr) && gameMenuPanelBottom(fr) < 0; };
    ASSERT_TRUE(game.waitFor(
        [&](const Frame& fr) { return scoreShown(fr) || closed(fr) || gameMenuShown(battle)(fr); }, walk::kStep,
        &f));
    game.screenshot("e2e_skirmish_game_menu_after_press");
    ASSERT_FALSE(scoreShown(f)) << "the press at the top of \"BK\" quit the game";
    if (closed(f))
        ASSERT_TRUE(game.key("Escape"));
    ASSERT_TRUE(waitScreen(gameMenuShown(battle), "game_menu"));
    ASSERT_TRUE(game.click(gameMenuWidget(2)));  // "QT"
    ASSERT_TRUE(waitScreen(scoreShown, "score"));
    ASSERT_TRUE(game.click(acceptButton()));  // "AC"
    ASSERT_TRUE(waitScreen(isScreen("main"), "main_after"));

    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(walk::kStep);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}

// The start-up probe reaches the main menu and reports its figures; how
// long they are is for a person to read, not for a test to judge.
TEST(MenuFlow, ProbeReportsThePhasesUpToTheMainMenu)
{
    TempDir dir;
    dir.copyData({"Textures", "Shaders", "Packs", "Locals", "Fonts", "Blueprints", "Sounds", "ai"});
    dir.write("settings.ini", "FULLSCREEN=2\nX_RES=800\nY_RES=600\nSTAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\n");
    const ChildResult r = runChild(testProgram("menu_probe"), {}, dir.path(), {}, walk::kStart);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line : {"phase menus and loading screen", "phase star backdrop", "phase main menu, first pass",
                             "ms per pass over 100 passes", "Exited cleanly"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
}

// The load probe starts a skirmish and a campaign mission from the menus,
// each twice, and reports the phases of each load up to its first frame.
TEST(MenuFlow, LoadProbeReportsThePhasesUpToTheFirstFrame)
{
    for (const char* mode : {"skirmish", "campaign"}) {
        TempDir dir;
        dir.copyData({"Textures", "Shaders", "Packs", "Locals", "Fonts", "Blueprints", "Sounds", "ai", "Campaigns"});
        dir.write("settings.ini", "FULLSCREEN=2\nX_RES=800\nY_RES=600\nSTAR_RES=256\nDYNAMIC_DIFF=false\n");
        const ChildResult r = runChild(testProgram("load_probe"), {mode}, dir.path(), {}, walk::kLoad);
        EXPECT_EQ(r.status, 0) << mode << r.out << r.err;
        const std::string game = std::string(mode) == "skirmish" ? "skirmish" : "mission";
        for (const std::string& line : {std::string("per redraw"), std::string("phase Starting"),
                                       std::string("phase after Building World"), game + ": first frame",
                                       game + " again: first frame", std::string("Exited cleanly")})
            EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    }
}

namespace {

// The map maker's panels at 800 x 600 ("STUDIO_WIDTH" 300): W x H / 25
// buttons and menus in a flow from the window's top left corner.
constexpr float kStripW = 300, kRow = kH / 25, kItemRow = kH / 50;

// Widget `index` of the main bar: the spacer, "SV", "Save As", "New", "LD",
// the mode menu, then the option area.
glm::vec2 makerBar(int index)
{
    return laidOut(0, kStripW, {{25, 25}, {kStripW, kRow}, {kStripW, kRow}, {kStripW, kRow}, {kStripW, kRow},
                                {kStripW, kRow}, {kStripW, float(kH)}})[size_t(index)];
}

// Row `row` of a drop-down list opened below the head centred at `head`:
// its middle, below the list's pad.
glm::vec2 dropRow(glm::vec2 head, float headH, float rowH, int row)
{
    return {head.x, head.y - headH / 2 + headH + ui::kListPad + rowH * float(row) + rowH / 2};
}

// The option area's first widget (the feature or unit menu).
glm::vec2 makerOption() { return makerBar(6) - glm::vec2(0, float(kH) / 2) + glm::vec2(0, kRow / 2); }

// What the option area below the mode menu shows, by its widgets' bright
// left edges: the feature menu alone in "Terrain Mode"; the unit menu, a
// label and the name field in "Unit Mode"; nothing in "Start Mode". While
// the mode list is open it covers the area.
enum class Options { Other, None, Features, Units };
Options optionsShown(const Frame& f)
{
    if (listOpenBelow(f, makerBar(5), {kStripW, kRow}, int(4 * kItemRow)))
        return Options::Other;
    const auto widget = [&](int row) {
        const Band b = edgeBand(makerOption() + glm::vec2(0, kRow * float(row)), kStripW / 2);
        return f.bright(b.x0, b.y0, b.x1, b.y1);
    };
    const int first = widget(0), field = widget(2);
    if (first > 36)
        return field > 36 ? Options::Units : Options::Features;
    return first < 12 && field < 12 ? Options::None : Options::Other;
}

// Widget `index` of a dialog: the file dialogs' two buttons and chooser, the
// new-map dialog's two buttons and three fields.
glm::vec2 makerDialog(int index, bool file)
{
    if (file) {
        const std::vector<glm::vec2> at =
            laidOut(0, kStripW, {{kStripW, kRow}, {kStripW, kRow}, {kStripW, 2.0f * kH / 5}});
        if (index < 2)
            return at[size_t(index)];
        // The chooser's name field: its top row.
        return at[2] - glm::vec2(0, kH / 5.0f) + glm::vec2(0, ui::chooserRowHeight(2 * kH / 5, kRow) / 2.0f);
    }
    return laidOut(0, kStripW, {{kStripW, kRow}, {kStripW, kRow}, {kStripW, kRow}, {kStripW, kRow}, {kStripW, kRow}})
        [size_t(index)];
}

// Entry `index` of a file dialog's list: the rows below its name field.
glm::vec2 makerEntry(int index)
{
    return makerDialog(2, true) + glm::vec2(0, float((index + 1) * ui::chooserRowHeight(2 * kH / 5, kRow)));
}

// Where a world point (blocks) shows in the window under the map maker's
// starting camera.
glm::vec2 makerPoint(glm::vec3 p)
{
    Camera cam;
    cam.pos = glm::vec3(-56, -64, -8);
    cam.angle = glm::vec3(0.95f, 0, 0);
    cam.updateView();
    const glm::vec4 clip =
        glm::perspective(67.0f * 0.01745328f, float(kW) / float(kH), 1.0f, 5000.0f) * cam.getView() * glm::vec4(p, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * kW, (0.5f - ndc.y * 0.5f) * kH};
}

// A point in blocks, for a report.
std::string blocks(glm::vec3 p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", double(p.x), double(p.y), double(p.z));
    return text;
}

// The map maker's main bar is up: its "SV" button's bright left edge.
bool makerShown(const Frame& f) { return buttonAt(f, makerBar(1), kStripW / 2) && screenOf(f) != "main"; }

// The panel's top row is lit only under a dialog (the main bar starts with
// its spacer); the new-map dialog's fifth row is a button, a file dialog's
// is its chooser's list. Bright, for the sky's faint nebulae light the list's
// gaps a little.
bool dialogRow(const Frame& f, int row)
{
    const Band b = edgeBand(makerDialog(row, false), kStripW / 2);
    return f.bright(b.x0, b.y0, b.x1, b.y1) > 36;
}
bool makerBarShown(const Frame& f) { return makerShown(f) && !dialogRow(f, 0); }
bool newDialogShown(const Frame& f) { return dialogRow(f, 0) && dialogRow(f, 4); }
bool fileDialogShown(const Frame& f) { return dialogRow(f, 0) && !dialogRow(f, 4); }

} // namespace

// The map maker as a player uses it: a new 3 x 2 x 3 map, Flat cells, two
// start spots and a mine, saved and loaded again; then the map chosen in the
// skirmish lobby and a game started on it. Each press waits for what it
// brings to show (a list open, the mode or row chosen, a name typed) before
// a later press relies on it, so a press the game does not take fails at its
// own step, with its screens.
TEST(MenuFlow, MapMakerToASkirmishOnTheMap)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\nMSAA=0\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start());
    Frame f;
    const auto waiter = screenWaiter(game, f, "e2e_mapmaker_");
    const auto waitScreen = [&](const std::function<bool(const Frame&)>& shown, const std::string& shot,
                                walk::Work limit = walk::kStep) { return waiter(shown, shot, limit); };
    // Until `box` differs from `before` in more than `pixels` pixels.
    const auto changed = [](const Frame& before, glm::ivec4 box, int pixels) {
        return [&before, box, pixels](const Frame& fr) {
            return fr.differing(before, box.x, box.y, box.z, box.w) > pixels;
        };
    };
    // The map's corner of the window, below the panel.
    const glm::ivec4 mapBox(0, 470, 400, kH);
    // The left half of a dialog row, where a typed text shows.
    const auto rowText = [](glm::vec2 centre) {
        return glm::ivec4(int(centre.x) - 140, int(centre.y) - 8, int(centre.x), int(centre.y) + 8);
    };
    // What the clicks in the view have done shows in the saved map; a
    // screenshot taken at once is for a person to look at.
    const auto shot = [&](const std::string& name) { game.screenshot("e2e_mapmaker_" + name); };

    ASSERT_TRUE(waitScreen([](const Frame& fr) { return screenOf(fr) == "main"; }, "main", walk::kStart));
    ASSERT_TRUE(game.click(mainButton(4)));  // "ME"
    // The press shows the loading screen at once while the terrain's
    // textures are read (seconds), then the editor in free look: the
    // pointer hidden.
    ASSERT_TRUE(waitScreen(loadingShown, "loading"));
    ASSERT_TRUE(waitScreen([&](const Frame& fr) { return makerBarShown(fr) && !game.pointerShown(); }, "editor",
                           walk::kLoad));
    // Tab turns to pointer mode. The pointer's motions are read as free-look
    // turns until the game has taken the key: the pointer shows once it has.
    ASSERT_TRUE(game.key("Tab"));
    ASSERT_TRUE(game.waitFor([&](const Frame&) { return game.pointerShown(); }, walk::kStep)) << "no pointer mode";

    // "New" 3, 2, 3.
    ASSERT_TRUE(game.click(makerBar(3)));
    ASSERT_TRUE(waitScreen(newDialogShown, "new_dialog"));
    const Frame blank = f;
    // Each size shown in its field before the next field is pressed: a
    // press that did not take would have the next size typed into this one.
    const char* sizes[] = {"3", "2", "3"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(game.click(makerDialog(2 + i, false)));
        ASSERT_TRUE(game.type(sizes[i]));
        ASSERT_TRUE(
            waitScreen(changed(blank, rowText(makerDialog(2 + i, false)), 10), "new_typed_" + std::to_string(i)));
    }
    ASSERT_TRUE(game.click(makerDialog(0, false)));  // "Make Map"
    ASSERT_TRUE(waitScreen(makerBarShown, "new_map"));

    // Flat into cells (1, 0, 0) and (2, 0, 0): the camera looks along -z from
    // above z = 8, so the map's z = 0 edge shows at the window's bottom.
    const glm::vec3 floorSpots[] = {{24, 0, 2}, {40, 0, 2}};
    for (glm::vec3 p : floorSpots)
        ASSERT_TRUE(game.click(makerPoint(p)));
    shot("flats");

    // A row of a drop-down list of the panel chosen as a player would: the
    // row pressed once the list shows open, and the next step taken once
    // the choice shows (`chosen`).
    const auto choose = [&](glm::vec2 head, int rows, int row, const std::function<bool(const Frame&)>& chosen,
                            const std::string& name) {
        const auto open = [&](const Frame& fr) {
            return listOpenBelow(fr, head, {kStripW, kRow}, int(kItemRow) * rows);
        };
        return game.click(head) && waitScreen(open, name + "_list") &&
               game.click(dropRow(head, kRow, kItemRow, row)) && waitScreen(chosen, name);
    };
    const auto optionsAre = [](Options shown) {
        return [shown](const Frame& fr) { return optionsShown(fr) == shown; };
    };

    // Two start spots on them, in "Start Mode", which shows no options.
    const glm::vec2 modeMenu = makerBar(5);
    ASSERT_TRUE(choose(modeMenu, 4, 2, optionsAre(Options::None), "start_mode"));
    const glm::vec3 spots[] = {floorSpots[0] + glm::vec3(0, 1, 0), floorSpots[1] + glm::vec3(0, 1, 0)};
    for (glm::vec3 p : spots)
        ASSERT_TRUE(game.click(makerPoint(p)));
    shot("spots");

    // A mine between them, in "Unit Mode": the unit menu's "mine" shows in
    // its head in place of the first design.
    ASSERT_TRUE(choose(modeMenu, 4, 3, optionsAre(Options::Units), "unit_mode"));
    const Frame firstUnit = f;
    const glm::vec2 unitMenu = makerOption();
    const glm::ivec4 unitName(int(0.15f * kStripW), int(unitMenu.y) - 6, int(kStripW / 2), int(unitMenu.y) + 6);
    ASSERT_TRUE(choose(unitMenu, 2, 1,
                       [&](const Frame& fr) {
                           return optionsShown(fr) == Options::Units && changed(firstUnit, unitName, 10)(fr);
                       },
                       "mine_chosen"));
    const glm::vec3 minePoint(32, 1, 3);
    ASSERT_TRUE(game.click(makerPoint(minePoint)));
    shot("mine");

    // "Save As" "e2e", then "SV". The map is written whole or not at all,
    // so its file appearing, or changing, is the save done.
    const std::string path = game.folder() / "Maps/e2e.kmap";
    ASSERT_TRUE(game.click(makerBar(2)));
    ASSERT_TRUE(waitScreen(fileDialogShown, "save_as_dialog"));
    const Frame unnamed = f;
    ASSERT_TRUE(game.click(makerDialog(2, true)));
    ASSERT_TRUE(game.type("e2e"));
    ASSERT_TRUE(waitScreen(changed(unnamed, rowText(makerDialog(2, true)), 10), "save_as"));
    ASSERT_TRUE(game.click(makerDialog(0, true)));  // its "SV"
    ASSERT_TRUE(game.waitFor([&](const Frame&) { return std::filesystem::exists(path); }, walk::kStep))
        << "no saved map";
    ASSERT_TRUE(waitScreen(makerBarShown, "saved_as"));
    const auto firstSave = std::filesystem::last_write_time(path);
    ASSERT_TRUE(game.click(makerBar(1)));  // "SV"
    ASSERT_TRUE(game.waitFor([&](const Frame&) { return std::filesystem::last_write_time(path) != firstSave; },
                             walk::kStep))
        << "not saved again";
    // The sky turns: two changes of the window, and the frame shown was
    // drawn after the save.
    ASSERT_TRUE(game.waitForChanges(2, walk::kStep, &f));
    shot("saved");
    const Frame saved = f;
    {
        const Map map(path, false);
        ASSERT_TRUE(map.isGood());
        const ProtoWorld* layout = map.getProto();
        EXPECT_EQ(glm::ivec3(layout->width, layout->height, layout->depth), glm::ivec3(3, 2, 3));
        int flats = 0;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                for (int z = 0; z < 3; ++z)
                    if (const Feature* cell = layout->get(x, y, z))
                        flats += cell->getType() == kFlatform;
        EXPECT_EQ(flats, 2);
        EXPECT_NE(layout->get(1, 0, 0), nullptr);
        EXPECT_NE(layout->get(2, 0, 0), nullptr);
        // Where the presses in the view landed: a third start place at the
        // mine's point is a lost change of mode; places beside the aimed
        // ones are presses that landed elsewhere.
        std::string placed = "aimed at start places over " + blocks(spots[0]) + " and " + blocks(spots[1]) +
                             ", the mine over " + blocks(minePoint) + "; the map has start places";
        for (const glm::vec3& p : layout->startLoc)
            placed += " " + blocks(p);
        placed += " and units";
        for (const glm::ivec4& u : map.units)
            placed += " " + blocks(glm::vec3(u)) + " of design " + std::to_string(u.w);
        SCOPED_TRACE(placed);
        EXPECT_EQ(layout->startLoc.size(), 2u);
        ASSERT_EQ(map.units.size(), 1u);
        EXPECT_EQ(map.units[0].w, 1);   // "mine"
        EXPECT_EQ(map.getMaxPlayers(), 2);
    }

    // "New" empties the map; "LD" "e2e" shows it again.
    ASSERT_TRUE(game.click(makerBar(3)));
    ASSERT_TRUE(waitScreen(newDialogShown, "new_again"));
    ASSERT_TRUE(game.click(makerDialog(0, false)));
    ASSERT_TRUE(waitScreen([&](const Frame& fr) { return makerBarShown(fr) && changed(saved, mapBox, 5000)(fr); },
                           "emptying"));
    // And any last frame of the emptying.
    ASSERT_TRUE(game.waitForChanges(2, walk::kStep, &f));
    game.screenshot("e2e_mapmaker_emptied");
    const Frame emptied = f;
    const int emptiedChange = emptied.differing(saved, mapBox.x, mapBox.y, mapBox.z, mapBox.w);
    EXPECT_GT(emptiedChange, 5000);
    ASSERT_TRUE(game.click(makerBar(4)));
    ASSERT_TRUE(waitScreen(fileDialogShown, "load_dialog"));
    // The map saved since the map maker opened is listed: picked, not typed.
    const auto listed = ui::listEntries(game.folder() / "Maps", FileKind::Map);
    ASSERT_TRUE(listed);
    const auto listedMap =
        std::find_if(listed->begin(), listed->end(), [](const FileEnt& e) { return e.name == "e2e.kmap"; });
    ASSERT_NE(listedMap, listed->end());
    // The pick shows its name in the name field before "LD" loads it.
    const Frame unpicked = f;
    ASSERT_TRUE(game.click(makerEntry(int(listedMap - listed->begin()))));
    ASSERT_TRUE(waitScreen(changed(unpicked, rowText(makerDialog(2, true)), 10), "load_picked"));
    ASSERT_TRUE(game.click(makerDialog(0, true)));  // its "LD"
    ASSERT_TRUE(waitScreen(
        [&](const Frame& fr) {
            return fr.differing(saved, mapBox.x, mapBox.y, mapBox.z, mapBox.w) < emptiedChange / 4;
        },
        "loaded"));

    // Back to the main menu, into the skirmish lobby, the map chosen there.
    ASSERT_TRUE(game.key("Escape"));
    ASSERT_TRUE(waitScreen([](const Frame& fr) { return screenOf(fr) == "main"; }, "main_again"));
    ASSERT_TRUE(game.click(mainButton(0)));  // "SP"
    ASSERT_TRUE(waitScreen([](const Frame& fr) { return screenOf(fr) == "single 0"; }, "single_0"));
    ASSERT_TRUE(game.click(pageWidget(0, 0)));  // "SK"
    ASSERT_TRUE(waitScreen(lobbyShown, "lobby"));
    const Frame lobbyFrame = f;
    const lobby::Sizes s = lobby::sizes(kW, kH, 0);
    const glm::vec2 types = lobbyWidget(2);
    ASSERT_TRUE(game.click(types));
    ASSERT_TRUE(waitScreen(
        [&](const Frame& fr) { return listOpenBelow(fr, types, glm::vec2(s.optionsW, s.line), 2 * s.menuItemH); },
        "types_list"));
    ASSERT_TRUE(game.click(dropRow(types, float(s.line), float(s.menuItemH), 0)));  // "Custom"
    // The size box turns into the map box.
    const glm::vec2 sizeBox = lobbyWidget(3);
    ASSERT_TRUE(waitScreen(changed(lobbyFrame, glm::ivec4(0, int(sizeBox.y) - s.swapH / 2, s.optionsW,
                                                          int(sizeBox.y) + s.swapH / 2),
                                   100),
                           "custom"));
    // The map button below "MN" in the size-or-map box opens the chooser pane:
    // "CHM", "AC", then the chooser with its name field on top and the maps
    // listed below it.
    ASSERT_TRUE(game.click(sizeBox + glm::vec2(0, float(s.line) - float(s.swapH) / 2 + float(s.line) / 2)));
    const float nameRow = float(ui::chooserRowHeight(s.chooserH, float(s.chooserRow)));
    const int listTop = int(2.0f * float(s.line) + nameRow);
    ASSERT_TRUE(waitScreen(
        [&](const Frame& fr) { return !lobbyShown(fr) && fr.lit(10, listTop, s.optionsW - 10, listTop + 60) > 100; },
        "chooser"));
    // The name typed shows in the chooser's name field before "AC" takes it.
    const Frame chooser = f;
    const glm::vec2 nameField(float(s.optionsW) / 2, 2.0f * float(s.line) + nameRow / 2);
    ASSERT_TRUE(game.click(nameField));
    ASSERT_TRUE(game.type("e2e"));
    const glm::ivec4 typedName(4, int(nameField.y) - 6, s.optionsW - 4, int(nameField.y) + 6);
    ASSERT_TRUE(waitScreen(changed(chooser, typedName, 10), "chooser_typed"));
    ASSERT_TRUE(game.click({float(s.optionsW) / 2, 1.5f * float(s.line)}));  // "AC"
    EXPECT_TRUE(game.waitForOutput("read 3 2 3", walk::kStep));
    ASSERT_TRUE(waitScreen(lobbyShown, "lobby_map"));
    ASSERT_TRUE(game.click(lobbyWidget(kAddAI)));
    ASSERT_TRUE(waitScreen(
        [&](const Frame& fr) {
            return lobbyShown(fr) &&
                   fr.lit(s.optionsW + 4, s.headingH + s.rowH + 4, s.optionsW + 40, s.headingH + 2 * s.rowH - 4) > 40;
        },
        "lobby_ai"));
    ASSERT_TRUE(game.click(lobbyWidget(kBegin)));
    ASSERT_TRUE(waitScreen(hudShown, "battle", walk::kLoad));
    // The way out of a game is the skirmish test's: this one ends here.
    game.kill();
}
