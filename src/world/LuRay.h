#pragma once

#include <glm/glm.hpp>

class Sector;

/**
 * A one-sector-wide walk along a ray: each step enters the next sector the
 * ray crosses, one axis at a time (x before y before z on a tie). Reads
 * `theWorld` only in `getNextSector`; lives for one query.
 */
class LuRay {
public:
    // The direction is normalised here; an axis it does not move along is
    // never stepped.
    LuRay(glm::vec3 start, glm::vec3 dir);

    // The index of the next sector, which may lie outside the grid; the
    // start sector is never returned. A walk with no direction stays put.
    glm::ivec3 getNextSectorPos();
    // The sector at the next index; null outside the grid.
    Sector* getNextSector();

private:
    glm::vec3 interval;   // ray length between two sector faces, per axis
    glm::ivec3 dir;       // sign of the direction per axis
    glm::vec3 cur;        // ray length to the next face, per axis
    glm::ivec3 sec;       // the sector the walk is in
};
