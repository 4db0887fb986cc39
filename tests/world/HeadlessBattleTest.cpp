#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "support/UnitWorld.h"

namespace {

struct BattleOutcome {
    uint32_t endTime = 0;
    // Faction, position and hit points of every registered unit, in id order.
    std::vector<std::tuple<int, glm::vec3, float>> survivors;
};

// Two factions of four armed units each face each other on a floor and
// fight until one loses its precursor. Each frame one side, drawn from the
// game's generator, also hits a random enemy module.
BattleOutcome fight(uint32_t seed)
{
    seedRandom(seed);
    UnitWorld w(2, 1, 2);
    w.addFloor();
    // Each side: its precursor behind three fighters; losing the precursor loses the game.
    w.world.setWinMode(2);
    const auto armed = [](const char* name, int structure) {
        std::vector<Module*> mods;
        for (int x = 0; x < structure; ++x)
            mods.push_back(int2Mod(1, x, 0, 0));
        mods.push_back(int2Mod(9, 1, 1, 0));
        for (int x = 0; x < 3; ++x)
            mods.push_back(int2Mod(2, x, 0, 1));
        return makePrint(name, mods, {new AAttack()});
    };
    // A precursor is told by its design object: one per side.
    std::unique_ptr<BluePrint> precursors[2] = {armed("Precursor", 6), armed("Precursor", 6)};
    auto fighter = armed("Fighter", 2);
    for (int f = 1; f <= 2; ++f) {
        Player& p = *w.world.getPlayer(f);
        BluePrint* precursor = precursors[f - 1].get();
        p.lendPrecursor(precursor);
        p.units = 4;
        const float x = f == 1 ? 10.0f : 20.0f;
        w.place(*precursor, f, glm::vec3(f == 1 ? x - 4 : x + 4, 1.5f, 14.0f));
        for (int i = 0; i < 3; ++i)
            w.place(*fighter, f, glm::vec3(x, 1.5f, 8.0f + 6.0f * float(i)));
    }
    int frames = 0;
    std::vector<Unit*> enemies;
    while (!w.world.hasQuit() && frames < 20000) {
        // Until the weapons fire, one side drawn each frame hits one enemy module.
        const int side = randomInt();
        const int f = 1 + side % 2;
        enemies.clear();
        for (const auto& [id, u] : w.world.getUnits())
            if (u->isAlive() && u->getFaction() == 3 - f && u->getNumBlocks() > 0)
                enemies.push_back(u);
        if (!enemies.empty()) {
            const int pickUnit = randomInt();
            Unit* target = enemies[size_t(pickUnit) % enemies.size()];
            const int pickModule = randomInt();
            Module* m = target->getBlocks()[size_t(pickModule) % target->getBlocks().size()];
            if (m->damage(2.0f, w.world.sectorAt(target->getPos()), target))
                target->removeMod(m->getPos(), 2, true);
        }
        w.world.step(1);
        ++frames;
    }
    EXPECT_TRUE(w.world.hasQuit());

    // Deaths add up, exactly one player keeps units, and the death queue
    // deletes every dead unit within six frames each.
    const int registered = int(w.world.getUnits().size());
    int deaths = 0, playersLeft = 0;
    for (int f = 0; f <= 2; ++f)
        deaths += w.world.getPlayer(f)->stats.deaths;
    for (int f = 1; f <= 2; ++f)
        playersLeft += w.world.getPlayer(f)->units > 0;
    EXPECT_EQ(deaths, 8 - registered);
    EXPECT_EQ(playersLeft, 1);
    for (int i = 0; i < 6 * 8 + 6; ++i)
        w.world.step(1);
    EXPECT_TRUE(w.world.getDeadUnits().empty());

    BattleOutcome out;
    out.endTime = w.world.getTime();
    for (const auto& [id, u] : w.world.getUnits())
        out.survivors.emplace_back(u->getFaction(), u->getPos(), u->getStats().hp);
    return out;
}

}

TEST(HeadlessBattle, FoughtToTheEndTheSameWayTwice)
{
    const BattleOutcome a = fight(4242);
    const BattleOutcome b = fight(4242);
    EXPECT_EQ(a.endTime, b.endTime);
    EXPECT_EQ(a.survivors, b.survivors);
    EXPECT_FALSE(a.survivors.empty());
}
