#pragma once

#include <array>
#include <span>
#include <string_view>

/**
 * The names shared with the tuning files in "ai": the world values a
 * computer player publishes every tick, and each query with the variables
 * published just before it. The files rely on exactly these names.
 */

// The world values, published every tick (see data/ai/README.md for their meaning).
inline constexpr std::array<std::string_view, 38> kWorldValueNames = {
    // all enemy players: light and heavy dps, hit points, build rate, carbon and hydrogen mining
    "teldps", "tehdps", "tehp", "tebr", "tecm", "tehm",
    // the chosen enemy player, the same six
    "celdps", "cehdps", "cehp", "cebr", "cecm", "cehm",
    // this player
    "myldps", "myhdps", "myhp", "mycm", "myhm", "mybr",
    // the miner group's mining; the newest wave's dps and hit points
    "myecm", "myehm", "cwldps", "cwhdps", "cwhp",
    // stock minus reserve, ticks done, waves sent, units needing help
    "carb", "hydro", "time", "wave", "needs",
    // group unit counts and the miner group's can-fly flag
    "miners", "assists", "assault", "mine_air",
    // faction counts and unit counts
    "enemies", "allies", "auc", "aeuc", "myuc", "ceuc",
};

// Variables of a candidate blueprint ("mineq", "attackq", "defendq", "assistq").
inline constexpr std::array<std::string_view, 13> kTypeVariables = {
    "tech", "cccost", "chcost", "ccmine", "chmine", "cldps", "chdps",
    "cspeed", "crep", "chp", "clhp", "chhp", "air",
};

// Variables of an enemy unit ("retarget_weight").
inline constexpr std::array<std::string_view, 14> kEnemyUnitVariables = {
    "ccmine", "chmine", "cldps", "chdps", "cspeed", "crep", "chp",
    "clhp", "chhp", "air", "caed", "cred", "caing", "cring",
};

inline constexpr std::array<std::string_view, 1> kRallyVariables = {"object"};
inline constexpr std::array<std::string_view, 3> kWaveGoVariables = {
    "wave_time", "next_wave_size", "next_wave_current"};
inline constexpr std::array<std::string_view, 1> kMinerPickVariables = {"num"};
inline constexpr std::array<std::string_view, 8> kPlayerVariables = {
    "pldps", "phdps", "php", "plhp", "phhp", "pbr", "pcm", "phm"};

/** A query and the variables published just before it (none of its own: empty). */
struct TuningQuery {
    std::string_view name;
    std::span<const std::string_view> variables;
};

inline constexpr std::array<TuningQuery, 29> kTuningQueries = {{
    {"debug", {}},
    {"init", {}},
    {"micro_target", {}},
    {"retarget_thresh", {}},
    {"bmine", {}},
    {"bdefend", {}},
    {"battack", {}},
    {"bassist", {}},
    {"bwait", {}},
    {"mineq", kTypeVariables},
    {"attackq", kTypeVariables},
    {"defendq", kTypeVariables},
    {"assistq", kTypeVariables},
    {"build_dence", {}},
    {"defend_dence", {}},
    {"assist_build", {}},
    {"build_assist", {}},
    {"abase", {}},
    {"aclose", {}},
    {"afirst", {}},
    {"astrong", {}},
    {"aweak", {}},
    {"wave_size", {}},
    {"retarget_weight", kEnemyUnitVariables},
    {"rally_dist", kRallyVariables},
    {"answer_reach", {}},
    {"wave_go", kWaveGoVariables},
    {"fminenum", kMinerPickVariables},
    {"player_weight", kPlayerVariables},
}};
