/*
 * Exercises decodePNG and pngChannelsFor against PNGs that writeTestPNG writes from a PngSpec, and
 * against damaged or unreadable files. A PngSpec gives width, height, libpng colour type, bit
 * depth and sample bytes, optionally followed by a palette and palette alphas. In the cases shown,
 * decoded images come back as 8-bit samples with three channels for RGB without alpha and four
 * otherwise, and each row is padded to a multiple of four bytes. pixelAt reads one pixel through
 * rowBytes rather than width. The failure tests capture both streams: every attempt prints a
 * "Loading:" line, and a refused file gives no image and one error line naming the path.
 */
#include "engine/PngImage.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "support/BadFiles.h"
#include "support/PngFiles.h"
#include "support/TempDir.h"

namespace {

std::vector<uint8_t> pixelAt(const PngImage& image, int x, int y)
{
    // Rows are addressed through rowBytes because padding can make it larger than width times
    // channels.
    const uint8_t* p = image.pixels.data() + image.rowBytes * y + size_t(x) * image.channels;
    return std::vector<uint8_t>(p, p + image.channels);
}

// The picture with a tRNS colour key (one grey value, or red, green, blue)
// and interlacing.
PngSpec withLayout(PngSpec spec, std::vector<uint16_t> colourKey, bool interlaced = false)
{
    // An empty key is passed where only interlacing is wanted.
    spec.layout.colourKey = std::move(colourKey);
    spec.layout.interlaced = interlaced;
    return spec;
}

} // namespace

// For grey4, the byte 0x0F holds two 4-bit pixels, 0 and 15, which expand to 0 and 255. For
// palette, only entry 0 has an alpha (0), so entry 1 stays opaque at 255. For rgb16, each 16-bit
// sample keeps its high byte: 0xFF00 becomes 0xFF, 0x8000 becomes 0x80 and 0xFFFF becomes 0xFF.
TEST(PngImage, DecodesEachColourTypeTo8BitRgbOrRgba)
{
    TempDir dir;
    const struct {
        const char* name;
        PngSpec spec;
        int channels;
        std::vector<uint8_t> first, second;
    } cases[] = {
        {"grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200}}, 4, {10, 10, 10, 255}, {200, 200, 200, 255}},
        {"grey4", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x0F}}, 4, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"rgb", {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}}, 3, {1, 2, 3}, {4, 5, 6}},
        {"palette", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {9, 8, 7, 60, 70, 80}, {0}},
         4, {9, 8, 7, 0}, {60, 70, 80, 255}},
        {"paletteOpaque", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {9, 8, 7, 60, 70, 80}, {}},
         4, {60, 70, 80, 255}, {9, 8, 7, 255}},
        {"greyAlpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {30, 40, 50, 60}}, 4, {30, 30, 30, 40},
         {50, 50, 50, 60}},
        {"rgba", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}}, 4, {1, 2, 3, 4},
         {5, 6, 7, 8}},
        // A colour key is no alpha: grey gets alpha 255, RGB keeps three channels.
        {"rgbKey", withLayout({2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}}, {1, 2, 3}), 3, {1, 2, 3},
         {4, 5, 6}},
        {"greyKey", withLayout({2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200}}, {10}), 4, {10, 10, 10, 255},
         {200, 200, 200, 255}},
        {"paletteAlpha", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {9, 8, 7, 60, 70, 80}, {30, 40}},
         4, {9, 8, 7, 30}, {60, 70, 80, 40}},
        {"interlaced", withLayout({2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}}, {}, true),
         4, {1, 2, 3, 4}, {5, 6, 7, 8}},
        {"rgb16", {2, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}},
         3, {0xFF, 0x80, 0}, {0, 0, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".png");
        ASSERT_TRUE(writeTestPNG(path, c.spec));
        testing::internal::CaptureStderr();
        const auto image = decodePNG(path);
        // Decoding a good file must write nothing to stderr.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        EXPECT_EQ(image->channels, c.channels);
        EXPECT_EQ(pixelAt(*image, 0, 0), c.first);
        EXPECT_EQ(pixelAt(*image, 1, 0), c.second);
    }
}

TEST(PngImage, PadsRowsToFourBytes)
{
    TempDir dir;
    // This is a 3×2 RGB image with samples counting up from 1. Each row of 9 bytes is padded to
    // 12, giving 24 bytes, so pixel (0,1) starts at byte 12 with the values 10, 11 and 12.
    ASSERT_TRUE(writeTestPNG(dir / "rgb3.png", rgbRamp(3, 2, 1, 1)));
    const auto image = decodePNG(dir / "rgb3.png");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->rowBytes, 12u);
    ASSERT_EQ(image->pixels.size(), 24u);
    EXPECT_EQ(pixelAt(*image, 2, 0), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(pixelAt(*image, 0, 1), (std::vector<uint8_t>{10, 11, 12}));
    EXPECT_EQ(pixelAt(*image, 2, 1), (std::vector<uint8_t>{16, 17, 18}));
}

TEST(PngImage, RefusesUnknownColourTypes)
{
    // None of these numbers is a PNG colour type; the valid ones are 0, 2, 3, 4 and 6. Each gives
    // 0 channels and one message naming the type.
    for (int type : {1, 5, 7, 255}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(pngChannelsFor("Textures/odd.png", type), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Textures/odd.png: Unknown libpng color type " + std::to_string(type) + ".\n");
    }
}

TEST(PngImage, ReportsBadFilesAndGivesNothing)
{
    TempDir dir;
    // This is a 4×4 RGBA image: 16 pixels × 4 bytes = 64 samples, all set to 7.
    PngSpec good{4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<uint8_t>(64, 7)};
    ASSERT_TRUE(writeTestPNG(dir / "good.png", good));
    const std::string whole = dir.read("good.png");
    // Dropping the last 20 bytes leaves a file that ends early, which libpng itself reports.
    dir.write("truncated.png", whole.substr(0, whole.size() - 20));
    dir.write("text.png", "not a picture at all");
    // These are fewer bytes than the eight-byte PNG signature.
    dir.write("short.png", "\x89PN");
    std::string corrupt = whole;
    corrupt[40] ^= 0x55;  // inside the pixel data: its checksum no longer matches
    dir.write("corrupt.png", corrupt);

    struct Case {
        std::string file;
        std::string message;
    };
    std::vector<Case> cases = {
        {"missing.png", "missing.png: missing; not read\n"},
        {"text.png", "is not a PNG.\n"},
        {"short.png", "is not a PNG.\n"},
        {"truncated.png", "error from libpng in "},
        {"corrupt.png", "error from libpng in "},
    };
    // What cannot be read is told in the readers' line; a pipe is never waited on.
    for (const badfile::Case& c : badfile::kCases) {
        const std::string file = std::string(c.what) + ".png";
        badfile::make(dir, file, c.kind);
        cases.push_back({file, c.kind == badfile::Kind::Empty ? "is not a PNG.\n" : file + ": " + c.says});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(decodePNG(dir / c.file).has_value());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // Exactly one "Loading:" line is printed per attempt, even when the file is missing or
        // refused.
        EXPECT_EQ(out, "Loading: " + (dir / c.file) + "\n");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find(dir / c.file), std::string::npos) << "names the file: " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(PngImage, InterlacedPicturesKeepEveryPixelInPlace)
{
    TempDir dir;
    // This 9×9 ramp is interlaced, so the rows come in scattered passes. Pixel (4,2) must still
    // hold (2·9+4)·3 = 66, then 67 and 68.
    ASSERT_TRUE(writeTestPNG(dir / "interlaced.png", withLayout(rgbRamp(9, 9, 0, 1), {}, true)));
    const auto ramp = decodePNG(dir / "interlaced.png");
    ASSERT_TRUE(ramp.has_value());
    EXPECT_EQ(ramp->channels, 3);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(pixelAt(*ramp, x, y), (std::vector<uint8_t>{uint8_t((y * 9 + x) * 3),
                                                                 uint8_t((y * 9 + x) * 3 + 1),
                                                                 uint8_t((y * 9 + x) * 3 + 2)}))
                << x << "," << y;
}

TEST(PngImage, RefusesHugeHeadersBeforeAllocating)
{
    TempDir dir;
    ASSERT_TRUE(writeTestPNG(dir / "small.png", rgbRamp(1, 1, 0, 1)));
    std::string bytes = dir.read("small.png");
    // The header chunk follows the signature: length, "IHDR", 13 bytes, CRC.
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    // This writes v big-endian, the byte order of PNG chunk fields.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    // The IHDR data starts at 16 (8 signature bytes, 4 length bytes, 4 type bytes), with width at
    // 16 and height at 20. The CRC covers the type and the 13 data bytes (17 bytes from offset 12)
    // and sits at 29. It is recomputed so that only the dimensions differ from a valid header.
    put32(16, 20000);
    put32(20, 20000);
    put32(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
    dir.write("huge.png", bytes);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(decodePNG(dir / "huge.png").has_value());
    // The "Loading:" line is read off and discarded.
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Refused by libpng's header check, before the pixel buffers exist.
    EXPECT_EQ(err, "error from libpng in " + (dir / "huge.png") + ": Invalid IHDR data\n");
}
