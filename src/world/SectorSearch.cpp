// The searches a unit's tick runs over the sectors around it.
#include "world/Sector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/World.h"

void Sector::testInteract(Unit* u, int dt)
{
    // `interact` does nothing for a unit without a design.
    const BluePrint* print = u->getPrint();
    if (!print)
        return;
    const float flat = print->getFlatRadius();
    const float height = print->getHeight();
    // The scan reads the spots beside each list and hands `interact` only
    // the units it finds overlapping, with a little room to spare: the
    // push makes the exact test itself. The neighbours' own lists, as they
    // stand now: a list kept from an earlier tick could name a unit deleted
    // since.
    constexpr float kSlack = 1.001f;
    glm::vec3 p = u->getPos();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const Sector* s = theWorld->getSector(pos + glm::ivec3(dx, dy, dz));
                if (!s || s->units.empty())
                    continue;
                // A whole sector out of reach of the unit is passed over.
                const glm::vec3 gap = glm::max(glm::max(s->spotLow - p, p - s->spotHigh), glm::vec3(0.0f));
                const float reach = (flat + s->spotFlat) * kSlack;
                if (gap.x * gap.x + gap.z * gap.z > reach * reach || gap.y > (height + s->spotHeight) * kSlack)
                    continue;
                const size_t n = s->units.size();
                const UnitSpot* spot = s->spots.data();
                for (size_t i = 0; i < n; ++i) {
                    const UnitSpot& v = spot[i];
                    const glm::vec3 d = p - v.pos;
                    const float fr = (flat + v.flatRadius) * 0.95f * kSlack;
                    const float hh = (height + v.height) * 0.95f * kSlack;
                    if (!v.designed || !(fr * fr > d.x * d.x + d.z * d.z && std::fabs(d.y) < hh))
                        continue;
                    u->interact(s->units[i], dt);
                    p = u->getPos();
                }
            }
}

bool Sector::testAttack(Unit* u, int rings, bool chase)
{
    if (u->getStats().maxRange < 2)
        chase = true;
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
