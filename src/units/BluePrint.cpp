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

Ability* BluePrint::findAbility(int type, int n, bool clients) const
{
    for (Ability* a : ables) {
        bool match = a->getType() == type;
        if (!match && clients && a->getType() == AClient::kType)
            match = static_cast<AClient*>(a)->getAbleType() == type;
        if (match && --n == 0)
            return a;
    }
    return nullptr;
}
