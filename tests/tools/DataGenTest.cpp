// The data generator: same bytes on every run, and files the game can read.
#include <filesystem>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/PngImage.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Lists every regular file below root as a path relative to root. The list is sorted, so two trees
// compare equal whatever order the directory iteration yields.
std::vector<std::string> filesUnder(const std::string& root)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Runs the generator twice, each time into a fresh folder that is also its working directory. It
// then requires the same file list and identical bytes, file by file.
TEST(DataGen, WritesTheSameBytesOnEveryRun)
{
    TempDir first, second;
    ASSERT_EQ(runChild(KORV_DATAGEN, {first.path()}, first.path()).status, 0);
    ASSERT_EQ(runChild(KORV_DATAGEN, {second.path()}, second.path()).status, 0);
    const std::vector<std::string> files = filesUnder(first.path());
    EXPECT_EQ(files, filesUnder(second.path()));
    for (const std::string& file : files)
        EXPECT_EQ(first.read(file), second.read(file)) << file;
}

TEST(DataGen, ModuleLayersMatchTheArraySize)
{
    // Every layer of both arrays must exist, numbered without gaps, at 128 × 128.
    for (const char* array : {"moda", "modp"}) {
        int layers = 0;
        // Counts layers by probing 0.png, 1.png and so on up to the first missing number. A gap
        // therefore ends the count, and any files after the gap are never checked.
        for (; fs::exists(std::string(KORV_RUNDIR) + "/Textures/" + array + "/" + std::to_string(layers) + ".png");
             ++layers) {
            // decodePNG's console output is captured and thrown away, keeping the test log quiet.
            testing::internal::CaptureStdout();
            const auto image = decodePNG(std::string(KORV_RUNDIR) + "/Textures/" + array + "/" +
                                         std::to_string(layers) + ".png");
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->width, 128);
            EXPECT_EQ(image->height, 128);
        }
        // The probe stops at the first gap, so this minimum also catches an array that is numbered
        // from a number other than 0.
        EXPECT_GE(layers, 20) << array;
    }
}

TEST(DataGen, IconHasAKeyedOutBackground)
{
    SDL_Surface* icon = SDL_LoadBMP(KORV_RUNDIR "/Textures/icon.bmp");
    ASSERT_NE(icon, nullptr) << SDL_GetError();
    EXPECT_EQ(icon->w, 32);
    EXPECT_EQ(icon->h, 32);
    // In ABGR8888 each pixel is one 32-bit value with alpha in the top byte; masking with
    // 0x00FFFFFF leaves only the colour.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_ABGR8888, 0);
    ASSERT_NE(rgba, nullptr);
    const auto* px = static_cast<const Uint32*>(rgba->pixels);
    // pitch is in bytes, so it is divided by 4 to index Uint32 pixels row by row.
    const auto rgb = [&](int x, int y) { return px[y * rgba->pitch / 4 + x] & 0x00FFFFFFu; };
    EXPECT_EQ(rgb(0, 0), 0u) << "corners are pixel value 0, the colour key";
    EXPECT_EQ(rgb(31, 31), 0u);
    // The centre must differ from the key colour, or the whole icon would be keyed out.
    EXPECT_NE(rgb(16, 16), 0u);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(icon);
}
