#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "support/WorldBuild.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

// A world (the game loop's 7 x 4 x 7 unless sized) with a floor over its
// bottom layer and four hostile players, set as the running world.
struct BenchWorld : RunningWorld {
    explicit BenchWorld(unsigned w = 7, unsigned h = 4, unsigned d = 7) : RunningWorld(w, h, d)
    {
        fillFloor(world);
        for (int i = 1; i <= 4; ++i) {
            Player p(i, "p", false);
            p.addAlly(i);
            world.addPlayer(p);
        }
    }
};

// Four tracks (speed 1, a step of 0.25 a tick) and a block, armed with a
// laser when asked.
inline std::unique_ptr<BluePrint> tank(bool armed, float flatRadius = 1.0f)
{
    auto p = std::make_unique<BluePrint>("Tank");
    for (int x = 0; x < 4; ++x)
        p->add(int2Mod(int(ModKind::Track), x, 0, 0));
    p->add(int2Mod(int(ModKind::Structure), 1, 1, 0));
    if (armed) {
        p->add(int2Mod(int(ModKind::LaserG), 2, 1, 0));
        p->addAbility(new AAttack());
    }
    p->setHeight(1.0f);
    p->setFRadius(flatRadius);
    return p;
}

// A finished unit of the design placed at the position.
inline Unit* placeAt(World& w, BluePrint& print, int faction, glm::vec3 pos)
{
    Unit* u = print.buildUnit(faction, true);
    u->setPos(pos);
    w.placeUnit(u);
    return u;
}
