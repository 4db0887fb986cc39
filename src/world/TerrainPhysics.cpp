// Units against the terrain: fall, climb a step, slide off a wall, or rest.
#include "world/Sector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/GridIndex.h"
#include "world/World.h"

namespace {
constexpr float kMargin = 0.5f;       // added to the design's half-extents
constexpr float kStepHeight = 1.1f;   // how far above the unit's bottom a block may start and be climbed
const glm::vec3 kNoBlock(-1.0f);
}

bool Sector::applyTerrainPhysics(int dt, Unit* u)
{
    // A fall goes a tick at a time, the terrain looked for again after each
    // in the sector the unit has come to: a frame of several ticks drops a
    // unit exactly as far as as many frames of one tick would, and never
    // past the first block under it. The frame's first ticks, while the
    // countdown still held the unit, drop nothing; what the terrain does to
    // a unit that comes to touch a block takes the ticks that are left. A
    // loop, not a call per tick: a frame may hold any number of ticks.
    for (Sector* s = this;;) {
        const Contact contact = s->meetTerrain(dt, u);
        if (contact != Contact::None)
            return contact == Contact::Moved;
        if (u->canFly()) {
            u->support();
            return false;
        }
        const int left = int(std::min(int64_t(dt), 1 - int64_t(u->getFallCD())));
        if (left <= 0)
            return true;
        u->fallTick(left - 1);
        if (left == 1)
            return true;
        if (theWorld)
            s = theWorld->sectorAt(u->getPos());
        if (!s)
            return true;
        dt = left - 1;
    }
}

Sector::Contact Sector::meetTerrain(int dt, Unit* u) const
{
    const glm::vec3 q = u->getPos();
    const glm::ivec3 local = cellIndex(q) % 16;
    const BluePrint* print = u->getPrint();
    const float r = (print ? print->getFlatRadius() : 0.0f) + kMargin;
    const float h = (print ? print->getHeight() : 0.0f) + kMargin;
    const glm::vec3 half(r, h, r);

    glm::vec3 best = kNoBlock, bestOff(0.0f);
    const glm::ivec3 side(local.x > 7 ? 1 : -1, local.y > 7 ? 1 : -1, local.z > 7 ? 1 : -1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                // The query's own first test, taken here from the sector's
                // cell: most of the eight sectors lie outside the box and
                // are not looked at.
                const glm::ivec3 cell = pos + side * glm::ivec3(i, j, k);
                const glm::vec3 off = glm::vec3(cell) * 16.0f;
                const glm::vec3 corner = q - half - off, extent = 2.0f * half;
                const glm::vec3 far = corner + extent;
                if (corner.x > 16 || corner.y > 16 || corner.z > 16 || far.x < 0 || far.y < 0 || far.z < 0)
                    continue;
                const Sector* s = theWorld ? theWorld->getSector(cell) : (i | j | k ? nullptr : this);
                if (!s)
                    continue;
                const glm::vec3 hit = s->highestTouching(corner, extent);
                if (hit != kNoBlock && hit.y + off.y > best.y + bestOff.y) {
                    best = hit;
                    bestOff = off;
                }
            }
    if (best == kNoBlock)
        return Contact::None;
    const glm::vec3 cell = best + bestOff;
    const float d = q.y - cell.y;
    if (d > h - kStepHeight && d < h) {
        u->push(2 * dt, q + glm::vec3(0.0f, 3.0f, 0.0f));
        u->support();
        return Contact::Moved;
    }
    if (d < h - kStepHeight) {
        u->push(2 * dt, q - (cell - q));
        return Contact::Moved;
    }
    u->support();
    return Contact::Rests;
}

bool World::hasGroundBelow(glm::vec3 p, float depth) const
{
    // Cells are found by rounding down: a point just left of x = 0 lies off
    // the grid, not in its first column.
    const int x = gridInt(std::floor(p.x)), z = gridInt(std::floor(p.z));
    const int top = gridInt(std::floor(p.y));
    if (x < 0 || z < 0 || top == kOffGrid || !(depth >= 0))
        return false;
    const int bottom = std::max(0, gridInt(std::floor(std::max(p.y - depth, -1.0f))));
    for (int y = std::min(top, 16 * height - 1); y >= bottom; --y)
        if (const Sector* s = getSector(x / 16, y / 16, z / 16); s && s->hasBlock(x % 16, y % 16, z % 16))
            return true;
    return false;
}

bool World::holdsPoint(glm::vec3 p) const
{
    // NaN fails every comparison and lies outside.
    return p.x >= 0.0f && p.y >= 0.0f && p.z >= 0.0f && p.x < 16.0f * float(gridW) && p.y < 16.0f * float(gridH) &&
           p.z < 16.0f * float(gridD);
}

float World::restDepth(float unitHeight)
{
    return unitHeight + kMargin + kStepHeight + 1.0f;
}
