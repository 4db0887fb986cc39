#include <gtest/gtest.h>

#include <set>

#include "support/Battle.h"
#include "world/Sector.h"

// Two seeded groups with guns, lasers and mortars fight until one side is
// gone; not a gram of carbon or hydrogen is made or lost on the way, and the
// same seed fights the same battle.
TEST(Battle, SeededFightKeepsItsResources)
{
    const BattleOutcome a = runBattle(21, [](World& w) { w.step(1); });
    EXPECT_LT(a.ticks, 20000);
    EXPECT_TRUE((a.alive1 == 0) != (a.alive2 == 0)) << a.alive1 << " " << a.alive2;
    EXPECT_GT(a.effectsSeen, 0u);
    EXPECT_NEAR(a.after.x, a.before.x, 1e-4 * a.before.x);
    EXPECT_NEAR(a.after.y, a.before.y, 1e-4 * a.before.y);

    const BattleOutcome b = runBattle(21, [](World& w) { w.step(1); });
    EXPECT_EQ(b.ticks, a.ticks);
    EXPECT_EQ(b.alive1, a.alive1);
    EXPECT_EQ(b.alive2, a.alive2);
    EXPECT_EQ(b.after, a.after);
}


// The spots beside every sector's list, and the lanes of their positions,
// follow their units through a whole fight: units move, lose modules, die
// and change sectors. The lanes' box test agrees with the spots.
TEST(Battle, SectorSpotsFollowTheirUnits)
{
    int checked = 0;
    runBattle(21, [&](World& w) {
        w.step(1);
        for (int x = 0; x < w.getWidth(); ++x)
            for (int y = 0; y < w.getHeight(); ++y)
                for (int z = 0; z < w.getDepth(); ++z) {
                    const Sector* s = w.getSector(x, y, z);
                    const auto& units = s->getUnitList();
                    const auto& spots = s->getSpots();
                    ASSERT_EQ(spots.size(), units.size());
                    for (size_t i = 0; i < units.size(); ++i) {
                        const Unit& u = *units[i];
                        const UnitSpot& spot = spots[i];
                        ASSERT_EQ(u.getListing(), s);
                        EXPECT_EQ(spot.pos, u.getPos());
                        EXPECT_EQ(spot.radius, u.getRadius());
                        EXPECT_EQ(spot.faction, u.getFaction());
                        ASSERT_TRUE(spot.designed);
                        EXPECT_EQ(spot.flatRadius, u.getPrint()->getFlatRadius());
                        EXPECT_EQ(spot.height, u.getPrint()->getHeight());
                        ++checked;
                    }
                    const size_t padded = (units.size() + Sector::kLaneGroup - 1) / Sector::kLaneGroup * Sector::kLaneGroup;
                    for (int a = 0; a < 3; ++a) {
                        const RecycledList<float>& lane = s->getLane(a);
                        ASSERT_EQ(lane.size(), padded);
                        for (size_t i = 0; i < units.size(); ++i)
                            ASSERT_EQ(lane[i], spots[i].pos[a]) << "axis " << a << " entry " << i;
                    }
                    // Around the first unit: the box holds exactly the spots
                    // nearer than 2.5 blocks on every axis; padding never.
                    if (units.empty())
                        continue;
                    const glm::vec3 probe = spots[0].pos + glm::vec3(0.5f, 0.0f, -0.5f), half(2.5f);
                    for (size_t base = 0; base < padded; base += 32) {
                        uint32_t expected = 0;
                        for (size_t i = base; i < units.size() && i < base + 32; ++i) {
                            const glm::vec3 d = glm::abs(spots[i].pos - probe);
                            expected |= uint32_t(d.x < half.x && d.y < half.y && d.z < half.z) << (i - base);
                        }
                        ASSERT_EQ(s->nearMask(base, probe, half), expected) << "from entry " << base;
                    }
                }
    });
    EXPECT_GT(checked, 1000);
}

// Through a fight in which units die and scrap piles appear, every
// registered unit is found by its id and every id that left is not.
TEST(Battle, UnitsAreFoundByIdUntilTheyGo)
{
    std::set<int> seen;
    size_t gone = 0;
    runBattle(21, [&](World& w) {
        w.step(1);
        for (const auto& [id, u] : w.getUnits()) {
            ASSERT_EQ(w.getUnit(id), u) << id;
            seen.insert(id);
        }
        gone = 0;
        for (int id : seen)
            if (!w.getUnits().count(id)) {
                ASSERT_EQ(w.getUnit(id), nullptr) << id;
                ++gone;
            }
    });
    EXPECT_GT(gone, 0u);
}
