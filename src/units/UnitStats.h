#pragma once

/** What a unit's switched-on modules add up to, plus its hit points. */
struct UnitStats {
    float hp = 0;
    float sRad = 0;
    float speed = 0;
    int airPower = 0;
    float turnSpeed = 0;
    float repairRate = 0;
    int step = 0;
    float cmine = 0;
    float hmine = 0;
    float maxRange = 0;
    float ldps = 0;
    float hdps = 0;
};
