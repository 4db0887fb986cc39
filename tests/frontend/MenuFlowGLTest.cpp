// End to end: the real program on its own X server, driven through the main
// menu and the single-player pages by clicks at the points the menus' own
// layout gives.
#include <functional>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/MenuPoints.h"

using namespace menupoints;

TEST(MenuFlow, MainMenuSinglePlayerPagesAndExit)
{
    GameDriver game("STAR_RES=512\nDYNAMIC_DIFF=true\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start(60));

    // The loading screen: its bar filling below the centre while the stars
    // are built. Not every machine is slow enough to catch it.
    Frame f;
    const bool sawLoading = game.waitFor([](const Frame& fr) { return fr.lit(150, 150, 650, 220) > 2000 && screenOf(fr) == "other"; }, 20, &f);
    if (sawLoading)
        game.screenshot("e2e_loading");

    // Generous limits: a loaded machine runs the sanitized game slowly.
    const auto waitScreen = [&](const std::string& screen, const std::string& shot, int seconds = 60) {
        const bool ok = game.waitFor([&](const Frame& fr) { return screenOf(fr) == screen; }, seconds, &f);
        EXPECT_TRUE(ok) << "waiting for " << screen << ", showing " << screenOf(f);
        game.screenshot("e2e_" + shot);
        return ok;
    };
    ASSERT_TRUE(waitScreen("main", "main", 180));

    ASSERT_TRUE(game.click(mainButton(0)));  // "SP"
    ASSERT_TRUE(waitScreen("single 0", "single_0"));
    ASSERT_TRUE(game.click(pageWidget(0, 1)));  // "NC": the name page
    ASSERT_TRUE(waitScreen("single 1", "single_1"));
    ASSERT_TRUE(game.click(pageWidget(1, 1)));  // the name field
    ASSERT_TRUE(game.type("Vega"));
    SDL_Delay(500);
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
    const ChildResult r = game.finish(120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}

// A skirmish as a player plays it: the lobby's two computer players, a battle
// of 20 seconds, the in-game menu's "QT", the score screen, back to the main
// menu and out.
TEST(MenuFlow, SkirmishFromTheMainMenuToTheScoreScreenAndExit)
{
    GameDriver game("STAR_RES=256\nDYNAMIC_DIFF=false\n", kW, kH);
    ASSERT_TRUE(game.display().ok());
    ASSERT_TRUE(game.start(60));

    Frame f;
    const auto waitScreen = [&](const std::function<bool(const Frame&)>& shown, const std::string& shot,
                                int seconds = 60) {
        const bool ok = game.waitFor(shown, seconds, &f);
        game.screenshot("e2e_skirmish_" + shot);
        EXPECT_TRUE(ok) << "waiting for " << shot << ", showing " << screenOf(f);
        return ok;
    };
    const auto isScreen = [](const std::string& name) {
        return [name](const Frame& fr) { return screenOf(fr) == name; };
    };
    ASSERT_TRUE(waitScreen(isScreen("main"), "main", 180));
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
    const bool sawLoading = game.waitFor([](const Frame& fr) { return !lobbyShown(fr) && !hudShown(fr); }, 30, &f);
    if (sawLoading)
        game.screenshot("e2e_skirmish_loading");
    ASSERT_TRUE(waitScreen(hudShown, "battle", 240));
    SDL_Delay(20000);
    ASSERT_TRUE(waitScreen(hudShown, "battle_20s", 10));

    // The in-game menu slides in over the top left corner: wait until it
    // covers that corner and has come to rest.
    ASSERT_TRUE(game.key("Escape"));
    const Frame before = f;
    const int menuW = hud::geometry(kW, kH, 0.1f, 300).menuWidth;
    const int menuBottom = int(gameMenuWidget(3).y * 2 - gameMenuWidget(2).y);
    Frame previous;
    ASSERT_TRUE(waitScreen(
        [&](const Frame& fr) {
            const bool resting = fr.differing(before, 0, 0, menuW, menuBottom) > menuW * menuBottom / 4 &&
                                 fr.differing(previous, 0, 0, menuW, menuBottom) < 200;
            previous = fr;
            return resting && buttonAt(fr, gameMenuWidget(2), menuW / 2.0f);
        },
        "game_menu", 30));
    ASSERT_TRUE(game.click(gameMenuWidget(2)));  // "QT"
    ASSERT_TRUE(waitScreen(scoreShown, "score", 60));
    ASSERT_TRUE(game.click(acceptButton()));  // "AC"
    ASSERT_TRUE(waitScreen(isScreen("main"), "main_after"));

    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}

// The start-up probe reaches the main menu and reports its figures; how
// long they are is for a person to read, not for a test to judge.
TEST(MenuFlow, ProbeReportsThePhasesUpToTheMainMenu)
{
    TempDir dir;
    dir.copyData({"Textures", "Shaders", "Packs", "Locals", "Fonts", "Blueprints", "Sounds", "ai"});
    dir.write("settings.ini", "FULLSCREEN=2\nX_RES=800\nY_RES=600\nSTAR_RES=256\nDYNAMIC_DIFF=false\n");
    const ChildResult r = runChild(testProgram("menu_probe"), {}, dir.path(), {}, 120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line : {"phase menus and loading screen", "phase star backdrop", "phase main menu, first pass",
                             "ms per pass over 100 passes", "Exited cleanly"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
}
