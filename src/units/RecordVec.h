#pragma once

#include <cmath>

#include <glm/glm.hpp>

#include "engine/ByteStream.h"

// A point or a direction in the unit and order records: three floats in
// order x, y, z. Nothing read is trusted until `allFinite` has passed it.

inline void writeVec(ByteWriter& out, glm::vec3 v)
{
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
}

inline glm::vec3 readVec(ByteReader& in)
{
    const float x = in.f32();
    const float y = in.f32();
    const float z = in.f32();
    return {x, y, z};
}

inline bool allFinite(glm::vec3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
