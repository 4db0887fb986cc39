// The sector's step of a frame: its units, its projectiles and the resources
// spilled into it.
#include <cmath>

#include "engine/Analytic.h"
#include "engine/Random.h"
#include "net/Packet.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

void Sector::tick(World* world, int dt)
{
    if (scrapCD > 0)
        scrapCD -= dt;
    if (units.empty() && projs.empty()) {
        // Idle: the bounds are fitted to nothing already unless a unit came
        // and went since the last fit (each one listed sets a faction bit).
        if (factionBits != 0)
            fitBounds();
        if (carb + hydro > kScrapThreshold)
            formScrap();
        return;
    }
    // The size is read at every step: a unit placed here during the pass
    // (one just built) is ticked in the same pass.
    for (size_t i = 0; i < units.size(); ++i)
        units[i]->tick(dt);
    for (size_t i = 0; i < units.size();) {
        Unit* u = units[i];
        if (!u->isAlive()) {
            t1Point << (u->getPrint() ? u->getPrint()->getName() : std::string()) << ' ' << u->getUUID() << " died\n";
            world->removeUnit(u->getUUID());
        } else if (sectorIndex(u->getPos()) != pos) {
            // Registered again under its new position, or disposed of off the grid.
            world->placeUnit(u);
        } else {
            ++i;
            continue;
        }
        eraseAt(i);
    }
    fitBounds();
    if (!projs.empty())
        tickProjectiles(world, dt);
    if (carb + hydro > kScrapThreshold)
        formScrap();
}

void Sector::addRes(float c, float h)
{
    carb += c;
    hydro += h;
    stir();
}

void Sector::formScrap()
{
    if (!(carb + hydro > kScrapThreshold) || takesRecords() || scrapCD > 0 || !theWorld)
        return;
    // A pile settles on the floor under it: one dropped over a column with
    // none would fall out of the world. The drawn column, else the next one
    // with floor under it in the sector (rows of x, one z after another); a
    // sector with floor under none of its columns keeps its resources.
    const float y = float(pos.y * 16 + 14);
    const auto column = [&](int c) { return glm::vec3(float(pos.x * 16 + c % 16), y, float(pos.z * 16 + c / 16)); };
    const auto floored = [&](int c) { return theWorld->hasGroundBelow(column(c), INFINITY); };
    scrapCD = kScrapCooldown;
    int c = 0;
    while (c < 256 && !floored(c))
        ++c;
    if (c == 256)
        return;
    Unit* pile = Unit::makeScrap(carb, hydro);
    const int zDraw = randomInt();
    const int xDraw = randomInt();
    c = (zDraw % 16) * 16 + xDraw % 16;
    while (!floored(c))
        c = (c + 1) % 256;
    pile->setPos(column(c));
    const bool placed = theWorld->placeUnit(pile);
    // A host announces the pile with the unit records.
    if (placed && server)
        broadcastNewUnit(pile);
}
