// The work of repair, harvest and attack on a target unit, one tick at a
// time through the unit's front channel order.
#include <algorithm>

#include "net/Packet.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

const glm::vec3 kBeamColour(1.0f, 0.0f, 0.0f);

float apart(const Unit* a, const Unit* b)
{
    return glm::length(a->getPos() - b->getPos());
}

// Brings the unit within `arrival` of the target: a proximity move in front
// of the channel order and, where paths are decided here, the path's way
// points in front of that. The channel stays set and runs again after them.
void approach(Unit* unit, Unit* target, float arrival)
{
    unit->addFrontOrder(new ProxMoveOrder(target->getUUID(), arrival));
    unit->pathInFront(target->getPos());
}

// Whether the target is within reach: both radii and `margin` apart at
// most. Out of reach a mobile unit approaches to one less, and a fixed one
// ends the channel.
bool withinReach(Unit* unit, Unit* target, float margin)
{
    const float reach = unit->getRadius() + target->getRadius() + margin;
    if (apart(unit, target) <= reach)
        return true;
    if (unit->getStats().speed > 0)
        approach(unit, target, reach - 1);
    else
        unit->setChannel(nullptr);
    return false;
}

// A harvester whose target is gone or spent: with nothing queued behind its
// order it takes the nearest suitable neutral unit around (kind 0 any, 1
// carbon, 2 hydrogen); otherwise it keeps the old target. No target ends it.
void retarget(Unit* unit, ChannelOrder* order, int kind)
{
    Unit* target = findUnit(order->getTarget());
    Sector* sector = theWorld ? theWorld->sectorAt(unit->getPos()) : nullptr;
    if (sector && unit->getOrderSize() == 1)
        target = sector->findHarvest(unit->getPos(), kind);
    if (target)
        order->setTarget(target->getUUID());
    else
        unit->setChannel(nullptr);
}

}

// ---- repair ------------------------------------------------------------------

void ARepair::channel(int dt, Unit* unit, ChannelOrder* order)
{
    Unit* target = findUnit(order->getTarget());
    // A unit without a working constructor repairs nothing: it would wait
    // at the first module for ever.
    if (!target || !(unit->getStats().repairRate > 0)) {
        unit->setChannel(nullptr);
        return;
    }
    if (!withinReach(unit, target, 4))
        return;
    Player* player = unit->owner();
    if (!player) {
        unit->setChannel(nullptr);
        return;
    }
    // A frame of no ticks has nothing to pour: no module takes it, none is
    // switched on, and the channel goes on.
    if (dt <= 0)
        return;

    // Fill the first module that lacks anything; full ones are switched on.
    float budget = unit->getStats().repairRate * float(dt);
    for (Module* m : target->getBlocks()) {
        budget = m->repair(budget, *player, target);
        if (budget <= 0) {
            // A new beam for each new module, none while the clock stands.
            if (m->getPos() != order->getSubLoc() && dt > 0) {
                order->setSubLoc(m->getPos());
                unit->createRepairEffects(target, order->getSubLoc(), kBeamColour);
            }
            break;
        }
        if (!m->isOn()) {
            m->setOn(true);
            target->activateMod(m);
            // A builder switched on: tell the player once how new units grow.
            if (m->getType() == int(ModKind::Construct) && theWorld)
                theWorld->setTipBox(1);
        }
    }

    // Every module full: the next one the design lacks, or the work is done.
    if (budget > 0 && target->isAlive() && !takesRecords()) {
        Module* next = target->getPrint() ? target->getPrint()->addBlock(target) : nullptr;
        if (next) {
            target->addMod(next);
        } else {
            unit->setChannel(nullptr);
            target->repairFinished();
            if (server)
                target->broadcastStructure(nullptr);
        }
    }
    if (!target->isAlive())
        unit->setChannel(nullptr);
}

// ---- harvest -----------------------------------------------------------------

void AMine::channel(int dt, Unit* unit, ChannelOrder* order)
{
    const UnitStats& stats = unit->getStats();
    if (order->getTarget() == unit->getUUID() || (stats.hmine <= 0 && stats.cmine <= 0)) {
        unit->setChannel(nullptr);
        return;
    }
    Unit* target = findUnit(order->getTarget());
    if (!target) {
        retarget(unit, order, 0);
        return;
    }
    // A harvester that walked toward the target again and again without
    // getting there (a wall or another unit in its way) gives it up: its
    // group then chooses again, by what the player needs now. A client and
    // a replay leave that to the host's records.
    const float reach = unit->getRadius() + target->getRadius() + kReach;
    if (!takesRecords()) {
        if (apart(unit, target) <= reach || unit->getStats().speed <= 0) {
            order->setApproaches(0);
        } else if (order->getApproaches() >= AMine::kApproaches) {
            unit->setChannel(nullptr);
            return;
        } else {
            order->setApproaches(order->getApproaches() + 1);
        }
    }
    if (!withinReach(unit, target, kReach))
        return;

    const auto harvestAt = [&](Module* m) {
        order->setSubLoc(m->getPos());
        unit->createHarvestEffects(target, order->getSubLoc());
    };
    Module* m = target->getMod(order->getSubLoc());
    if (!m) {
        m = target->findMod(0);
        if (!m)
            return;
        harvestAt(m);
    }
    if (!takesRecords()) {
        // A miner of one resource moves on when the module holds none of it:
        // to the target's first module when that holds it (kind 1 carbon,
        // 2 hydrogen), else to another target; false then.
        const auto moveOn = [&](int kind) {
            m = target->findMod(kind);
            if (!m) {
                retarget(unit, order, kind);
                return false;
            }
            harvestAt(m);
            return true;
        };
        if (m->getHydro() <= 0 && stats.cmine <= 0 && !moveOn(2))
            return;
        if (m->getCarb() <= 0 && stats.hmine <= 0 && !moveOn(1))
            return;
    }

    Player* player = unit->owner();
    if (!player)
        return;
    const glm::vec3 cell = m->getPos();
    if (m->extractC(stats.cmine * float(dt), *player, target) ||
        m->extractH(stats.hmine * float(dt), *player, target)) {
        target->removeMod(cell, 1, true);
        order->setSubLoc(glm::vec3(0.0f));
    }
}

// ---- attack ------------------------------------------------------------------

void AAttack::channel(int /*dt*/, Unit* unit, ChannelOrder* order)
{
    Unit* target = findUnit(order->getTarget());
    const UnitStats& stats = unit->getStats();
    if (!target || !target->isAlive() || stats.ldps <= 0 || target == unit) {
        unit->setChannel(nullptr);
        return;
    }

    // Aim at the chosen module, or the first one when it is gone.
    if (!target->getMod(order->getLoc())) {
        if (Module* m = target->findMod(0)) {
            order->setLoc(m->getPos());
            unit->createLaserEffects(target, order->getLoc(), kBeamColour);
            order->setSubLoc(glm::vec3(1.0f, order->getSubLoc().y, order->getSubLoc().z));
        }
    }
    if (order->getSubLoc() == glm::vec3(0.0f)) {
        unit->createLaserEffects(target, order->getLoc(), kBeamColour);
        order->setSubLoc(glm::vec3(1.0f, 0.0f, 0.0f));
    }
    const glm::vec3 aim = target->getPos(order->getLoc() + glm::vec3(0.5f));
    if (!unit->fireAllGuns(target, aim)) {
        if (stats.speed > 0 && !unit->getHolding()) {
            approach(unit, target, unit->getRadius() + target->getRadius() + std::max(0.4f, stats.maxRange - 1));
            // The beams are made again when the chase ends.
            order->setSubLoc(glm::vec3(0.0f, order->getSubLoc().y, order->getSubLoc().z));
        } else {
            unit->setChannel(nullptr);
        }
    }
    if (!target->getMod(order->getLoc()))
        order->setLoc(glm::vec3(-1.0f));
    if (!unit->getChannel())
        order->setSubLoc(glm::vec3(0.0f));
}
