#include "units/Module.h"

#include "units/Archive.h"
#include "units/Structure.h"
#include "units/Weapon.h"
#include "units/WorkModules.h"

Module* int2Mod(int kind, int x, int y, int z)
{
    switch (kind) {
    case 1: return new Structure(x, y, z, 1);
    case 2: return new Track(x, y, z, 1);
    case 3: return new Archive(x, y, z);
    case 4: return new Construct(x, y, z, 1);
    case 5: return new CDepot(x, y, z, 1);
    case 6: return new HDepot(x, y, z, 1);
    case 7: return new CMiner(x, y, z, 1);
    case 8: return new HMiner(x, y, z, 1);
    case 9: return new BWep(x, y, z, 1);
    case 10: return new Thruster(x, y, z, 1);
    case 11: return new LaserG(x, y, z, 1);
    case 12: return new IonCharger(x, y, z, 1);
    case 13: return new IonFocus(x, y, z, 1);
    case 14: return new Armor(x, y, z, 1);
    case 15: return new GatWep(x, y, z, 1);
    case 16: return new Flamer(x, y, z, 1);
    case 17: return new Mortar(x, y, z, 1);
    case 18: return new Warhead(x, y, z, 1);
    case 19: return new Upgrader(x, y, z);
    default: return nullptr;
    }
}
