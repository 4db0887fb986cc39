/*
 * Checks readPly, which turns the text of an ASCII PLY file into a model, or into a null pointer
 * plus one stderr line that starts with the path it was given. ply() builds each file from a fixed
 * header, the element counts under test and a body, so every case shares the x, y and z property
 * lines. The first test traces a triangle and a quad through to positions, colours and indices.
 * The second feeds malformed files and checks for the null result and the single message.
 */
#include "engine/PlyReader.h"

#include <gtest/gtest.h>

namespace {

const char* kHeader = "ply\nformat ascii 1.0\ncomment made by hand\n";

std::string ply(const std::string& counts, const std::string& body)
{
    return std::string(kHeader) + counts +
           "property float x\nproperty float y\nproperty float z\nend_header\n" + body;
}

// These are the four corners of the unit square with colours red, green, blue and 51 102 153; the
// last divides by 255 to 0.2, 0.4 and 0.6.
const std::string kVertices = "0 0 0 0 0 1 255 0 0\n"
                              "1 0 0 0 0 1 0 255 0\n"
                              "1 1 0 0 0 1 0 0 255\n"
                              "0 1 0 0 0 1 51 102 153\n";

} // namespace

TEST(PlyReader, ReadsTrianglesAndSplitsQuads)
{
    // Each vertex line carries nine numbers although the header names only x, y and z. The middle
    // three are not reported as normals (hasNormals is false), and the last three are 0–255
    // colours.
    const auto tri = readPly(ply("element vertex 3\nelement face 1\n",
                                 "0 0 0 0 0 1 255 0 0\n1 0 0 0 0 1 0 255 0\n"
                                 "1 1 0 0 0 1 0 0 255\n3 0 1 2\n"),
                             "tri.ply");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->getPrimNum(), 3);
    EXPECT_EQ(tri->getVertexSize(), 9);
    EXPECT_EQ(tri->getColorSize(), 9);
    EXPECT_EQ(tri->getElementSize(), 3);
    EXPECT_EQ(tri->getMode(), GLenum(GL_TRIANGLES));
    EXPECT_FALSE(tri->hasNormals());
    // Index 3 is the x of vertex 1, and colour index 4 is the green of vertex 1: 255 scaled to
    // 1.0.
    EXPECT_EQ(tri->vertices()[3], 1.0f);
    EXPECT_EQ(tri->colors()[0], 1.0f);
    EXPECT_EQ(tri->colors()[4], 1.0f);

    // The counts use CRLF line endings. The quad face 0 1 2 3 is split as a fan into 0 1 2 and 0 2
    // 3.
    const auto quad = readPly(ply("element vertex 4\r\nelement face 2\r\n",
                                  kVertices + "4 0 1 2 3\n5\n"),
                              "quad.ply");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->indices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Colour index 9 is the red of vertex 3 (51/255 = 0.2), and index 11 is its blue (153/255 =
    // 0.6).
    EXPECT_FLOAT_EQ(quad->colors()[9], 0.2f);
    EXPECT_FLOAT_EQ(quad->colors()[11], 0.6f);
}

// The body is cut at the fourth vertex, leaving three, so index 3 is out of range. For "ends in a
// vertex", 50 characters cover two 20-character lines and 10 characters of vertex 2. A count too
// large to parse is reported with the same number as the too-many case.
TEST(PlyReader, RefusesBadFilesWithOneMessage)
{
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"index out of range", ply("element vertex 3\nelement face 1\n",
                                   kVertices.substr(0, kVertices.rfind("0 1 0")) + "3 0 1 3\n"),
         "face 0 names vertex 3 of 3"},
        {"negative index", ply("element vertex 4\nelement face 1\n", kVertices + "3 0 -1 2\n"),
         "face 0 names vertex -1 of 4"},
        {"no vertices", ply("element vertex 0\nelement face 0\n", ""), "vertex count 0"},
        {"no vertex element", ply("element face 0\n", ""), "vertex count 0"},
        {"too many vertices", ply("element vertex 65537\n", kVertices), "vertex count 65537"},
        {"huge vertex count", ply("element vertex 99999999999999999999\n", kVertices),
         "vertex count 65537"},
        {"ends in a vertex", ply("element vertex 4\nelement face 1\n", kVertices.substr(0, 50)),
         "ends inside vertex 2"},
        {"ends in a face", ply("element vertex 4\nelement face 2\n", kVertices + "4 0 1 2 3\n3 0 1"),
         "ends inside face 1"},
        {"ends in the header", std::string(kHeader) + "element vertex 4\n", "ends inside its header"},
        {"not a number", ply("element vertex 4\n", "0 0 zero 0 0 1 255 0 0\n"),
         "bad number in vertex 0"},
        {"not a PLY file", "solid cube\n", "not a PLY file"},
        {"empty file", "", "not a PLY file"},
    };
    // Every case must yield no model and exactly one stderr line that begins with the path and a
    // colon and contains the expected text.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const auto model = readPly(c.text, "Models/bad.ply");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(model, nullptr) << c.name;
        EXPECT_EQ(err.find("Models/bad.ply: "), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    }
}
