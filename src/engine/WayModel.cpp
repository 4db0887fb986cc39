/*
 * Keeps a fixed-size line model on the GPU. The constructor allocates both buffers at full
 * capacity (positions at the origin, colours white), update rewrites only the prefix it will draw,
 * and render draws that prefix. Positions go to attribute 0 and colours to attribute 1; update
 * writes the buffers directly, so no vertex array need be bound for it.
 */
#include "engine/WayModel.h"

#include <algorithm>

namespace {

constexpr GLsizeiptr kBufferBytes = WayModel::kCapacity * sizeof(glm::vec3);

// Called while the vertex array is bound, so the pointer for `slot` records this buffer.
void attachBuffer(GLuint buffer, GLuint slot, const glm::vec3* data)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, kBufferBytes, data, GL_STATIC_DRAW);
    glVertexAttribPointer(slot, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
}

} // namespace

WayModel::WayModel()
{
    std::fill(std::begin(vert), std::end(vert), glm::vec3(0));
    std::fill(std::begin(color), std::end(color), glm::vec3(1));
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, vbo);
    attachBuffer(vbo[0], 0, vert);
    attachBuffer(vbo[1], 1, color);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
}

WayModel::~WayModel()
{
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, vbo);
}

void WayModel::update(const glm::vec3& start, const std::vector<glm::vec4>& waypoints)
{
    // Example: three waypoints give points = 6 and vertices start, w0, w0, w1, w1, w2, with each
    // segment coloured by its end waypoint's code; 49 segments use 98 of the 100 slots.
    const int m = std::min(int(waypoints.size()), kMaxSegments);
    points = 2 * m;
    vert[0] = start;
    for (int i = 0; i < m; ++i) {
        const glm::vec4& w = waypoints[i];
        vert[2 * i + 1] = vert[2 * i + 2] = glm::vec3(w);
        color[2 * i] = color[2 * i + 1] = colorEnum(w.w);
    }
    // Only the drawn vertices go up: two per segment.
    const GLsizeiptr bytes = GLsizeiptr(m) * 2 * sizeof(glm::vec3);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vert);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[1]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, color);
}

void WayModel::render()
{
    if (points == 0)
        return;
    glBindVertexArray(vao);
    glDrawArrays(GL_LINES, 0, points);
}

glm::vec3 WayModel::colorEnum(float code)
{
    if (code == 0)
        return {0, 1, 0};
    if (code == 1)
        return {1, 0, 0};
    if (code == 2)
        return {0, 0, 1};
    if (code == 3)
        return {1, 0, 1};
    if (code == 4)
        return {1, 1, 0};
    return {1, 1, 1};
}
