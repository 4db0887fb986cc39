#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "units/UnitStats.h"

class BluePrint;
class Module;

/**
 * A live unit: its statistics and owner. Its hit points (`stats.hp`) are the
 * running sum of its modules' hit points.
 */
class Unit {
public:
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

protected:
    // A design assembles the units built from it (`BluePrint::buildUnit`).
    friend class BluePrint;

    UnitStats stats;
    int faction;
    int underAttack = 0;   // ticks left of the under-attack mark
    BluePrint* print = nullptr;   // not owned
    glm::vec3 center{0.0f};       // pivot in the design's cells
    glm::vec3 buildOffset{0.0f};
    float radius = 2;
    bool alive = true;
    std::vector<Module*> blocks;     // owned
    std::vector<Module*> altBlocks;  // those of `blocks` drawn in the extra pass
};
