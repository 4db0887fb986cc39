/*
 * Runs RenText against a live GL context. The suite loads the font faces and shaders once with the
 * assembled runtime directory as the working directory, and each test ends by checking that no GL
 * error is pending. textureSize and texturePixels read a texture back, so its size and RGBA bytes
 * can be compared with what rasterizeText gives for the same face, text and size. The tests cover
 * empty text, setters that rasterise again, copies with separate textures, the restored unpack
 * alignment, drawing through the "ui" program into a framebuffer, and a full game start-up that
 * must report its fonts loaded.
 */
#include "engine/RenText.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/ShaderHelp.h"
#include "support/ChildProcess.h"
#include "support/GLFixture.h"
#include "support/TempDir.h"

namespace {

// The DejaVu faces and the "ui" program of the assembled runtime directory.
class RenTextGL : public GLTest {
protected:
    // loadShaders is given the relative path "Shaders", and the faces are found relative to the
    // working directory too. Both therefore load while the runtime directory is current.
    static void SetUpTestSuite()
    {
        GLTest::SetUpTestSuite();
        ScopedCwd cwd(KORV_RUNDIR);
        initRenText();
        loadShaders("Shaders");
    }
    static void TearDownTestSuite()
    {
        cleanupShaders();
        cleanRenText();
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

glm::ivec2 textureSize(GLuint tex)
{
    glBindTexture(GL_TEXTURE_2D, tex);
    glm::ivec2 size;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.x);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.y);
    glBindTexture(GL_TEXTURE_2D, 0);
    return size;
}

std::vector<uint8_t> texturePixels(GLuint tex, glm::ivec2 size)
{
    // The readback is sized as width × height × 4 with no row padding, to match image->rgba byte
    // for byte. The pack alignment is put back to its default afterwards.
    std::vector<uint8_t> pixels(size_t(size.x) * size.y * 4);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

} // namespace

// Even with no text, there is a 1×1 texture to bind, while the reported size stays 0×0.
TEST_F(RenTextGL, EmptyTextIsOneTexel)
{
    const RenText none;
    EXPECT_EQ(none.getSize(), glm::ivec2(0, 0));
    EXPECT_EQ(none.getFontSize(), 12.0f);
    EXPECT_EQ(textureSize(none.getTexture()), glm::ivec2(1, 1));

    RenText t("Go", 12);
    const float bearing = t.getBearing();
    EXPECT_GT(bearing, 0.0f);
    t.setText("");
    EXPECT_EQ(t.getSize(), glm::ivec2(0, 0));
    EXPECT_EQ(textureSize(t.getTexture()), glm::ivec2(1, 1));
    EXPECT_EQ(t.getBearing(), bearing);  // kept from the last text
}

TEST_F(RenTextGL, TextureHoldsTheRasterisedLine)
{
    RenText t("Korvanthel \xC3\xBC", 14);
    // The same line is rasterised directly with the default face and no colours, to give the
    // expected size, bearing and pixels.
    const auto image = rasterizeText(pickFace(defaultFont), t.getText(), 14, {});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(t.getSize(), glm::ivec2(image->width, image->height));
    EXPECT_EQ(t.getBearing(), float(image->bearing));
    EXPECT_EQ(textureSize(t.getTexture()), t.getSize());
    EXPECT_EQ(texturePixels(t.getTexture(), t.getSize()), image->rgba);

    // Each setter rasterises again.
    t.setSize(28);
    // Doubling the font size must make the texture taller.
    EXPECT_GT(t.getSize().y, image->height);
    t.setColors({{1, 0, 0}});
    const auto red = texturePixels(t.getTexture(), t.getSize());
    // With the colour set to pure red, every pixel with any alpha must have a green of 0.
    for (size_t i = 0; i < red.size(); i += 4) {
        if (red[i + 3]) {
            ASSERT_EQ(red[i + 1], 0);
        }
    }
    const glm::ivec2 sans = t.getSize();
    t.setFont("DejaVuSansMono");
    EXPECT_NE(t.getSize().x, sans.x);
}

TEST_F(RenTextGL, CopiesOwnTheirTextures)
{
    RenText a("Alpha", 12);
    a.setColors({{0, 1, 0}});
    // A copy gets a new texture of its own with the same pixels. Assignment keeps the target's
    // texture name but takes the source's text, font size and size.
    const RenText b(a);
    EXPECT_NE(b.getTexture(), a.getTexture());
    EXPECT_EQ(b.getText(), "Alpha");
    EXPECT_EQ(b.getSize(), a.getSize());
    EXPECT_EQ(texturePixels(b.getTexture(), b.getSize()), texturePixels(a.getTexture(), a.getSize()));

    RenText c("x", 30);
    const GLuint own = c.getTexture();
    c = a;
    EXPECT_EQ(c.getTexture(), own);
    EXPECT_EQ(c.getFontSize(), 12.0f);
    EXPECT_EQ(c.getSize(), a.getSize());
    c = c;  // self-assignment keeps everything
    EXPECT_EQ(c.getText(), "Alpha");
}

TEST_F(RenTextGL, LeavesTheUnpackAlignmentAsItWas)
{
    // The alignment is set explicitly here, and constructing a RenText must leave it at that
    // value.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const RenText t("abc", 12);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

TEST_F(RenTextGL, DrawsALineIntoAFramebuffer)
{
    const int w = 400, h = 64;
    TestFramebuffer fb(w, h);
    fb.bind();
    // These clear values store as bytes 13, 20 and 38 (0.05·255 rounds to 13, 0.08·255 to 20,
    // 0.15·255 to 38), which is the background test used below.
    glClearColor(0.05f, 0.08f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);

    RenText line("Korvanthel: fleet ready \xE2\x80\x94 12 units", 14);
    line.setColors({{1, 0.8f, 0.2f}, {0.6f, 0.9f, 1}});
    const GLuint ui = getShader("ui");
    ASSERT_NE(ui, 0u);
    glUseProgram(ui);
    // Widget space: y grows downward, the text's top-left corner at (10, 20).
    const glm::mat4 proj = glm::ortho(0.0f, float(w), float(h), 0.0f, -50.0f, 50.0f);
    const glm::ivec2 size = line.getSize();
    // The matrix scales by the text's pixel size and then moves it to (10,20), matching the
    // rectangle that the pixel check below expects.
    const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)),
                                       glm::vec3(size.x, size.y, 1));
    glUniformMatrix4fv(glGetUniformLocation(ui, "projMatrix"), 1, GL_FALSE, glm::value_ptr(proj));
    glUniformMatrix4fv(glGetUniformLocation(ui, "modelMatrix"), 1, GL_FALSE, glm::value_ptr(model));
    glUniform1i(glGetUniformLocation(ui, "mode"), 0);
    glUniform1i(glGetUniformLocation(ui, "sampler"), 0);
    glActiveTexture(GL_TEXTURE0);
    line.render();

    const std::vector<uint8_t> pixels = fb.read();
    testgl::saveScreenshot("RenTextLine", w, h, pixels);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Glyph pixels inside the text's rectangle, none outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            const bool background = p[0] == 13 && p[1] == 20 && p[2] == 38;
            const bool inText = x >= 10 && x < 10 + size.x && y >= 20 && y < 20 + size.y;
            (inText ? inside : outside) += !background;
        }
    // At least a tenth of the rectangle must differ from the background, and no pixel outside it
    // may.
    EXPECT_GT(inside, size.x * size.y / 10);
    EXPECT_EQ(outside, 0);
    // Drawn upright: the band above the x-height (capitals, digits, ascenders)
    // holds far more ink than the band of the same depth under the baseline,
    // where only the 'y' reaches.
    const int depth = size.y - int(line.getBearing());
    ASSERT_GT(depth, 0);
    auto ink = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 10; x < 10 + size.x; ++x)
                n += pixels[(size_t(y) * w + x) * 4] > 100;
        return n;
    };
    EXPECT_GT(ink(20, 20 + depth), 2 * ink(20 + size.y - depth, 20 + size.y));
}

// Starts the game as a child process in a temporary directory holding copies of the fonts,
// textures and shaders, with FULLSCREEN=2 and MSAA=0 settings. It must exit with status 0, log
// both faces and the cursor texture, keep stderr free of "Fonts" and "error", and print the
// clean-exit line.
TEST(FontStartup, GameLoadsTheFacesAndCursors)
{
    TempDir dir;
    dir.copyData({"Fonts", "Textures", "Shaders"});
    dir.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult r = runGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("loaded DejaVuSans.ttf "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("loaded DejaVuSansMono.ttf "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Loading: Textures/Curse2.png\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Fonts"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Exited cleanly\n"), std::string::npos) << r.out;
}
