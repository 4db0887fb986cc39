/*
 * Adds the work modules' share to unit stats and abilities, and drives their animations. A
 * thruster adds to the drive stats and also counts itself in airPower. The builder and miner give
 * their design an ability once. Tracks and thrusters animate from whether the front order is a
 * move; workers animate while the unit channels their own ability type.
 */
#include "units/WorkModules.h"

#include <algorithm>

#include "engine/Analytic.h"
#include "units/Ability.h"
#include "units/Order.h"
#include "units/Unit.h"

void Thruster::apply(UnitStats* s)
{
    Drive::apply(s);
    // Each switched-on thruster adds one and unapply removes it, so the unit flies exactly while
    // at least one is on.
    s->airPower += 1;
}

void Thruster::unapply(UnitStats* s)
{
    Drive::unapply(s);
    s->airPower -= 1;
}

void Construct::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<ARepair>(print);
}

void Miner::applyAble(BluePrint* print, Player*)
{
    addAbilityOnce<AMine>(print);
}

// ---- animations --------------------------------------------------------------

namespace {
bool underMove(const Unit* unit)
{
    const Order* front = unit ? unit->peekFrontOrder() : nullptr;
    return front && front->isMove();
}
}

glm::vec4 Track::getRenderData(Unit* unit, int dt)
{
    const glm::vec4 base = Module::getRenderData(unit, dt);
    // The same per-tick step length the unit moves by, skipped when there are no blocks to divide
    // by.
    if (underMove(unit) && unit->getNumBlocks() > 0)
        rot += unit->getStats().speed / float(unit->getNumBlocks()) * float(dt);
    return glm::vec4(base.x, rot, 0.0f, 0.0f);
}

glm::vec4 Thruster::getRenderData(Unit* unit, int dt)
{
    const glm::vec4 base = Module::getRenderData(unit, dt);
    rot += underMove(unit) ? float(dt) : -float(dt);
    // Rising by dt while moving and falling otherwise, the tilt reaches its limit after 90 ticks
    // of movement and returns to rest after 90 idle ticks.
    rot = std::clamp(rot, 0.0f, 90.0f);
    t1Point << "Thrust Data\n";
    if (const Order* front = unit ? unit->peekFrontOrder() : nullptr)
        t1Point << front->getType() << front->getUUID() << '\n';
    t1Point << "Thrust Data end\n";
    return glm::vec4(base.x, rot * 0.01745277777777778f, 0.0f, 0.0f);
}

glm::vec4 Worker::getRenderData(Unit* unit, int dt)
{
    const glm::vec4 base = Module::getRenderData(unit, dt);
    Ability* channel = unit ? unit->getChannel() : nullptr;
    if (channel && channel->getType() == workType())
        rot += float(dt);
    // Each worker kind splits its spin between the two returned angles by its own factors.
    const glm::vec2 k = spinFactors();
    return glm::vec4(base.x, rot * k.x, rot * k.y, 0.0f);
}
