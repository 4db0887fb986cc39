/*
 * Keeps the weapon modules' share of a unit's stats in step and prices each weapon kind. apply and
 * unapply are paired: both compute damage per second as dpsAtLevel1 times levelFactor, so a
 * switch-off takes back what switching on added. Range is only raised, never lowered. Most costs
 * go through scaledCost; IonFocus and Warhead use fixed formulas instead.
 */
#include "units/Weapon.h"

#include <algorithm>

#include "units/Ability.h"

void Weapon::apply(UnitStats* s)
{
    if (raisesRange())
        s->maxRange = std::max(s->maxRange, getRange());
    // The same product as in unapply, so the two cancel; maxRange is left as raised, because other
    // modules may have raised it too.
    const glm::dvec2 dps = dpsAtLevel1() * levelFactor();
    s->ldps += float(dps.x);
    s->hdps += float(dps.y);
}

void Weapon::unapply(UnitStats* s)
{
    const glm::dvec2 dps = dpsAtLevel1() * levelFactor();
    s->ldps -= float(dps.x);
    s->hdps -= float(dps.y);
}

void Weapon::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<AAttack>(print);
}

// The multipliers 26.66, 53.33 and 106.66 are meant as those decimals, not
// as thirds.
float BWep::maxCarb() const { return scaledCost(26.66); }
float BWep::maxHydro() const { return scaledCost(53.33); }
float GatWep::maxCarb() const { return scaledCost(53.33); }
float GatWep::maxHydro() const { return scaledCost(106.66); }
float LaserG::maxCarb() const { return scaledCost(40.0); }
float LaserG::maxHydro() const { return scaledCost(80.0); }
float IonCharger::maxCarb() const { return scaledCost(20.0); }
float IonCharger::maxHydro() const { return scaledCost(80.0); }
// Grows with size squared and ignores levelFactor: size 2 costs 200 carbon, size 3 costs 450.
float IonFocus::maxCarb() const { return float(50.0 * size * size); }
float Flamer::maxCarb() const { return scaledCost(30.0); }
float Flamer::maxHydro() const { return scaledCost(60.0); }
float Mortar::maxCarb() const { return scaledCost(30.0); }
float Mortar::maxHydro() const { return scaledCost(60.0); }
float Warhead::maxHydro() const { return scaledCost(100.0); }

float Mortar::getRange() const
{
    const float speed = shellSpeed();
    // Size 1 gives speed 0.5 and range 25; size 2 gives speed 0.6 and range 36.
    return 100.0f * speed * speed;
}
