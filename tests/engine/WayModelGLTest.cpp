/*
 * Tests the waypoint line model. update takes the unit's position and a list of waypoints, each a
 * position plus an order code, and fills two buffers with one line segment per waypoint: positions
 * in the first and colours in the second. render draws the getPoints vertices as lines. The
 * helpers read the buffers back at full capacity and count the primitives a draw produces.
 */
#include "engine/WayModel.h"

#include <gtest/gtest.h>

#include "support/GLFixture.h"
#include "support/MeshView.h"

namespace {

class WayModelGL : public GLTest {};

std::vector<glm::vec3> points(GLuint buffer)
{
    // Reading the full capacity, not just getPoints, lets tests see slots that update left alone.
    return testgl::readBuffer<glm::vec3>(buffer, WayModel::kCapacity);
}

GLuint linesDrawn(WayModel& way)
{
    const GLuint count = meshview::primitivesGenerated([&] { way.render(); });
    // render leaves its vertex array bound, and this unbinds it for later checks.
    glBindVertexArray(0);
    return count;
}

} // namespace

TEST(WayModel, ColoursByOrderKind)
{
    const struct { float code; glm::vec3 colour; } cases[] = {
        {0, {0, 1, 0}}, {1, {1, 0, 0}}, {2, {0, 0, 1}}, {3, {1, 0, 1}},
        {4, {1, 1, 0}}, {2.5f, {1, 1, 1}}, {7, {1, 1, 1}}, {-1, {1, 1, 1}},
    };
    // Codes 0 to 4 pick a colour; any other value, including 2.5 and negatives, gives white.
    for (const auto& c : cases)
        EXPECT_EQ(WayModel::colorEnum(c.code), c.colour) << c.code;
}

TEST_F(WayModelGL, SegmentsRunFromTheUnitThroughEachWaypoint)
{
    WayModel way;
    EXPECT_EQ(points(way.getVBO()[1])[0], glm::vec3(1));  // white until updated
    TestFramebuffer fb(32, 32);
    meshview::use(false);

    // With no waypoints there are no vertices and nothing is drawn.
    way.update({1, 2, 3}, {});
    EXPECT_EQ(way.getPoints(), 0);
    EXPECT_EQ(linesDrawn(way), 0u);

    // One waypoint gives one segment from the unit to it, with both ends red for code 1.
    way.update({1, 2, 3}, {{4, 5, 6, 1}});
    EXPECT_EQ(way.getPoints(), 2);
    std::vector<glm::vec3> v = points(way.getVBO()[0]), c = points(way.getVBO()[1]);
    EXPECT_EQ(v[0], glm::vec3(1, 2, 3));
    EXPECT_EQ(v[1], glm::vec3(4, 5, 6));
    EXPECT_EQ(c[0], glm::vec3(1, 0, 0));
    EXPECT_EQ(c[1], glm::vec3(1, 0, 0));
    EXPECT_EQ(linesDrawn(way), 1u);

    // Segments run from the unit to the first waypoint, then from the first to the second. Each
    // segment takes the colour of the waypoint it ends at: green for code 0, then yellow for code
    // 4.
    way.update({0, 0, 0}, {{1, 0, 0, 0}, {1, 1, 0, 4}});
    v = points(way.getVBO()[0]);
    c = points(way.getVBO()[1]);
    EXPECT_EQ(v[2], glm::vec3(1, 0, 0));
    EXPECT_EQ(v[3], glm::vec3(1, 1, 0));
    EXPECT_EQ(c[1], glm::vec3(0, 1, 0));
    EXPECT_EQ(c[2], glm::vec3(1, 1, 0));
    EXPECT_EQ(c[3], glm::vec3(1, 1, 0));
    EXPECT_EQ(linesDrawn(way), 2u);
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WayModelGL, ShowsAtMost49SegmentsAndUploadsOnlyThose)
{
    WayModel way;
    std::vector<glm::vec4> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({float(i + 1), 0, 0, 2});
    way.update({0, 0, 0}, many);
    // 60 waypoints are cut to 49 segments, giving 98 vertices.
    EXPECT_EQ(way.getPoints(), 98);

    // 98 vertices (1176 bytes) went up in each buffer; the last two slots
    // keep what the constructor put there.
    const std::vector<glm::vec3> v = points(way.getVBO()[0]), c = points(way.getVBO()[1]);
    EXPECT_EQ(v[97], glm::vec3(49, 0, 0));
    EXPECT_EQ(c[97], glm::vec3(0, 0, 1));
    // Slots 98 and 99 keep the constructor's contents: positions of zero and white colours.
    EXPECT_EQ(v[98], glm::vec3(0));
    EXPECT_EQ(v[99], glm::vec3(0));
    EXPECT_EQ(c[98], glm::vec3(1));
    EXPECT_EQ(c[99], glm::vec3(1));

    TestFramebuffer fb(32, 32);
    meshview::use(false);
    EXPECT_EQ(linesDrawn(way), 49u);
    glUseProgram(0);
}
