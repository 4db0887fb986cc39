/*
 * Tests a text renderer that lays characters out on a sheet of 30 by 19 cells, builds quad
 * positions and texture coordinates for strings, and wraps text at spaces inside a box. cellOf
 * turns a character's eight texture coordinates back into a row and column, checking that they cut
 * exactly one cell. The tests cover default sizes, quad layout after setRenderSize, word skipping
 * and line wrapping.
 */
#include "engine/TextRenderer.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

struct Cell { int row, column; };

// The cell a character's texture coordinates cut, checked to be one whole cell.
Cell cellOf(const TextRenderer& t, char c)
{
    float tc[8];
    t.getTexCoords(c, tc);
    EXPECT_FLOAT_EQ(tc[0], tc[2]);  // left edge shared by the first two corners
    EXPECT_FLOAT_EQ(tc[4], tc[6]);
    EXPECT_FLOAT_EQ(tc[1], tc[7]);  // top edge
    EXPECT_FLOAT_EQ(tc[3], tc[5]);
    // Each cell is 0.995/30 wide and 0.995/19 tall in texture space, so the 30 columns and 19 rows
    // fill just under the whole sheet.
    EXPECT_NEAR(tc[4] - tc[0], 0.995f / 30, 1e-6f);
    EXPECT_NEAR(tc[3] - tc[1], 0.995f / 19, 1e-6f);
    // Dividing the top-left corner by the cell size and rounding gives the indices: 'A' has its
    // corner at (4w, 2h), giving row 2, column 4.
    return {int(std::lround(tc[1] / t.charHeight)), int(std::lround(tc[0] / t.charWidth))};
}

} // namespace

TEST(TextRenderer, CharacterCells)
{
    const TextRenderer t("TextAB");
    // Cells run across rows of 30, starting with code 1 at row 0, column 0, so code c sits at
    // index c - 1: 'A' (65) is index 64, row 2, column 4, and '~' (126) is index 125, row 4,
    // column 5.
    const struct { char c; int row, column; } cases[] = {
        {1, 0, 0}, {30, 0, 29}, {31, 1, 0}, {' ', 1, 1}, {'!', 1, 2}, {'A', 2, 4}, {'~', 4, 5},
    };
    for (const auto& c : cases) {
        const Cell cell = cellOf(t, c.c);
        EXPECT_EQ(cell.row, c.row) << int(c.c);
        EXPECT_EQ(cell.column, c.column) << int(c.c);
    }
    // Top-left corner first, then down, across, up.
    float tc[8];
    t.getTexCoords(1, tc);
    const float w = t.charWidth, h = t.charHeight;
    // These are the (u, v) pairs of the first cell, which starts at the sheet's origin.
    const float expected[8] = {0, 0, 0, h, w, h, w, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(tc[i], expected[i]) << i;
}

TEST(TextRenderer, DefaultsAndSheetName)
{
    const TextRenderer t("TextAB");
    EXPECT_EQ(t.text, "TextAB");
    EXPECT_EQ(t.charsPerLine, 30);
    EXPECT_EQ(t.linesPerSheet, 19);
    EXPECT_FLOAT_EQ(t.charWidth, float(0.995 / 30.0));
    // Before setRenderSize is called, a character is drawn at ten times its cell size.
    EXPECT_FLOAT_EQ(t.renderWidth, t.charWidth * 10);
    EXPECT_FLOAT_EQ(t.renderHeight, t.charHeight * 10);
    EXPECT_EQ(t.charSheet, 0u);  // nothing registered, not even "dne"
}

TEST(TextRenderer, QuadGeometryAfterSetRenderSize)
{
    TextRenderer t("TextAB");
    t.setRenderSize(16, 24);
    std::vector<float> pos, tex;
    t.buildString("Ab!", 100, pos, tex);
    ASSERT_EQ(pos.size(), 3u * 12);
    ASSERT_EQ(tex.size(), 3u * 8);
    for (int i = 0; i < 3; ++i) {
        const float* q = &pos[size_t(i) * 12];
        const float x0 = 16.0f * i, x1 = 16.0f * (i + 1);
        // Each character takes 12 floats, four corners of x, y and z. x advances by the render
        // width of 16, y runs from the baseline 100 down by the height 24 to 76, and z stays at
        // -5.
        const float expected[12] = {x0, 100, -5, x0, 76, -5, x1, 76, -5, x1, 100, -5};
        for (int k = 0; k < 12; ++k)
            EXPECT_FLOAT_EQ(q[k], expected[k]) << i << " " << k;
        float cell[8];
        t.getTexCoords("Ab!"[i], cell);
        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ(tex[size_t(i) * 8 + k], cell[k]);
    }
    // pos and tex still hold the last string, so the empty result shows that buildString clears
    // its outputs rather than appending.
    t.buildString("", 0, pos, tex);
    EXPECT_TRUE(pos.empty());
    EXPECT_TRUE(tex.empty());
}

TEST(TextRenderer, NextWord)
{
    // From the start index it skips spaces, then returns the index of the space after the word, or
    // the length at the end. For "  ab cd" it skips two spaces, reads "ab" and stops at 4.
    EXPECT_EQ(TextRenderer::getNextWord("  ab cd", 0), 4u);
    EXPECT_EQ(TextRenderer::getNextWord("ab cd", 2), 5u);
    EXPECT_EQ(TextRenderer::getNextWord("ab", 2), 2u);
    EXPECT_EQ(TextRenderer::getNextWord("   ", 0), 3u);
}

TEST(TextRenderer, WrapsAtSpacesInsideTheBox)
{
    TextRenderer t("TextAB");
    t.setRenderSize(10, 20);
    // wrapLines gives (start, length) pairs into the string; this turns them into substrings for
    // comparison.
    auto text = [](const std::string& s, const std::vector<std::pair<size_t, size_t>>& lines) {
        std::vector<std::string> out;
        for (auto [at, n] : lines)
            out.push_back(s.substr(at, n));
        return out;
    };
    const std::string s = "the quick brown fox jumps";
    using Lines = std::vector<std::string>;
    // 10 characters a line, up to 3 lines.
    EXPECT_EQ(text(s, t.wrapLines(s, 100, 40)), (Lines{"the quick", "brown fox", "jumps"}));
    // Two lines at most: the rest is dropped.
    EXPECT_EQ(text(s, t.wrapLines(s, 100, 20)), (Lines{"the quick", "brown fox"}));
    // A word longer than the line stands alone.
    const std::string longWord = "a extraordinarily b";
    // A box 50 wide holds five characters at a render width of 10. The 15-letter word is kept
    // whole on its own line rather than split.
    EXPECT_EQ(text(longWord, t.wrapLines(longWord, 50, 200)), (Lines{"a", "extraordinarily", "b"}));
    EXPECT_TRUE(t.wrapLines("", 100, 100).empty());
}
