/*
 * Tests the lobby's pure rules against fixed tables. It checks the tip zone under a pointer at
 * 800x600 and each zone's key, the world dimensions for a slider value, a map button's label, the
 * player maximum parsed from text, who may edit a player row, and the layout sizes derived from
 * the window. The table-driven loops stream each case's inputs on failure, so the failing row can
 * be told apart.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "frontend/LobbyRules.h"

using namespace lobby;

TEST(LobbyRules, TipZonesAt800x600)
{
    // Each case is a pointer position and its expected zone. Adjacent x values such as 258 and 259
    // pin each zone boundary on the top row, so an off-by-one in a bound fails exactly one of the
    // pair.
    struct Case {
        int x, y, zone;
    } cases[] = {
        {240, 300, 3}, {320, 300, 4}, {160, 300, kTipNone},  // x = 0.2 XRES exactly: no zone
        {100, 90, 1},  {100, 150, 2}, {100, 250, kTipClear}, {100, 30, kTipClear},
        {100, 60, kTipClear},  // on a band's bound inside the pane: in neither band
        {258, 10, 3},  {259, 10, 4}, {406, 10, 4}, {407, 10, 5}, {504, 10, 5}, {505, 10, 6},
        {603, 10, 6},  {604, 10, 7}, {750, 10, 7}, {751, 599, 8}, {2000, 0, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tipZone(c.x, c.y, 800, 600), c.zone) << c.x << ", " << c.y;
    EXPECT_STREQ(tipKey(1), "WTIP");
    EXPECT_STREQ(tipKey(3), "DTIP");
    EXPECT_STREQ(tipKey(8), "OTIP");
    // Zones outside the keyed range, 0 and kTipNone alike, give an empty key rather than an error.
    EXPECT_STREQ(tipKey(0), "");
    EXPECT_STREQ(tipKey(kTipNone), "");
}

TEST(LobbyRules, WorldSizeOfSliderValue)
{
    // Width and depth are the truncated slider value, so 7.99 gives the same dimensions as 7.0.
    // The height follows them: 7 gives 4, 10 gives 6 and 50 gives 26.
    EXPECT_EQ(worldDims(7.0f), glm::ivec3(7, 4, 7));
    EXPECT_EQ(worldDims(10.0f), glm::ivec3(10, 6, 10));
    EXPECT_EQ(worldDims(50.1f), glm::ivec3(50, 26, 50));
    EXPECT_EQ(worldDims(7.99f), glm::ivec3(7, 4, 7));
    // Never a value the slider gives, but never undefined either.
    EXPECT_EQ(worldDims(std::numeric_limits<float>::quiet_NaN()).x, 0);
    EXPECT_EQ(worldDims(1e30f).x, 0);
}

TEST(LobbyRules, MapButtonText)
{
    // The ".kmap" suffix is stripped, a name that is only the suffix becomes empty, and names
    // without the suffix pass through unchanged.
    EXPECT_EQ(mapButtonText("arena.kmap"), "arena");
    EXPECT_EQ(mapButtonText(".kmap"), "");
    EXPECT_EQ(mapButtonText("abcd"), "abcd");
    EXPECT_EQ(mapButtonText(""), "");
}

TEST(LobbyRules, MaximumOfPlayers)
{
    struct Case {
        std::string text;
        int present;   // players in the lobby
        int expected;
    } cases[] = {
        {"123", 1, 123}, {"12", 1, 12}, {"", 1, 12}, {"0", 1, 12}, {"abc", 1, 12}, {"007", 1, 7}, {"9x", 1, 9},
        {"255", 1, 255}, {"256", 1, 255}, {"99999", 1, 255}, {std::string(30, '9'), 1, 255}, {"-3", 1, 12},
        // Never below the players there: the nearest maximum that holds them.
        {"2", 3, 3}, {"1", 3, 3}, {"3", 3, 3}, {"4", 3, 4}, {"", 3, 12}, {"0", 3, 12}, {"2", 255, 255},
    };
    // With 12 as the default, empty, zero, non-numeric or negative text falls back to 12. A
    // leading number is taken, so "9x" gives 9, anything above 255 is clamped to 255, and the
    // result is raised to the players present, so "1" with 3 present gives 3.
    for (const Case& c : cases)
        EXPECT_EQ(maxPlayersFrom(c.text, 12, c.present), c.expected) << c.text << " with " << c.present;
    // The count saturates at one past the cap for a 30-digit string instead of overflowing, so
    // maxPlayersFrom still clamps it to 255.
    EXPECT_EQ(leadingNumber(std::string(30, '9')), kMaxPlayersCap + 1);
    EXPECT_EQ(leadingNumber("x1"), 0);
}

TEST(LobbyRules, WhoEditsARow)
{
    // localReady, row pid, local pid, row has AI, joined
    EXPECT_TRUE(owns(false, 1, 1, false, false));   // own row
    EXPECT_TRUE(owns(false, 2, 1, true, false));    // a computer player's, options unlocked
    EXPECT_FALSE(owns(false, 2, 1, true, true));    // joined (client, replay, tutorial)
    EXPECT_TRUE(owns(false, 1, 1, false, true));    // own row while joined
    EXPECT_FALSE(owns(false, 3, 1, false, false));  // another human's
    EXPECT_FALSE(owns(true, 1, 1, false, false));   // once ready, nothing
    EXPECT_FALSE(owns(true, 2, 1, true, false));
}

TEST(LobbyRules, SizesAt800x600)
{
    // The third argument changes only tableH among these checks: 0 gives 571, while 1 and 3 both
    // give 457. The 1920x1080 sizes show widths scaling with the window, with optionsW going from
    // 160 to 384.
    const Sizes s = sizes(800, 600, 0);
    const Sizes big = sizes(1920, 1080, 0);
    struct Check {
        const char* what;
        int actual, expected;
    } checks[] = {
        {"optionsW", s.optionsW, 160},  {"line", s.line, 30},          {"swapH", s.swapH, 60},
        {"tipH", s.tipH, 240},          {"chooserH", s.chooserH, 300}, {"chooserRow", s.chooserRow, 24},
        {"menuItemW", s.menuItemW, 80}, {"menuItemH", s.menuItemH, 15}, {"panelW", s.panelW, 640},
        {"headingH", s.headingH, 28},   {"tableH", s.tableH, 571},     {"tableH 1", sizes(800, 600, 1).tableH, 457},
        {"tableH 3", sizes(800, 600, 3).tableH, 457}, {"chatH", s.chatH, 114}, {"columnH", s.columnH, 2400},
        {"name", s.column[0], 98},      {"start", s.column[1], 147},   {"precursor", s.column[2], 98},
        {"colour", s.column[3], 98},    {"team", s.column[4], 147},    {"position", s.column[5], 49},
        {"rowH", s.rowH, 27},           {"rowItemH", s.rowItemH, 13},  {"textItemW", s.textItemW, 49},
        {"startItemW", s.startItemW, 73}, {"posItemW", s.posItemW, 24}, {"colourItemW", s.colourItemW, 53},
        {"big optionsW", big.optionsW, 384}, {"big name", big.column[0], 236}, {"big position", big.column[5], 118},
        {"big tableH", big.tableH, 1028},
    };
    for (const Check& c : checks)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}
