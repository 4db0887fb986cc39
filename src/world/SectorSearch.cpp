// The searches a unit's tick runs over the sectors around it.
#include "world/Sector.h"

#include <algorithm>
#include <cstdlib>

#include "units/Unit.h"
#include "world/World.h"

void Sector::testInteract(Unit* u, int dt)
{
    // The neighbours' own lists, as they stand now: a list kept from an
    // earlier tick could name a unit deleted since.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                if (const Sector* s = theWorld->getSector(pos + glm::ivec3(dx, dy, dz)))
                    for (Unit* v : s->units)
                        u->interact(v, dt);
}

bool Sector::testAttack(Unit* u, int rings, bool chase)
{
    if (u->getStats().maxRange < 2)
        chase = true;
    // Rings past every edge of the grid hold no sector.
    const glm::ivec3 lo = -pos;
    const glm::ivec3 hi = glm::ivec3(theWorld->getWidth(), theWorld->getHeight(), theWorld->getDepth()) - pos - 1;
    rings = std::min(rings, std::max({-lo.x, -lo.y, -lo.z, hi.x, hi.y, hi.z}));
    const auto offer = [&](int x, int y, int z) {
        if (const Sector* s = theWorld->getSector(pos + glm::ivec3(x, y, z)))
            for (Unit* v : s->units)
                if (u->tryAttack(v, chase))
                    return true;
        return false;
    };
    // Ring r is the shell of the cube of side 2r + 1: the sectors inside it
    // were searched by the smaller rings and turned nothing up, and a unit's
    // refusal changes nothing, so they are not searched again. Only the
    // shell's sectors inside the grid are visited, x outermost, z innermost.
    for (int r = 0; r <= rings; ++r)
        for (int x = std::max(-r, lo.x); x <= std::min(r, hi.x); ++x)
            for (int y = std::max(-r, lo.y); y <= std::min(r, hi.y); ++y) {
                if (std::abs(x) == r || std::abs(y) == r) {
                    for (int z = std::max(-r, lo.z); z <= std::min(r, hi.z); ++z)
                        if (offer(x, y, z))
                            return true;
                } else if ((-r >= lo.z && offer(x, y, -r)) || (r > 0 && r <= hi.z && offer(x, y, r))) {
                    return true;
                }
            }
    return false;
}
