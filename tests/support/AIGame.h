#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/Skirmish.h"

/** One whole game between computer players: the world and who plays. */
struct AIGameSpec {
    glm::ivec3 size{12, 6, 12};
    int type = 1;
    uint32_t seed = 2026;
    std::vector<std::string> tunings;  // one tuning file per player, from player 1 on
    uint32_t limit = 100000;           // ticks played at most
};

/** What a game came to, per game and per player (player 1 first). */
struct AIGameReport {
    bool ended = false;
    uint32_t ticks = 0;
    int winner = 0;                // the one player left with units; 0 while several are
    int fellOff = 0;               // players' units "A unit fell off the world..."
    int pilesFellOff = 0;          // neutral ones (scrap piles)
    int longestBuild = 0;          // most ticks any unit stayed under construction
    std::vector<int> wavesFormed;
    std::vector<int> wavesSetOut;
    std::vector<int> built;
    bool scriptsFound = true;
};

// Plays the game headless, one tick a frame, until one player is left or
// the limit is reached. The computer players' chatter on standard output is
// the caller's to silence.
inline AIGameReport playAIGame(const AIGameSpec& spec)
{
    AIGameReport r;
    Skirmish s(spec.size, spec.tunings, spec.seed, spec.type);
    r.scriptsFound = !s.missing;
    const int players = int(spec.tunings.size());
    // Each unit under construction with the tick it was first seen so.
    std::map<int, uint32_t> begun;
    std::vector<int> seen;
    while (!s.world.hasQuit() && r.ticks < spec.limit) {
        s.world.step(1);
        ++r.ticks;
        seen.clear();
        for (int i = 1; i <= players; ++i)
            if (const AI* ai = s.world.getPlayer(i)->ai.get())
                for (const AI::UnderConstruction& c : ai->underCons)
                    seen.push_back(c.id);
        std::sort(seen.begin(), seen.end());
        for (auto it = begun.begin(); it != begun.end();)
            it = std::binary_search(seen.begin(), seen.end(), it->first) ? std::next(it) : begun.erase(it);
        for (int id : seen) {
            const uint32_t since = begun.emplace(id, r.ticks).first->second;
            r.longestBuild = std::max(r.longestBuild, int(r.ticks - since));
        }
    }
    r.ended = s.world.hasQuit();
    r.fellOff = s.world.fellOff(false);
    r.pilesFellOff = s.world.fellOff(true);
    for (int i = 1; i <= players; ++i) {
        const Player& p = *s.world.getPlayer(i);
        r.built.push_back(p.stats.built);
        r.wavesFormed.push_back(p.ai ? p.ai->wavesSent : 0);
        r.wavesSetOut.push_back(p.ai ? p.ai->wavesSetOut : 0);
        if (p.units > 0)
            r.winner = r.winner == 0 ? i : -1;
    }
    r.winner = std::max(r.winner, 0);
    return r;
}
