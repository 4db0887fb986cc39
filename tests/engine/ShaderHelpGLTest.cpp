/*
 * Tests loadShaders, getShader and cleanupShaders. They build GL programs from the shader sources
 * in a folder, group the files by the name before their first dot, and track the programs in
 * shaders and the compiled objects in subShaders. Each test writes its sources into its own
 * TempDir. TearDown calls cleanupShaders so that no programs carry into the next test, then checks
 * that no GL error is left.
 */
#include "engine/ShaderHelp.h"

#include <gtest/gtest.h>

#include "support/GLFixture.h"
#include "support/TempDir.h"

namespace {

// in_Norm and in_Color are both used in the output, so neither is dropped as inactive and their
// bound locations can be queried.
const char* const kVertex = R"(#version 130
in vec3 in_Position;
in vec3 in_Color;
in vec3 in_Norm;
out vec3 colour;
void main() { colour = in_Color + in_Norm; gl_Position = vec4(in_Position, 1.0); }
)";
const char* const kFragment = R"(#version 130
in vec3 colour;
out vec4 fragColour;
void main() { fragColour = vec4(colour, 1.0); }
)";

class ShaderHelpGLTest : public GLTest {
protected:
    void TearDown() override
    {
        cleanupShaders();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    TempDir dir;
};

GLint programValue(GLuint program, GLenum what)
{
    GLint value = -1;
    glGetProgramiv(program, what, &value);
    return value;
}

} // namespace

TEST_F(ShaderHelpGLTest, BuildsProgramsWithFixedAttributeSlots)
{
    dir.write("Shaders/unit.vert", kVertex);
    dir.write("Shaders/unit.frag", kFragment);
    // A file with no extension and a file with no name before its dot are both passed over: one
    // program is registered and nothing is logged.
    dir.write("Shaders/sky", "not a shader");
    dir.write("Shaders/.vert", "hidden");
    testing::internal::CaptureStderr();
    loadShaders(dir / "Shaders");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(shaders.size(), 1u);
    const GLuint unit = getShader("unit");
    ASSERT_NE(unit, 0u);
    EXPECT_EQ(programValue(unit, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(programValue(unit, GL_ATTACHED_SHADERS), 2);
    // The loader binds slots 0, 1 and 3 to these names, so slot 2 goes unused here.
    EXPECT_EQ(glGetAttribLocation(unit, "in_Position"), 0);
    EXPECT_EQ(glGetAttribLocation(unit, "in_Color"), 1);
    EXPECT_EQ(glGetAttribLocation(unit, "in_Norm"), 3);
    EXPECT_EQ(subShaders.size(), 2u);
    EXPECT_EQ(getShader("sky"), 0u);
    EXPECT_EQ(getShader("nothing"), 0u);
}

TEST_F(ShaderHelpGLTest, LaterFoldersReplaceWholePrograms)
{
    dir.write("Shaders/unit.vert", kVertex);
    dir.write("Shaders/unit.frag", kFragment);
    dir.write("Shaders/beam.vert", kVertex);
    dir.write("Shaders/beam.frag", kFragment);
    dir.write("Shaders/GL4/unit.vert", kVertex);
    dir.write("Shaders/GL4/unit.frag", kFragment);
    dir.write("Shaders/GL4/unit.frag.old", kFragment);  // a second main: the link fails
    loadShaders(dir / "Shaders");
    const GLuint first = getShader("unit");
    const GLuint beam = getShader("beam");

    testing::internal::CaptureStderr();
    // Loading the second folder replaces "unit" as a whole: the old program is deleted and "beam"
    // is left as it was. unit.frag.old groups under "unit", so three shaders are attached and the
    // link fails.
    loadShaders(dir / "Shaders/GL4");
    const std::string err = testing::internal::GetCapturedStderr();

    const GLuint second = getShader("unit");
    EXPECT_NE(second, first);
    EXPECT_FALSE(glIsProgram(first)) << "the replaced program is deleted";
    EXPECT_EQ(getShader("beam"), beam);
    EXPECT_EQ(programValue(second, GL_ATTACHED_SHADERS), 3);
    EXPECT_EQ(programValue(second, GL_LINK_STATUS), GL_FALSE);
    EXPECT_NE(err.find("error"), std::string::npos) << "the failed link is logged: " << err;
}

TEST_F(ShaderHelpGLTest, ReportsCompileFailuresAndStrayFiles)
{
    // bad.vert compiles with an error but still counts in subShaders. notes.txt registers a
    // program "notes" with nothing attached.
    dir.write("Shaders/bad.vert", "#version 130\nvoid main() { this is not glsl }\n");
    dir.write("Shaders/notes.txt", "a text file beside the sources");
    testing::internal::CaptureStderr();
    loadShaders(dir / "Shaders");
    // A missing folder is logged with one "Could not open" line.
    loadShaders(dir / "NoSuchFolder");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("error"), std::string::npos) << err;
    // Each log names where it came from.
    EXPECT_NE(err.find((dir / "Shaders/bad.vert") + ": "), std::string::npos) << err;
    EXPECT_NE(err.find("program bad of " + (dir / "Shaders") + ": "), std::string::npos) << err;
    EXPECT_NE(err.find("Could not open " + (dir / "NoSuchFolder") + " Folder!\n"), std::string::npos);
    // Both stay registered, unlinked; the text file compiled nothing.
    ASSERT_NE(getShader("bad"), 0u);
    ASSERT_NE(getShader("notes"), 0u);
    EXPECT_EQ(programValue(getShader("bad"), GL_LINK_STATUS), GL_FALSE);
    EXPECT_EQ(programValue(getShader("notes"), GL_ATTACHED_SHADERS), 0);
    EXPECT_EQ(subShaders.size(), 1u);
}

TEST_F(ShaderHelpGLTest, CleanupDeletesEverything)
{
    dir.write("Shaders/unit.vert", kVertex);
    dir.write("Shaders/unit.frag", kFragment);
    loadShaders(dir / "Shaders");
    const GLuint program = getShader("unit");
    // The object names are copied first so they can be checked after cleanupShaders.
    const std::vector<GLuint> objects = subShaders;
    cleanupShaders();
    EXPECT_FALSE(glIsProgram(program));
    for (GLuint shader : objects)
        EXPECT_FALSE(glIsShader(shader));
    // After cleanup, every lookup gives 0 again.
    EXPECT_EQ(getShader("unit"), 0u);
}
