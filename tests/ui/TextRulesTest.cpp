#include "ui/TextRules.h"

#include <gtest/gtest.h>

#include "engine/FontText.h"
#include "ui/Shapes.h"

namespace {

std::vector<std::string> wrapped(const std::string& text, float width, float size)
{
    std::vector<std::string> out;
    for (const auto& [b, e] : ui::wrapLines(text, width, size))
        out.push_back(text.substr(b, e - b));
    return out;
}

const std::string e_acute = "\xC3\xA9";          // é
const std::string zhe = "\xD0\x96";              // Ж
const std::string clef = "\xF0\x9D\x84\x9E";     // 𝄞
const std::string nichi = "\xE6\x97\xA5", hon = "\xE6\x9C\xAC";  // 日本

} // namespace

TEST(WidgetText, FontSizes)
{
    EXPECT_FLOAT_EQ(ui::labelFontSize(200, 20, "abcd", 0, 0.4f), 8.0f);
    EXPECT_FLOAT_EQ(ui::labelFontSize(40, 50, "abcdefgh", 0, 0.4f), 7.5f);
    EXPECT_FLOAT_EQ(ui::labelFontSize(40, 50, "", 0, 0.4f), 20.0f);
    EXPECT_FLOAT_EQ(ui::labelFontSize(40, 50, "\x80\x80", 0, 0.4f), 20.0f);
    EXPECT_FLOAT_EQ(ui::labelFontSize(40, 50, "abc", 12, 0.4f), 12.0f);
    EXPECT_FLOAT_EQ(ui::labelFontSize(40, 50, "", 30, 0.4f), 20.0f);
    // Code points, not bytes: four characters of two bytes each.
    EXPECT_FLOAT_EQ(ui::labelFontSize(40, 50, e_acute + e_acute + e_acute + e_acute, 0, 0.4f), 15.0f);
    EXPECT_FLOAT_EQ(ui::buttonFontSize(100, 40, "", 0.4f), 16.0f);
    EXPECT_FLOAT_EQ(ui::buttonFontSize(100, 40, "abcdefghij", 0.4f), 8.5f);
    EXPECT_FLOAT_EQ(ui::buttonFontSize(100, 40, "\xC3", 0.4f), 16.0f);
}

// The lines of one text read alike: a short line takes the long line's size,
// at which both fit, not a larger one of its own.
TEST(WidgetText, LinesOfOneTextShareTheSizeTheLongestFitsAt)
{
    const std::vector<std::string> tip = {"Supremacy: a player is defeated", "build or repair."};
    const float size = ui::linesFontSize(160, 30, tip, 0.4f);
    EXPECT_FLOAT_EQ(size, ui::labelFontSize(160, 30, tip[0], 0, 0.4f));
    EXPECT_LT(size, ui::labelFontSize(160, 30, tip[1], 0, 0.4f));
    EXPECT_FLOAT_EQ(ui::linesFontSize(160, 30, {"a", ""}, 0.4f), 12.0f);   // the height bounds it
    EXPECT_FLOAT_EQ(ui::linesFontSize(160, 30, {}, 0.4f), 12.0f);
}

// A list row's text: smaller until it fits, but by a quarter at most and
// never below the size that reads; past that, its start and "...". Measured
// here as half the size a character.
TEST(WidgetText, RowTextShrinksToASizeThatReadsThenIsCut)
{
    const auto fitsIn = [](float room) {
        return [room](const std::string& text, float size) {
            return float(toUTFstr(text).size()) * size * 0.5f <= room;
        };
    };
    std::string accents;
    for (int i = 0; i < 30; ++i)
        accents += e_acute;
    const struct {
        std::string text;
        float size, room;
        std::string shown;
        float shownSize;
    } cases[] = {
        {"tank", 8, 100, "tank", 8},                                             // fits at once
        {std::string(20, 'a'), 8, 70, std::string(20, 'a'), 7},                  // smaller, to 7
        {std::string(40, 'a'), 8, 70, std::string(17, 'a') + "...", 7},         // 7 is the least
        {std::string(20, 'a'), 12, 100, std::string(20, 'a'), 10},                // a quarter at most:
        {std::string(40, 'a'), 12, 70, std::string(12, 'a') + "...", 9},         // 9 is the least here
        {std::string(20, 'a'), 6, 50, std::string(13, 'a') + "...", 6},          // small already
        {accents, 8, 70, accents.substr(0, 34) + "...", 7},                      // whole characters
        {"abcdefghijklmnop qrstuvwxyz0123456789", 8, 70, "abcdefghijklmnop...", 7},  // no space before the dots
        {"abcdefgh", 8, 5, "...", 7},                                            // no room at all
    };
    for (const auto& c : cases) {
        const ui::FittedText f = ui::fitRowText(c.text, c.size, fitsIn(c.room));
        EXPECT_EQ(f.text, c.shown) << c.text << " in " << c.room;
        EXPECT_FLOAT_EQ(f.size, c.shownSize) << c.text << " in " << c.room;
    }
}

TEST(WidgetText, SplitLines)
{
    EXPECT_EQ(ui::splitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(ui::splitLines("").empty());
    EXPECT_EQ(ui::splitLines("\n"), (std::vector<std::string>{""}));
    EXPECT_EQ(ui::splitLines("x"), (std::vector<std::string>{"x"}));
}

TEST(WidgetText, WordWrap)
{
    EXPECT_EQ(wrapped("hello world again and again", 100, 10),
              (std::vector<std::string>{"hello world", "again and again"}));
    const std::string abc = "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(wrapped(abc, 100, 10), (std::vector<std::string>{abc.substr(0, 15), abc.substr(15)}));
    const std::string a14(14, 'a');
    EXPECT_EQ(wrapped(a14 + e_acute + "bb", 100, 10), (std::vector<std::string>{a14, e_acute + "bb"}));
    // A line of one byte still holds a whole character.
    EXPECT_EQ(wrapped(e_acute + "x" + clef, 0.5f, 1), (std::vector<std::string>{e_acute, "x", clef}));
    // A width that asks for no byte at all still advances.
    EXPECT_EQ(wrapped("ab", 0, 10), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(wrapped("", 100, 10).empty());
}

TEST(WidgetText, ChatSplit)
{
    const std::string fifty(50, 'x');
    const auto lines = ui::splitChat(fifty, 22);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 22u);
    EXPECT_EQ(lines[1].size(), 22u);
    EXPECT_EQ(lines[2].size(), 6u);

    std::string accents;
    for (int i = 0; i < 30; ++i)
        accents += e_acute;
    const auto two = ui::splitChat(accents, 22);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].size(), 44u);
    EXPECT_EQ(two[1].size(), 16u);

    EXPECT_TRUE(ui::splitChat("", 22).empty());
    // A lone trailing lead byte (a message cut at a packet limit) is dropped.
    EXPECT_EQ(ui::splitChat("abc\xC3", 22), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(ui::splitChat("abcd\xE6\x97", 2), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_TRUE(ui::splitChat("\x80\x80", 5).empty());
    // A line carries the stray bytes before its characters.
    EXPECT_EQ(ui::splitChat("a\x80" "b", 1), (std::vector<std::string>{"a", "\x80" "b"}));
    // A box narrower than one character still makes progress.
    EXPECT_EQ(ui::splitChat("ab", 0), (std::vector<std::string>{"a", "b"}));
}

TEST(WidgetText, BackspaceRemovesOneCharacter)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {e_acute, ""}, {"a" + e_acute, "a"}, {"", ""}, {"a", ""},
        {nichi + hon, nichi}, {"a" + clef, "a"}, {"\x80\x80", "\x80\x80"}, {"ab", "a"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(ui::dropLastPoint(before), after) << before;
}

TEST(WidgetText, MaskHasOneMarkPerCharacter)
{
    EXPECT_EQ(ui::maskText("pa" + e_acute + clef, "*"), "****");
    EXPECT_EQ(ui::maskText("", "*"), "");
}

TEST(WidgetShapes, ButtonColours)
{
    auto at = [](int t, bool editable) { return ui::bevelFrame(200, 40, t, ui::buttonColor(t, editable)); };
    const ui::FrameShape rest = at(0, true), full = at(60, true), locked = at(30, false);
    auto near = [](glm::vec4 a, glm::vec3 b) { return glm::all(glm::lessThan(glm::abs(glm::vec3(a) - b), glm::vec3(1e-6f))); };
    EXPECT_TRUE(near(rest.color[0], {0, 0.2f, 0.4f}));
    EXPECT_TRUE(near(rest.color[2], {0.6f, 0.7f, 0.8f}));
    EXPECT_TRUE(near(rest.color[3], {0.7f, 0.8f, 0.9f}));
    EXPECT_TRUE(near(full.color[1], {0.4f, 0, 0}));
    EXPECT_TRUE(near(full.color[2], {0.8f, 0.6f, 0.6f}));
    EXPECT_TRUE(near(full.color[3], {0.9f, 0.7f, 0.7f}));
    EXPECT_TRUE(near(locked.color[0], {0, 0, 0}));
    EXPECT_TRUE(near(locked.color[2], {0.6f, 0.6f, 0.6f}));
    EXPECT_TRUE(near(locked.color[3], {0.7f, 0.7f, 0.7f}));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(rest.color[size_t(i)], glm::vec4(0, 0, 0, 1));

    // 200 by 40 at rest: R = 180, cut = 30, bev = 1.5; slid out by 20 at full fade.
    EXPECT_EQ(rest.pos[2], glm::vec3(150, 40, 0));
    EXPECT_EQ(rest.pos[3], glm::vec3(180, 0, 0));
    EXPECT_EQ(rest.pos[6], glm::vec3(180 - 10 - 30 + 1.5f - 5, 38, 0));
    EXPECT_EQ(rest.pos[7], glm::vec3(180 - 10 - 1.5f - 5, 2, 0));
    EXPECT_EQ(full.pos[3], glm::vec3(200, 0, 0));
    // Square: no cut, no bevel.
    const ui::FrameShape square = ui::bevelFrame(200, 40, 0, glm::vec3(0), false);
    EXPECT_EQ(square.pos[2], glm::vec3(180, 40, 0));
    EXPECT_EQ(square.pos[6], glm::vec3(165, 38, 0));
}

TEST(WidgetShapes, PlacesAndTimers)
{
    EXPECT_EQ(ui::tooltipPlace({400, 300}, 10, 600), glm::ivec2(130, 300));
    EXPECT_FLOAT_EQ(ui::fieldCaretX(200, 8, 30, 40), 10 + 8 + 30 + 40 + 2);
    // A line that fits stays put; a longer one slides left by its overrun
    // past the face (0.775 w - 5), the caret's 2 pixels included.
    EXPECT_FLOAT_EQ(ui::fieldTextShift(200, 8, 30, 40), 0.0f);
    EXPECT_FLOAT_EQ(ui::fieldTextShift(200, 8, 30, 95), 0.0f);
    EXPECT_FLOAT_EQ(ui::fieldTextShift(200, 8, 30, 140), 150.0f - (10 + 8 + 30 + 140 + 4));
    // Typed into, a field rasterises the end of a long line within 0.725 w;
    // otherwise its start up to the face less the caret and an em (12).
    EXPECT_EQ(ui::fieldClipWidth(200, 9, true), 145);
    EXPECT_EQ(ui::fieldClipWidth(200, 9, false), 150 - (10 + 9 + 4) - 12);
    EXPECT_EQ(ui::fieldClipWidth(20, 9, false), 1);
    int on = 0;
    for (int b = 1; b <= 80; ++b)
        on += ui::caretShown(b);
    EXPECT_EQ(on, 19 + 20 + 1);  // 1-19 and 40-59 on, 20-39 and 60-79 off, 80 on
    EXPECT_FALSE(ui::caretShown(20));
    EXPECT_TRUE(ui::caretShown(40));
}
