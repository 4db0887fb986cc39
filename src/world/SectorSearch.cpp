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
    // Past the grid's longest side a ring holds no sector: a weapon of any
    // reach searches the world once at most.
    rings = std::min(rings, std::max({theWorld->getWidth(), theWorld->getHeight(), theWorld->getDepth()}));
    // Ring r is the shell of the cube of side 2r + 1: the sectors inside it
    // were searched by the smaller rings and turned nothing up, and a unit's
    // refusal changes nothing, so they are not searched again.
    for (int r = 0; r <= rings; ++r)
        for (int x = -r; x <= r; ++x)
            for (int y = -r; y <= r; ++y)
                for (int z = -r; z <= r; ++z) {
                    if (std::max({std::abs(x), std::abs(y), std::abs(z)}) != r)
                        continue;
                    if (const Sector* s = theWorld->getSector(pos + glm::ivec3(x, y, z)))
                        for (Unit* v : s->units)
                            if (u->tryAttack(v, chase))
                                return true;
                }
    return false;
}
