#pragma once

#include "units/Module.h"

/** A drive: adds 0.25 per level to its unit's speed; never hides its neighbours. */
class Drive : public Module {
public:
    Drive(int x, int y, int z, int size) : Module(x, y, z, size) {}

    bool canOcclude() const override { return false; }
    void apply(UnitStats* s) override { s->speed += 0.25f * float(size); }
    void unapply(UnitStats* s) override { s->speed -= 0.25f * float(size); }

protected:
    float rot = 0;   // animation angle: a running count, for the thruster its tilt in degrees 0..90
};

/** Ground drive; its costs grow with the square of the level. */
class Track : public Drive {
public:
    Track(int x, int y, int z, int size) : Drive(x, y, z, size) {}

    int getType() const override { return int(ModKind::Track); }
    Module* clone() const override { return new Track(int(pos.x), int(pos.y), int(pos.z), size); }
    float maxCarb() const override { return float(10.0 * size * size); }
    float maxHydro() const override { return float(5.0 * size * size); }
    // Turns while the front order is a move order: speed / modules per tick.
    glm::vec4 getRenderData(Unit* unit, int dt) override;
};

/** Flight drive: also one unit of air power, which lets its unit fly. */
class Thruster : public Drive {
public:
    Thruster(int x, int y, int z, int size) : Drive(x, y, z, size) {}

    int getType() const override { return int(ModKind::Thruster); }
    Module* clone() const override { return new Thruster(int(pos.x), int(pos.y), int(pos.z), size); }
    bool altRender() const override { return true; }
    void apply(UnitStats* s) override;
    void unapply(UnitStats* s) override;
    float maxCarb() const override { return float(10.0 * (size + 1) * (size + 1)); }
    float maxHydro() const override { return maxCarb(); }
    // Tilts a degree a tick toward 90 under a move order, back toward 0
    // otherwise; writes three lines to the main thread's breadcrumb.
    glm::vec4 getRenderData(Unit* unit, int dt) override;
    // The exhaust, tilted with the module ("thrust").
    void renderAlt(Unit* unit, glm::mat4 view, glm::mat4 modelMatrix) override;
    float getTilt() const { return rot; }
};

/**
 * A module that works through its unit's channelled ability (the builder and
 * the miners): it raises one rate by 0.05 × 2^(level-1), glows in the extra
 * pass while working, and never hides its neighbours.
 */
class Worker : public Module {
public:
    Worker(int x, int y, int z, int size) : Module(x, y, z, size) {}

    bool canOcclude() const override { return false; }
    bool altRender() const override { return true; }
    void apply(UnitStats* s) override { rate(*s) += float(0.05 * levelFactor()); }
    void unapply(UnitStats* s) override { rate(*s) -= float(0.05 * levelFactor()); }
    // Turns while the unit channels the kind's ability; the base's health first.
    glm::vec4 getRenderData(Unit* unit, int dt) override;
    // The work glow ("proj") while the unit channels the kind's ability.
    void renderAlt(Unit* unit, glm::mat4 view, glm::mat4 modelMatrix) override;

protected:
    // The ability type the module works through, the glow's colour, and the
    // animation factors on `rot` of the second and third render values.
    virtual int workType() const = 0;
    virtual glm::vec3 glowColor() const = 0;
    virtual glm::vec2 spinFactors() const = 0;

    // The statistic the module's level raises.
    virtual float& rate(UnitStats& s) const = 0;

    float rot = 0;   // animation angle, a running count
};

/** Builder: raises the repair rate; brings the repair ability. */
class Construct : public Worker {
public:
    Construct(int x, int y, int z, int size) : Worker(x, y, z, size) {}

    int getType() const override { return int(ModKind::Construct); }
    Module* clone() const override { return new Construct(int(pos.x), int(pos.y), int(pos.z), size); }
    void applyAble(BluePrint* print, Player* player) override;

protected:
    float& rate(UnitStats& s) const override { return s.repairRate; }
    int workType() const override { return 1; }
    glm::vec3 glowColor() const override { return {0.0f, 0.5f, 0.5f}; }
    glm::vec2 spinFactors() const override { return {0.06981111111111112f, 0.0f}; }
};

/** A miner of either resource: one harvest ability per design, however many miners. */
class Miner : public Worker {
public:
    Miner(int x, int y, int z, int size) : Worker(x, y, z, size) {}

    void applyAble(BluePrint* print, Player* player) override;

protected:
    int workType() const override { return 2; }
};

/** Carbon miner: raises the carbon mining rate. */
class CMiner : public Miner {
public:
    CMiner(int x, int y, int z, int size) : Miner(x, y, z, size) {}

    int getType() const override { return int(ModKind::CMiner); }
    Module* clone() const override { return new CMiner(int(pos.x), int(pos.y), int(pos.z), size); }

protected:
    float& rate(UnitStats& s) const override { return s.cmine; }
    glm::vec3 glowColor() const override { return {0.0f, 0.0f, 1.0f}; }
    glm::vec2 spinFactors() const override { return {0.05235833333333333f, 0.06981111111111112f}; }
};

/** Hydrogen miner: raises the hydrogen mining rate. */
class HMiner : public Miner {
public:
    HMiner(int x, int y, int z, int size) : Miner(x, y, z, size) {}

    int getType() const override { return int(ModKind::HMiner); }
    Module* clone() const override { return new HMiner(int(pos.x), int(pos.y), int(pos.z), size); }

protected:
    float& rate(UnitStats& s) const override { return s.hmine; }
    glm::vec3 glowColor() const override { return {1.0f, 1.0f, 0.0f}; }
    glm::vec2 spinFactors() const override { return {0.06981111111111112f, 0.05235833333333333f}; }
};
