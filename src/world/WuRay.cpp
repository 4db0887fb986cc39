/*
 * Steps a picking ray through the world's sector grid. The constructor rescales the direction so
 * that each major step moves two units along the dominant axis. enterGrid can skip ahead to the
 * first step inside the grid box, and getNextSector then walks step by step. At each step it tries
 * the point's own sector and the neighbours across the nearer faces of the two minor axes. Every
 * sector it finds passes through remember, a ring of the last kRecent yielded, which drops
 * repeats. All three methods read theWorld for the grid size and the sectors.
 */
#include "world/WuRay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "world/GridIndex.h"
#include "world/World.h"

WuRay::WuRay(glm::vec3 s, glm::vec3 d) : start(s), dir(d)
{
    const glm::vec3 a = glm::abs(d);
    const float m = std::max({a.x, a.y, a.z});
    majorAx = a.x == m ? 0 : (a.y == m ? 1 : 2);
    // Ties pick x before y before z. For example, d = (3,-6,1) gives m = 6 and majorAx 1, and dir
    // becomes (1,-2,0.33).
    dir = d * (2.0f / m);
}

bool WuRay::remember(Sector* s)
{
    // Only the filled slots are searched. The write index hitCount % kRecent overwrites the oldest
    // entry once the ring is full.
    const int kept = std::min(hitCount, kRecent);
    if (std::find(hits, hits + kept, s) != hits + kept)
        return false;
    hits[hitCount % kRecent] = s;
    ++hitCount;
    return true;
}

bool WuRay::insideGrid(int k) const
{
    const World* world = theWorld;
    // The bounds are inclusive of width, height and depth, which lets points one layer beyond the
    // far faces count as inside.
    const glm::ivec3 s = cellIndex(start + dir * float(k)) / 16;
    return s.x >= 0 && s.y >= 0 && s.z >= 0 && s.x <= world->getWidth() && s.y <= world->getHeight() &&
           s.z <= world->getDepth();
}

bool WuRay::enterGrid()
{
    const World* world = theWorld;
    if (!world)
        return false;
    // The box in world coordinates: a point p lies in sector layer
    // trunc(trunc(p) / 16), which is within 0..size for -16 < p < 16 (size + 1).
    const glm::vec3 size(world->getWidth(), world->getHeight(), world->getDepth());
    float enter = 0.0f, leave = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        const float lo = -16.0f, hi = 16.0f * (size[a] + 1.0f);
        // A ray parallel to this axis either stays within the slab for its whole length or never
        // enters it.
        if (dir[a] == 0.0f) {
            if (start[a] <= lo || start[a] >= hi)
                return false;
            continue;
        }
        float t0 = (lo - start[a]) / dir[a], t1 = (hi - start[a]) / dir[a];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // A NaN enter fails the first test. Entries more than a million steps away are treated as
    // never reached.
    if (!(enter <= leave) || !std::isfinite(enter) || enter > 1.0e6f)
        return false;
    // The float slab test can be off by a step at the faces: settle on the
    // first step whose point the sector walk itself finds inside.
    int k = std::max(0, int(std::floor(enter)) - 1);
    const int last = int(std::ceil(std::min(leave, 1.0e6f))) + 1;
    while (k <= last && !insideGrid(k))
        ++k;
    if (k > last)
        return false;
    // The ray only moves forward: a ray already past the entry point keeps its current step and
    // minor index.
    if (k > currentMajor) {
        currentMajor = k;
        currentMinor = 0;
    }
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
        // Bit 1 of currentMinor tries the neighbour on minor1 and bit 2 the neighbour on minor2,
        // each toward the nearer face. For example, local 12 steps +1 and local 3 steps -1.
        if (currentMinor & 1)
            tried[minor1] += local[minor1] > 7 ? 1 : -1;
        if (currentMinor & 2)
            tried[minor2] += local[minor2] > 7 ? 1 : -1;
        // After the four tries at a step, the ray moves to the next major step.
        if (++currentMinor > 3) {
            currentMinor = 0;
            ++currentMajor;
        }
        if (Sector* sector = world->getSector(tried)) {
            if (remember(sector))
                return sector;
            // A sector already yielded is skipped, and the walk continues.
            continue;
        }
        // A missing sector ends the walk only when the point lies outside the grid box; gaps
        // inside the grid are stepped over.
        if (s.x < 0 || s.y < 0 || s.z < 0 || s.x > world->getWidth() || s.y > world->getHeight() ||
            s.z > world->getDepth())
            return nullptr;
    }
}
