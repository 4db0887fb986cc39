/*
 * Draws strings with TextRenderer into an offscreen framebuffer through the "hud" shader and
 * checks where the ink lands. SetUpTestSuite loads the textures and shaders once from the runtime
 * directory, discarding the loader's console output; TearDownTestSuite frees both, and TearDown
 * fails any test that leaves a GL error. draw sets up a y-up orthographic projection and the
 * shader's uniforms, renders, and returns the read-back pixels. The tests count coloured pixels
 * inside and outside the text's box and in each 16-pixel character cell.
 */
#include "engine/TextRenderer.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "support/TempDir.h"

namespace {

// The generated "TextAB" sheet and the "hud" program of the runtime directory.
class TextRendererGL : public GLTest {
protected:
    static void SetUpTestSuite()
    {
        GLTest::SetUpTestSuite();
        // Relative "Textures" and "Shaders" are resolved against KORV_RUNDIR while this scope
        // lasts.
        ScopedCwd cwd(KORV_RUNDIR);
        testing::internal::CaptureStdout();
        loadTextures("Textures", gameOptions);
        testing::internal::GetCapturedStdout();
        loadShaders("Shaders");
    }
    static void TearDownTestSuite()
    {
        cleanupShaders();
        unloadTextures();
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    static constexpr int w = 320, h = 48;

    // Clears a framebuffer and draws the text with its top-left at (10, 40),
    // cells of 16 by 24 pixels, window pixels with y up.
    std::vector<uint8_t> draw(const std::string& text)
    {
        TestFramebuffer fb(w, h);
        fb.bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const GLuint hud = getShader("hud");
        EXPECT_NE(hud, 0u);
        glUseProgram(hud);
        // Window pixels with y up, so translating to y = 40 puts the text's top 8 pixels below the
        // top of the 48-pixel target.
        const glm::mat4 proj = glm::ortho(0.0f, float(w), 0.0f, float(h), -50.0f, 50.0f);
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(10, 40, 0));
        glUniformMatrix4fv(glGetUniformLocation(hud, "projMatrix"), 1, GL_FALSE, glm::value_ptr(proj));
        glUniformMatrix4fv(glGetUniformLocation(hud, "modelMatrix"), 1, GL_FALSE, glm::value_ptr(model));
        glUniform1i(glGetUniformLocation(hud, "mode"), 2);
        // A red of zero lets the test require p[0] == 0 wherever ink shows.
        glUniform3f(glGetUniformLocation(hud, "textColor"), 0.0f, 0.7f, 0.7f);
        glUniform1i(glGetUniformLocation(hud, "sampler"), 0);

        TextRenderer text16("TextAB");
        text16.setRenderSize(16, 24);
        text16.renderString(text, 0);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);  // the sheet is unbound afterwards
        glUseProgram(0);
        return fb.read();
    }
};

} // namespace

TEST_F(TextRendererGL, DrawsTheSheetsGlyphsInTheirCells)
{
    ASSERT_NE(loadedTextures.count("TextAB"), 0u);
    const std::string text = "Carbon: 1500";
    const std::vector<uint8_t> pixels = draw(text);
    testgl::saveScreenshot("TextRendererLine", w, h, pixels);

    // Window rows run top down in the read-back: the text covers rows h-40 to h-16.
    const int x1 = 10 + 16 * int(text.size());
    int inside = 0, outside = 0;
    std::vector<int> perCell(text.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            // Green is the channel textColor sets highest (0.7); above 40 counts as ink.
            const bool ink = p[1] > 40;
            const bool in = x >= 10 && x < x1 && y >= h - 40 && y < h - 16;
            (in ? inside : outside) += ink;
            if (in && ink)
                perCell[size_t(x - 10) / 16]++;
            if (ink) {
                EXPECT_EQ(p[0], 0) << "tinted by textColor";
            }
        }
    EXPECT_EQ(outside, 0);
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(perCell[i] > 0, text[i] != ' ') << i;
}

TEST_F(TextRendererGL, EmptyTextDrawsNothing)
{
    const std::vector<uint8_t> pixels = draw("");
    // The framebuffer stays the cleared black, so no pixel differs from 0, 0, 0.
    EXPECT_EQ(testgl::countNot(pixels, 0, 0, 0), 0);
}
