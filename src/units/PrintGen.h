#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <glm/glm.hpp>

class BluePrint;
class Module;

/**
 * The recipe of a generated design: a body of structural or armour blocks
 * grown by a random walk from the centre of the grid, then miners,
 * constructors, weapons, drives and an optional archive.
 */
struct PrintOpts {
    int power = 1;        // size level of every module but the body blocks
    int Apower = 1;       // size level of the body blocks
    int miners = 0;       // each places a pair of HMiner and a pair of CMiner
    int repair = 0;       // Construct pairs
    int archive = 0;      // non-zero: one Archive, not mirrored
    int weps = 0;         // weapon pairs
    int wepType = 0;      // 0 random, 1..7 a fixed kind (see randWep)
    int armour = 0;       // 0 Structure, 2 Armor and Structure by turns, else Armor
    bool flying = false;  // drives are Thrusters, else Tracks
    int size = 10;        // steps of the body's walk
    int speed = 0;        // drives are added while speed x 1000 / modules is below it
    float compactness = 0;  // how fast the walk's step weights fall with distance
};

// What a cell of the placed list holds.
enum PlacedRole : int {
    kRoleBody = 1,
    kRoleDrive = 2,
    kRoleArchive = 3,
    kRoleConstruct = 4,
    kRoleCMiner = 7,
    kRoleHMiner = 8,
    kRoleWeapon = 9,
};

struct PlacedCell {
    glm::ivec3 cell;
    int role;
};

// The occupied set: one key per recorded cell, x in the low byte, y in the
// second and z in the third, each taken modulo 256.
using CellSet = std::set<uint32_t>;
uint32_t cellKey(glm::ivec3 cell);

// The weight of a walk step to a cell at integer distance L from the centre:
// 20 - L x compactness in single precision, at least 0, truncated.
int walkWeight(int L, float compactness);

// Fills the (empty) design with a random unit following the recipe. Every
// module but the archive comes in pairs mirrored across the plane between
// z = 7 and z = 8. Draws from `randomInt()`. Returns the placed list: the
// first cell of each pair (and the archive's), in order of placement.
std::vector<PlacedCell> generatePrint(PrintOpts opts, BluePrint* print);

// A new module of the kind at the cell with the size level; a structural
// block is whole, side 0, rotation 0. An archive's size is the count of
// its names. Null for an unknown kind.
Module* mkMod(int kind, int level, glm::ivec3 cell);

// The weapon kind code of a choice: 1..7 fixed, 0 one draw, others BWep.
int randWep(int choice);

// A placed cell drawn at random plus the offset; the centre plus the offset,
// with no draw, when nothing is placed yet.
glm::ivec3 findFreePos(const CellSet& occupied, const std::vector<PlacedCell>& placed,
                       glm::ivec3 offset);

// The first free cell below the lowest layer of the non-drive cells, nearest
// layer first, in placement order; when none is free, the last entry's cell
// nine below. Draws nothing.
glm::ivec3 findBotPos(const CellSet& occupied, const std::vector<PlacedCell>& placed);
