/*
 * Turns a one-byte kind code into a new module of that kind at the cell, and the caller takes
 * ownership of it.
 */
#include "units/Module.h"

#include "units/Archive.h"
#include "units/Structure.h"
#include "units/Weapon.h"
#include "units/WorkModules.h"

Module* int2Mod(int kind, int x, int y, int z)
{
    // A code outside the enumerators matches no case and falls through to the null return; this
    // includes negative codes read from a signed byte.
    switch (static_cast<ModKind>(kind)) {
    case ModKind::Structure: return new Structure(x, y, z, 1);
    case ModKind::Track: return new Track(x, y, z, 1);
    // Archive and Upgrader are built without a size argument, unlike every other kind here.
    case ModKind::Archive: return new Archive(x, y, z);
    case ModKind::Construct: return new Construct(x, y, z, 1);
    case ModKind::CDepot: return new CDepot(x, y, z, 1);
    case ModKind::HDepot: return new HDepot(x, y, z, 1);
    case ModKind::CMiner: return new CMiner(x, y, z, 1);
    case ModKind::HMiner: return new HMiner(x, y, z, 1);
    case ModKind::BWep: return new BWep(x, y, z, 1);
    case ModKind::Thruster: return new Thruster(x, y, z, 1);
    case ModKind::LaserG: return new LaserG(x, y, z, 1);
    case ModKind::IonCharger: return new IonCharger(x, y, z, 1);
    case ModKind::IonFocus: return new IonFocus(x, y, z, 1);
    case ModKind::Armor: return new Armor(x, y, z, 1);
    case ModKind::GatWep: return new GatWep(x, y, z, 1);
    case ModKind::Flamer: return new Flamer(x, y, z, 1);
    case ModKind::Mortar: return new Mortar(x, y, z, 1);
    case ModKind::Warhead: return new Warhead(x, y, z, 1);
    case ModKind::Upgrader: return new Upgrader(x, y, z);
    }
    return nullptr;
}
