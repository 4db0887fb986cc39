// The menus' pure rules: sizes, number texts, the score table and the
// spinner's pick.
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "frontend/LaunchFlows.h"
#include "frontend/MenuLayout.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "frontend/PrintSpinner.h"
#include "frontend/ScoreScreen.h"
#include "units/Player.h"
#include "world/World.h"

TEST(MenuSizes, FollowTheWindowSize)
{
    using namespace menus;
    EXPECT_EQ(buttonHeight(600), 50);  // 600 / 21 = 28, below the minimum
    EXPECT_EQ(buttonHeight(1440), 68);
    EXPECT_EQ(onlineFieldHeight(600), 50);
    EXPECT_EQ(onlineFieldHeight(2400), 80);
    EXPECT_EQ(spinnerSize(800, 600, false), glm::ivec2(400, 600));
    EXPECT_EQ(spinnerSize(800, 600, true), glm::ivec2(300, 600));
    EXPECT_EQ(spOptionsSize(600), glm::ivec2(350, 395));
    EXPECT_EQ(scoreCellSize(800, 600), glm::ivec2(114, 26));
    EXPECT_EQ(scoreRowsSize(800, 600), glm::ivec2(800, 482));
    EXPECT_EQ(gameStatSize(800, 600), glm::ivec2(800, 573));
    EXPECT_EQ(outcomeRowSize(800, 600), glm::ivec2(800, 60));
}

TEST(MenuSizes, ColumnWidgetsSitWhereTheColumnLaysThemOut)
{
    // Spacer 50 wide, the column from x 50; layout 4 puts 7-pixel gaps after
    // each child. At 600 the eight buttons of the main menu and the gap below
    // the last would reach 675: the picture gives up those 75 pixels, so "EX"
    // ends at 593 and its frame's bottom edge is drawn.
    const std::vector<glm::vec2> column = menus::mainMenuColumn(600);
    EXPECT_EQ(column[1], glm::vec2(350, 100));
    EXPECT_EQ(menus::columnWidgetCentre(800, 600, false, column, 0), glm::vec2(50 + 175, 15));
    EXPECT_EQ(menus::columnWidgetCentre(800, 600, false, column, 2), glm::vec2(225, 144 + 25));
    EXPECT_EQ(menus::columnWidgetCentre(800, 600, false, column, 9), glm::vec2(225, 600 - 7 - 25));
    // The picture keeps its proportions in its lowered box, centred across.
    EXPECT_EQ(menus::titleLogoSize(glm::ivec2(350, 100)), glm::ivec2(200, 100));
    EXPECT_EQ(menus::titleLogoSize(glm::ivec2(350, 175)), glm::ivec2(350, 175));
    EXPECT_EQ(menus::titleLogoSize(glm::ivec2(350, 400)), glm::ivec2(350, 175));
    EXPECT_EQ(menus::titleLogoSize(glm::ivec2(350, 1)), glm::ivec2(2, 1));
    // A column that fits keeps the whole picture.
    EXPECT_EQ(menus::mainMenuColumn(1440)[1], glm::vec2(350, 175));
    EXPECT_EQ(menus::titlePictureHeight(600, true, {}), 175);
    // The single-player pages begin 198 pixels down, where they end 7 above YRES.
    EXPECT_EQ(menus::spColumn(600)[1], glm::vec2(350, 154));
    EXPECT_EQ(menus::nestedWidgetCentre(800, 600, menus::spColumn(600), 2, 4, menus::spPage0(600), 1),
              glm::vec2(225, 198 + 57 + 25));
}

TEST(MenuText, Int2StrWritesPlainDecimals)
{
    EXPECT_EQ(int2str(0), "0");
    EXPECT_EQ(int2str(-7), "-7");
    EXPECT_EQ(int2str(2147483647), "2147483647");
    EXPECT_EQ(int2str(INT_MIN), "-2147483648");
}

TEST(ScoreTable, StatisticsAreTruncatedAndKeptInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.9, "12"},  {-0.5, "0"},          {NAN, "0"},          {1e12, "2147483647"},
        {-1e12, "-2147483648"}, {inf, "2147483647"}, {-inf, "-2147483648"}, {-12.9, "-12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statText(c.value), c.text) << c.value;
}

TEST(ScoreTable, RowsSkipFactionZeroAndTheLocalPlayerDecides)
{
    Player neutral;
    Player me(1, "me", false), them(2, "them", false);
    me.stats.built = 3;
    me.stats.deaths = 1;
    me.stats.cMined = 12.9f;
    me.stats.hUsed = -0.5f;
    them.units = 0;

    me.units = 1;
    ScoreTable t = scoreTable({&neutral, &me, &them}, 1, true);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0], (std::array<std::string, 7>{"me", "3", "1", "12", "0", "0", "0"}));
    EXPECT_EQ(t.rows[1][0], "them");
    EXPECT_EQ(t.outcomeKey, "VY");

    me.units = 0;
    them.units = 5;
    EXPECT_EQ(scoreTable({&neutral, &me, &them}, 1, true).outcomeKey, "DF");
}

// "VY" only for the side that won a decided game; a game left before it was
// decided is won by nobody; a viewer who plays no faction is told who won.
TEST(ScoreTable, TheOutcomeFollowsTheDecisionAndTheSides)
{
    struct Case {
        int meUnits, themUnits, mateUnits;
        const char *meTeam, *mateTeam;
        int localPid;
        bool decided;
        const char* key;
        const char* winners;
    };
    const Case cases[] = {
        // Left while both still had units: a quit, a close, a lost host.
        {3, 2, 0, "", "", 1, false, "NF", ""},
        {3, 0, 0, "", "", 1, false, "NF", ""},
        {0, 2, 0, "", "", 1, false, "NF", ""},
        {3, 0, 0, "", "", 1, true, "VY", "me"},
        {0, 2, 0, "", "", 1, true, "DF", "them"},
        // Nobody left.
        {0, 0, 0, "", "", 1, true, "DF", ""},
        // A side: the player's last unit fell, the teammate's won the game.
        {0, 0, 4, "red", "red", 1, true, "VY", "me, mate"},
        {0, 0, 4, "red", "blue", 1, true, "DF", "mate"},
        // A viewer (a replay's, or no faction of its own).
        {0, 2, 0, "", "", 0, true, "WB", "them"},
        {0, 0, 4, "red", "red", 0, true, "WB", "me, mate"},
        {0, 0, 0, "", "", 0, true, "NW", ""},
        {3, 2, 0, "", "", 0, false, "NF", ""},
        {3, 2, 0, "", "", 7, false, "NF", ""},
    };
    for (const Case& c : cases) {
        Player neutral;
        Player me(1, "me", false), them(2, "them", false), mate(3, "mate", false);
        me.units = c.meUnits;
        them.units = c.themUnits;
        mate.units = c.mateUnits;
        me.team = c.meTeam;
        mate.team = c.mateTeam;
        const ScoreTable t = scoreTable({&neutral, &me, &them, &mate}, c.localPid, c.decided);
        const std::string what = std::to_string(c.meUnits) + "/" + std::to_string(c.themUnits) + "/" +
                                 std::to_string(c.mateUnits) + " " + c.meTeam + "/" + c.mateTeam + " pid " +
                                 std::to_string(c.localPid) + (c.decided ? " decided" : " left");
        EXPECT_EQ(t.outcomeKey, c.key) << what;
        EXPECT_EQ(t.winners, c.winners) << what;
    }
}

TEST(PrintSpinnerPick, PicksAmongTheDesignFilesOrNothing)
{
    using List = std::optional<std::vector<std::string>>;
    EXPECT_EQ(PrintSpinner::pick(List{{"only.print"}}, 0), "only.print");
    EXPECT_EQ(PrintSpinner::pick(List{{"only.print"}}, 32767), "only.print");
    EXPECT_EQ(PrintSpinner::pick(List{{"a.print", "b.print", "c.print"}}, 4), "b.print");
    // Start-unit markers and other files are never read as designs.
    const List folder{{"a.print", "a.start", "my.printer.print", "my.printer.start", "notes.txt", "st.started",
                       "zz.print.bak"}};
    for (int draw = 0; draw < 7; ++draw)
        EXPECT_EQ(PrintSpinner::pick(folder, draw), draw % 2 ? "my.printer.print" : "a.print") << draw;
    EXPECT_EQ(PrintSpinner::pick(List{{"tank.start", "my.printer.start"}}, 0), std::nullopt);
    EXPECT_EQ(PrintSpinner::pick(List{std::vector<std::string>{}}, 3), std::nullopt);
    EXPECT_EQ(PrintSpinner::pick(std::nullopt, 3), std::nullopt);
}

// Leaving a lobby before the game deletes its world: the leak check of this
// binary sees anything left behind.
TEST(ResetMulti, DeletesAnUnstartedSinglePlayerWorld)
{
    skirmish(nullptr);
    ASSERT_NE(preWorld, nullptr);
    preWorld->addPlayer(Player(2, "ai1", false));
    resetMulti(nullptr);
    EXPECT_EQ(preWorld, nullptr);
    EXPECT_EQ(netWorld, nullptr);
    resetMulti(nullptr);  // nothing left to delete
    EXPECT_EQ(preWorld, nullptr);
}
