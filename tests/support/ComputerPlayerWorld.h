#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "ai/Captain.h"
#include "ai/Equate.h"
#include "ai/PathMap.h"
#include "support/UnitWorld.h"
#include "units/Order.h"

// The target of a unit's front channel order, 0 when its front order is none.
inline int frontTarget(const Unit& u)
{
    const Order* o = u.peekFrontOrder();
    return o && o->getType() == int(OrderType::Channel) ? static_cast<const ChannelOrder*>(o)->getTarget() : 0;
}

/**
 * A floored 7 x 4 x 7 world whose players 1 and 2 (hostile) have computer
 * players, each initialised without a start unit and given the tuning text
 * it is asked for.
 */
struct ComputerPlayerWorld : UnitWorld {
    ComputerPlayerWorld() : UnitWorld(7, 4, 7)
    {
        addFloor();
        for (int i = 1; i <= 2; ++i)
            world.getPlayer(i)->ai = std::make_shared<AI>();
    }

    AI& ai(int faction) { return *world.getPlayer(faction)->ai; }

    // init without a start unit (quietly), then the tuning entries.
    AI& ready(int faction, const std::string& tuning = "")
    {
        testing::internal::CaptureStdout();
        ai(faction).init(nullptr, faction);
        testing::internal::GetCapturedStdout();
        ai(faction).equates->parse(tuning);
        return ai(faction);
    }

    // Appends a catalogue entry for the design with the statistics given;
    // its index.
    static int catalogue(AI& ai, BluePrint* print, const UnitStats& stats, float carbon = 10, float hydrogen = 10)
    {
        UnitMetaData m;
        m.print = print;
        m.stats = stats;
        m.cCost = carbon;
        m.hCost = hydrogen;
        m.tier = 1;
        ai.race.push_back(m);
        return static_cast<int>(ai.race.size()) - 1;
    }
};

// Statistics of a kind of unit, for catalogue entries and test modules.
inline UnitStats minerStats() { UnitStats s; s.speed = 1; s.cmine = 0.1f; s.hmine = 0.1f; return s; }
inline UnitStats fighterStats(float speed = 1) { UnitStats s; s.speed = speed; s.ldps = 2; s.hdps = 2; s.maxRange = 10; return s; }
inline UnitStats repairerStats() { UnitStats s; s.speed = 1; s.repairRate = 0.1f; return s; }
inline UnitStats fixedRepairerStats() { UnitStats s = repairerStats(); s.speed = 0; return s; }  // a base
inline UnitStats flyingFighterStats() { UnitStats s = fighterStats(); s.airPower = 2; return s; }

// Ground and air links both ways between the neighbouring sectors of the
// bottom layer; air links only, without `ground` (islands).
inline void linkBottomLayer(World& world, bool ground = true)
{
    PathMap& map = *world.getPathMap();
    for (int x = 0; x < world.getWidth(); ++x)
        for (int z = 0; z < world.getDepth(); ++z)
            for (glm::ivec3 d : {glm::ivec3(1, 0, 0), glm::ivec3(-1, 0, 0), glm::ivec3(0, 0, 1), glm::ivec3(0, 0, -1)})
                if (PathNode* to = map.get(glm::ivec3(x, 0, z) + d)) {
                    if (ground)
                        map.get(x, 0, z)->ground.push_back(to);
                    map.get(x, 0, z)->air.push_back(to);
                }
}
