/*
 * A walk from sector to sector along a ray, over 16-unit sectors. The constructor finds the start
 * sector and, for each axis, the ray length to the first face and between faces. Each step moves
 * along the axis whose face is nearest and subtracts that length from all three axes.
 */
#include "world/LuRay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "world/GridIndex.h"
#include "world/World.h"

LuRay::LuRay(glm::vec3 start, glm::vec3 direction)
{
    const glm::vec3 d = glm::normalize(direction);
    sec = sectorIndex(start);
    const glm::vec3 offset = start - 16.0f * glm::floor(start / 16.0f);
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (!(d[a] != 0.0f) || !std::isfinite(d[a])) {
            dir[a] = 0;
            interval[a] = inf;
            cur[a] = inf;
            continue;
        }
        dir[a] = d[a] > 0.0f ? 1 : -1;
        interval[a] = std::fabs(16.0f / d[a]);
        // With start.x = 35, the offset is 3. With d.x = 0.5, cur is -6 and interval is 32, so cur
        // becomes 26: the 13 units to x = 48, divided by 0.5.
        cur[a] = -offset[a] / d[a];
        if (cur[a] < 0.0f)
            cur[a] += interval[a];
    }
}

glm::ivec3 LuRay::getNextSectorPos()
{
    const float m = std::min({cur.x, cur.y, cur.z});
    if (!std::isfinite(m))
        return sec;
    const int a = cur.x == m ? 0 : (cur.y == m ? 1 : 2);
    cur -= m;
    cur[a] += interval[a];
    sec[a] += dir[a];
    return sec;
}

Sector* LuRay::getNextSector()
{
    const glm::ivec3 next = getNextSectorPos();
    return theWorld ? theWorld->getSector(next) : nullptr;
}
