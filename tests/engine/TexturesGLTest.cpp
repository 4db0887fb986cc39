/*
 * Exercises the texture registry against a live GL context. loadTextures reads a folder of
 * pictures and registers each under a name, getTexture looks names up and falls back to the "dne"
 * picture, and loadPendingTextures reads the cube-map arrays deferred under the GLV4 option. The
 * fixture unloads everything and restores GLV4 around each test, and writes solid PNGs into a
 * temporary folder. Helpers read texture targets, level sizes and pixels back from GL. The tests
 * cover 2D textures, layered arrays, both cube-map paths, replacement by later folders, row
 * alignment, bad files and pipes, a drawn comparison with the generated pictures, and a full game
 * run.
 */
#include "engine/Textures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>
#include <png.h>

#include "engine/GameOptions.h"
#include "engine/PngImage.h"
#include "engine/ShaderHelp.h"
#include "support/BadFiles.h"
#include "support/ChildProcess.h"
#include "support/GLFixture.h"
#include "support/PngFiles.h"
#include "support/TempDir.h"

namespace {

class TexturesGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Textures left by an earlier test would otherwise stay registered and could mask the ones
        // a test loads.
        unloadTextures();
        // GLV4 lives in the global options and some tests flip it, so it is saved here and put
        // back in TearDown.
        savedGLV4 = gameOptions.getString("GLV4", "");
    }
    void TearDown() override
    {
        unloadTextures();
        gameOptions.setString("GLV4", savedGLV4);
        // A GL error left by any step of a test surfaces here, even if the test itself never
        // checked.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Writes a solid picture, creating its folders.
    void solid(const std::string& rel, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        std::filesystem::create_directories(std::filesystem::path(dir / rel).parent_path());
        ASSERT_TRUE(writeSolidPNG(dir / rel, w, h, r, g, b));
    }

    TempDir dir;
    std::string savedGLV4;
};

GLint levelParameter(GLuint texture, GLenum target, GLenum face, GLenum what)
{
    glBindTexture(target, texture);
    GLint value = -1;
    // This reads level 0 of the given face. For a cube map, the face is one of the six face
    // targets, while the bind still uses the cube-map target.
    glGetTexLevelParameteriv(face, 0, what, &value);
    return value;
}

// The target a texture was made for: binding it to any other one fails.
// (Mesa answers GL_TEXTURE_TARGET only in a core context.)
GLint textureTarget(GLuint texture)
{
    // Pending errors are drained so that the check after each bind reflects only that bind.
    while (glGetError() != GL_NO_ERROR) {}
    for (GLenum target : {GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_ARRAY}) {
        // Once a texture has a target, binding it to another target raises an error, so the first
        // target that binds cleanly is its own. Zero means none of the four matched.
        glBindTexture(target, texture);
        const bool bound = glGetError() == GL_NO_ERROR;
        glBindTexture(target, 0);
        if (bound)
            return GLint(target);
    }
    return 0;
}

// The RGBA pixels of level 0 of a 2D texture or of every layer of an array.
std::vector<uint8_t> texels(GLuint texture, GLenum target, size_t count)
{
    std::vector<uint8_t> out(count * 4);
    glBindTexture(target, texture);
    // With pack alignment 1 the rows come back tightly packed, so count × 4 bytes fit any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // For an array target, all layers come back one after another, so count must be width × height
    // × layers.
    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(TexturesGLTest, MakesEachKindOfTexture)
{
    solid("Textures/rock.png", 5, 3, 200, 10, 10);
    for (int i = 0; i < 6; ++i) {
        // Cube faces appear in two layouts: a folder holding c0 to c5 at 8 × 8, and dotted names
        // at 4 × 4. The checks below expect the folder under GLV4 and the dotted files otherwise.
        solid("Textures/cubes/sky/c" + std::to_string(i) + ".png", 8, 8, 0, 0, uint8_t(40 * i));
        solid("Textures/cubes/sky.c" + std::to_string(i) + ".png", 4, 4, 0, uint8_t(40 * i), 0);
    }
    for (int i = 0; i < 3; ++i) {
        solid("Textures/modp/" + std::to_string(i) + ".png", 4, 4, uint8_t(50 * i), 0, 0);
        solid("Textures/moda/" + std::to_string(i) + ".png", 4, 4, 0, 0, uint8_t(50 * i));
    }
    // The text file beside the layers must not become a layer: the depth checked below stays 3.
    dir.write("Textures/modp/readme.txt", "layers are numbered from 0\n");
    GameOptions store;
    // TT_SIZE matches the 8 × 8 cube faces and MT_SIZE the 4 × 4 layers written above.
    store.setInt("TT_SIZE", 8);
    store.setInt("MT_SIZE", 4);

    for (bool glv4 : {true, false}) {
        SCOPED_TRACE(glv4 ? "GLV4" : "GL3");
        unloadTextures();
        gameOptions.setBool("GLV4", glv4);
        loadTextures(dir / "Textures", store);

        const GLuint rock = getTexture("rock");
        ASSERT_NE(rock, 0u);
        EXPECT_EQ(textureTarget(rock), GL_TEXTURE_2D);
        EXPECT_EQ(levelParameter(rock, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 5);
        EXPECT_EQ(levelParameter(rock, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 3);

        for (const char* array : {"modp", "moda"}) {
            const GLuint tex = getTexture(array);
            ASSERT_NE(tex, 0u);
            EXPECT_EQ(textureTarget(tex), GL_TEXTURE_2D_ARRAY);
            EXPECT_EQ(levelParameter(tex, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_DEPTH), 3);
            EXPECT_EQ(levelParameter(tex, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WIDTH), 4);
        }
        const std::vector<uint8_t> layers = texels(getTexture("modp"), GL_TEXTURE_2D_ARRAY, 3 * 16);
        // A layer is 16 pixels of 4 bytes, so layer 1 starts at byte 64, and its red is 50 × 1.
        EXPECT_EQ(layers[16 * 4], 50);      // layer 1, first pixel, red
        EXPECT_EQ(layers[2 * 16 * 4], 100); // layer 2

        // A cube-map array is read when its name is first asked for, in the
        // middle of a caller's drawing: the caller's binding stays.
        if (glv4) {
            // Under GLV4, loadTextures leaves the cube-map array unregistered until getTexture
            // asks for it.
            EXPECT_EQ(loadedTextures.count("sky"), 0u);
            // Zero is bound here and read back after getTexture, which shows the load restores the
            // caller's binding.
            glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, 0);
        }
        const GLuint sky = getTexture("sky");
        ASSERT_NE(sky, 0u);
        if (glv4) {
            GLint bound = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, &bound);
            EXPECT_EQ(bound, 0);
            EXPECT_EQ(textureTarget(sky), GL_TEXTURE_CUBE_MAP_ARRAY);
            EXPECT_EQ(levelParameter(sky, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY,
                                     GL_TEXTURE_DEPTH), 6);
            EXPECT_EQ(levelParameter(sky, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY,
                                     GL_TEXTURE_WIDTH), 8);
        } else {
            EXPECT_EQ(textureTarget(sky), GL_TEXTURE_CUBE_MAP);
            for (int face = 0; face < 6; ++face)
                EXPECT_EQ(levelParameter(sky, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                                         GL_TEXTURE_WIDTH), 4) << face;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The cube-map arrays not yet read are read ahead of their first use, their
// progress told face by face over all of them; a stop leaves those after
// the array being read for their first use.
TEST_F(TexturesGLTest, CubeMapArraysAreReadAheadFaceByFace)
{
    // moon gets six faces and sky twelve, making an array of two cubes. That is 18 faces in all,
    // and sky ends up 12 deep.
    for (int i = 0; i < 12; ++i) {
        if (i < 6)
            solid("Textures/cubes/moon/c" + std::to_string(i) + ".png", 4, 4, 0, 0, 1);
        solid("Textures/cubes/sky/c" + std::to_string(i) + ".png", 4, 4, 0, 1, 0);
    }
    GameOptions store;
    store.setInt("TT_SIZE", 4);
    gameOptions.setBool("GLV4", true);
    // The lambda captures nothing, so it reaches the log and the stop point through statics.
    static std::vector<float> told;
    static size_t stopAt = 0;
    const LoadProgress progress = [](float fraction) {
        told.push_back(fraction);
        // Returning false asks the reader to stop. With stopAt 0 the size never matches after the
        // first push, so the load runs to the end.
        return told.size() != stopAt;
    };
    for (const size_t stop : {size_t(0), size_t(3)}) {
        SCOPED_TRACE(stop);
        unloadTextures();
        loadTextures(dir / "Textures", store);
        told.clear();
        stopAt = stop;
        // The return is true only when every pending array was read.
        EXPECT_EQ(loadPendingTextures(progress), stop == 0);
        if (stop == 0) {
            ASSERT_EQ(told.size(), 18u);
            // Fractions count faces over the whole set, so the third face reports 3/18.
            for (size_t i = 0; i < told.size(); ++i)
                EXPECT_FLOAT_EQ(told[i], float(i + 1) / 18.0f);
            EXPECT_EQ(loadedTextures.count("moon"), 1u);
            EXPECT_EQ(loadedTextures.count("sky"), 1u);
        } else {
            // Stopping at the third face still finishes moon, which was begun, but leaves sky
            // unread.
            EXPECT_EQ(told.size(), stop);
            EXPECT_EQ(loadedTextures.count("moon"), 1u);
            EXPECT_EQ(loadedTextures.count("sky"), 0u);
            // An unread array is still read on its first getTexture, with all 12 faces.
            const GLuint sky = getTexture("sky");
            EXPECT_EQ(levelParameter(sky, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_DEPTH), 12);
        }
        // Nothing is left to read.
        told.clear();
        stopAt = 0;
        // With nothing pending, the call succeeds without reporting any progress.
        EXPECT_TRUE(loadPendingTextures(progress));
        EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexturesGLTest, UnknownNamesGetTheStandByPicture)
{
    solid("Textures/rock.png", 2, 2, 1, 2, 3);
    loadTextures(dir / "Textures", gameOptions);
    // With no "dne" registered, an unknown name yields 0 rather than a stand-by texture.
    EXPECT_EQ(getTexture("nothing"), 0u);
    EXPECT_NE(getTexture("rock"), 0u);

    // Loading the same folder again adds "dne" without unloading the earlier entries.
    solid("Textures/dne.png", 2, 2, 255, 0, 255);
    loadTextures(dir / "Textures", gameOptions);
    const GLuint dne = getTexture("dne");
    ASSERT_NE(dne, 0u);
    EXPECT_EQ(getTexture("nothing"), dne);
    // Only unknown names fall back to dne.
    EXPECT_NE(getTexture("rock"), dne);
}

TEST_F(TexturesGLTest, LaterFoldersAndEntriesReplaceEarlierOnes)
{
    solid("Textures/rock.png", 1, 1, 255, 0, 0);
    solid("Textures/stone.png", 1, 1, 9, 9, 9);
    solid("Packs/Davu/Textures/rock.png", 1, 1, 0, 255, 0);
    loadTextures(dir / "Textures", gameOptions);
    const GLuint base = getTexture("rock");
    const GLuint stone = getTexture("stone");
    // A second folder, read with packOptions, replaces the names it holds and leaves the rest in
    // place.
    loadTextures(dir / "Packs/Davu/Textures", packOptions);
    const GLuint pack = getTexture("rock");
    EXPECT_NE(pack, base);
    EXPECT_FALSE(glIsTexture(base)) << "the replaced texture is deleted";
    EXPECT_EQ(getTexture("stone"), stone);
    EXPECT_EQ(texels(pack, GL_TEXTURE_2D, 1), (std::vector<uint8_t>{0, 255, 0, 255}));

    // rock.bmp sorts before rock.png, so the PNG wins.
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(bmp, nullptr, SDL_MapRGBA(bmp->format, 0, 0, 255, 255));
    ASSERT_EQ(SDL_SaveBMP(bmp, (dir / "Packs/Davu/Textures/rock.bmp").c_str()), 0);
    SDL_SaveBMP(bmp, (dir / "Packs/Davu/Textures/blue.bmp").c_str());
    SDL_FreeSurface(bmp);
    // Entries are read in byte order, and a later entry with the same name replaces an earlier
    // one, so rock.png replaces rock.bmp.
    loadTextures(dir / "Packs/Davu/Textures", packOptions);
    EXPECT_EQ(texels(getTexture("rock"), GL_TEXTURE_2D, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
    const std::vector<uint8_t> blue = texels(getTexture("blue"), GL_TEXTURE_2D, 4);
    // Only the first of the BMP's four pixels is compared.
    EXPECT_EQ(std::vector<uint8_t>(blue.begin(), blue.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(TexturesGLTest, UploadsRgbRowsPaddedToFourBytes)
{
    std::filesystem::create_directories(dir / "Textures");
    // rgbRamp(3, 2, 0, 10) makes byte k of a row 10k. Three RGB pixels are 9 bytes, which pads to
    // 12 under alignment 4.
    ASSERT_TRUE(writeTestPNG(dir / "Textures/odd.png", rgbRamp(3, 2, 0, 10)));
    // The text code leaves an alignment of 1 behind; pictures load alike.
    for (GLint alignment : {4, 1}) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        loadTextures(dir / "Textures", gameOptions);
        const std::vector<uint8_t> got = texels(getTexture("odd"), GL_TEXTURE_2D, 6);
        for (int p = 0; p < 6; ++p) {
            // Pixel p's red is byte 3p, or 30p, and its blue is 30p + 20. The alpha is filled in
            // as 255.
            EXPECT_EQ(got[p * 4], 30 * p) << p;
            EXPECT_EQ(got[p * 4 + 2], 30 * p + 20) << p;
            EXPECT_EQ(got[p * 4 + 3], 255) << p;
        }
        GLint now = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &now);
        // The loader puts back whatever unpack alignment it found.
        EXPECT_EQ(now, alignment);
    }
    // This restores the GL default for later tests.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(TexturesGLTest, BadFilesAreReportedAndNotRegistered)
{
    solid("Textures/rock.png", 1, 1, 255, 0, 0);
    loadTextures(dir / "Textures", gameOptions);
    const GLuint good = getTexture("rock");

    // The good rock.png is overwritten with bytes that are not a PNG; the failed reload must keep
    // the earlier texture.
    dir.write("Textures/rock.png", "garbage");
    dir.write("Textures/broken.bmp", "BM garbage");
    dir.write("Textures/readme.txt", "a text file beside the pictures");
    solid("Textures/dne.png", 1, 1, 255, 0, 255);
    // Pipes in pictures' places are never waited on.
    badfile::make(dir, "Textures/Title.png", badfile::Kind::Pipe);
    // Reading a pipe would block, so the loader reports it and moves on.
    badfile::make(dir, "Textures/piped.bmp", badfile::Kind::Pipe);
    testing::internal::CaptureStderr();
    loadTextures(dir / "Textures", gameOptions);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "is not a PNG.")) << err;
    EXPECT_TRUE(has(err, "error loading:" + (dir / "Textures/broken.bmp"))) << err;
    EXPECT_TRUE(has(err, dir / "Textures/Title.png: is a pipe; not read\n")) << err;
    EXPECT_TRUE(has(err, dir / "Textures/piped.bmp: is a pipe; not read\n")) << err;
    // A pipe is reported on one line only, without a second "error loading" for it.
    EXPECT_FALSE(has(err, "error loading:" + (dir / "Textures/piped.bmp"))) << "one line: " << err;
    EXPECT_EQ(getTexture("Title"), getTexture("dne"));
    EXPECT_EQ(getTexture("piped"), getTexture("dne"));
    EXPECT_EQ(getTexture("rock"), good) << "a picture that fails keeps the earlier one";
    EXPECT_EQ(getTexture("broken"), getTexture("dne"));
    // A non-image entry registers an empty texture under its shortened name.
    ASSERT_TRUE(loadedTextures.count("readme"));
    // readme is a text entry; it is registered under its shortened name as an empty texture, so it
    // is not the dne texture.
    EXPECT_NE(getTexture("readme"), getTexture("dne"));
}

TEST_F(TexturesGLTest, BadCubesAndLayersAreReported)
{
    // Only five of six faces are written, so neither layout can make a cube.
    for (int i = 0; i < 5; ++i) {
        solid("Textures/cubes/half/c" + std::to_string(i) + ".png", 4, 4, 1, 1, 1);
        solid("Textures/cubes/half.c" + std::to_string(i) + ".png", 4, 4, 1, 1, 1);
    }
    solid("Textures/modp/0.png", 4, 4, 10, 0, 0);
    solid("Textures/modp/1.png", 8, 8, 20, 0, 0);  // too big for the 4 × 4 layers
    solid("Textures/modp/3.png", 4, 4, 30, 0, 0);
    // Layer 2 is a pipe and layer 1 is too big, yet the array is still made from the rest.
    badfile::make(dir, "Textures/modp/2.png", badfile::Kind::Pipe);
    GameOptions store;
    store.setInt("TT_SIZE", 4);
    store.setInt("MT_SIZE", 4);
    for (bool glv4 : {true, false}) {
        gameOptions.setBool("GLV4", glv4);
        testing::internal::CaptureStderr();
        loadTextures(dir / "Textures", store);
        const std::string err = testing::internal::GetCapturedStderr();
        // half is registered as 0: there is no dne picture here to fall back on.
        EXPECT_EQ(getTexture("half"), 0u);
        EXPECT_TRUE(has(err, glv4 ? "5 faces do not make whole cube maps" : "cube map incomplete"))
            << err;
        EXPECT_TRUE(has(err, "does not fit layer 1")) << err;
        EXPECT_TRUE(has(err, "modp/2.png: is a pipe; not read\n")) << err;
        EXPECT_NE(getTexture("modp"), 0u);
    }
}
TEST_F(TexturesGLTest, ModuleLayersDrawAsGenerated)
{
    // Draws every layer of "moda" at one texel per pixel, five layers a row,
    // through a program loaded by the shader registry, and compares the
    // picture with the generated files.
    dir.write("Shaders/layers.vert", R"(#version 130
in vec2 in_Position;
in vec3 in_Color;
out vec3 uvl;
void main() { uvl = in_Color; gl_Position = vec4(in_Position, 0.0, 1.0); }
)");
    dir.write("Shaders/layers.frag", R"(#version 130
uniform sampler2DArray alb;
in vec3 uvl;
out vec4 colour;
void main() { colour = texture(alb, uvl); }
)");
    // The pictures come from the run folder; the "Loading:" lines printed on stdout are captured
    // and dropped.
    const std::string textures = std::string(KORV_RUNDIR) + "/Textures";
    testing::internal::CaptureStdout();
    loadTextures(textures, gameOptions);
    testing::internal::GetCapturedStdout();
    loadShaders(dir / "Shaders");
    const GLuint program = getShader("layers");
    ASSERT_NE(program, 0u);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);

    // 20 layers of 128 × 128 in four rows of five give a 640 × 512 target, one texel per pixel.
    constexpr int kLayer = 128, kColumns = 5, kLayers = 20;
    constexpr int width = kLayer * kColumns, height = kLayer * (kLayers / kColumns);
    std::vector<float> vertices;
    for (int layer = 0; layer < kLayers; ++layer) {
        // Clip space spans 2 on each axis. Layer 7 sits in column 2, row 1: x0 = -1 + 2·2/5 = -0.2
        // and y0 = 1 - 2·1/4 = 0.5.
        const float x0 = -1 + 2.f * (layer % kColumns) / kColumns, x1 = x0 + 2.f / kColumns;
        const float y0 = 1 - 2.f * (layer / kColumns) / (kLayers / kColumns);
        const float y1 = y0 - 2.f / (kLayers / kColumns);
        // The top edge takes v = 0, the first row of the picture.
        const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                                     {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        // Each vertex has five floats: x and y for attribute 0, then u, v and the layer for
        // attribute 1, read as the array coordinate.
        for (const auto& c : corners)
            vertices.insert(vertices.end(), {c[0], c[1], c[2], c[3], float(layer)});
    }
    // A vertex array object of our own: the context may be a core one.
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));

    TestFramebuffer fb(width, height);
    glDisable(GL_DEPTH_TEST);  // start-up's state may be left by an earlier test
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    // The sampler reads unit 0, which is where the array is bound next.
    glUniform1i(glGetUniformLocation(program, "alb"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, getTexture("moda"));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 5));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<uint8_t> pixels = fb.read();
    testgl::saveScreenshot("module-layers", width, height, pixels);

    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    // The registry's programs are removed so later tests start with none.
    cleanupShaders();

    for (int layer = 0; layer < kLayers; ++layer) {
        testing::internal::CaptureStdout();
        const auto image = decodePNG(textures + "/moda/" + std::to_string(layer) + ".png");
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(image.has_value());
        int different = 0;
        for (int y = 0; y < kLayer; ++y)
            for (int x = 0; x < kLayer; ++x) {
                // Rows of the decoded file are rowBytes apart, and each pixel is channels bytes
                // wide; only red, green and blue are compared.
                const uint8_t* want = image->pixels.data() + image->rowBytes * y + x * image->channels;
                // Layer n's block starts at row (n / 5) × 128 and column (n % 5) × 128 of the
                // read-back picture.
                const uint8_t* got = pixels.data()
                    + (size_t((layer / kColumns) * kLayer + y) * width + (layer % kColumns) * kLayer + x) * 4;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(want[c]) - int(got[c])) > 2)
                        ++different;
            }
        EXPECT_EQ(different, 0) << "layer " << layer;
    }
}

TEST(GeneratedData, GameLoadsItWithoutErrors)
{
    TempDir dir;
    dir.copyData({"Textures", "Packs"});
    dir.copyStartData();
    dir.settings("FULLSCREEN=2\nMSAA=0\n");
    const ChildResult r = runGame(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::string all = r.out + r.err;
    std::transform(all.begin(), all.end(), all.begin(), [](unsigned char c) { return std::tolower(c); });
    // GLU's text for a clean error flag is "no error".
    for (size_t at; (at = all.find("no error")) != std::string::npos;)
        all.erase(at, 8);
    // Every "no error" has been cut out first, so any "error" left means a real failure in the
    // game's output.
    EXPECT_FALSE(has(all, "error")) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Loading: Textures/dne.png\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Loading: Textures/moda/19.png\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Loading: Textures/modp/19.png\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Exited cleanly\n")) << r.out;
}
