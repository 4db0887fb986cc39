#include "world/World.h"

#include <array>
#include <memory>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "ai/WorldData.h"
#include "support/WorldBuild.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Unit.h"

namespace {

std::unique_ptr<BluePrint> onePrint(int kind)
{
    auto print = std::make_unique<BluePrint>("K" + std::to_string(kind));
    print->add(int2Mod(kind, 0, 0, 0));
    return print;
}

struct StatsWorld : RunningWorld {
    explicit StatsWorld(int players) : RunningWorld(10, 4, 10) { addPlayers(players); }
    std::unique_ptr<BluePrint> carbon = onePrint(5), hydrogen = onePrint(6), gun = onePrint(9);
};

}

TEST(PlayerStatistics, SummedPerPlayerAndZeroWithoutUnits)
{
    StatsWorld s(2);
    s.place(*s.gun, 1, glm::vec3(8));
    s.place(*s.gun, 1, glm::vec3(9));
    PlayerStats& two = s.world.getPlayer(2)->stats;
    two.ldps = two.hdps = two.hp = two.lhp = two.hhp = two.crate = two.hrate = two.brate = 5;
    s.world.updatePlayerStats();
    for (float v : {two.ldps, two.hdps, two.hp, two.lhp, two.hhp, two.crate, two.hrate, two.brate})
        EXPECT_EQ(v, 0.0f);
    const PlayerStats& one = s.world.getPlayer(1)->stats;
    const std::unique_ptr<Unit> sample(s.gun->buildUnit(1, true));
    EXPECT_FLOAT_EQ(one.hp, 2 * sample->getStats().hp);
    EXPECT_GT(one.ldps + one.hdps, 0.0f);
}

// The nearest few mines come as the single search takes them: nearest first,
// equals in id order, only as many as asked for, none beyond its reach.
TEST(AIQueries, ClosestMinesInTheOrderOfTheSingleSearch)
{
    StatsWorld s(1);
    Unit* second = s.place(*s.carbon, 0, glm::vec3(8 + 20, 8, 8));
    Unit* firstTie = s.place(*s.carbon, 0, glm::vec3(8, 8, 8 + 30));
    Unit* nearest = s.place(*s.carbon, 0, glm::vec3(8 + 10, 8, 8));
    Unit* lastTie = s.place(*s.carbon, 0, glm::vec3(8 + 30, 8, 8));
    s.place(*s.hydrogen, 0, glm::vec3(8, 8, 9));
    s.place(*s.carbon, 0, glm::vec3(8 + 127, 8, 8));
    std::array<Unit*, 8> all{};
    ASSERT_EQ(s.world.findClosestMines(glm::vec3(8), 1, all), 4);
    EXPECT_EQ(all[0], nearest);
    EXPECT_EQ(all[1], second);
    EXPECT_EQ(all[2], firstTie);
    EXPECT_EQ(all[3], lastTie);
    EXPECT_EQ(all[0], s.world.findClosestMine(glm::vec3(8), 1));
    std::array<Unit*, 3> few{};
    ASSERT_EQ(s.world.findClosestMines(glm::vec3(8), 1, few), 3);
    EXPECT_EQ(few[2], firstTie);
    EXPECT_EQ(s.world.findClosestMines(glm::vec3(8), 1, std::span<Unit*>()), 0);
}

// A mine mined out this frame stays registered until the world takes it
// off: no search offers it, whatever kind is asked for.
TEST(AIQueries, AMineMinedOutIsNotOffered)
{
    StatsWorld s(1);
    Unit* dry = s.place(*s.hydrogen, 0, glm::vec3(9, 8, 8));
    Unit* carbon = s.place(*s.carbon, 0, glm::vec3(20, 8, 8));
    dry->removeMod(glm::vec3(0.0f), 1, true);
    ASSERT_FALSE(dry->isAlive());
    EXPECT_EQ(s.world.findClosestMine(glm::vec3(8), 0), carbon);
    EXPECT_EQ(s.world.findClosestMine(glm::vec3(8), 1), carbon);
    EXPECT_EQ(s.world.findClosestMine(glm::vec3(8), 2), nullptr);
}

TEST(AIQueries, ClosestMineTargetsAndData)
{
    StatsWorld s(3);
    // A hydrogen depot next to the point never answers a carbon search.
    Unit* h = s.place(*s.hydrogen, 0, glm::vec3(10, 8, 8));
    EXPECT_EQ(s.world.findClosestMine(glm::vec3(8), 1), nullptr);
    EXPECT_EQ(s.world.findClosestMine(glm::vec3(8), 2), h);
    EXPECT_EQ(s.world.findClosestMine(glm::vec3(8), 0), h);
    // Carbon 127 blocks away at the same height lies beyond the search; 126 within.
    StatsWorld far(1);
    far.place(*far.carbon, 0, glm::vec3(8 + 127, 8, 8));
    EXPECT_EQ(far.world.findClosestMine(glm::vec3(8), 1), nullptr);
    Unit* near = far.place(*far.carbon, 0, glm::vec3(8, 8, 8 + 126));
    EXPECT_EQ(far.world.findClosestMine(glm::vec3(8), 1), near);

    // Without units of the faction: the first sector's centre, or the origin.
    EXPECT_EQ(s.world.findAITarget(glm::vec3(50), 4, 1, s.world.getPlayer(1)), glm::vec3(8));
    EXPECT_EQ(s.world.findAITarget(glm::vec3(50), 9, 1, s.world.getPlayer(1)), glm::vec3(8));
    EXPECT_EQ(s.world.findAITarget(glm::vec3(50), 7, 1, s.world.getPlayer(1)), glm::vec3(0));
    Unit* enemy = s.place(*s.gun, 2, glm::vec3(40, 8, 40));
    s.world.getPlayer(1)->addAlly(1);
    EXPECT_EQ(s.world.findAITarget(glm::vec3(8), 2, 2, s.world.getPlayer(1)), enemy->getPos());
    EXPECT_EQ(s.world.findAITarget(glm::vec3(8), 4, 2, s.world.getPlayer(1)), glm::vec3(40, 8, 40));

    // Four entries, player 1 allied to itself only.
    s.world.updatePlayerStats();
    WorldData data;
    s.world.updateAIData(data, 1, 2);
    EXPECT_EQ(data.enemies, 3);
    EXPECT_EQ(data.allies, 0);
    // An enemy that has lost its last unit is no longer counted.
    s.world.getPlayer(3)->units = 0;
    WorldData fallen;
    s.world.updateAIData(fallen, 1, 2);
    EXPECT_EQ(fallen.enemies, 2);
    EXPECT_EQ(data.myuc, s.world.getPlayer(1)->units);
    EXPECT_EQ(data.auc, 3 * s.world.getPlayer(1)->units);
    EXPECT_FLOAT_EQ(data.cehp, s.world.getPlayer(2)->stats.hp);
}
