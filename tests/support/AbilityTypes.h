#pragma once

#include <vector>

#include "units/Ability.h"
#include "units/BluePrint.h"

// The type codes of a design's abilities, in its order.
inline std::vector<int> abilityTypes(const BluePrint& print)
{
    std::vector<int> types;
    for (Ability* a : print.getAbles())
        types.push_back(a->getType());
    return types;
}
