#pragma once

#include <glm/glm.hpp>

class Sector;

/**
 * The thick picking ray over the world's sectors: two blocks a step along
 * its fastest axis, offering at each step the point's sector and the
 * neighbours across the nearer faces of the two other axes. Yields each
 * sector once. Reads `theWorld`; lives for one query.
 */
class WuRay {
public:
    // dir must not be the zero vector; it need not be of unit length.
    WuRay(glm::vec3 start, glm::vec3 dir);

    // The next sector not yet yielded; null when a sector tried is missing
    // while the ray's point lies outside the grid (one layer beyond the far
    // faces counts as inside). Later calls go on along the ray.
    Sector* getNextSector();

    // Moves the ray on, whole steps at a time, to its first point inside the
    // grid box (one layer beyond the far faces counts as inside): the points
    // before it meet no sector. False, and nothing moved, when the ray never
    // reaches the box.
    bool enterGrid();

    int getMajorAxis() const { return majorAx; }

private:
    // Whether the point of major step k lies within the grid box.
    bool insideGrid(int k) const;
    // Records the sector; false when it was yielded before.
    bool remember(Sector* s);

    // A sector is tried only while the ray's point lies in its layer across
    // the major axis, and a layer holds at most 16 of the sectors tried: the
    // last kRecent yielded are all a repeat can be.
    static constexpr int kRecent = 48;

    glm::vec3 start;
    glm::vec3 dir;          // scaled so the major component is +-2
    int currentMajor = 0;
    int currentMinor = 0;   // 0..3: own sector, first minor neighbour, second, both
    int majorAx = 0;        // 0 x, 1 y, 2 z
    // The last kRecent sectors yielded, in a ring.
    Sector* hits[kRecent];
    int hitCount = 0;
};
