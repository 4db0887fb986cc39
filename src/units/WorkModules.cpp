#include "units/WorkModules.h"

#include "units/Ability.h"

void Track::apply(UnitStats* s)
{
    s->speed += 0.25f * float(size);
}

void Track::unapply(UnitStats* s)
{
    s->speed -= 0.25f * float(size);
}

float Track::maxCarb() const
{
    return float(10.0 * size * size);
}

float Track::maxHydro() const
{
    return float(5.0 * size * size);
}

void Thruster::apply(UnitStats* s)
{
    s->speed += 0.25f * float(size);
    s->airPower += 1;
}

void Thruster::unapply(UnitStats* s)
{
    s->speed -= 0.25f * float(size);
    s->airPower -= 1;
}

float Thruster::maxCarb() const
{
    return float(10.0 * (size + 1) * (size + 1));
}

float Thruster::maxHydro() const
{
    return maxCarb();
}

void Construct::apply(UnitStats* s)
{
    s->repairRate += float(0.05 * levelFactor());
}

void Construct::unapply(UnitStats* s)
{
    s->repairRate -= float(0.05 * levelFactor());
}

void Construct::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<ARepair>(print);
}

void CMiner::apply(UnitStats* s)
{
    s->cmine += float(0.05 * levelFactor());
}

void CMiner::unapply(UnitStats* s)
{
    s->cmine -= float(0.05 * levelFactor());
}

void CMiner::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<AMine>(print);
}

void HMiner::apply(UnitStats* s)
{
    s->hmine += float(0.05 * levelFactor());
}

void HMiner::unapply(UnitStats* s)
{
    s->hmine -= float(0.05 * levelFactor());
}

void HMiner::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<AMine>(print);
}
