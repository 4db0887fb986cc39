// The command card's pictures: the generated icons and frames, and the build
// and upgrade buttons' drawings of their designs.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Player.h"

namespace {

class BuildIconGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        loadGameData({"Textures", "Shaders"}, Terrain::Skip);
        makeStars(3);
    }

    // A texture's level 0 as RGBA bytes, top row (texture row 0) first, and its size.
    static std::vector<uint8_t> readTexture(GLuint t, int& w, int& h)
    {
        glBindTexture(GL_TEXTURE_2D, t);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    static const uint8_t* pixel(const std::vector<uint8_t>& rgba, int w, int x, int y)
    {
        return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    }
    // Pixels in the middle third of a square picture that are not black.
    static int coveredMiddle(const std::vector<uint8_t>& rgba, int size)
    {
        int n = 0;
        for (int y = size / 3; y < size * 2 / 3; ++y)
            for (int x = size / 3; x < size * 2 / 3; ++x) {
                const uint8_t* p = pixel(rgba, size, x, y);
                n += (p[0] | p[1] | p[2]) != 0;
            }
        return n;
    }
    // The picture read back with texture row 0 at the bottom, as drawn.
    static std::vector<uint8_t> upright(const std::vector<uint8_t>& rgba, int w, int h)
    {
        std::vector<uint8_t> out(rgba.size());
        const size_t row = size_t(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(rgba.begin() + long(y * row), row, out.begin() + long((h - 1 - y) * row));
        return out;
    }
};

} // namespace

TEST_F(BuildIconGLTest, EveryCardPictureIsGenerated)
{
    const GLuint dne = getTexture("dne");
    for (const char* name : {"A", "R", "H", "S", "HP", "SB", "SR", "X", "B", "U", "N", "hud", "drag"})
        EXPECT_NE(getTexture(name), dne) << name;

    // Buttons are opaque; frames are opaque at the rim and clear inside.
    for (const char* name : {"A", "R", "H", "S", "HP", "SB", "SR", "X"}) {
        int w = 0, h = 0;
        const auto rgba = readTexture(getTexture(name), w, h);
        EXPECT_EQ(pixel(rgba, w, w / 2, h / 2)[3], 255) << name;
        EXPECT_EQ(pixel(rgba, w, 0, 0)[3], 255) << name;
    }
    for (const char* name : {"B", "U", "N"}) {
        int w = 0, h = 0;
        const auto rgba = readTexture(getTexture(name), w, h);
        EXPECT_EQ(pixel(rgba, w, 1, h / 2)[3], 255) << name;
        EXPECT_EQ(pixel(rgba, w, w - 2, h - 2)[3], 255) << name;
        for (int y = h / 3; y < h * 2 / 3; ++y)
            for (int x = w / 3; x < w * 2 / 3; ++x)
                ASSERT_EQ(pixel(rgba, w, x, y)[3], 0) << name << " at " << x << ", " << y;
    }

    // A sheet of every picture over purple, so the frames' clear middles show;
    // the panel strip below them.
    const char* names[] = {"A", "R", "H", "S", "HP", "SB", "SR", "X", "B", "U", "N", "drag"};
    constexpr int cell = 72, sheetW = cell * 12, sheetH = cell + 72;
    std::vector<uint8_t> sheet(size_t(sheetW) * sheetH * 4);
    for (size_t i = 0; i < sheet.size(); i += 4) {
        sheet[i] = 90;
        sheet[i + 1] = 20;
        sheet[i + 2] = 90;
        sheet[i + 3] = 255;
    }
    auto blit = [&](const std::vector<uint8_t>& rgba, int w, int h, int x0, int y0, int outW, int outH) {
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x) {
                const uint8_t* p = pixel(rgba, w, x * w / outW, y * h / outH);
                uint8_t* q = &sheet[(size_t(y0 + y) * sheetW + size_t(x0 + x)) * 4];
                for (int c = 0; c < 3; ++c)
                    q[c] = uint8_t((p[c] * p[3] + q[c] * (255 - p[3])) / 255);
            }
    };
    for (int i = 0; i < 12; ++i) {
        int w = 0, h = 0;
        const auto rgba = readTexture(getTexture(names[i]), w, h);
        blit(rgba, w, h, i * cell + 4, 4, 64, 64);
    }
    int w = 0, h = 0;
    const auto panel = readTexture(getTexture("hud"), w, h);
    blit(panel, w, h, 4, cell + 4, sheetW - 8, 64);
    testgl::saveScreenshot("icons-sheet", sheetW, sheetH, sheet);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BuildIconGLTest, BuildIconDrawsTheDesignOnceUnderItsFrame)
{
    Player player(1, "a", false);
    player.setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
    BluePrint* base = player.getPrint("HR Base");
    ASSERT_GT(base->getNumBlocks(), 0);

    ABuild build(base);
    const GLuint icon = build.getIcon();
    ASSERT_NE(icon, 0u);
    EXPECT_NE(icon, getTexture("B"));
    EXPECT_EQ(build.getIcon(), icon);  // drawn once, then kept
    GLint fb = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    EXPECT_EQ(fb, 0);

    int w = 0, h = 0;
    const auto rgba = readTexture(icon, w, h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    // The design shows through the frame's clear middle; the rim is the
    // frame's green.
    EXPECT_GT(coveredMiddle(rgba, 512), 512 * 512 / 20);
    const uint8_t* rim = pixel(rgba, 512, 2, 256);
    EXPECT_GT(rim[1], 150);
    EXPECT_GT(rim[1], rim[0] + 40);
    testgl::saveScreenshot("icon-build-hr-base", 512, 512, upright(rgba, 512, 512));

    // An upgrade into the same design has the upgrade frame: blue.
    AUpgrade upgrade(base);
    const auto up = readTexture(upgrade.getIcon(), w, h);
    const uint8_t* blueRim = pixel(up, 512, 2, 256);
    EXPECT_GT(blueRim[2], blueRim[0] + 60);
    EXPECT_GT(coveredMiddle(up, 512), 512 * 512 / 20);
    testgl::saveScreenshot("icon-upgrade-hr-base", 512, 512, upright(up, 512, 512));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BuildIconGLTest, EmptyDesignIsTheEmptyFrameOverBlack)
{
    BluePrint empty("Nothing");
    ABuild build(&empty);
    ASSERT_EQ(build.getBG(), "N");
    const GLuint icon = build.getIcon();
    ASSERT_NE(icon, getTexture("N"));
    int w = 0, h = 0;
    const auto rgba = readTexture(icon, w, h);
    ASSERT_EQ(w, 512);
    EXPECT_EQ(coveredMiddle(rgba, 512), 0);
    // The grey rim of "N".
    const uint8_t* rim = pixel(rgba, 512, 2, 256);
    EXPECT_GT(rim[0], 100);
    EXPECT_NEAR(rim[0], rim[2], 8);
    testgl::saveScreenshot("icon-build-empty", 512, 512, upright(rgba, 512, 512));
}
