#pragma once

#include <glm/glm.hpp>

class Player;
class Sector;
class Unit;
class World;

// Precursor placement's order: the smaller `startPos` first.
bool posSort(const Player* a, const Player* b);

// Stands the unit on the highest block of the sector's column `pos` (local
// x, z; y is -1 over an empty column) raised by its design's height, and
// places it in the world. A null sector places nothing: the unit is deleted.
void placeResource(Unit* u, World* w, Sector* s, glm::vec2 pos);
