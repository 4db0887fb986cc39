#pragma once

#include <array>
#include <string>
#include <vector>

class Player;
class World;

/** The score table of one finished game, before it becomes widgets. */
struct ScoreTable {
    // One row per faction but 0, in faction order: the name, units built,
    // units lost, carbon mined and used, hydrogen mined and used.
    std::vector<std::array<std::string, 7>> rows;
    // "VY" or "DF" for the faction whose `pid` is the local player's; empty
    // when no faction has it (the outcome line keeps its text).
    std::string outcomeKey;
};

// The text of a statistic: truncated toward zero, NaN as 0, values beyond an
// int's range clamped to it (a peer may send any float).
std::string statText(double value);
// The table of these factions (faction 0 first, as the world holds them).
ScoreTable scoreTable(const std::vector<const Player*>& factions, int localPid);

// Rebuilds the end screen's table for the world and sets its outcome line;
// "AC" leaves through `resetMulti`, and "SR" keeps the replay of a world
// that records one. The caller shows `endContainer`.
void generateScoreScreen(World* w);
