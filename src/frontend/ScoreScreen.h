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
    // The outcome line's key. For the faction whose `pid` is the local
    // player's: "VY" when its side won a decided game, "DF" when it lost
    // one, "NF" for a game left before it was decided. For a viewer who
    // plays no faction (a replay): "WB" followed by `winners`, "NW" when a
    // decided game has no winner, "NF" when it was not decided.
    std::string outcomeKey;
    // The winners' names, ", " between them, for "WB".
    std::string winners;
};

// The text of a statistic: truncated toward zero, NaN as 0, values beyond an
// int's range clamped to it (a peer may send any float).
std::string statText(double value);
// The table of these factions (faction 0 first, as the world holds them) of
// a game that ended `decided` or was left. A side wins a decided game when
// one of its factions has units left: a faction on its own, or every faction
// of a team.
ScoreTable scoreTable(const std::vector<const Player*>& factions, int localPid, bool decided);

// Rebuilds the end screen's table for the world and sets its outcome line;
// "AC" leaves through `resetMulti`, and "SR" keeps the replay of a world
// that records one. The caller shows `endContainer`.
void generateScoreScreen(World* w);
