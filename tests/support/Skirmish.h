#pragma once

#include <memory>
#include <string>
#include <vector>


#include "ai/AI.h"
#include "ai/InstalledAIs.h"
#include "engine/Random.h"
#include "support/TempDir.h"
#include "support/WorldBuild.h"
#include "units/Player.h"

/**
 * A game of computer players on a generated world, headless: players 1 to n,
 * each with a computer player of the shipped tuning file named, in the
 * runtime folder (the working directory while the game lives), victory mode
 * 1. A positive `stock` replaces the players' start stocks.
 */
struct Skirmish : RunningWorld {
    Skirmish(glm::ivec3 size, int players, const std::string& tuning, uint32_t seed, int type, float stock = 0)
        : Skirmish(size, std::vector<std::string>(size_t(players), tuning), seed, type, stock)
    {
    }
    // One player for each tuning file named, in order; `script` is the index
    // of the last one and stays -1 when any is not installed.
    Skirmish(glm::ivec3 size, const std::vector<std::string>& tunings, uint32_t seed, int type, float stock = 0)
        : RunningWorld(unsigned(size.x), unsigned(size.y), unsigned(size.z)), cwd(KORV_RUNDIR)
    {
        findInstalledAIs();
        const int players = int(tunings.size());
        for (int i = 1; i <= players; ++i) {
            script = -1;
            for (size_t k = 0; k < installedAIs.size(); ++k)
                if (installedAIs[k].name == tunings[size_t(i - 1)])
                    script = int(k);
            missing = missing || script < 0;
            Player p(i, "cp" + std::to_string(i), false);
            p.startPos = i;
            p.ai = std::make_shared<AI>();
            p.ai->setEquations(script);
            if (stock > 0)
                p.setResource(stock, stock);
            world.addPlayer(p);
        }
        if (missing)
            script = -1;
        world.setWinMode(1);
        seedRandom(seed);
        world.generate(true, 0, type);
    }
    ~Skirmish() { installedAIs.clear(); }
    Skirmish(const Skirmish&) = delete;
    Skirmish& operator=(const Skirmish&) = delete;

    // The players from 1 on that still have units.
    int playersLeft() const
    {
        int n = 0;
        for (int i = 1; i < world.playerCount(); ++i)
            n += const_cast<World&>(world).getPlayer(i)->units > 0;
        return n;
    }

    ScopedCwd cwd;
    int script = -1;  // the tuning file's index in `installedAIs`
    bool missing = false;
};
