#pragma once

#include <cstdint>

#include <glm/glm.hpp>

/** A hit in two parts: structural modules take the light part, armour the heavy one. */
struct Damage {
    Damage() = default;
    explicit Damage(float f) : light(f), heavy(f) {}
    Damage(float l, float h) : light(l), heavy(h) {}

    float light;
    float heavy;
};

/**
 * What a unit's switched-on modules add up to, plus `hp`, the running sum of
 * its modules' hit points. Rates are per 14 ms tick.
 */
struct UnitStats {
    float hp = 0;
    float sRad = 0;        // no module sets it
    float speed = 0;
    int airPower = 0;      // switched-on thrusters; the unit flies when not 0
    float turnSpeed = 0;   // no module sets it
    float repairRate = 0;
    int step = 0;          // no module sets it
    float cmine = 0;
    float hmine = 0;
    float maxRange = 0;    // only ever raised
    float ldps = 0;
    float hdps = 0;
};

/** Why a module left its unit, so every process shows the same effect. */
struct CauseData {
    uint8_t cause;         // 1 mined out, 2 destroyed; 0 in a record: none follows
    uint8_t type;          // the module's kind code, 0 when it was not found
    glm::vec3 pos{0.0f};   // its cell when sent; the effect's world position when received
    glm::vec3 rot{0.0f};   // the unit's orientation, filled on receipt
    glm::vec3 off{0.0f};   // cell minus the unit's centre, filled on receipt for cause 1
};
