// The tip box's sizes and places, the tooltip's plate, the tutorial's pages
// and the world's tip box, all without a GL context.
#include <string>

#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "hud/KeyBinding.h"
#include "hud/TipBox.h"
#include "hud/Tooltip.h"
#include "hud/Tutorial.h"
#include "support/WorldBuild.h"
#include "world/World.h"

namespace {

// Settings and texts put back after each test.
class TipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedOptions = gameOptions;
        savedTexts = localOptions;
        savedBinds = keyBinds;
        for (int i = 1; i <= 20; ++i)
            localOptions.setString("TUT" + std::to_string(i), "page " + std::to_string(i));
        // TUT18 and TUT20 each hold one placeholder twice, and TutorialPages expects only its
        // first occurrence replaced.
        localOptions.setString("TUT18", "Press [T] or [T] to look.");
        localOptions.setString("TUT20", "It costs [C] carbon and [H] hydrogen; press [B], not [B].");
        localOptions.setString("TUT22", "The end.");
        localOptions.setString("TIP4", "one<br>two<br>three");
        // Erased before readPrefs rebuilds the key bindings; TutorialPages expects Tab for the
        // first [T] and 1 for the first [B].
        gameOptions.properties.erase("CAMERA");
        gameOptions.properties.erase("BUILD0");
        readPrefs();
    }
    // Assigning the copies back undoes every change a test makes to these globals, including the
    // camera key TutorialPages rebinds to F2.
    void TearDown() override
    {
        gameOptions = savedOptions;
        localOptions = savedTexts;
        keyBinds = savedBinds;
    }

    // savedTexts is a GameOptions too, as localOptions is assigned to it and back.
    GameOptions savedOptions, savedTexts;
    KeyBindings savedBinds;
};

} // namespace

TEST_F(TipTest, SizesAndPlaces)
{
    struct Case {
        const char* what;
        glm::ivec2 size, expected;
    };
    const std::string threeLines = "a\nb\nc";
    // 37 bytes a row at width 400 and glyph 16: three rows.
    const std::string wrapped = std::string(36, 'x') + " " + std::string(36, 'y') + " " + std::string(20, 'z');
    // Each height is the row height times the rows plus two: three rows at 600 give 30 × 5 = 150,
    // at 1000 give 40 × 5 = 200, and one row at 600 gives 30 × 3 = 90.
    const Case cases[] = {
        {"three lines at 600", hintBoxSize(threeLines, 400, 600), {400, 150}},
        {"three lines at 1000", hintBoxSize(threeLines, 400, 1000), {400, 200}},
        {"one line at 600", hintBoxSize("just one", 400, 600), {400, 90}},
        {"a pager of three rows", pagerBoxSize(wrapped, 400, 600), {400, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, c.expected) << c.what;
    // Lines that fit at a readable size keep their rows; a line that would
    // shrink below it is wrapped at it.
    const std::string longLine = "Press Keypad +,Keypad - to move the cross-section.";
    const struct {
        std::string text;
        int width;
        size_t rows;
    } hints[] = {{threeLines, 400, 3}, {longLine, 400, 1}, {longLine, 230, 2}, {longLine + "\nb", 230, 3}};
    for (const auto& h : hints) {
        const HintRows rows = hintRows(h.text, h.width, 600);
        EXPECT_EQ(rows.rows.size(), h.rows) << h.text << " at " << h.width;
        EXPECT_GE(rows.size, kReadableHint) << h.text << " at " << h.width;
        // The same rule, checked for each hint: two rows of margin over however many rows hintRows
        // made.
        EXPECT_EQ(hintBoxSize(h.text, h.width, 600).y, 30 * int(h.rows + 2)) << h.text;
    }
    EXPECT_EQ(tipRowHeight(600), 30);
    EXPECT_EQ(tipRowHeight(700), 30);  // 28 is below the floor
    EXPECT_EQ(tipRowHeight(1000), 40);

    // Both places fit x = half the screen width less 200, half of the 400-wide box (512 − 200 =
    // 312, 400 − 200 = 200), with y at the screen's height.
    EXPECT_EQ(worldTipPlace(1024, 768), glm::vec2(312, 768));
    EXPECT_EQ(worldTipPlace(800, 600), glm::vec2(200, 600));
    EXPECT_EQ(studioTipPlace(300, 600), glm::vec2(350, 570));
    // The points expected are the mouse x less the place's x (512 − 312 = 200), and the place's y
    // less the mouse's distance from the bottom (570 − (600 − 100) = 70).
    EXPECT_EQ(tipBoxPoint(worldTipPlace(1024, 768), 512, 45, 768), glm::ivec2(200, 45));
    EXPECT_EQ(tipBoxPoint(studioTipPlace(300, 600), 400, 100, 600), glm::ivec2(50, 70));
}

TEST_F(TipTest, AHintFollowsTheSettingUnlessForced)
{
    // With SHOW_TIPS false only a forced box shows; once the setting is erased, an unforced one
    // shows again.
    gameOptions.setBool("SHOW_TIPS", false);
    EXPECT_FALSE(TipBox("hint", 400, false).isShown());
    EXPECT_TRUE(TipBox("hint", 400, true).isShown());
    gameOptions.properties.erase("SHOW_TIPS");
    TipBox shown("hint", 400, false);
    EXPECT_TRUE(shown.isShown());
    // No widgets before the first draw: no event is taken.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    EXPECT_FALSE(shown.input(e));
    EXPECT_EQ(shown.getContainer(), nullptr);
}

TEST_F(TipTest, TooltipPlate)
{
    // The first four positions are the outer plate, whose right edge runs from 270 = 0.9 × 300 at
    // y 0 to 225 = 0.75 × 300 at y 50; the last four lie inside it, 2.5 from the top and the
    // bottom.
    const Tooltip::Geometry g = Tooltip::geometry(300, 50);
    const glm::vec3 expected[8] = {{0, 0, 0},     {0, 50, 0},      {225, 50, 0},      {270, 0, 0},
                                   {2.5f, 2.5f, 0}, {2.5f, 47.5f, 0}, {219.75f, 47.5f, 0}, {260.25f, 2.5f, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(g.positions[size_t(i)].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(g.positions[size_t(i)].y, expected[i].y, 1e-4f) << i;
        EXPECT_EQ(g.positions[size_t(i)].z, 0.0f) << i;
    }
    EXPECT_EQ(g.colours[0], glm::vec4(0.4f, 0, 0, 1));
    EXPECT_EQ(g.colours[3], glm::vec4(0.9f, 0.7f, 0.7f, 1));
    EXPECT_EQ(g.colours[6], glm::vec4(0, 0, 0, 1));
    // A default tooltip is the same 300 by 50 plate, with no text and a VAO id of 0.
    Tooltip t;  // no context needed
    EXPECT_EQ(t.getWidth(), 300);
    EXPECT_EQ(t.getHeight(), 50);
    EXPECT_EQ(t.getTip(), "");
    EXPECT_EQ(t.getVAO(), 0u);
}

TEST_F(TipTest, TutorialPages)
{
    Tutorial t;
    EXPECT_EQ(t.getMessage(), "page 1");
    // Moves stop at both ends: going back from the first page, or forward past position 20, leaves
    // the page as it was.
    t.move(-1);
    EXPECT_EQ(t.getMessage(), "page 1") << "Back on the first page stays";
    for (int i = 0; i < 20; ++i)
        t.move(1);
    EXPECT_EQ(t.getMessage(), "The end.");
    t.move(1);
    t.move(1);
    EXPECT_EQ(t.getPos(), 20);
    EXPECT_EQ(t.getMessage(), "The end.");
    // One back from the end reads TUT20: [C] and [H] take the resources, which read 0 until
    // setResources, and only the first [B] takes its key.
    t.move(-1);
    EXPECT_EQ(t.getMessage(), "It costs 0 carbon and 0 hydrogen; press 1, not [B].");
    t.setResources(570, 180);
    EXPECT_EQ(t.getMessage(), "It costs 570 carbon and 180 hydrogen; press 1, not [B].");

    t.move(-2);
    EXPECT_EQ(t.getMessage(), "Press Tab or [T] to look.");
    // The message is built again on each call, so a rebinding shows at once without a move.
    keyBinds.togCam.key.key = SDLK_F2;
    EXPECT_EQ(t.getMessage(), "Press F2 or [T] to look.") << "read at each page";

    // Six moves from the start reach TUT7; with its text erased, the message is empty.
    localOptions.properties.erase("TUT7");
    Tutorial missing;
    for (int i = 0; i < 6; ++i)
        missing.move(1);
    EXPECT_EQ(missing.getMessage(), "");

    // replace changes only the first match and leaves a string with no match as it was.
    std::string s = "abcabc";
    replace(s, "b", "XY");
    EXPECT_EQ(s, "aXYcabc");
    replace(s, "q", "Z");
    EXPECT_EQ(s, "aXYcabc");
}

TEST_F(TipTest, WorldTipBoxHeadless)
{
    // The screen size is set before the world is made, so the tip box place below is (1024 / 2 −
    // 200, 768).
    gameOptions.setInt("XRES", 1024);
    gameOptions.setInt("YRES", 768);
    RunningWorld r;
    World& w = r.world;
    EXPECT_EQ(w.getTipBox(), nullptr);
    EXPECT_EQ(w.getTipText(), "");
    EXPECT_EQ(w.getTooltip().getTip(), "");

    // Only tip 1 makes a box; its text is TIP4's, with each <br> turned into a line break.
    w.setTipBox(2);
    EXPECT_EQ(w.getTipBox(), nullptr) << "only 1 names a tip";
    w.setTipBox(1);
    ASSERT_NE(w.getTipBox(), nullptr);
    EXPECT_EQ(w.getTipText(), "one\ntwo\nthree");
    EXPECT_EQ(w.getTipBox()->getPos(), glm::vec2(312, 768));
    EXPECT_EQ(hintBoxSize(w.getTipText(), 400, 768), glm::ivec2(400, 150));
    // Once a text box has been set, tip 1 no longer replaces it: the construction tip comes once
    // per world.
    w.setTipBox("another", 0);
    w.setTipBox(1);
    EXPECT_EQ(w.getTipText(), "another") << "the construction tip comes once per world";

    auto* t = new Tutorial;
    w.setTutorial(t);
    ASSERT_NE(w.getTipBox(), nullptr);
    EXPECT_TRUE(w.getTipBox()->isPager());
    EXPECT_EQ(w.getTutorial(), t);
    EXPECT_EQ(w.getTipText(), "page 1");
    EXPECT_EQ(w.getTipBox()->getPos(), glm::vec2(312, 768));
    const TipBox* pager = w.getTipBox();
    // While a tutorial runs, setTipBox leaves its pager in place, so the pointer stays the same.
    w.setTipBox("ignored", 2);
    EXPECT_EQ(w.getTipBox(), pager) << "a tutorial keeps its pager";

    // A fresh world shows the construction tip again.
    RunningWorld other;
    // A second RunningWorld shows tip 1's text again, so the once-per-world rule is kept by each
    // World on its own.
    other.world.setTipBox(1);
    EXPECT_EQ(other.world.getTipText(), "one\ntwo\nthree");
}
