#pragma once

#include "units/Module.h"

/**
 * The base of the eight weapon kinds: raises its unit's range to its own and
 * brings the attack ability. `lastFire` is the world time (in 14 ms ticks) of
 * its last shot.
 */
class Weapon : public Module {
public:
    Weapon(int x, int y, int z, int size) : Module(x, y, z, size) {}

    bool isWep() const override { return true; }
    bool canOcclude() const override { return false; }
    // Raises `maxRange` to the weapon's range (not the charger) and adds the
    // damage per second; unapply takes back the damage only.
    void apply(UnitStats* s) override;
    void unapply(UnitStats* s) override;
    void applyAble(BluePrint* print, Player* player) override;
    virtual float getRange() const = 0;
    // Fires at the target point on the target unit when ready (the world
    // time past `lastFire` by more than the kind's interval) and switched
    // on; true when it fired (the warhead: always).
    virtual bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) = 0;
    uint32_t getLastFire() const { return lastFire; }
    void setLastFire(uint32_t t) { lastFire = t; }

protected:
    // The world point of the module cell's centre in its unit.
    glm::vec3 worldPoint(const Unit* own) const;
    // Ready by the world clock and switched on.
    bool ready(uint32_t interval) const;
    // The projectile weapons' shot: a projectile toward the target, the
    // sound, and `lastFire`.
    void launch(Unit* own, glm::vec3 target, Damage dmg, float speed, int type, const char* sound);
    // The ray weapons' shot; the damage goes to the first module the ray
    // meets, else to the target's first module unless terrain is nearer.
    void rayShot(Unit* own, glm::vec3 target, Unit* targetUnit, Damage dmg, glm::vec3 obstColor);

    // Light and heavy damage per second at level 1; doubled with each level.
    virtual glm::dvec2 dpsAtLevel1() const { return {0.0, 0.0}; }
    virtual bool raisesRange() const { return true; }
    // Cost of the kinds priced by 2^(level-1): carbon and hydrogen at level 1.
    float scaledCost(double atLevel1) const { return float(atLevel1 * levelFactor()); }

    uint32_t lastFire = 0;
};

/** The basic gun. */
class BWep : public Weapon {
public:
    BWep(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::BWep); }
    Module* clone() const override { return new BWep(int(pos.x), int(pos.y), int(pos.z), size); }
    glm::dvec2 dpsAtLevel1() const override { return {1.75, 1.75}; }
    float maxCarb() const override;
    float maxHydro() const override;
    float getRange() const override { return float(size) + 10.0f; }
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    glm::vec4 getRenderData(Unit* unit, int dt) override;

protected:
    float rot = 0;
};

/** The rapid gun. */
class GatWep : public Weapon {
public:
    GatWep(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::GatWep); }
    Module* clone() const override { return new GatWep(int(pos.x), int(pos.y), int(pos.z), size); }
    glm::dvec2 dpsAtLevel1() const override { return {3.5, 3.5}; }
    float maxCarb() const override;
    float maxHydro() const override;
    float getRange() const override { return float(size) + 11.0f; }
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    glm::vec4 getRenderData(Unit* unit, int dt) override;

protected:
    float rot = 0;
};

/** The laser: an immediate ray hit. */
class LaserG : public Weapon {
public:
    LaserG(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::LaserG); }
    Module* clone() const override { return new LaserG(int(pos.x), int(pos.y), int(pos.z), size); }
    bool altRender() const override { return true; }
    glm::dvec2 dpsAtLevel1() const override { return {1.75, 0.875}; }
    float maxCarb() const override;
    float maxHydro() const override;
    float getRange() const override { return float(size) + 11.0f; }
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    void renderAlt(Unit* unit, glm::mat4 view, glm::mat4 modelMatrix) override;
};

/** Charges its unit's first ion focus; never raises the unit's range. */
class IonCharger : public Weapon {
public:
    IonCharger(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::IonCharger); }
    Module* clone() const override { return new IonCharger(int(pos.x), int(pos.y), int(pos.z), size); }
    bool altRender() const override { return true; }
    glm::dvec2 dpsAtLevel1() const override { return {1.75, 3.5}; }
    bool raisesRange() const override { return false; }
    float maxCarb() const override;
    float maxHydro() const override;
    float getRange() const override { return 100.0f; }
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    void renderAlt(Unit* unit, glm::mat4 view, glm::mat4 modelMatrix) override;
};

/** Fires what the chargers stored, as a ray. */
class IonFocus : public Weapon {
public:
    IonFocus(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::IonFocus); }
    Module* clone() const override { return new IonFocus(int(pos.x), int(pos.y), int(pos.z), size); }
    float maxCarb() const override;
    float maxHydro() const override { return 0.0f; }
    float getRange() const override { return 2.0f * float(size) + 10.0f; }
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    void addCharge(float c) { charge += c; }
    float getCharge() const { return charge; }

protected:
    float charge = 0;
};

/** Short-ranged flames that burn an area. */
class Flamer : public Weapon {
public:
    Flamer(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::Flamer); }
    Module* clone() const override { return new Flamer(int(pos.x), int(pos.y), int(pos.z), size); }
    glm::dvec2 dpsAtLevel1() const override { return {1.75, 0.875}; }
    float maxCarb() const override;
    float maxHydro() const override;
    float getRange() const override { return float(size) + 5.0f; }
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    glm::vec4 getRenderData(Unit* unit, int dt) override;

protected:
    float rot = 0;
};

/** Ballistic launcher: range 100 × speed², speed 0.1 × level + 0.4. */
class Mortar : public Weapon {
public:
    Mortar(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::Mortar); }
    Module* clone() const override { return new Mortar(int(pos.x), int(pos.y), int(pos.z), size); }
    glm::dvec2 dpsAtLevel1() const override { return {0.7, 1.4}; }
    float maxCarb() const override;
    float maxHydro() const override;
    float getRange() const override;
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    // Launch speed: 0.1 × level + 0.4.
    float shellSpeed() const { return 0.1f * float(size) + 0.4f; }
};

/** A one-time area blast; a clone is armed again. */
class Warhead : public Weapon {
public:
    Warhead(int x, int y, int z, int size) : Weapon(x, y, z, size) {}

    int getType() const override { return int(ModKind::Warhead); }
    Module* clone() const override { return new Warhead(int(pos.x), int(pos.y), int(pos.z), size); }
    bool canOcclude() const override { return true; }
    glm::dvec2 dpsAtLevel1() const override { return {9.5, 9.5}; }
    float maxCarb() const override { return 10.0f; }
    float maxHydro() const override;
    float getRange() const override { return 1.0f; }
    // Queues its three blasts once, while armed.
    bool tryFire(Unit* own, glm::vec3 target, Unit* targetUnit) override;
    bool isArmed() const { return armed; }

protected:
    bool armed = true;
};
