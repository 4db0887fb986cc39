#include "units/WorkModules.h"

#include "units/Ability.h"

void Thruster::apply(UnitStats* s)
{
    Drive::apply(s);
    s->airPower += 1;
}

void Thruster::unapply(UnitStats* s)
{
    Drive::unapply(s);
    s->airPower -= 1;
}

void Construct::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<ARepair>(print);
}

void Miner::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<AMine>(print);
}
