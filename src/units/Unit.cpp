#include "units/Unit.h"

Unit::Unit(int f) : faction(f)
{
}

void Unit::damage(float amount)
{
    stats.hp -= amount;
    underAttack = 140;
}

void Unit::repair(float amount)
{
    stats.hp += amount;
}
