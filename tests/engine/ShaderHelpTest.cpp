/*
 * Tests for shader file helpers: grouping directory entries by their base name, and choosing a GL
 * stage from the parts of a file name.
 */
#include "engine/ShaderHelp.h"

#include <gtest/gtest.h>

TEST(ShaderHelp, GroupsFilesByBaseName)
{
    // Only names with a non-empty stem before a dot form groups. '.', '..', 'sky' and '.vert' drop
    // out, while 'notes.txt' still makes a 'notes' group. 'unit.frag.old' joins 'unit', the text
    // before its first dot.
    const std::vector<std::string> entries = {".", "..", "unit.vert", "sky", ".vert", "unit.frag",
                                              "beam.vert", "unit.frag.old", "beam.frag", "notes.txt"};
    const std::vector<ShaderGroup> groups = groupShaderFiles(entries);
    // Groups come back sorted by name, and each group's files keep the order of the input.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].name, "beam");
    EXPECT_EQ(groups[0].files, (std::vector<std::string>{"beam.vert", "beam.frag"}));
    EXPECT_EQ(groups[1].name, "notes");
    EXPECT_EQ(groups[2].name, "unit");
    EXPECT_EQ(groups[2].files, (std::vector<std::string>{"unit.vert", "unit.frag", "unit.frag.old"}));
}

TEST(ShaderHelp, StageComesFromTheFirstMatchingPart)
{
    const struct {
        const char* file;
        GLenum stage;
    } cases[] = {
        {"unit.vert", GL_VERTEX_SHADER},
        {"unit.frag", GL_FRAGMENT_SHADER},
        {"unit.frag.old", GL_FRAGMENT_SHADER},
        {"part.geom", GL_GEOMETRY_SHADER},
        {"terrain.tess", GL_TESS_CONTROL_SHADER},
        {"terrain.eval", GL_TESS_EVALUATION_SHADER},
        {"vertigo.frag", GL_VERTEX_SHADER},  // "vert" is tested first
        {"notes.txt", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shaderStage(c.file), c.stage) << c.file;
}
