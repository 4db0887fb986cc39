/*
 * Tests parts of the texture loader that need no GL context: scanDirectory listing a folder,
 * textureName shortening entries, and loadPNGSurface decoding PNGs into SDL surfaces.
 */
#include "engine/Textures.h"

#include <gtest/gtest.h>
#include <png.h>

#include "support/PngFiles.h"
#include "support/TempDir.h"

TEST(Textures, ScanDirectoryListsEveryEntryInByteOrder)
{
    TempDir dir;
    for (const char* name : {"b.png", "B.png", "a.bmp", "cubes/c0.png", "_x"})
        dir.write(name, "");
    // scanDirectory appends, so what the list already held stays at its front.
    std::vector<std::string> list{"kept"};
    scanDirectory(list, dir.path());
    // Byte order puts capitals and '_' before lowercase letters. "." and ".." are listed, and the
    // subfolder appears only by its own name.
    EXPECT_EQ(list, (std::vector<std::string>{"kept", ".", "..", "B.png", "_x", "a.bmp", "b.png",
                                              "cubes"}));
}

TEST(Textures, ScanDirectoryReportsAMissingFolder)
{
    std::vector<std::string> list;
    testing::internal::CaptureStderr();
    scanDirectory(list, "/nonexistent/Textures");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open /nonexistent/Textures Folder!\n");
    EXPECT_TRUE(list.empty());
}

TEST(Textures, NamesDropTheLastFourCharacters)
{
    const struct {
        const char* entry;
        const char* name;
    } cases[] = {
        {"rock.png", "rock"}, {"rock.bmp", "rock"}, {"icon.bmp", "icon"}, {"a.b.png", "a.b"},
        {"readme.txt", "readme"}, {"sky", "sky"}, {"abcd", ""}, {".", "."}, {"..", ".."},
        {"abc", "abc"}, {"fonts", "f"},
    };
    // Any entry of four characters or more loses its last four, whatever they are: "abcd" becomes
    // empty and "fonts" becomes "f". Shorter entries such as "sky" and ".." stay whole.
    for (const auto& c : cases)
        EXPECT_EQ(textureName(c.entry), c.name) << c.entry;
}

TEST(Textures, PngSurfaceOwnsItsPixels)
{
    TempDir dir;
    ASSERT_TRUE(writeTestPNG(dir / "rgb.png", rgbRamp(3, 2, 1, 1)));
    ASSERT_TRUE(writeTestPNG(dir / "rgba.png", PngSpec{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {9, 8, 7, 6}}));

    SDL_Surface* s = loadPNGSurface(dir / "rgb.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BitsPerPixel, 24);
    // Three RGB pixels make 9 bytes, and the row is padded to 12.
    EXPECT_EQ(s->pitch, 12);
    const auto* p = static_cast<const uint8_t*>(s->pixels);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[8], 9);
    // p[0] is the ramp's first value, 1, and p[8] its ninth, 9.
    EXPECT_EQ(p[12], 10);  // the second row starts after the padding
    // SDL_PREALLOC marks pixels the surface does not own; here it must be clear, so
    // SDL_FreeSurface releases them.
    EXPECT_EQ(s->flags & SDL_PREALLOC, 0u) << "the surface frees its own pixels";
    SDL_FreeSurface(s);

    s = loadPNGSurface(dir / "rgba.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    Uint8 r, g, b, a;
    SDL_GetRGBA(*static_cast<const Uint32*>(s->pixels), s->format, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{9, 8, 7, 6}));
    SDL_FreeSurface(s);

    testing::internal::CaptureStderr();
    // A missing file gives null; its message on stderr is captured and dropped.
    EXPECT_EQ(loadPNGSurface(dir / "missing.png"), nullptr);
    testing::internal::GetCapturedStderr();
}
