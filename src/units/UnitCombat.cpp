// A unit in a fight and after one: firing, hits, charging, finishing
// construction, upgrading in place, and the beams its channels show.
#include "units/Unit.h"

#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "ai/AI.h"
#include "units/Archive.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/Structure.h"
#include "units/Weapon.h"
#include "world/Effect.h"
#include "world/GridIndex.h"
#include "world/Sector.h"
#include "world/World.h"

bool Unit::fireAllGuns(Unit* target, glm::vec3 aim)
{
    bool inReach = false;
    const float dist = glm::length(pos - target->getPos());
    // By index: a shot may take modules from this very unit (a blast).
    for (size_t i = 0; i < blocks.size(); ++i) {
        Module* m = blocks[i];
        if (!m->isWep())
            continue;
        auto* w = static_cast<Weapon*>(m);
        const bool charger = m->getType() == int(ModKind::IonCharger);
        if (dist <= w->getRange() + target->getRadius() + radius || charger) {
            w->tryFire(this, aim, target);
            if (!charger)
                inReach = true;
        }
    }
    return inReach;
}

void Unit::chargeIon(float amount)
{
    for (Module* m : blocks)
        if (m->getType() == int(ModKind::IonFocus)) {
            static_cast<IonFocus*>(m)->addCharge(amount);
            return;
        }
}

Module* Unit::testHit(glm::vec3 point) const
{
    // translate(centre) * turnedY(-heading) * translate(-pos) applied to the
    // point, written out: the same products and sums in the same order as
    // the matrices make them, their zero terms left out (which changes at
    // most the sign of a zero, and only the squared distances below read it).
    // Every projectile near a unit asks this, most of them to no hit.
    cacheTurn(-angle.y);
    const float c = turnCos, s = turnSin;
    const float k = c + (1.0f - c);  // the rotation's y scale, as the matrix has it
    const glm::vec3 v = -pos;
    const glm::vec3 t((c * v.x + s * v.z) + center.x, k * v.y + center.y, (-s * v.x + c * v.z) + center.z);
    const glm::vec3 g(c * point.x + (s * point.z + t.x), k * point.y + t.y, -s * point.x + (c * point.z + t.z));
    for (Module* m : blocks) {
        const glm::vec3 o = m->getPos() - g;
        if (glm::dot(o, o) < 3.0f)
            return m;
    }
    return nullptr;
}

void Unit::repairFinished()
{
    if (Player* p = theWorld ? theWorld->getPlayer(faction) : nullptr; p && p->ai)
        p->ai->finishUnit(this);
    const bool mobile = stats.speed > 0.0f;
    if (rallyPoint != glm::vec3(0.0f) && mobile && orders.empty()) {
        // A negative x names a unit by its id in z; x 0 is a point in the
        // grid's first column.
        if (rallyPoint.x < 0.0f)
            tryAA(glm::vec4(0.0f), findUnit(gridInt(rallyPoint.z)), 1);
        else
            orderPathMove(rallyPoint, int(OrderType::Move), false);
    }
    if (mobile)
        rallyPoint = glm::vec3(0.0f);
}

namespace {
// Whether the unit's module leaves on an upgrade to a design holding `next` at its cell.
bool leavesOnUpgrade(const Module* own, const Module* next)
{
    if (!next || next->getType() == int(ModKind::Upgrader) || next->getType() != own->getType())
        return true;
    if (own->getType() == int(ModKind::Archive))
        return static_cast<const Archive*>(own)->getStore() != static_cast<const Archive*>(next)->getStore();
    return false;
}
}

void Unit::upgrade(BluePrint* next)
{
    if (miniPrint) {
        std::printf("deleting previous print\n");
        if (theWorld)
            theWorld->forgetPrint(print, next);
        delete print;
    }
    setDesign(next, false);
    std::vector<glm::vec3> leaving = takeBuffer<glm::vec3>(blocks.size());
    // Guns switched off to be resized: the damage is summed once after.
    bool gunOff = false;
    for (Module* m : blocks) {
        const Module* want = next->getMod(m->getPos());
        if (leavesOnUpgrade(m, want)) {
            leaving.push_back(m->getPos());
            continue;
        }
        if (want->getSize() != m->getSize()) {
            gunOff = gunOff || (m->isOn() && m->isWep());
            if (m->isOn())
                m->unapply(&stats);
            m->setOn(false);
            m->setSize(want->getSize());
            m->setRes(m->getCarb(), m->getHydro());
        }
        if (want->getType() == int(ModKind::Structure) || want->getType() == int(ModKind::Armor))
            static_cast<Structure*>(m)->setDetail(static_cast<const Structure*>(want));
    }
    if (gunOff)
        sumDamage();
    Sector* sector = theWorld ? theWorld->sectorAt(pos) : nullptr;
    for (const glm::vec3& cell : leaving) {
        Module* m = getMod(cell);
        if (!m)
            continue;
        stats.hp -= m->getHP();
        if (sector)
            sector->addRes(m->getCarb(), m->getHydro());
        removeMod(cell, 1, false);
    }
    giveBuffer(leaving);
    // Kept modules may have changed size or shape: the mesh is built again.
    markModelStale();
}

// ---- the beams of channels ---------------------------------------------------

void Unit::createHarvestEffects(Unit* target, glm::vec3 cell)
{
    if (!theWorld)
        return;
    for (Module* m : blocks) {
        if (!m->isOn())
            continue;
        if (m->getType() == int(ModKind::CMiner))
            theWorld->addEffect(
                new HarvestEffect(target->getUUID(), cell, uuid, m->getPos(), glm::vec3(0.0f, 0.0f, 1.0f), true));
        else if (m->getType() == int(ModKind::HMiner))
            theWorld->addEffect(
                new HarvestEffect(target->getUUID(), cell, uuid, m->getPos(), glm::vec3(1.0f, 1.0f, 0.0f), false));
    }
}

void Unit::createRepairEffects(Unit* target, glm::vec3 cell, glm::vec3 color)
{
    if (!theWorld)
        return;
    for (Module* m : blocks)
        if (m->isOn() && m->getType() == int(ModKind::Construct))
            theWorld->addEffect(new RepairEffect(uuid, m->getPos(), target->getUUID(), cell, color));
}

void Unit::createLaserEffects(Unit* target, glm::vec3 cell, glm::vec3 color)
{
    if (!theWorld)
        return;
    const Player* p = owner();
    const glm::vec3 ionColor = glm::vec3(1.0f) - (p ? p->color : glm::vec3(0.0f));
    for (Module* m : blocks) {
        if (!m->isOn())
            continue;
        if (m->getType() == int(ModKind::LaserG))
            theWorld->addEffect(new LaserEffect(uuid, m->getPos(), target->getUUID(), cell, color));
        else if (m->getType() == int(ModKind::IonFocus))
            theWorld->addEffect(new IonEffect(uuid, m->getPos(), target->getUUID(), cell, ionColor));
    }
}

void Unit::createChargerEffects()
{
    if (!theWorld)
        return;
    const Module* focus = nullptr;
    for (const Module* m : blocks)
        if (m->getType() == int(ModKind::IonFocus))
            focus = m;
    if (!focus)
        return;
    for (Module* m : blocks)
        if (m->isOn() && m->getType() == int(ModKind::IonCharger))
            theWorld->addEffect(new IonEffect(uuid, m->getPos(), uuid, focus->getPos(), glm::vec3(1.0f)));
}
