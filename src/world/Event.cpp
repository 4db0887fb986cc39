/*
 * The digests of the world events, each acting on theWorld: they remove a unit, delete replaced
 * modules, add a death or mining effect, end the game or deal area damage.
 */
#include "world/Event.h"

#include "engine/Analytic.h"
#include "units/Module.h"
#include "units/Structure.h"
#include "units/Player.h"
#include "world/Effect.h"
#include "world/World.h"

void UDEvent::digest()
{
    theWorld->removeNetUnit(uid);
}

MDEvent::~MDEvent()
{
    for (Module* m : doomed)
        delete m;
}

void MDEvent::digest()
{
    t1Point << "del1" << std::endl;
    // Each pointer is nulled after its delete, so the destructor later deletes nothing twice.
    for (Module*& m : doomed) {
        delete m;
        m = nullptr;
    }
    t1Point << "del2" << std::endl;
}

void MDEEvent::digest()
{
    // Cause 2 adds a burst only for types 1 to 19, cause 1 shows the module leaving, and any other
    // cause does nothing.
    if (data.cause == 2) {
        if (data.type < 1 || data.type > 19)
            return;
        // A faction from a record that no player holds shows the neutral colours.
        const Player* owner = theWorld->playerOrNeutral(fact);
        theWorld->addEffect(new DeathEffect(data.pos, owner ? owner->color : glm::vec3(1.0f), 1.0f));
    } else if (data.cause == 1) {
        Module* m = int2Mod(data.type, 0, 0, 0);
        if (!m)
            return;
        if (data.type == 5 || data.type == 6)
            static_cast<Structure*>(m)->Structure::setDetail(0, 0, 0);
        theWorld->addEffect(new MineEffect(m, data.pos, data.rot, data.off));
    }
}

void GOEvent::digest()
{
    theWorld->decide();
}

void AOEEvent::digest()
{
    theWorld->doAOE(pos, -1, size, dmg);
}
