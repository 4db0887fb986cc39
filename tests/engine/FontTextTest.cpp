/*
 * Checks the text layer: UTF-8 decoding into code points with toUTFstr, mapping a code-point index
 * to a byte offset with getUTFPoint, and rasterising text with the faces that initRenText loads
 * from a Fonts folder under the working directory. The Raster fixture loads the shipped faces once
 * for its whole suite and frees them with cleanRenText at the end. The FontFolder tests build
 * their own Fonts folder, call initRenText themselves and must call cleanRenText before they
 * return. Rasterised images are row-major RGBA buffers with a width, height, bearing and em, read
 * here through pixel and coloured.
 */
#include "engine/FontText.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/BadFiles.h"
#include "support/TempDir.h"

TEST(Utf8, DecodesByTheLeadByte)
{
    // In the "following bytes not checked" case the lead byte 0xC3 gives 0xC3 & 0x1F = 0x03 and
    // 'A' (0x41) gives 0x41 & 0x3F = 0x01, so the point is (0x03 << 6) | 0x01 = 0xC1, even though
    // 'A' is no continuation byte.
    const struct {
        const char* what;
        std::string text;
        std::vector<int> points;
    } cases[] = {
        {"plain ASCII", "Tab 9", {'T', 'a', 'b', ' ', '9'}},
        {"2-byte", "\xC3\xA9", {0xE9}},
        {"3-byte", "\xE2\x82\xAC", {0x20AC}},
        {"4-byte", "\xF0\x9F\x98\x80", {0x1F600}},
        {"mixed", "a\xC3\xA9\xE2\x82\xAC" "b", {'a', 0xE9, 0x20AC, 'b'}},
        {"2-byte cut at the end", "a\xC3", {'a'}},
        {"3-byte cut at the end", "a\xE2\x82", {'a'}},
        {"4-byte cut at the end", "\xF0\x9F\x98", {}},
        {"lone continuation byte", "\x80" "a\xBF", {'a'}},
        {"invalid lead bytes", "\xF8\xFF" "z", {'z'}},
        {"following bytes not checked", "\xC3" "A", {(0x03 << 6) | ('A' & 0x3F)}},
        {"empty", "", {}},
    };
    // Every sequence cut short at the end, every stray continuation byte and every invalid lead
    // byte is dropped, and decoding goes on with the next byte.
    for (const auto& c : cases)
        EXPECT_EQ(toUTFstr(c.text), c.points) << c.what;
}

// getUTFPoint returns the byte offset at which the code point of the given index begins. For index
// 2 in the first case, the two-byte point takes bytes 0–1 and 'a' takes byte 2, so 'b' begins at
// byte 3.
TEST(Utf8, PointIndexCountsCodePoints)
{
    const struct {
        int index;
        std::string text;
        int pos;
    } cases[] = {
        {2, "\xC3\xA9" "ab", 3},
        {0, "\xC3\xA9" "ab", 0},
        {1, "\xF0\x9F\x98\x80x", 4},
        {2, "\xF0\x9F\x98\x80x", 5},
        {9, "abc", 3},
        {1, "\x80" "a", 2},        // the stray byte is stepped over, not counted
        {1, "a\xC3", 1},
        {2, "a\xC3", 2},           // fewer points than asked: the text's length
    };
    // In "\x80a" the stray byte is skipped, so 'a' is point 0 at byte 1 and index 1 lands on the
    // end, byte 2. Any index past the last point also gives the text's length, as 9 in "abc" gives
    // 3.
    for (const auto& c : cases)
        EXPECT_EQ(getUTFPoint(c.index, c.text), c.pos) << c.index << " in " << c.text.size() << " bytes";
}

TEST(Utf8, FitToSize)
{
    // With a ratio of 0.5 and a size of 200, the pair is (200, 100): the second value is 200 ×
    // 0.5.
    EXPECT_EQ(fitToSize(0.5f, 200.0f), std::make_pair(200.0f, 100.0f));
}

namespace {

// The faces of the assembled runtime directory.
class Raster : public ::testing::Test {
protected:
    // initRenText runs with KORV_RUNDIR as the working directory, so the Fonts folder it looks up
    // by a relative path is the one holding the shipped faces.
    static void SetUpTestSuite()
    {
        ScopedCwd cwd(KORV_RUNDIR);
        initRenText();
    }
    // Runs once, after the last test of the suite, so every Raster test shares the faces loaded
    // above.
    static void TearDownTestSuite() { cleanRenText(); }

    // An empty colour list draws white, and an empty face name picks the default face.
    static TextImage draw(const std::string& text, float size = 12.0f,
                          const std::vector<glm::vec3>& colors = {}, const std::string& face = "")
    {
        auto image = rasterizeText(pickFace(face), text, size, colors);
        EXPECT_TRUE(image.has_value()) << text;
        // On failure the test gets an empty image instead of dereferencing an empty optional, so
        // the failed expectation is reported and the test keeps running.
        return image ? *image : TextImage{};
    }
};

// Pixels are stored row by row, four bytes each. For a width of 10, pixel (2, 1) starts at (1 × 10
// + 2) × 4 = 48.
const uint8_t* pixel(const TextImage& im, int x, int y)
{
    return &im.rgba[(size_t(y) * im.width + x) * 4];
}

// Counts covered pixels with the given colour and with any other colour.
std::pair<int, int> coloured(const TextImage& im, uint8_t r, uint8_t g, uint8_t b, int x0 = 0,
                             int x1 = -1)
{
    // An x1 of -1 stands for the full width, so by default the columns counted are [x0, width).
    if (x1 < 0)
        x1 = im.width;
    int match = 0, other = 0;
    for (int y = 0; y < im.height; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = pixel(im, x, y);
            // Pixels with zero alpha are not counted at all, so only covered pixels are split into
            // matching and other colours.
            if (p[3] == 0)
                continue;
            (p[0] == r && p[1] == g && p[2] == b ? match : other)++;
        }
    return {match, other};
}

} // namespace

TEST_F(Raster, LoadsTheShippedFaces)
{
    ASSERT_EQ(faces.size(), 4u);
    // The map is ordered by name, so DejaVuSans is the first entry.
    EXPECT_EQ(faces.begin()->first, "DejaVuSans");
    EXPECT_TRUE(faces.count("DejaVuSans-Bold"));
    EXPECT_TRUE(faces.count("DejaVuSansMono"));
    EXPECT_TRUE(faces.count("LiberationSansNarrow-Regular"));
}

TEST_F(Raster, EmptyTextHasNoImage)
{
    // Text with no decodable point, such as two lone continuation bytes, gives no image at all,
    // not an empty one.
    EXPECT_FALSE(rasterizeText(pickFace(""), "", 12, {}).has_value());
    EXPECT_FALSE(rasterizeText(pickFace(""), "\x80\xBF", 12, {}).has_value());
}

TEST_F(Raster, ColoursByCharacter)
{
    // No colours: white.
    const TextImage white = draw("AB");
    auto [w, notW] = coloured(white, 255, 255, 255);
    EXPECT_GT(w, 20);
    EXPECT_EQ(notW, 0);

    // One colour applies to every character.
    const TextImage red = draw("AB", 12, {{1, 0, 0}});
    auto [r, notR] = coloured(red, 255, 0, 0);
    // A colour changes only the RGB values, so red covers exactly as many pixels as white.
    EXPECT_EQ(r, w);
    EXPECT_EQ(notR, 0);

    // Two colours: the first glyph green, the second blue.
    FT_Face face = pickFace("");
    FT_Load_Char(face, 'A', FT_LOAD_DEFAULT);
    // FreeType advances are in 1/64 pixel, so >> 6 gives whole pixels: an advance of 512 gives 8.
    // Columns [0, advanceA) belong to A, and the columns after them belong to B.
    const int advanceA = int(face->glyph->advance.x >> 6);
    const TextImage two = draw("AB", 12, {{0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(coloured(two, 0, 255, 0, 0, advanceA).second, 0);
    EXPECT_GT(coloured(two, 0, 255, 0, 0, advanceA).first, 0);
    EXPECT_EQ(coloured(two, 0, 0, 255, advanceA).second, 0);
    EXPECT_GT(coloured(two, 0, 0, 255, advanceA).first, 0);

    // Channels are x 255 truncated.
    const TextImage grey = draw("A", 12, {{0.5f, 0.25f, 1.0f}});
    // Channels are multiplied by 255 and truncated: 0.5 × 255 = 127.5 becomes 127, 0.25 × 255 =
    // 63.75 becomes 63, and 1.0 becomes 255.
    EXPECT_EQ(coloured(grey, 127, 63, 255).second, 0);
}

TEST_F(Raster, UncoveredPixelsAreZero)
{
    // Narrow letters with a space between them leave uncovered pixels. Each of these must be all
    // zero, colour included, not the text colour at zero alpha.
    const TextImage im = draw("i l", 12, {{0.3f, 0.6f, 0.9f}});
    int empty = 0;
    for (size_t i = 0; i < im.rgba.size(); i += 4)
        if (im.rgba[i + 3] == 0) {
            ++empty;
            EXPECT_EQ(im.rgba[i] | im.rgba[i + 1] | im.rgba[i + 2], 0);
        }
    EXPECT_GT(empty, 0);
}

TEST_F(Raster, MissingGlyphDrawsAQuestionMark)
{
    const std::string han = "\xE4\xB8\xAD";  // U+4E2D, which DejaVu lacks
    // A glyph index of 0 means the face has no glyph for the point. The rest of the test rests on
    // this.
    ASSERT_EQ(FT_Get_Char_Index(pickFace(""), 0x4E2D), 0u);
    const TextImage missing = draw("a" + han);
    const TextImage question = draw("a?");
    EXPECT_EQ(missing.width, question.width);
    EXPECT_EQ(missing.height, question.height);
    // The missing glyph is drawn byte for byte as '?', with the same size and layout.
    EXPECT_EQ(missing.rgba, question.rgba);
}

TEST_F(Raster, SizeTwelveIsASixteenPixelEm)
{
    // em is the size times 4/3: 12 gives 16, 24 gives 32 and 9 gives 12.
    EXPECT_EQ(draw("M", 12).em, 16);
    EXPECT_EQ(draw("M", 24).em, 32);
    EXPECT_EQ(draw("M", 9).em, 12);
}

TEST_F(Raster, LineMeasures)
{
    // Fixed-width face: the width is the sum of the advances.
    FT_Face mono = pickFace("DejaVuSansMono");
    const TextImage one = draw("x", 12, {}, "DejaVuSansMono");
    const TextImage four = draw("xxxx", 12, {}, "DejaVuSansMono");
    EXPECT_EQ(four.width, 4 * one.width);
    // The face's glyph slot still holds the last glyph loaded through it, the 'x' drawn above, so
    // one 'x' is exactly one advance wide.
    EXPECT_EQ(one.width, int(mono->glyph->advance.x >> 6));
    EXPECT_EQ(four.height, one.height);
    // The bearing is the largest ascent: a capital reaches higher than an x.
    EXPECT_GT(draw("Xx").bearing, draw("x").bearing);
    EXPECT_EQ(draw("Xx").height, draw("X").height);
    // The descender of 'g' adds rows below the baseline, while an 'x' beside an 'X' adds none
    // above or below.
    EXPECT_GT(draw("Xg").height, draw("X").height);
}

TEST_F(Raster, DeepDescendersStayInsideTheImage)
{
    const std::string texts[] = {"gjpqy", "\xC3\x85g|", "(_Qj)", "\xC5\xB3\xC4\xAF\xC8\x9B"};
    // Fractional sizes are included so that rounding of ascent and descent is tested as well.
    for (float size : {5.0f, 7.5f, 12.0f, 13.3f, 19.0f, 40.0f}) {
        for (const std::string& text : texts) {
            const TextImage im = draw(text, size);
            // The buffer always holds exactly width × height RGBA pixels.
            ASSERT_EQ(im.rgba.size(), size_t(im.width) * im.height * 4);
            // The descenders reach the bottom row and the tallest glyph the top row.
            int bottom = 0, top = 0;
            for (int x = 0; x < im.width; ++x) {
                bottom += pixel(im, x, im.height - 1)[3] != 0;
                top += pixel(im, x, 0)[3] != 0;
            }
            // Coverage in both the bottom and the top row means the image is cut to the glyphs,
            // with no glyph cropped and no empty margin.
            EXPECT_GT(bottom, 0) << text << " at " << size;
            EXPECT_GT(top, 0) << text << " at " << size;
        }
    }
}

TEST_F(Raster, UnknownFaceFallsBackToTheFirstByName)
{
    // An unknown name falls back to the face whose name sorts first, which is also the face an
    // empty name gives.
    EXPECT_EQ(pickFace("NoSuchFace"), faces.begin()->second);
    EXPECT_EQ(pickFace(""), faces.at("DejaVuSans"));
    EXPECT_EQ(pickFace("DejaVuSansMono"), faces.at("DejaVuSansMono"));
    EXPECT_EQ(draw("Wi", 12, {}, "NoSuchFace").rgba, draw("Wi", 12, {}, "DejaVuSans").rgba);
    // The images differ, so the chosen face really changes the drawing.
    EXPECT_NE(draw("Wi", 12, {}, "DejaVuSansMono").rgba, draw("Wi", 12, {}, "DejaVuSans").rgba);
}

TEST(FontFolder, ReportsFilesItCannotLoad)
{
    TempDir dir;
    dir.write("Fonts/Broken.ttf", "not a font at all");
    dir.write("Fonts/notes.txt", "ignored");
    ScopedCwd cwd(dir.path());
    testing::internal::CaptureStderr();
    initRenText();
    const std::string err = testing::internal::GetCapturedStderr();
    // The unreadable font is named in a message on stderr, and no face is loaded from the folder.
    EXPECT_NE(err.find("Invalid font format Broken.ttf\n"), std::string::npos) << err;
    EXPECT_TRUE(faces.empty());
    // No face at all: a text rasterises to an empty image.
    const auto image = rasterizeText(pickFace(""), "abc", 12, {});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 0);
    // There is no fixture here, so the faces state is freed by hand before the next test.
    cleanRenText();
}

// A font file that cannot be read is told in one line and left out, a pipe
// never waited on; the good face beside it loads and draws.
TEST(FontFolder, FilesThatCannotBeReadAreLeftOut)
{
    TempDir dir;
    dir.copyData({"Fonts/DejaVuSans.ttf"});
    for (const badfile::Case& c : badfile::kCases)
        badfile::make(dir, std::string("Fonts/") + c.what + ".ttf", c.kind);
    ScopedCwd cwd(dir.path());
    testing::internal::CaptureStderr();
    initRenText();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const badfile::Case& c : badfile::kCases) {
        // An empty file is reported as an invalid font format by its bare name. Every other kind
        // is reported under its Fonts path followed by the case's own message.
        const std::string line = c.kind == badfile::Kind::Empty
                                     ? std::string("Invalid font format ") + c.what + ".ttf\n"
                                     : std::string("Fonts/") + c.what + ".ttf: " + c.says;
        EXPECT_NE(err.find(line), std::string::npos) << c.what << ": " << err;
    }
    // Exactly one line per bad file: no file is reported twice and none is left unreported.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), std::ssize(badfile::kCases)) << err;
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_TRUE(faces.count("DejaVuSans"));
    const auto image = rasterizeText(pickFace("DejaVuSans"), "abc", 12, {});
    ASSERT_TRUE(image.has_value());
    EXPECT_GT(image->width, 0);
    cleanRenText();
}

TEST(FontFolder, MissingFolderIsReported)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    testing::internal::CaptureStderr();
    initRenText();
    // The whole stderr output is this one line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open Fonts Folder!\n");
    cleanRenText();
}

TEST_F(Raster, ANeighbourNeverThinsAGlyphItOverlaps)
{
    // Glyphs drawn from the pen without their left bearing overlap their
    // neighbours: where both cover a pixel, the stronger coverage stays.
    const char* faceNames[] = {"DejaVuSans", "LiberationSansNarrow-Regular"};
    const char* texts[] = {"block", "part of", "Carbon", "Hydrogen", "player", "rnW"};
    for (const char* face : faceNames) {
        for (const char* text : texts) {
            for (const float size : {7.0f, 9.0f, 12.0f}) {
                const std::string whole = text;
                for (size_t n = 1; n < whole.size(); ++n) {
                    // The first n characters alone and as the start of the
                    // whole text: the same pen, the same rows from the baseline.
                    const TextImage head = draw(whole.substr(0, n), size, {}, face);
                    const TextImage all = draw(whole, size, {}, face);
                    // head and all share a pen and a baseline, but their tops lie bearing rows
                    // above it. If all has a bearing of 11 and head a bearing of 9, row y of head
                    // is row y + 2 of all.
                    const int shift = all.bearing - head.bearing;
                    int thinner = 0;
                    for (int y = 0; y < head.height; ++y)
                        for (int x = 0; x < head.width && x < all.width; ++x)
                            if (y + shift >= 0 && y + shift < all.height)
                                thinner += pixel(all, x, y + shift)[3] < pixel(head, x, y)[3];
                    EXPECT_EQ(thinner, 0) << face << " \"" << text << "\" at " << size << " after " << n;
                }
            }
        }
    }
}
