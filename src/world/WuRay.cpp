#include "world/WuRay.h"

#include <algorithm>
#include <cmath>

#include "world/GridIndex.h"
#include "world/World.h"

WuRay::WuRay(glm::vec3 s, glm::vec3 d) : start(s), dir(d)
{
    const glm::vec3 a = glm::abs(d);
    const float m = std::max({a.x, a.y, a.z});
    majorAx = a.x == m ? 0 : (a.y == m ? 1 : 2);
    dir = d * (2.0f / m);
}

bool WuRay::remember(Sector* s)
{
    const int kept = std::min(hitCount, kRecent);
    if (std::find(hits, hits + kept, s) != hits + kept)
        return false;
    hits[hitCount % kRecent] = s;
    ++hitCount;
    return true;
}

Sector* WuRay::getNextSector()
{
    const World* world = theWorld;
    if (!world)
        return nullptr;
    const int minor1 = majorAx == 0 ? 1 : 0;
    const int minor2 = majorAx == 2 ? 1 : 2;
    for (;;) {
        const glm::ivec3 q = cellIndex(start + dir * float(currentMajor));
        const glm::ivec3 s = q / 16;
        const glm::ivec3 local = q % 16;
        glm::ivec3 tried = s;
        if (currentMinor & 1)
            tried[minor1] += local[minor1] > 7 ? 1 : -1;
        if (currentMinor & 2)
            tried[minor2] += local[minor2] > 7 ? 1 : -1;
        if (++currentMinor > 3) {
            currentMinor = 0;
            ++currentMajor;
        }
        if (Sector* sector = world->getSector(tried)) {
            if (remember(sector))
                return sector;
            continue;
        }
        if (s.x < 0 || s.y < 0 || s.z < 0 || s.x > world->getWidth() || s.y > world->getHeight() ||
            s.z > world->getDepth())
            return nullptr;
    }
}
