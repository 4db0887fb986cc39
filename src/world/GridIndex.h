#pragma once

#include <cmath>

#include <glm/glm.hpp>

// Index on an axis that no grid holds: what a coordinate that is not a
// number, infinite or beyond +-2^30 turns into. Far enough from zero that
// adding a neighbour offset neither overflows nor lands inside a grid.
inline constexpr int kOffGrid = -(1 << 30);

// The one conversion of a world coordinate to an integer index: truncation
// toward zero, or kOffGrid for a value an int cannot hold.
inline int gridInt(float v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 1073741824.0f)
        return kOffGrid;
    return static_cast<int>(v);
}

// The sector holding a world point: each coordinate divided by 16 and
// truncated toward zero, so -0.5 lies in sector 0.
inline glm::ivec3 sectorIndex(glm::vec3 p)
{
    return glm::ivec3(gridInt(p.x / 16.0f), gridInt(p.y / 16.0f), gridInt(p.z / 16.0f));
}

// The middle of a sector, in world coordinates.
inline glm::vec3 sectorCentre(glm::ivec3 sector)
{
    return glm::vec3(sector) * 16.0f + glm::vec3(8.0f);
}

// The integer cell of a world point (each coordinate truncated toward zero).
inline glm::ivec3 cellIndex(glm::vec3 p)
{
    return glm::ivec3(gridInt(p.x), gridInt(p.y), gridInt(p.z));
}

// The cell of a world point within its sector, -15..15: the cell index
// modulo 16 with the sign of the dividend. An off-grid coordinate gives 0.
inline glm::ivec3 getLocalPos(glm::vec3 p)
{
    return cellIndex(p) % 16;
}

// How far a point is lifted off the face of a terrain hit (face code in w:
// +-1 across x, +-2 across y, +-4 across z, the sign the side): `offset`
// along that axis, away from the face; zero for any other code, and w 0.
inline glm::vec4 faceOffset(glm::vec4 hit, float offset)
{
    const int w = gridInt(hit.w);
    const float sign = w < 0 ? -1.0f : 1.0f;
    switch (w < 0 ? -w : w) {
    case 1: return glm::vec4(offset * sign, 0.0f, 0.0f, 0.0f);
    case 2: return glm::vec4(0.0f, offset * sign, 0.0f, 0.0f);
    case 4: return glm::vec4(0.0f, 0.0f, offset * sign, 0.0f);
    default: return glm::vec4(0.0f);
    }
}
