#pragma once

#include "units/UnitStats.h"

/**
 * A live unit: its statistics and owner. Its hit points (`stats.hp`) are the
 * running sum of its modules' hit points.
 */
class Unit {
public:
    explicit Unit(int faction);
    virtual ~Unit() = default;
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

protected:
    UnitStats stats;
    int faction;
    int underAttack = 0;   // ticks left of the under-attack mark
};
