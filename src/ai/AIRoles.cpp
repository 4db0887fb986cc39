// A unit's way from its construction to its role: the hooks, the roles, waves, help and target micro.
#include "ai/AI.h"

#include "ai/Captain.h"
#include "ai/Equate.h"

void AI::manageConstruction() {}

void AI::addUnit(Unit* /*u*/) {}

void AI::finishUnit(Unit* /*u*/) {}

void AI::upgradeUnit(Unit* /*u*/) {}

void AI::unitAttacked(Unit* /*u*/) {}

void AI::assignUnit(Unit* /*u*/, int /*purpose*/) {}

void AI::reassignUnit(Unit* /*u*/) {}

void AI::addAssualt(Unit* /*u*/) {}

void AI::addDefender(Unit* /*u*/) {}

int AI::getUnitInNeed()
{
    return 0;
}

void AI::getNextWaveCounts(int& n, int& t, const Captain* /*asking*/) const
{
    n = 0;
    t = 0;
}

int AI::findTarget() const
{
    return 1;
}

void AI::doMicro() {}
