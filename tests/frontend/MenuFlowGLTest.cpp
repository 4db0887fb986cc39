// End to end: the real program on its own X server, driven through the main
// menu and the single-player pages by clicks at the points the menus' own
// layout gives.
#include <gtest/gtest.h>

#include "frontend/MenuLayout.h"
#include "support/GameDriver.h"

namespace {

constexpr int kW = 800, kH = 600;

// Which of the first eight places of the column (after the title label and
// picture) hold a widget: a filled band at the widget's left end.
unsigned columnSlots(const Frame& f)
{
    unsigned mask = 0;
    const std::vector<glm::vec2> column = menus::mainMenuColumn(kH);
    for (int i = 0; i < 8; ++i) {
        const glm::vec2 c = menus::columnWidgetCentre(kW, kH, false, column, i + 2);
        const int x0 = int(c.x) - 165, y0 = int(c.y) - 6;
        if (f.lit(x0, y0, x0 + 10, y0 + 12) > 60)
            mask |= 1u << i;
    }
    return mask;
}

glm::vec2 mainButton(int index)
{
    return menus::columnWidgetCentre(kW, kH, false, menus::mainMenuColumn(kH), index + 2);
}

glm::vec2 pageButton(int index)
{
    return menus::nestedWidgetCentre(kW, kH, menus::spColumn(kH), 2, 4, menus::spPage0(kH), index);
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
    const bool sawLoading = game.waitFor([](const Frame& fr) { return fr.lit(150, 200, 650, 400) > 2000 && columnSlots(fr) == 0; }, 20, &f);
    if (sawLoading)
        game.screenshot("e2e_loading");

    const auto waitSlots = [&](unsigned mask, const char* screen) {
        const bool ok = game.waitFor([mask](const Frame& fr) { return columnSlots(fr) == mask; }, 30, &f);
        EXPECT_TRUE(ok) << screen << ": slots " << std::hex << columnSlots(f);
        game.screenshot(std::string("e2e_") + screen);
        return ok;
    };
    ASSERT_TRUE(waitSlots(0xFF, "main"));

    ASSERT_TRUE(game.click(mainButton(0)));  // "SP"
    ASSERT_TRUE(waitSlots(0x0F, "single_0"));
    ASSERT_TRUE(game.click(pageButton(1)));  // "NC": the name page
    ASSERT_TRUE(waitSlots(0x0E, "single_1"));
    ASSERT_TRUE(game.click(pageButton(3)));  // its "BK"
    ASSERT_TRUE(waitSlots(0xFF, "main_again"));
    ASSERT_TRUE(game.click(mainButton(0)));
    ASSERT_TRUE(waitSlots(0x0F, "single_0_again"));
    ASSERT_TRUE(game.click(pageButton(2)));  // "LC": the list page
    ASSERT_TRUE(waitSlots(0x07, "single_2"));
    ASSERT_TRUE(game.click(pageButton(2)));  // its "BK"
    ASSERT_TRUE(waitSlots(0xFF, "main_last"));

    ASSERT_TRUE(game.click(mainButton(7)));  // "EX"
    const ChildResult r = game.finish(60);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Exited cleanly"), std::string::npos) << r.out;
}
