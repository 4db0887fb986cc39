// The build queue: resources, builders, upgrades, build places and the choice of the next type.
#include "ai/AI.h"

#include "ai/Captain.h"
#include "ai/Equate.h"

void AI::workOnQueue() {}

bool AI::getResources(float /*carbon*/, float /*hydrogen*/)
{
    return false;
}

bool AI::findBuilder(Unit*& out, int /*type*/)
{
    out = nullptr;
    return false;
}

bool AI::queueBuilderOf(int /*type*/)
{
    return false;
}

int AI::findUpgrade(int /*type*/)
{
    return 0;
}

void AI::buildUnit(Unit* /*builder*/, BluePrint* /*print*/, BuildOrder /*order*/) {}

Sector* AI::findBuildSector(Unit* /*builder*/, BuildOrder /*order*/)
{
    return nullptr;
}

void AI::refillQueue() {}

int AI::findMinerType()
{
    return 0;
}

int AI::findAttackType()
{
    return 0;
}

int AI::findDefendType()
{
    return 0;
}

int AI::findAssistType()
{
    return 0;
}

void AI::updateTypeVars(int /*type*/) {}
