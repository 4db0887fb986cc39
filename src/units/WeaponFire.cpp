// The weapons' shots: projectiles, rays, charges and the warhead's blasts,
// and the guns' animations.
#include "units/Weapon.h"

#include <cmath>

#include "engine/Sound.h"
#include "units/Ability.h"
#include "units/Unit.h"
#include "world/Effect.h"
#include "world/Event.h"
#include "world/Projectile.h"
#include "world/Sector.h"
#include "world/World.h"

glm::vec3 Weapon::worldPoint(const Unit* own) const
{
    // The half-cell offset moves the module's corner cell position to its centre before the unit
    // maps it into world space.
    return own->getPos(pos + glm::vec3(0.5f));
}

bool Weapon::ready(uint32_t interval) const
{
    // The world time must pass lastFire by strictly more than the interval: with lastFire 1000 and
    // interval 40, the weapon is first ready at time 1041.
    return on && theWorld && theWorld->getTime() - lastFire > interval;
}

void Weapon::launch(Unit* own, glm::vec3 target, Damage dmg, float speed, int type, const char* sound)
{
    const glm::vec3 from = worldPoint(own);
    theWorld->placeProj(Projectile(from, target, dmg, speed, own->getFaction(), type));
    // Only type 1, which the flamer passes, gets a flame effect drawn from the muzzle along the
    // shot.
    if (type == 1)
        theWorld->addEffect(new FlameEffect(from, glm::vec3(1.0f, 0.0f, 0.0f), target - from));
    lastFire = theWorld->getTime();
    if (soundPlayer)
        soundPlayer->play(sound, own->getPos(), 1.0f);
}

void Weapon::rayShot(Unit* own, glm::vec3 target, Unit* targetUnit, Damage dmg, glm::vec3 obstColor)
{
    const glm::vec3 origin = worldPoint(own);
    const glm::vec3 dir = glm::normalize(target - origin);
    Unit* victim = nullptr;
    glm::vec4 wall(0.0f);
    Module* hit = theWorld->rayTrace(origin, dir, own->getFaction(), victim, wall);
    // The ray met no module. Squared distances decide the case: with no wall, or a wall farther
    // than the target point, the target unit's first module takes the hit. Otherwise terrain
    // blocks the shot, and it only leaves an effect at the wall cell's centre.
    if (!hit) {
        victim = nullptr;
        const glm::vec3 toWall = glm::vec3(wall) - origin, toTarget = target - origin;
        if (wall == glm::vec4(0.0f) || glm::dot(toWall, toWall) > glm::dot(toTarget, toTarget)) {
            victim = targetUnit;
            hit = targetUnit ? targetUnit->findMod(0) : nullptr;
        } else {
            theWorld->addEffect(new ObstEffect(glm::vec3(wall) + glm::vec3(0.5f), obstColor));
        }
    }
    // The sector comes from the aimed point, else from the target unit's position. Without a
    // sector no damage is dealt, though lastFire is still set.
    Sector* sector = theWorld->sectorAt(target);
    if (!sector && targetUnit)
        sector = theWorld->sectorAt(targetUnit->getPos());
    // A true return means the module was destroyed; it leaves its unit with cause 2, the destroyed
    // code in CauseData.
    if (sector && hit && hit->damage(dmg.light, dmg.heavy, sector, victim))
        victim->removeMod(hit->getPos(), 2, true);
    lastFire = theWorld->getTime();
}

bool BWep::tryFire(Unit* own, glm::vec3 target, Unit*)
{
    if (!ready(40))
        return false;
    const float d = float(levelFactor());
    launch(own, target, Damage(d, d), 0.2f, 0, "pew");
    return true;
}

bool GatWep::tryFire(Unit* own, glm::vec3 target, Unit*)
{
    if (!ready(10))
        return false;
    const float d = float(levelFactor());
    // Four times BWep's rate at half its damage per shot, with a faster projectile.
    launch(own, target, Damage(0.5f * d, 0.5f * d), 0.3f, 0, "pew");
    return true;
}

bool Flamer::tryFire(Unit* own, glm::vec3 target, Unit*)
{
    if (!ready(40))
        return false;
    const float d = float(levelFactor());
    launch(own, target, Damage(d, 0.5f * d), 0.2f, 1, "flam");
    return true;
}

bool Mortar::tryFire(Unit* own, glm::vec3 target, Unit*)
{
    if (!ready(100))
        return false;
    const float d = float(levelFactor());
    launch(own, target, Damage(d, 2.0f * d), shellSpeed(), 2, "Rocket1");
    return true;
}

bool LaserG::tryFire(Unit* own, glm::vec3 target, Unit* targetUnit)
{
    if (!ready(20))
        return false;
    const float d = float(levelFactor());
    rayShot(own, target, targetUnit, Damage(d, 0.5f * d), glm::vec3(1.0f, 0.0f, 0.0f));
    return true;
}

bool IonFocus::tryFire(Unit* own, glm::vec3 target, Unit* targetUnit)
{
    if (!ready(20))
        return false;
    // Light damage is half the stored charge: a charge of 4 hits for 2 light and 4 heavy. The
    // charge empties only when the focus actually fires.
    rayShot(own, target, targetUnit, Damage(charge / 2.0f, charge), glm::vec3(1.0f));
    charge = 0;
    return true;
}

bool IonCharger::tryFire(Unit* own, glm::vec3, Unit*)
{
    if (!ready(20))
        return false;
    // Fires nothing itself; the target is ignored, and the unit's chargeIon receives levelFactor
    // per shot.
    own->chargeIon(float(levelFactor()));
    lastFire = theWorld->getTime();
    return true;
}

// ---- animations --------------------------------------------------------------

namespace {
// Advances the angle while the unit channels an attack; the base's health first.
glm::vec4 gunSpin(float& rot, Unit* unit, int dt, glm::vec4 base, float k)
{
    const Ability* channel = unit ? unit->getChannel() : nullptr;
    // The angle advances by the frame's ticks only while the unit channels an attack, so the gun
    // stops where it was when the attack ends.
    if (channel && const_cast<Ability*>(channel)->getType() == int(AbleType::Attack))
        rot += float(dt);
    return glm::vec4(base.x, 0.0f, rot * k, 0.0f);
}
}

glm::vec4 BWep::getRenderData(Unit* unit, int dt)
{
    return gunSpin(rot, unit, dt, Module::getRenderData(unit, dt), 0.06981111111111112f);
}

glm::vec4 GatWep::getRenderData(Unit* unit, int dt)
{
    return gunSpin(rot, unit, dt, Module::getRenderData(unit, dt), 0.20943333333333333f);
}

glm::vec4 Flamer::getRenderData(Unit* unit, int dt)
{
    return gunSpin(rot, unit, dt, Module::getRenderData(unit, dt), 0.20943333333333333f);
}

bool Warhead::tryFire(Unit* own, glm::vec3, Unit*)
{
    // Reports true even when off or spent, so a caller never waits on it.
    if (!on || !armed || !theWorld)
        return true;
    // Centred on the cell's corner; they spare nobody, the own unit included.
    const glm::vec3 at = own->getPos(pos);
    const float d = float(levelFactor());
    const float s = float(size);
    // Three rings of falling damage and growing radius: at size 1 they hit for 5, 3 and 1.5 times
    // levelFactor within 4, 6 and 8.
    theWorld->addEvent(new AOEEvent(at, Damage(5.0f * d), s + 3.0f));
    theWorld->addEvent(new AOEEvent(at, Damage(3.0f * d), s + 5.0f));
    theWorld->addEvent(new AOEEvent(at, Damage(1.5f * d), s + 7.0f));
    // Disarming makes the blasts happen once per module; only a clone starts armed again.
    armed = false;
    return true;
}
