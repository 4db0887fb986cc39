#include "ui/MenuRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "support/TempDir.h"
#include "ui/KFileChooser.h"

using ui::RowWalk;

TEST(MenuRules, RowWalkForPressesAndHover)
{
    const std::vector<int> rows = {25, 25, 25};
    struct Case {
        float y;
        RowWalk walk;
        int row;
    };
    // The rows start 4 pixels below the head (at 34, 59 and 84), and the
    // panel ends 4 below the last (at 113).
    const std::vector<Case> cases = {
        {30, RowWalk::Press, ui::kHeadRow}, {0, RowWalk::Press, ui::kHeadRow},
        {31, RowWalk::Press, 0},            {58, RowWalk::Press, 0},
        {59, RowWalk::Press, 1},            {108, RowWalk::Press, 2},
        {109, RowWalk::Press, ui::kNoRow},  {500, RowWalk::Press, ui::kNoRow},
        {10, RowWalk::Motion, 0},           {30, RowWalk::Motion, 0},
        {84, RowWalk::Motion, 2},           {109, RowWalk::Motion, ui::kNoRow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::rowAt(c.y, 30, rows, c.walk), c.row) << c.y;
    EXPECT_EQ(ui::listRowTop(30, rows, 0), 34.0f);
    EXPECT_EQ(ui::listRowTop(30, rows, 2), 84.0f);
    EXPECT_EQ(ui::listHeight(rows), 83.0f);
    EXPECT_EQ(ui::listHeight({}), 0.0f);
    // Rows of their own heights; a list without rows has none to find.
    EXPECT_EQ(ui::rowAt(45, 30, {10, 40}, RowWalk::Press), 1);
    EXPECT_EQ(ui::rowAt(40, 30, {}, RowWalk::Press), ui::kNoRow);
    EXPECT_EQ(ui::rowAt(10, 30, {}, RowWalk::Motion), ui::kNoRow);
}

// A drop menu's head gives its text the room up to the frame's slanted
// inside at the text's foot: less the lower the foot, the frame's own
// corners at the inside's top and bottom (126 by 34: inside from 1.7 to
// 32.3 down, slanting from 101.155 to 84.145 across).
TEST(MenuRules, ADropHeadsRoomEndsAtTheSlantBesideTheTextsFoot)
{
    const float w = 126.0f, h = 34.0f, start = 0.15f * w;
    EXPECT_NEAR(ui::dropHeadRoom(w, h, 1.7f), 101.155f - start, 1e-3);
    EXPECT_NEAR(ui::dropHeadRoom(w, h, 17.0f), 0.775f * w - 5.0f - start, 1e-3);
    EXPECT_NEAR(ui::dropHeadRoom(w, h, 32.3f), 84.145f - start, 1e-3);
    EXPECT_NEAR(ui::dropHeadRoom(w, h, 40.0f), 84.145f - start, 1e-3);
    EXPECT_LT(ui::dropHeadRoom(w, h, 25.0f), ui::dropHeadRoom(w, h, 20.0f));
}

TEST(MenuRules, SliderValueFromPointer)
{
    // 200 by 20: readout zone 30, track 170; a number slider's ends 10 wide.
    struct Case {
        ui::SliderTrack track;
        bool intLock;
        float x, value;
    };
    const ui::SliderTrack plain{200, 20, 0, 2, false}, whole{200, 20, 1, 20, false};
    const ui::SliderTrack number{200, 20, 0, 10, true};
    const std::vector<Case> cases = {
        {plain, false, 30, 0},    {plain, false, 115, 1},  {plain, false, 200, 2},
        {plain, false, 10, 0},    {plain, false, 260, 2},  {whole, true, 100, 9},
        {whole, false, 100, 1 + 70.0f / 170.0f * 19},      {whole, true, 30, 1},
        {whole, true, 200, 20},   {number, false, 40, 0},  {number, false, 190, 10},
        {number, false, 115, 5},  {number, true, 110, 5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ui::sliderValue(c.track, c.x, c.intLock), c.value, 1e-4f) << c.x;
}

TEST(MenuRules, NumberSliderEndsStep)
{
    const ui::SliderTrack t{200, 20, 0, 10, true};
    bool sliding = true;
    EXPECT_FLOAT_EQ(ui::numSliderPress(t, 10, 195, false, sliding), 10);  // plus zone, clamped
    EXPECT_FALSE(sliding);
    EXPECT_FLOAT_EQ(ui::numSliderPress(t, 10, 5, false, sliding), 9);    // the readout zone steps down
    EXPECT_FLOAT_EQ(ui::numSliderPress(t, 10, 39, false, sliding), 9);   // the track's left end
    EXPECT_FLOAT_EQ(ui::numSliderPress(t, 0, 5, false, sliding), 0);
    EXPECT_FLOAT_EQ(ui::numSliderPress(t, 4.5f, 195, true, sliding), 5);  // stepped, then cut whole
    EXPECT_FLOAT_EQ(ui::numSliderPress(t, 4.5f, 195, false, sliding), 5.5f);
    EXPECT_FALSE(sliding);
    EXPECT_FLOAT_EQ(ui::numSliderPress(t, 10, 115, false, sliding), 5);
    EXPECT_TRUE(sliding);
}

TEST(MenuRules, DegenerateSlidersStayAtTheirStart)
{
    // No range, or a track (or sliding part) of no length: vMin everywhere,
    // the knob at the start, never NaN, also under the integer lock.
    const std::vector<ui::SliderTrack> tracks = {
        {200, 20, 3, 3, false}, {200, 20, 3, 3, true}, {30, 20, 3, 8, false},
        {20, 20, 3, 8, false},  {32, 20, 3, 8, true},  {0, 0, 3, 8, false},
    };
    for (const ui::SliderTrack& t : tracks) {
        for (float x : {-10.0f, 0.0f, 15.0f, 100.0f, 300.0f})
            for (bool lock : {false, true}) {
                const float v = ui::sliderValue(t, x, lock);
                EXPECT_EQ(v, 3.0f) << t.w << " " << x;
            }
        const float start = 1.5f * t.h + (t.numeric ? t.w / 20.0f : 0.0f);
        EXPECT_EQ(ui::sliderKnobX(t, 5.0f), start) << t.w;
    }
}

TEST(MenuRules, KnobStandsWhereTheValueIs)
{
    EXPECT_FLOAT_EQ(ui::sliderKnobX({200, 20, 0, 2, false}, 1), 115);
    EXPECT_FLOAT_EQ(ui::sliderKnobX({200, 20, 0, 2, false}, 0), 30);
    EXPECT_FLOAT_EQ(ui::sliderKnobX({200, 20, 0, 2, false}, 4), 370);  // outside the range, outside the track
    EXPECT_FLOAT_EQ(ui::sliderKnobX({200, 20, 0, 10, true}, 10), 190);
}

TEST(MenuRules, ReadoutIsTheStreamFormCutToFour)
{
    const std::vector<std::pair<float, std::string>> cases = {
        {3, "3"},     {0.1f, "0.1"},     {0.333333f, "0.33"}, {100000, "1000"}, {1234567, "1.23"},
        {25, "25"},   {-2.5f, "-2.5"},   {0, "0"},            {1e-7f, "1e-0"},  {12.75f, "12.7"},
        // A cut that would end on the point ends before it.
        {119.5f, "119"}, {100.25f, "100"}, {-12.5f, "-12"},
    };
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(ui::sliderReadout(value), shown) << value;
}

TEST(MenuRules, ComboFontSize)
{
    EXPECT_FLOAT_EQ(ui::comboFontSize(200, 40, ""), 18);
    EXPECT_FLOAT_EQ(ui::comboFontSize(200, 40, "\x80"), 18);
    EXPECT_FLOAT_EQ(ui::comboFontSize(200, 40, "ab"), 18);
    EXPECT_FLOAT_EQ(ui::comboFontSize(200, 40, "abcdefghijklmnopqrst"), 9);
    EXPECT_FLOAT_EQ(ui::comboFontSize(90, 40, "h\xC3\xA9llo"), 16.2f);  // five code points
}

TEST(MenuRules, ChooserRows)
{
    EXPECT_EQ(ui::chooserRowHeight(200, 20), 20);
    EXPECT_EQ(ui::chooserRowHeight(200, 0), 20);
    EXPECT_EQ(ui::chooserRowHeight(205, 0), 20);
    EXPECT_EQ(ui::chooserRowHeight(8, 0), 1);  // never 0: every press divides by it
    EXPECT_EQ(ui::chooserRowHeight(200, -4), 1);
    EXPECT_EQ(ui::chooserRowHeight(200, NAN), 1);

    EXPECT_EQ(ui::chooserEntryAt(65, 0, 20), 2);
    EXPECT_EQ(ui::chooserEntryAt(21, 0, 20), 0);
    EXPECT_EQ(ui::chooserEntryAt(21, -15, 20), 0);
    EXPECT_EQ(ui::chooserEntryAt(30, -15, 20), 1);
    EXPECT_EQ(ui::chooserEntryAt(5, 0, 0), 4);
    EXPECT_EQ(ui::chooserEntryAt(100, -1e30f, 20), 1000000000);
    EXPECT_FLOAT_EQ(ui::chooserRowTop(2, 20, -5), 55);
}

TEST(FileListing, FoldersAndFilteredFilesByName)
{
    TempDir dir;
    dir.write("b.txt", "b");
    dir.write("a.print", "a");
    dir.write("old/c.print", "c");
    dir.write("zzz.print.bak", "z");
    auto names = [](const std::vector<FileEnt>& files) {
        std::vector<std::pair<std::string, bool>> out;
        for (const FileEnt& f : files)
            out.emplace_back(f.name, f.isDir);
        return out;
    };
    using Rows = std::vector<std::pair<std::string, bool>>;
    auto listed = ui::listEntries(dir.path(), FileKind::Design);
    ASSERT_TRUE(listed);
    // Only the files whose names end in ".print"; folders whatever their names.
    EXPECT_EQ(names(*listed), (Rows{{"..", true}, {"a.print", false}, {"old", true}}));
    listed = ui::listEntries(dir.path(), std::nullopt);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 5u);
    listed = ui::listEntries(dir.path(), FileKind::Replay);
    ASSERT_TRUE(listed);
    EXPECT_EQ(names(*listed), (Rows{{"..", true}, {"old", true}}));
    EXPECT_FALSE(ui::listEntries(dir / "missing", std::nullopt));

    // Files are regular files: a folder named like a design is a folder to
    // walk into, and a pipe or a link that leads nowhere is neither.
    dir.write("zz.print/inside", "");
    ASSERT_EQ(mkfifo((dir / "pipe.print").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop.print", dir / "loop.print");
    std::filesystem::create_symlink("a.print", dir / "link.print");
    listed = ui::listEntries(dir.path(), FileKind::Design);
    ASSERT_TRUE(listed);
    EXPECT_EQ(names(*listed), (Rows{{"..", true}, {"a.print", false}, {"link.print", false}, {"old", true},
                                    {"zz.print", true}}));
    listed = ui::listEntries(dir.path(), std::nullopt);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 7u);
}

TEST(FileListing, ChosenPathRefusesNamesThatAreNotOneComponent)
{
    EXPECT_EQ(ui::chosenPath("Blueprints", "a.print"), "Blueprints/a.print");
    EXPECT_EQ(ui::chosenPath("Blueprints/..", "x.print"), "Blueprints/../x.print");
    for (const std::string& bad : std::vector<std::string>{"../x", "a/b", "", "..", ".", "a\nb", "a\x01"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ui::chosenPath("Blueprints", bad), "") << bad;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("not a usable file name"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}
