#include "units/BluePrint.h"

#include "units/Ability.h"

BluePrint::BluePrint(std::string n) : name(std::move(n))
{
}

BluePrint::~BluePrint()
{
    for (Ability* a : ables)
        delete a;
}

Ability* BluePrint::getAbility(int index) const
{
    if (index < 0 || size_t(index) >= ables.size())
        return nullptr;
    return ables[size_t(index)];
}

Ability* BluePrint::findAbility(int type, int n, bool) const
{
    for (Ability* a : ables)
        if (a->getType() == type && --n == 0)
            return a;
    return nullptr;
}
