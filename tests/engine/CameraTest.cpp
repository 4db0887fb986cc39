/*
 * Checks how Camera::moveEye turns the vel request by the angles and moves pos by a distance set
 * by place, pan settings, sprint and dt, and that updateView builds roll, pitch, yaw, then
 * translation. Speeds come from the global gameOptions, so the fixture restores it around each
 * test.
 */
#include "engine/Camera.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameOptions.h"

namespace {

// Puts the settings back after each test.
class CameraMove : public ::testing::Test {
protected:
    // gameOptions is global; the copy taken here is put back in TearDown and before each table
    // case, so a setting from one case never reaches the next.
    void SetUp() override { saved = gameOptions; }
    void TearDown() override { gameOptions = saved; }

    GameOptions saved;
};

// Length of the xz part alone; pointer mode and free look differ only in y.
float horizontal(const glm::vec3& v)
{
    return glm::length(glm::vec2(v.x, v.z));
}

} // namespace

TEST_F(CameraMove, DistancePerTickByPlace)
{
    using enum CamPlace;
    // Sprint doubles the distance in each place; the pan settings scale it by 0.25 per unit, GPAN
    // for battle (2 gives 0.5) and SPAN for studio (3 gives 0.75).
    const struct {
        const char* what;
        CamPlace place;
        bool sprint;
        const char* settings;  // "KEY=value" lines
        // Ticks passed to moveEye; distance is linear in it, 3 ticks giving 3 × 0.425 = 1.275.
        int dt;
        float distance;
    } cases[] = {
        {"battle at the defaults", Battle, false, "", 1, 0.425f},
        {"battle sprinting", Battle, true, "", 1, 0.85f},
        {"battle, three ticks", Battle, false, "", 3, 1.275f},
        {"battle with GPAN 2", Battle, false, "GPAN=2", 1, 0.5f},
        {"map maker", MapMaker, false, "", 1, 2.125f},
        {"map maker sprinting", MapMaker, true, "", 1, 4.25f},
        {"studio at the defaults", Studio, false, "", 1, 0.25f},
        {"studio uses SPAN, not GPAN", Studio, false, "SPAN=3\nGPAN=9", 1, 0.75f},
        {"dt 0 moves nothing", Battle, true, "", 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameOptions = saved;
        std::string lines = c.settings;
        // An empty string still feeds one empty line; "SPAN=3\nGPAN=9" gives "SPAN=3" (end 6, at
        // 7), then "GPAN=9" (end clamped to 13, at 14, loop ends).
        for (size_t at = 0; at <= lines.size();) {
            const size_t end = std::min(lines.find('\n', at), lines.size());
            gameOptions.processINILine(lines.substr(at, end - at));
            at = end + 1;
        }
        Camera cam;
        cam.place = c.place;
        cam.mode = 1;
        cam.vel = {0, 0, 1};
        cam.setSprint(c.sprint);
        cam.moveEye(c.dt);
        EXPECT_NEAR(glm::length(cam.pos), c.distance, 1e-5f);
        EXPECT_FLOAT_EQ(cam.pos.y, 0.0f);
    }
}

TEST_F(CameraMove, PointerModeGlidesHorizontallyAtAnyPitch)
{
    for (float pitch : {-1.5f, -0.3f, 0.0f, 1.0f, 1.570795f}) {
        Camera cam;
        cam.mode = 1;
        cam.angle = {pitch, 0.7f, 0.2f};
        cam.vel = {0, 0, 1};
        cam.moveEye(1);
        EXPECT_FLOAT_EQ(cam.pos.y, 0.0f) << pitch;
        EXPECT_NEAR(horizontal(cam.pos), 0.425f, 1e-5f) << pitch;
    }
}

TEST_F(CameraMove, FreeLookFollowsThePitch)
{
    Camera cam;
    cam.mode = 0;
    cam.angle = {1.0f, 0.0f, 0.0f};
    cam.vel = {0, 0, 1};
    cam.moveEye(1);
    // Pitch 1 rad splits the 0.425 step into sin and cos parts; abs leaves the sign of the
    // vertical part unchecked.
    EXPECT_NEAR(std::abs(cam.pos.y), 0.425f * std::sin(1.0f), 1e-5f);
    EXPECT_NEAR(horizontal(cam.pos), 0.425f * std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(glm::length(cam.pos), 0.425f, 1e-5f);
}

TEST_F(CameraMove, VerticalRequestIsNeverTurned)
{
    for (int mode : {0, 1}) {
        Camera cam;
        cam.mode = mode;
        cam.angle = {0.9f, 1.3f, 0.0f};
        cam.vel = {0, 1, 0};
        // Two ticks give 2 × 0.425 = 0.85 along pos.y alone, whatever the mode or angles.
        cam.moveEye(2);
        EXPECT_NEAR(cam.pos.x, 0.0f, 1e-6f);
        EXPECT_NEAR(cam.pos.y, -0.85f, 1e-5f);  // the eye (-pos) rises
        EXPECT_NEAR(cam.pos.z, 0.0f, 1e-6f);
    }
}

TEST_F(CameraMove, DiagonalMovesAtTheStraightSpeed)
{
    Camera straight, diagonal;
    straight.mode = diagonal.mode = 1;
    straight.vel = {0, 0, 1};
    // A request of length √2 must still travel the 0.425 of a unit one; a nonzero x shows the x
    // part was not dropped.
    diagonal.vel = {1, 0, 1};
    straight.moveEye(1);
    diagonal.moveEye(1);
    EXPECT_NEAR(glm::length(diagonal.pos), glm::length(straight.pos), 1e-5f);
    EXPECT_NE(diagonal.pos.x, 0.0f);
}

TEST_F(CameraMove, YawTurnsTheRequest)
{
    Camera cam;
    cam.mode = 1;
    // Yaw of π/2 turns the +z request onto +x.
    cam.angle = {0, glm::half_pi<float>(), 0};
    cam.vel = {0, 0, 1};
    cam.moveEye(1);
    EXPECT_NEAR(cam.pos.x, 0.425f, 1e-5f);
    EXPECT_NEAR(cam.pos.z, 0.0f, 1e-5f);
}

TEST_F(CameraMove, NoRequestNoMotion)
{
    Camera cam;
    cam.sprint = true;
    cam.moveEye(5);
    EXPECT_EQ(cam.pos, glm::vec3(0.0f));
}

TEST(Camera, StartsStillInFreeLook)
{
    const Camera cam;
    EXPECT_EQ(cam.pos, glm::vec3(0.0f));
    EXPECT_EQ(cam.vel, glm::vec3(0.0f));
    EXPECT_EQ(cam.angle, glm::vec3(0.0f));
    EXPECT_EQ(cam.view, glm::mat4(1.0f));
    EXPECT_EQ(cam.mode, 0);
    EXPECT_FALSE(cam.sprint);
}

TEST(Camera, ViewPutsTheEyeAtTheOrigin)
{
    Camera cam;
    cam.pos = {3, -20, 7.5f};
    cam.angle = {0.4f, -2.1f, 0.3f};
    cam.updateView();
    // The translation by pos is applied first to a point, so -pos lands on the origin before any
    // rotation.
    const glm::vec4 eye = cam.getView() * glm::vec4(-cam.pos, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(eye)), 0.0f, 1e-4f);

    // Roll, then pitch, then yaw, then the translation.
    glm::mat4 expected = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 0, 1));
    expected = glm::rotate(expected, 0.4f, glm::vec3(1, 0, 0));
    expected = glm::rotate(expected, -2.1f, glm::vec3(0, 1, 0));
    expected = glm::translate(expected, cam.pos);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(cam.view[c][r], expected[c][r], 1e-5f);
}
