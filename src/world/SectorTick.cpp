// The sector's step of a frame: its units, its projectiles and the resources
// spilled into it.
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
}

void Sector::formScrap()
{
    if (!(carb + hydro > kScrapThreshold) || takesRecords() || scrapCD > 0 || !theWorld)
        return;
    Unit* pile = Unit::makeScrap(carb, hydro);
    const int zDraw = randomInt();
    const int xDraw = randomInt();
    const float z = float(pos.z * 16 + zDraw % 16);
    const float y = float(pos.y * 16 + 14);
    const float x = float(pos.x * 16 + xDraw % 16);
    pile->setPos(glm::vec3(x, y, z));
    const bool placed = theWorld->placeUnit(pile);
    // A host announces the pile with the unit records.
    if (placed && server)
        broadcastNewUnit(pile);
    scrapCD = kScrapCooldown;
}
