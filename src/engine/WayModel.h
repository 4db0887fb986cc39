#pragma once

#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

/**
 * The queued path of a selected unit as coloured line segments: unit to first
 * waypoint, then waypoint to waypoint, each segment in the colour of the order
 * kind that leads to its end. One object is reused for every selected unit;
 * its two 1200-byte buffers are made once and rewritten in place.
 * Main thread only.
 */
class WayModel {
public:
    // At most 49 segments are shown, from a capacity of 100 vertices.
    static constexpr int kCapacity = 100;
    static constexpr int kMaxSegments = 49;

    WayModel();
    ~WayModel();
    WayModel(const WayModel&) = delete;
    WayModel& operator=(const WayModel&) = delete;

    // Rebuilds the segments from the unit's position along its waypoints
    // (x, y, z a position, w the order-kind code); waypoints past the 49th
    // are not shown.
    void update(const glm::vec3& start, const std::vector<glm::vec4>& waypoints);
    // Draws the segments as GL_LINES with the caller's program; nothing when
    // there are none. The vertex array stays bound.
    void render();

    // The colour of an order-kind code: 0 move green, 1 attack-move red,
    // 2 follow blue, 3 proximity move magenta, 4 ability target yellow,
    // anything else white.
    static glm::vec3 colorEnum(float code);

    int getPoints() const { return points; }
    GLuint getVAO() const { return vao; }
    const GLuint* getVBO() const { return vbo; }

private:
    GLuint vao = 0;
    GLuint vbo[2] = {0, 0};
    glm::vec3 vert[kCapacity];
    glm::vec3 color[kCapacity];
    int points = 0;
};
