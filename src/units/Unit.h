#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "units/UnitStats.h"

class BluePrint;
class Module;

/** The position and heading drawing uses, eased toward the simulated ones. */
struct FudgeData {
    glm::vec3 pos{0.0f};
    glm::vec3 angle{0.0f};
};

/**
 * A live unit: its statistics and owner. Its hit points (`stats.hp`) are the
 * running sum of its modules' hit points.
 */
class Unit {
public:
    // Takes the next id of the process (ids start at 1).
    explicit Unit(int faction);
    // Deletes the modules.
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // A hit (or mining) worth `amount` hit points; marks the unit as under
    // attack for 140 ticks.
    void damage(float amount);
    // Repair raised the modules' hit points by `amount`.
    void repair(float amount);

    UnitStats getStats() const { return stats; }
    int getFaction() const { return faction; }
    void setFaction(int f) { faction = f; }
    int getUUID() const { return uuid; }
    // The id a unit record carries.
    void setUUID(int id) { uuid = id; }
    bool isUnderAttack() const { return underAttack > 0; }

    BluePrint* getPrint() const { return print; }
    const std::vector<Module*>& getBlocks() const { return blocks; }
    bool isAlive() const { return alive; }
    float getRadius() const { return radius; }
    glm::vec3 getCenter() const { return center; }
    glm::vec3 getBuildOffset() const { return buildOffset; }
    // The radius; the unit builds in front of itself, at its design's floor.
    void setRadius(float r);
    // Registers a module just added to the module list (the extra pass).
    void processMod(Module* m);
    // A switched-on module adds to the statistics.
    void activateMod(Module* m);

    // Position and heading of the simulation (radians; only y is used).
    glm::vec3 getPos() const { return pos; }
    // Sets the simulated and the drawn position.
    void setPos(glm::vec3 p);
    void setAngle(glm::vec3 a) { angle = a; }
    glm::vec3 getAngle() const { return angle; }
    const FudgeData& getFudge() const { return fData; }
    // The world position of a cell of the unit's grid, from the drawn state.
    glm::vec3 getPos(glm::vec3 cell) const;
    bool canFly() const { return stats.airPower != 0; }
    void kill() { alive = false; }
    int getFallCD() const { return fallCD; }

    // Movement the terrain asks for, dt in 14 ms ticks. `push` moves toward
    // the point without turning, a little faster than the unit drives;
    // `fall` lowers a unit that cannot fly once nothing has held it for its
    // countdown, faster the longer it falls; `support` holds it 50 ticks.
    void push(int dt, glm::vec3 destination);
    void fall(int dt);
    void support() { fallCD = 50; }

    // The first module of the list: 0 whatever it holds, 1 only when it
    // holds carbon, 2 only hydrogen; null otherwise or without modules.
    Module* findMod(int which) const;
    // The carbon and hydrogen all modules hold.
    void getTotalResources(float& carbon, float& hydrogen) const;
    // The module nearest the origin among those within 1 of the ray's line
    // (behind the origin too); null when none. dir of unit length.
    Module* trace(glm::vec3 origin, glm::vec3 dir) const;
    // Area damage: every module within `radius` of the point whose line to
    // it no nearer module covers takes the hit; destroyed ones are removed.
    void doAOE(glm::vec3 point, float radius, Damage d);
    // Removes the module at the cell (cause 1 mined out, 2 destroyed): its
    // share leaves the statistics, the unit is marked under attack, and
    // without modules it is dead. No module there: nothing changes.
    void removeMod(glm::vec3 cell, uint8_t cause, bool update);

protected:
    // A design assembles the units built from it (`BluePrint::buildUnit`).
    friend class BluePrint;

    UnitStats stats;
    int faction;
    int underAttack = 0;   // ticks left of the under-attack mark
    BluePrint* print = nullptr;   // not owned
    int uuid;
    glm::vec3 pos{0.0f};
    glm::vec3 angle{0.0f};
    FudgeData fData;
    int fallCD = 0;               // ticks the unit still counts as supported
    bool moved = true;
    glm::vec3 center{0.0f};       // pivot in the design's cells
    glm::vec3 buildOffset{0.0f};
    float radius = 2;
    bool alive = true;
    std::vector<Module*> blocks;     // owned
    std::vector<Module*> altBlocks;  // those of `blocks` drawn in the extra pass
};
