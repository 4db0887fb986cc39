// The texture and shader folders as start-up loads them: the base folders,
// the GL4 or GL3 variants, then the art pack.
#include "engine/Startup.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/GLFixture.h"
#include "support/PngFiles.h"
#include "support/TempDir.h"

namespace {

// A minimal vertex shader; every .vert file holds this text, so only which files exist decides how
// many stages a program has.
const char* const kVertex = "#version 130\nin vec3 in_Position;\n"
                            "void main() { gl_Position = vec4(in_Position, 1.0); }\n";
const char* const kFragment = "#version 130\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

// Tests change GLV4, so SetUp saves the game options; TearDown restores them and empties shaders,
// textures and pack options so the next test starts clean.
class ArtPackGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        saved = gameOptions;
    }
    void TearDown() override
    {
        cleanupShaders();
        unloadTextures();
        gameOptions = saved;
        packOptions.clear();
        glViewport(0, 0, 320, 240);
        // Reading the error clears a pending GL error flag, so later tests' glGetError checks
        // start from GL_NO_ERROR.
        glGetError();
    }

    // Writes a square one-colour PNG with the given red value, creating its folders first.
    void solid(const std::string& rel, int size, uint8_t red)
    {
        std::filesystem::create_directories(std::filesystem::path(dir / rel).parent_path());
        ASSERT_TRUE(writeSolidPNG(dir / rel, size, size, red, 0, 0));
    }

    // The number of shaders attached to the named program: 2 for a vertex and fragment pair, 1 for
    // a vertex shader alone.
    GLint attached(const std::string& program)
    {
        GLint count = -1;
        glGetProgramiv(getShader(program), GL_ATTACHED_SHADERS, &count);
        return count;
    }

    TempDir dir;
    GameOptions saved;
};

GLint firstRed(GLuint texture)
{
    // Room for 64 RGBA pixels; the textures read here are 2 × 2. Pack alignment 1 keeps rows
    // tight.
    std::vector<uint8_t> pixel(4 * 64);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel[0];
}

} // namespace

TEST_F(ArtPackGLTest, StartUpFoldersReplaceInOrder)
{
    solid("Textures/rock.png", 2, 10);
    solid("Textures/sand.png", 2, 20);
    solid("Packs/Davu/Textures/rock.png", 2, 30);
    for (int i = 0; i < 2; ++i)
        solid("Packs/Davu/Textures/modp/" + std::to_string(i) + ".png", 4, 40);
    dir.write("Packs/Davu/pack.ini", "MT_SIZE=4\n");
    dir.write("Shaders/unit.vert", kVertex);
    dir.write("Shaders/unit.frag", kFragment);
    dir.write("Shaders/beam.vert", kVertex);
    dir.write("Shaders/beam.frag", kFragment);
    dir.write("Shaders/GL3/unit.vert", kVertex);
    dir.write("Shaders/GL4/beam.vert", kVertex);
    dir.write("Packs/Davu/Shaders/sel.vert", kVertex);
    dir.write("Packs/Davu/Shaders/sel.frag", kFragment);
    // The loaders use relative folders such as "Textures" and "Packs", which now resolve inside
    // the temporary folder.
    ScopedCwd cwd(dir.path());

    for (bool glv4 : {true, false}) {
        SCOPED_TRACE(glv4 ? "GLV4" : "GL3");
        // Each pass starts empty, so the second pass loads everything again under the other GLV4
        // setting.
        cleanupShaders();
        unloadTextures();
        gameOptions.setBool("GLV4", glv4);

        loadTextures("Textures", gameOptions);
        setupGL();
        // A variant folder replaces the whole base program: under GLV4 beam has only the GL4
        // vertex stage (1), and under GL3 unit has only the GL3 vertex stage (1).
        EXPECT_EQ(attached("unit"), glv4 ? 2 : 1);
        EXPECT_EQ(attached("beam"), glv4 ? 1 : 2);
        EXPECT_EQ(getShader("sel"), 0u);

        // After the pack: rock comes from the pack (red 30), sand keeps the base image (20), and
        // the two 4 × 4 modp images become one array texture of depth 2.
        loadAPack();
        EXPECT_EQ(packOptions.getInt("MT_SIZE", 0), 4);
        EXPECT_EQ(firstRed(getTexture("rock")), 30);
        EXPECT_EQ(firstRed(getTexture("sand")), 20);
        GLint depth = 0, width = 0;
        glBindTexture(GL_TEXTURE_2D_ARRAY, getTexture("modp"));
        glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &depth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(depth, 2);
        EXPECT_EQ(width, 4);
        EXPECT_EQ(attached("sel"), 2);

        shutdownGL();
        // shutdownGL removes the programs, so their names no longer resolve.
        EXPECT_EQ(getShader("unit"), 0u);
    }
}
