#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace testgl {

// Pixels of an RGBA picture whose colour lies within `tolerance` of `want`
// on every channel.
inline int countNear(const std::vector<uint8_t>& rgba, glm::vec3 want, float tolerance)
{
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (glm::all(glm::lessThanEqual(glm::abs(glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) - want),
                                        glm::vec3(tolerance))))
            ++n;
    return n;
}

} // namespace testgl
