/*
 * Makes one hidden SDL window with an OpenGL 4.1 compatibility context that lasts for the whole
 * test process, and builds fixtures and helpers on top of it. makeContext runs from SetUpTestSuite
 * or window() and does nothing once a context exists; each GLTest::SetUp makes that context
 * current. GameDataGLTest saves the game options before overriding them, lets a test load data,
 * texts and a seeded star backdrop, and undoes these in TearDown. The testgl helpers and
 * TestFramebuffer read GL state and pixels back, with rows turned to run top first.
 */
#include "support/GLFixture.h"

#include <cstdlib>
#include <filesystem>

#include "PngWrite.h"
#include "engine/FontText.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/Random.h"
#include "engine/StarScape.h"
#include "engine/Startup.h"
#include "engine/Textures.h"

namespace {

// Shared by every suite of the process; a non-null testContext is what makes later calls to
// makeContext return at once.
SDL_Window* testWindow = nullptr;
SDL_GLContext testContext = nullptr;

void makeContext()
{
    // If an assertion below failed before the context was made, testContext is still null and the
    // next call tries the whole setup again.
    if (testContext)
        return;
    // A missing display must fail loudly, not fall back to an offscreen driver.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Each ASSERT returns only from makeContext, failing the running test; callers go on, and
    // SetUp then checks the context itself.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    testWindow = SDL_CreateWindow("korvanthel test", 0, 0, 320, 240,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(testWindow, nullptr) << SDL_GetError();
    testContext = SDL_GL_CreateContext(testWindow);
    ASSERT_NE(testContext, nullptr) << SDL_GetError();
    // Set before glewInit so GLEW looks up every entry point it knows, rather than only those the
    // driver advertises.
    glewExperimental = GL_TRUE;
    ASSERT_EQ(glewInit(), GLEW_OK);
    glGetError();
}

} // namespace

void GLTest::SetUpTestSuite()
{
    makeContext();
}

void GLTest::SetUp()
{
    // A failed makeContext leaves the context null; each test then fails here rather than making
    // GL calls with no context current.
    ASSERT_NE(testContext, nullptr) << "no OpenGL context";
    SDL_GL_MakeCurrent(testWindow, testContext);
    // A framebuffer that a previous test left bound would otherwise receive this test's drawing;
    // the error read after it clears what that test left behind.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetError();
}

void GameDataGLTest::SetUp()
{
    GLTest::SetUp();
    savedOptions = gameOptions.properties;
    gameOptions.setInt("STAR_RES", 64);
    gameOptions.setBool("DYNAMIC_DIFF", false);
    gameOptions.setInt("MSAA", 0);
}

void GameDataGLTest::TearDown()
{
    // Undone in this order: the star backdrop, the texts and fonts, the GL state, the textures,
    // then the working directory and the settings.
    stars.reset();
    // Only when loadTexts ran: otherwise savedTexts is empty, and assigning it would clear the
    // language texts.
    if (textsLoaded) {
        cleanRenText();
        localOptions.properties = savedTexts;
        textsLoaded = false;
    }
    shutdownGL();
    unloadTextures();
    cwd.reset();
    gameOptions.properties = savedOptions;
}

void GameDataGLTest::loadGameData(std::initializer_list<const char*> names, Terrain terrain)
{
    dir.copyData(names);
    // Removes the copied cube-map folder before loadTextures runs, so it never finds those arrays.
    if (terrain == Terrain::Skip)
        std::filesystem::remove_all(dir / "Textures/cubes");
    // Entered after copying, so the relative "Textures" path below resolves inside the temporary
    // directory; TearDown resets it to leave.
    cwd = std::make_unique<ScopedCwd>(dir.path());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    loadTextures("Textures", gameOptions);
    setupGL();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

void GameDataGLTest::setWindowSize(int width, int height)
{
    gameOptions.setInt("XRES", width);
    gameOptions.setInt("YRES", height);
}

void GameDataGLTest::loadTexts()
{
    savedTexts = localOptions.properties;
    textsLoaded = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    initRenText();
    loadLocal("en");
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

void GameDataGLTest::makeStars(uint32_t seed)
{
    stars = std::make_unique<ScopedStars>(seed);
}

ScopedStars::ScopedStars(uint32_t seed)
{
    // Seeded before the backdrop is made, so a backdrop that draws on the random source comes out
    // alike for the same seed.
    seedRandom(seed);
    testing::internal::CaptureStdout();
    theStars = new StarScape();
    testing::internal::GetCapturedStdout();
}

ScopedStars::~ScopedStars()
{
    delete theStars;
    theStars = nullptr;
}

namespace testgl {

GLint vertexAttribute(GLuint vao, GLuint slot, GLenum what)
{
    glBindVertexArray(vao);
    GLint value = -1;
    glGetVertexAttribiv(slot, what, &value);
    glBindVertexArray(0);
    return value;
}

SDL_Window* window()
{
    makeContext();
    return testWindow;
}

std::vector<uint8_t> readPixels(int width, int height)
{
    // Four bytes a pixel, so a 4 by 2 read gives 32 bytes; pack alignment 1 keeps the rows tightly
    // packed.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom to top.
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + (height - 1 - y) * row, row, flipped.begin() + y * row);
    return flipped;
}

std::string saveScreenshot(const std::string& name, int width, int height,
                           const std::vector<uint8_t>& rgba)
{
    std::filesystem::create_directories(KORV_TEST_OUTPUT);
    const std::string path = std::string(KORV_TEST_OUTPUT) + "/" + name + ".png";
    writePNG(path, width, height, rgba, 1);
    return path;
}

int countNot(const std::vector<uint8_t>& rgba, uint8_t r, uint8_t g, uint8_t b)
{
    int n = 0;
    // The i + 3 < size test skips a trailing partial pixel; alpha is never compared.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] != r || rgba[i + 1] != g || rgba[i + 2] != b)
            ++n;
    return n;
}

} // namespace testgl

TestFramebuffer::TestFramebuffer(int width, int height) : w(width), h(height)
{
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Nearest filtering needs no mipmaps, so the single level is a complete texture when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bind();
}

TestFramebuffer::~TestFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &colour);
    glDeleteFramebuffers(1, &fbo);
}

void TestFramebuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
}

std::vector<uint8_t> TestFramebuffer::read() const
{
    // Only the read binding changes; whatever is bound for drawing stays as it is.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    return testgl::readPixels(w, h);
}
