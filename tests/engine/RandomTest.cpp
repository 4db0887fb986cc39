#include "engine/Random.h"
#include "engine/RandomStream.h"

#include <vector>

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

// Passing over draws at once leaves the sequence where drawing them one by
// one does, and a stream from the point returned draws them again.
TEST(Random, SkippedDrawsReplayFromTheirPoint)
{
    for (uint32_t n : {0u, 1u, 2u, 7u, 1200u, 3800u, 65537u}) {
        seedRandom(99);
        std::vector<int> drawn;
        for (uint32_t i = 0; i < n; ++i)
            drawn.push_back(randomInt());
        const int next = randomInt();

        seedRandom(99);
        RandomStream again(skipRandom(n));
        EXPECT_EQ(randomInt(), next) << n;
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(again.next(), drawn[i]) << n << " draw " << i;
    }
}
