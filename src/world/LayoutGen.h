#pragma once

#include <glm/glm.hpp>

class ProtoWorld;

// Layout generators: each returns a new layout of sx x sy x sz cells (owned
// by the caller) for pnum players, drawing from `randomInt()`. They print the
// lines the loading log shows on standard output. A size under 3 along x or
// z, or under 1 along y, is refused with one line on standard error and
// gives null.

// A walkway from the cell `start` toward `dest` on the level of `start`:
// along x first, then along z. Meeting an existing path ends it with a
// junction platform.
void connect(ProtoWorld* ret, glm::vec3 start, glm::vec3 dest);

// Platforms around a central column joined by walkways, with stairs between
// levels ("Platform").
ProtoWorld* genPlat1(int sx, int sy, int sz, int pnum);
// The same below a roof level, with one resource pocket per level ("Cellar").
ProtoWorld* genPlat2(int sx, int sy, int sz, int pnum);

// A resource platform at an empty cell beside a floor: true when placed,
// with meta t.
bool placeResource(ProtoWorld* w, int x, int y, int z, int t);
// A start on the roof level sy - 2 at column (x, z): beside a street, or on
// a street corner of a tower top. True when placed.
bool placeCityStart(ProtoWorld* w, int sy, int x, int z);
// A start at column (x, z) wherever the cell is empty or a floor.
bool forceCityStart(ProtoWorld* w, int sy, int x, int z);
// Towers with streets on their roofs and lower levels ("Citadel").
ProtoWorld* genCity(int sx, int sy, int sz, int pnum);
// Floating platforms without walkways ("Island").
ProtoWorld* genIsland(int sx, int sy, int sz, int pnum);
// Terraces climbing in a zigzag ("Stair").
ProtoWorld* genNWorld(int sx, int sy, int sz, int pnum);
// Layers of ridges with sunken corridors ("Park").
ProtoWorld* genPark(int sx, int ssy, int sz, int pnum);
