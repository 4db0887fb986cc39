/*
 * Two line tests for the octree's ray query. intersectTest clips a line against each pair of axis
 * faces of a cube and keeps the face with the smallest parameter. testCell keeps the nearest
 * candidate corner that lies ahead along the direction.
 */
#include "units/Octree.h"

#include <cmath>

int intersectTest(glm::vec3 p, glm::vec3 d, glm::vec3 m, float h)
{
    // A crossing at t of 1000 or more is never taken. When no candidate passes, face stays 0.
    float tmin = 1000.0f;
    int face = 0;
    static constexpr int kCode[3] = {1, 2, 4};
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.0f)
            continue;
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        // ts[0] is the crossing with the upper face (m + h) and gives the positive code, ts[1] the
        // lower face and the negative one. Example: p = (0,0,-5), d = (0,0,1), m = 0, h = 1 gives
        // t = 6 and t = 4; t = 4 lands at q = (0,0,-1), which is inside the face, so the result is
        // -4.
        const float ts[2] = {(m[a] + h - p[a]) / d[a], (m[a] - h - p[a]) / d[a]};
        for (int k = 0; k < 2; ++k) {
            const float t = ts[k];
            const glm::vec3 q = p + d * t - m;
            if (std::fabs(q[b]) < h && std::fabs(q[c]) < h && t < tmin) {
                tmin = t;
                face = k == 0 ? kCode[a] : -kCode[a];
            }
        }
    }
    return face;
}

void testCell(glm::vec4& best, float& bestDist, glm::vec4 r, glm::vec3 pos, glm::vec3 dir)
{
    if (r == glm::vec4(0.0f))
        return;
    const glm::vec3 to = glm::vec3(r) - pos;
    const float dist = glm::length(to);
    // Written as a negated less-than, so a NaN distance is rejected as well.
    if (!(dist < bestDist))
        return;
    // A corner at the origin itself has no direction and never wins.
    if (dist == 0.0f || glm::dot(to / dist, glm::normalize(dir)) <= 0.0f)
        return;
    best = r;
    bestDist = dist;
}
