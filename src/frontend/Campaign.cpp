#include "frontend/Campaign.h"

#include <utility>

#include "units/Module.h"

Campaign* theCamp = nullptr;

Campaign::Campaign(std::string name) : filename(std::move(name))
{
    modUnlocks[int(ModKind::Structure)] = 2;
    modUnlocks[int(ModKind::Track)] = 2;
    modUnlocks[int(ModKind::Archive)] = 3;
    modUnlocks[int(ModKind::Construct)] = 2;
    modUnlocks[int(ModKind::CMiner)] = 2;
    modUnlocks[int(ModKind::HMiner)] = 2;
    modUnlocks[int(ModKind::BWep)] = 2;
    modUnlocks[int(ModKind::Armor)] = 1;
}

int Campaign::getUnlocks(int kind) const
{
    return kind >= 0 && kind < 20 ? modUnlocks[kind] : 0;
}
