#include "engine/Random.h"

#include <gtest/gtest.h>

TEST(Random, FifteenBitSequence)
{
    seedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(randomInt(), e);

    seedRandom(12345);
    int lo = kRandomMax, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = randomInt();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, kRandomMax);
}
