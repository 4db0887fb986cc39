// A scrap pile: the resources spilled into a sector, gathered into depots.
#include "engine/Random.h"
#include "units/BluePrint.h"
#include "units/Structure.h"
#include "units/Unit.h"

namespace {

// The design every pile shares: a name and a flat extent, no modules. Made
// once and never freed (a pile may outlive the statics at exit).
BluePrint* scrapPrint()
{
    static BluePrint* const print = [] {
        auto* p = new BluePrint("Scrap Pile");
        p->setHeight(0.5f);
        p->setFRadius(1.5f);
        return p;
    }();
    return print;
}

} // namespace

Unit* Unit::makeScrap(float& carbon, float& hydrogen)
{
    Unit* u = new Unit(0);
    u->setDesign(scrapPrint(), false);
    takeRoom(u->blocks, kBlockRoom);
    for (int n = 0; n < 9 && (carbon > 100 || hydrogen > 100);) {
        const int draw = randomInt();
        const int x = n % 3, y = n / 9, z = (n / 3) % 3;
        Structure* depot = nullptr;
        if (draw % 2 == 1 && carbon > 100) {
            depot = new CDepot(x, y, z, 1);
            carbon -= 100;
        } else if (hydrogen > 100) {
            depot = new HDepot(x, y, z, 1);
            hydrogen -= 100;
        } else {
            continue;   // an even draw with only carbon left: draw again
        }
        ++n;
        depot->Structure::setDetail(0, 0, 0);
        depot->fillHP();
        depot->setOn(true);
        u->processMod(depot);
        u->blocks.push_back(depot);
        u->stats.hp += depot->getHP();
    }
    u->sumStats();
    u->radius = 1.5f;
    u->center = glm::vec3(1.5f, 0.5f, 1.5f);
    return u;
}
