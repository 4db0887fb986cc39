// Worlds built from a custom map.
#include <glm/glm.hpp>

#include "units/BluePrint.h"
#include "world/Map.h"
#include "world/Pallet.h"
#include "world/World.h"

void World::setMap(Map* m)
{
    theMap.reset(m);
    if (m)
        defaultPallet = m->colors;
}

void World::generateCustom(Map* m)
{
    if (!m)
        return;
    ProtoWorld* pro = m->getProto();
    buildCells(pro, nullptr);
    for (const glm::ivec4& entry : m->units) {
        // Only the entry's name is used: the unit is the neutral player's own design.
        const BluePrint* print = m->getUnitPrint(entry.w);
        if (print)
            placeResourceAt(print->getName(), glm::vec3(entry.x, entry.y, entry.z));
    }
    placePrecursors(pro);
}
