// End to end: the real program on its own X server, driven through the main
// menu and the single-player pages by clicks at the points the menus' own
// layout gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/MenuLayout.h"
#include "support/GameDriver.h"

namespace {

constexpr int kW = 800, kH = 600;

// A widget's left end at `centre` is drawn: its band is lit.
bool litAt(const Frame& f, glm::vec2 centre)
{
    const int x0 = int(centre.x) - 165, y0 = int(centre.y) - 6;
    return f.lit(x0, y0, x0 + 10, y0 + 12) > 60;
}

glm::vec2 mainButton(int index)
{
    return menus::columnWidgetCentre(kW, kH, false, menus::mainMenuColumn(kH), index + 2);
}

// Widget `index` of single-player page `page`: page 0 lays its buttons out
// with gaps (layout 4), pages 1 and 2 without (layout 0).
glm::vec2 pageWidget(int page, int index)
{
    return menus::nestedWidgetCentre(kW, kH, menus::spColumn(kH), 2, page == 0 ? 4 : 0, menus::spPage0(kH),
                                     index);
}

// Which screen the frame shows: "main", "single 0" to "single 2" or "other".
std::string screenOf(const Frame& f)
{
    bool main = true;
    for (int i = 0; i < 8; ++i)
        main = main && litAt(f, mainButton(i));
    if (main)
        return "main";
    if (litAt(f, mainButton(7)))
        return "other";
    const auto lit = [&](int page, int index) { return litAt(f, pageWidget(page, index)); };
    if (lit(0, 0) && lit(0, 1) && lit(0, 2) && lit(0, 3))
        return "single 0";
    if (!lit(1, 0) && lit(1, 1) && lit(1, 2) && lit(1, 3))
        return "single 1";
    if (lit(2, 1) && lit(2, 2) && !lit(2, 3))
        return "single 2";
    return "other";
}

} // namespace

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
