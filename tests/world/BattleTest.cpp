#include <gtest/gtest.h>

#include "support/Battle.h"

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

