// Building and upgrading: placing a construction site and changing a unit's
// design; repair then grows either to the full design.
#include <cmath>

#include "ai/AI.h"
#include "engine/Random.h"
#include "net/Packet.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

void broadcastPosition(const Unit* u)
{
    if (server)
        broadcastPacket(makeUnitPosPacket(u));
}

// Every selected unit of the first one's design queues the ability (by its
// index in that design) at its build point or at no place; upgrades clear
// the queue first (unless Shift holds).
void queueOnFirstDesign(ABuild* a, std::list<Unit*>& selection, bool atBuildPoint)
{
    const BluePrint* design = selection.front()->getPrint();
    const int index = getAbilityIndex(design, a);
    for (Unit* u : selection) {
        if (u->getPrint() != design)
            continue;
        if (!atBuildPoint)
            u->clearOrders(false);
        u->addOrder(new ChannelOrder(a, index, atBuildPoint ? u->getBuildLoc() : glm::vec3(0.0f)));
        broadcastPosition(u);
    }
}

}

// ---- build -------------------------------------------------------------------

void ABuild::activate(std::list<Unit*>& selection)
{
    if (selection.empty())
        return;
    Unit* first = selection.front();
    if (!first->canBuild(print))
        return;
    if (first->getStats().speed > 0) {
        if (theWorld)
            theWorld->setCallback(this);
        return;
    }
    // Fixed builders queue one more build at their build points per press.
    queueOnFirstDesign(this, selection, true);
}

void ABuild::callback(glm::vec4 loc, Unit* /*target*/, std::list<Unit*>& selection)
{
    if (loc == glm::vec4(0.0f) || selection.empty())
        return;
    Unit* u = selection.front();
    u->clearOrders(false);
    u->addOrder(new ChannelOrder(this, getAbilityIndex(u->getPrint(), this), glm::vec3(loc)));
    u->playAck("repr", 3.0f);
    broadcastPosition(u);
}

void ABuild::channel(int /*dt*/, Unit* builder, ChannelOrder* order)
{
    const float r = builder->getRadius();
    const float reach = r + 4 + print->getRadius();
    const glm::vec3 place = order->getLoc();
    glm::vec3 off = place + glm::vec3(0.0f, print->getHeight() + 1, 0.0f) - builder->getPos();
    if (glm::length(off) > reach) {
        if (builder->getStats().speed > 0) {
            // Walk into reach; this order waits behind the moves.
            const glm::vec3 dest = place + glm::vec3(0.0f, print->getHeight(), 0.0f);
            builder->addFrontOrder(new MoveOrder(dest, reach - 1));
            builder->pathInFront(dest);
            return;
        }
        // A fixed builder builds at the edge of its reach, toward the place.
        off = glm::normalize(off) * (reach - 1);
    }

    Unit* site = print->buildUnit(builder->getFaction(), false);
    if (!site->isAlive()) {
        delete site;
        builder->setChannel(nullptr);
        return;
    }
    const float j1 = float(randomInt() % 100) / 1000.0f;
    const float j2 = float(randomInt() % 100) / 1000.0f;
    site->setPos(builder->getPos() + off + glm::vec3(j2, 0.0f, j1));
    if (Player* p = theWorld ? theWorld->getPlayer(builder->getFaction()) : nullptr)
        p->unitBuilt(site);
    if (builder->getRallyPoint() != glm::vec3(0.0f))
        site->setRally(builder->getRallyPoint());
    if (theWorld && theWorld->placeUnit(site)) {
        if (Ability* repair = builder->getPrint()->findAbility(int(AbleType::Repair), 1, false))
            builder->addNextOrder(new ChannelOrder(repair, site->getUUID(), glm::vec3(0.0f)));
        if (server)
            broadcastNewUnit(site);
    } else if (!theWorld) {
        delete site;
    }
    builder->setChannel(nullptr);
}

// ---- upgrade -----------------------------------------------------------------

void AUpgrade::activate(std::list<Unit*>& selection)
{
    if (selection.empty())
        return;
    Unit* first = selection.front();
    if (!first->canUpgrade(print))
        return;
    queueOnFirstDesign(this, selection, false);
}

void AUpgrade::callback(glm::vec4 /*loc*/, Unit* /*target*/, std::list<Unit*>& selection)
{
    activate(selection);
}

void AUpgrade::channel(int /*dt*/, Unit* unit, ChannelOrder* /*order*/)
{
    unit->upgrade(print);
    // This deletes the running order too: from here on only the unit is
    // touched. Shift counted when the upgrade was ordered, never here.
    Player* owner = theWorld ? theWorld->getPlayer(unit->getFaction()) : nullptr;
    unit->clearOrders(true);
    if (Ability* repair = unit->getPrint()->findAbility(int(AbleType::Repair), 1, false))
        unit->addNextOrder(new ChannelOrder(repair, unit->getUUID(), glm::vec3(0.0f)));
    if (owner && owner->ai)
        owner->ai->upgradeUnit(unit);
    if (server)
        broadcastNewUnit(unit);
    unit->setChannel(nullptr);
}
