#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/TempDir.h"

/**
 * Gives a test a real OpenGL context: one hidden SDL window with a 4.1
 * compatibility context (never a core profile), made at the first use and kept
 * for the whole test process. Needs an X display (Xvfb in CI).
 */
class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
};

/**
 * The star backdrop `theStars` that drawing designs and the game's frame
 * need, made from a fixed seed (its console lines swallowed) and deleted
 * with this object.
 */
class ScopedStars {
public:
    explicit ScopedStars(uint32_t seed);
    ~ScopedStars();
    ScopedStars(const ScopedStars&) = delete;
    ScopedStars& operator=(const ScopedStars&) = delete;
};

/**
 * A GL test in a fresh working directory holding parts of the game's data,
 * with its textures loaded and start-up's GL state (`setupGL`). The settings
 * start with the quick star backdrop ("STAR_RES" 64, "DYNAMIC_DIFF" false,
 * "MSAA" 0) and are put back, with the working directory, afterwards; so are
 * the language texts, the fonts and the star backdrop the calls below make.
 */
class GameDataGLTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The game's window size ("XRES", "YRES"); before `loadGameData`, whose
    // `setupGL` takes it.
    void setWindowSize(int width, int height);
    // Whether "Textures" brings the terrain's cube-map arrays ("cubes"): the
    // largest textures and the slowest to load, drawn only with terrain (a
    // world's frame, the map maker). Tests that draw no terrain skip them.
    enum class Terrain { Load, Skip };

    // Copies `names` of the runtime directory, enters the directory, loads
    // "Textures" and runs `setupGL`; their console lines are swallowed.
    // Settings made before the call (e.g. "XRES") take effect in `setupGL`.
    void loadGameData(std::initializer_list<const char*> names, Terrain terrain = Terrain::Load);
    // The fonts and the English texts, their console lines swallowed; needs
    // "Fonts" and "Locals" among the data.
    void loadTexts();
    // The star backdrop from `seed` (see `ScopedStars`), kept to the test's end.
    void makeStars(uint32_t seed);

    TempDir dir;

private:
    std::unique_ptr<ScopedCwd> cwd;
    std::map<std::string, std::string> savedOptions;
    std::map<std::string, std::string> savedTexts;
    bool textsLoaded = false;
    std::unique_ptr<ScopedStars> stars;
};

namespace testgl {

// One field of a vertex attribute slot of a vertex array object.
GLint vertexAttribute(GLuint vao, GLuint slot, GLenum what);

// The first `count` elements of a buffer object read back as `T`; the whole
// buffer when `count` is 0.
template <typename T>
std::vector<T> readBuffer(GLuint buffer, size_t count = 0)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (count == 0) {
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        count = size_t(bytes) / sizeof(T);
    }
    std::vector<T> out(count);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(T)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

// The hidden test window (made on first use).
SDL_Window* window();

// The colour buffer of the bound read framebuffer as RGBA rows, top row first.
std::vector<uint8_t> readPixels(int width, int height);

// Saves RGBA pixels (top row first) as a PNG in the test output folder and
// returns the path written.
std::string saveScreenshot(const std::string& name, int width, int height,
                           const std::vector<uint8_t>& rgba);

// Counts the pixels that differ from the given colour.
int countNot(const std::vector<uint8_t>& rgba, uint8_t r, uint8_t g, uint8_t b);

} // namespace testgl

/** An offscreen colour + depth framebuffer to draw into and read back. */
class TestFramebuffer {
public:
    TestFramebuffer(int width, int height);
    ~TestFramebuffer();
    TestFramebuffer(const TestFramebuffer&) = delete;
    TestFramebuffer& operator=(const TestFramebuffer&) = delete;

    // Binds it for drawing and reading and sets the viewport to its size.
    void bind() const;
    std::vector<uint8_t> read() const;

    int width() const { return w; }
    int height() const { return h; }

private:
    int w, h;
    GLuint fbo = 0, colour = 0, depth = 0;
};

namespace testgl {
// The colour of the pixel a world point lands on in a square picture read
// back by `drawnFrame` (rows from the top), under projection * view.
inline glm::vec3 pixelAt(const std::vector<uint8_t>& pixels, int size, glm::mat4 projView, glm::vec3 p)
{
    const glm::vec4 clip = projView * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const int x = std::clamp(int((ndc.x * 0.5f + 0.5f) * size), 0, size - 1);
    const int y = std::clamp(int((0.5f - ndc.y * 0.5f) * size), 0, size - 1);
    const uint8_t* px = &pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
    return glm::vec3(px[0], px[1], px[2]);
}

// A pixel colour that is not the black of the cleared background.
inline bool lit(glm::vec3 c)
{
    return c.r + c.g + c.b > 30.0f;
}

// Draws into a fresh square framebuffer cleared to black, with depth
// testing on, and reads it back (top row first).
template <typename Draw>
std::vector<uint8_t> drawnFrame(int size, Draw draw)
{
    TestFramebuffer fb(size, size);
    fb.bind();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    return fb.read();
}
} // namespace testgl
