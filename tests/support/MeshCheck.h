#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/Model.h"

// Reading a generated mesh back in tests: vertex i's position, attribute and
// normal, and the checks every module mesh must pass.
namespace meshcheck {

inline glm::vec3 at(const std::vector<float>& a, int i)
{
    return {a[3 * i], a[3 * i + 1], a[3 * i + 2]};
}

inline glm::vec3 position(const Model& m, int i) { return at(m.vertices(), i); }
inline glm::vec3 attribute(const Model& m, int i) { return at(m.colors(), i); }
inline glm::vec3 normal(const Model& m, int i) { return at(m.normals(), i); }

// The enclosed volume of a closed triangle mesh wound so that the
// (p1 - p0) x (p0 - p2) rule points outwards; a hole, a flipped triangle or a
// stray one changes it.
inline float volume(const Model& m)
{
    float v = 0;
    for (int i = 0; i + 2 < m.getPrimNum(); i += 3) {
        const glm::vec3 p0 = position(m, i), p1 = position(m, i + 1), p2 = position(m, i + 2);
        v += glm::dot(p0, glm::cross(p1 - p0, p0 - p2)) / 6.0f;
    }
    return v;
}

// The mean of all positions: inside a convex closed mesh.
inline glm::vec3 centroid(const Model& m)
{
    glm::vec3 c(0);
    for (int i = 0; i < m.getPrimNum(); ++i)
        c += position(m, i);
    return c / float(m.getPrimNum());
}

// Every position inside the unit cell, to within 0.00001.
inline bool insideUnitCell(const Model& m)
{
    for (int i = 0; i < m.getPrimNum(); ++i) {
        const glm::vec3 p = position(m, i);
        for (int k = 0; k < 3; ++k)
            if (p[k] < -1e-5f || p[k] > 1 + 1e-5f)
                return false;
    }
    return true;
}

} // namespace meshcheck
