// A group's units and what they add up to; its state machine is in CaptainTick.cpp.
#include "ai/Captain.h"

#include <algorithm>

#include "ai/AI.h"
#include "engine/Recycle.h"
#include "units/Unit.h"
#include "world/World.h"

Captain::Captain(AI* owner) : ai(owner) {}

void Captain::addUnit(int id, bool cutOff)
{
    growRoom(units, units.size() + 1);
    growRoom(headway, headway.size() + 1);
    units.push_back(id);
    const Unit* u = theWorld ? theWorld->getUnit(id) : nullptr;
    const int now = ai ? ai->time : 0;
    headway.push_back({u ? u->getPos() : glm::vec3(0.0f), now});
    headway.back().cutOff = cutOff;
    // A unit that lost its guns or its drive, come home to be mended, adds
    // nothing to the wave's strength.
    if (!u || canFight(*u))
        grewAt = now;
    // Only those that can fight fill a wave: one filled with the broken
    // would set out with a few and be worn down at once.
    if (fighters() >= waveSize)
        wasFull = true;
}

Captain::Stats Captain::getStats() const
{
    Stats sums{};
    if (!theWorld)
        return sums;
    for (int id : units)
        if (const Unit* u = theWorld->getUnit(id)) {
            const UnitStats& s = u->getStats();
            sums[kCarbonMining] += s.cmine;
            sums[kHydrogenMining] += s.hmine;
            sums[kLightDps] += s.ldps;
            sums[kHeavyDps] += s.hdps;
            sums[kHitPoints] += s.hp;
        }
    return sums;
}

bool Captain::removeUnit(int id)
{
    const auto it = std::find(units.begin(), units.end(), id);
    if (it == units.end())
        return false;
    removeAt(static_cast<size_t>(it - units.begin()));
    return true;
}

bool Captain::hasUnit(int id) const
{
    return std::find(units.begin(), units.end(), id) != units.end();
}

bool Captain::isCutOff(int id) const
{
    const auto it = std::find(units.begin(), units.end(), id);
    return it != units.end() && headway[static_cast<size_t>(it - units.begin())].cutOff;
}

void Captain::removeAt(size_t index)
{
    units[index] = units.back();
    units.pop_back();
    headway[index] = headway.back();
    headway.pop_back();
}
