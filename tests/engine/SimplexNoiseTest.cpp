/*
 * Tests the simplex noise generator: its floor helper, the permutation, traversal and gradient
 * tables, and fixed 2D, 3D and 4D values from an independent port. Further tests cover the [-1, 1]
 * range, agreement between separate instances, cells wrapping for large coordinates, and variation
 * far from the origin.
 */
#include "engine/SimplexNoise.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/SimplexTables.h"

TEST(SimplexNoise, FastfloorFloorsWholeNumbersOneLower)
{
    // Non-positive whole numbers land one lower (0 → -1, -2 → -3), while positive ones floor
    // exactly (2 → 2). Magnitudes past 2^60 clamp to ±bound: +infinity goes to the upper bound and
    // NaN to the lower.
    constexpr int64_t bound = int64_t(1) << 60;
    const struct { double v; int64_t expected; } cases[] = {
        {0.0, -1}, {-2.0, -3}, {2.0, 2}, {2.5, 2}, {-2.5, -3}, {0.25, 0}, {-0.25, -1},
        {3e9 + 0.5, 3'000'000'000}, {-3e9 - 0.5, -3'000'000'001},
        {1e300, bound}, {-1e300, -bound}, {INFINITY, bound}, {NAN, -bound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimplexNoise::fastfloor(c.v), c.expected) << c.v;
}

TEST(SimplexNoise, TablesAreTheReferenceOnes)
{
    // Each of 0..255 must be counted exactly once for the table to be a permutation.
    int seen[256] = {};
    for (int v : simplex::permutation)
        ++seen[v];
    EXPECT_TRUE(std::all_of(std::begin(seen), std::end(seen), [](int n) { return n == 1; }));
    // Spot values pin one fixed ordering rather than any permutation.
    EXPECT_EQ(simplex::permutation[0], 151);
    EXPECT_EQ(simplex::permutation[5], 15);
    EXPECT_EQ(simplex::permutation[255], 180);

    // Every ordering of four offsets indexes a traversal row that ranks them.
    int order[4] = {0, 1, 2, 3};
    do {
        double v[4];
        for (int a = 0; a < 4; ++a)
            v[a] = order[a];
        // Six pairwise comparisons become bits 32 down to 1. The order {0,1,2,3} gives c = 0, so
        // row 0 must read 0,1,2,3. The order {3,2,1,0} sets every bit, giving c = 63 and row 63 =
        // 3,2,1,0.
        const int c = (v[0] > v[1]) * 32 + (v[0] > v[2]) * 16 + (v[1] > v[2]) * 8 +
                      (v[0] > v[3]) * 4 + (v[1] > v[3]) * 2 + (v[2] > v[3]);
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(simplex::traversal[c][a], order[a]) << "row " << c;
    } while (std::next_permutation(order, order + 4));

    // Only the absolute sum of each 4D gradient row is checked here.
    for (const auto& g : simplex::grad4)
        EXPECT_EQ(std::abs(g[0]) + std::abs(g[1]) + std::abs(g[2]) + std::abs(g[3]), 3);
}

TEST(SimplexNoise, MatchesTheReferenceAlgorithm)
{
    // Computed with an independent port of the reference code using the same
    // fastfloor and the 0.5 falloff.
    const SimplexNoise n;
    // Matching to 1e-12 ties the results to that same floor helper and falloff.
    const struct { double x, y, expected; } d2[] = {
        {0, 0, 0.0},
        {0.5, 0.25, -0.6471486502994073},
        {-2, 3, 0.34651036466724183},
        {1.3, -7.9, 0.0783652921766899},
        {123.456, 789.012, 0.5582191938862763},
    };
    for (const auto& c : d2)
        EXPECT_NEAR(n.noise(c.x, c.y), c.expected, 1e-12) << c.x << " " << c.y;

    const struct { double x, y, z, expected; } d3[] = {
        {1, 0, 0, -0.3215020576131685},
        {0, 1, 0, 0.3215020576131685},
        {1, 2, 3, 0.0},
        {0.1, 0.7, -0.3, 0.08342155667489706},
        {-5.5, 2.25, 9.75, -0.051327803497942276},
    };
    for (const auto& c : d3)
        EXPECT_NEAR(n.noise(c.x, c.y, c.z), c.expected, 1e-12) << c.x << " " << c.y << " " << c.z;

    const struct { double x, y, z, w, expected; } d4[] = {
        {0.1, 0.2, 0.3, 0.4, 0.04845949249143428},
        {-1.5, 2.5, -3.5, 4.5, 0.2441884680048776},
        {7, 3, 1, 2, -0.012971518561034961},
        {12.3, -4.56, 0.789, 100.1, 0.03801820863851349},
    };
    for (const auto& c : d4)
        EXPECT_NEAR(n.noise(c.x, c.y, c.z, c.w), c.expected, 1e-12) << c.x << " " << c.w;
}

TEST(SimplexNoise, StaysInRangeAndAgreesAcrossGenerators)
{
    const SimplexNoise a;
    const SimplexNoise b;
    // Starting lo and hi at 0 makes the closing checks demand values below -0.5 and above 0.5.
    double lo = 0, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        // A spread of points, small and large, from a fixed sequence.
        const double x = std::sin(i * 12.9898) * 300.0;
        const double y = std::sin(i * 78.233) * 300.0;
        const double z = std::sin(i * 37.719) * 300.0;
        const double w = std::sin(i * 4.581) * 300.0;
        const double v2 = a.noise(x, y), v3 = a.noise(x, y, z), v4 = a.noise(x, y, z, w);
        // Two default-constructed generators must agree exactly, not just within a tolerance.
        ASSERT_EQ(v2, b.noise(x, y));
        ASSERT_EQ(v3, b.noise(x, y, z));
        ASSERT_EQ(v4, b.noise(x, y, z, w));
        for (double v : {v2, v3, v4}) {
            ASSERT_GE(v, -1.0);
            ASSERT_LE(v, 1.0);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    EXPECT_LT(lo, -0.5);  // and it does vary
    EXPECT_GT(hi, 0.5);
}

TEST(SimplexNoise, LargeCoordinatesWrapTheCells)
{
    const SimplexNoise n;
    // Moving a point by 256 * k skewed cells along i gives the same cell
    // after the & 255 wrap, so the same value (up to rounding far out).
    const double g2 = 0.21132486540518713;
    for (double k : {1.0, 4000.0, -4000.0, 100000.0}) {
        const double dx = 256.0 * k * (1.0 - g2), dy = -256.0 * k * g2;
        EXPECT_NEAR(n.noise(0.3 + dx, 0.6 + dy), n.noise(0.3, 0.6), 1e-6) << k;
        EXPECT_NEAR(n.noise(-4.7 + dx, 2.2 + dy), n.noise(-4.7, 2.2), 1e-6) << k;
    }
    // At these magnitudes only the range is checked, not equality.
    for (double base : {1e6, -1e6, 3.0e7}) {
        const double v3 = n.noise(base + 0.3, base + 0.6, base - 0.2);
        const double v4 = n.noise(base + 0.3, base + 0.6, base - 0.2, base + 0.1);
        EXPECT_LE(std::abs(v3), 1.0) << base;
        EXPECT_LE(std::abs(v4), 1.0) << base;
    }
    // Beyond the cell range nothing overflows; NaN stays NaN.
    EXPECT_TRUE(std::isfinite(n.noise(1e300, -1e300, 1e300, -1e300)));
    EXPECT_TRUE(std::isnan(n.noise(NAN, 0.0)));
}

TEST(SimplexNoise, KeepsVaryingFarFromTheOrigin)
{
    const SimplexNoise n;
    for (const double far : {1e9, -1e9, 3e12}) {
        SCOPED_TRACE(far);
        // Points 0.4 apart must still differ and not both be zero, so precision far out does not
        // flatten the noise.
        const double a2 = n.noise(far, far + 0.3), b2 = n.noise(far + 0.4, far + 0.3);
        const double a3 = n.noise(far, 0.3, far), b3 = n.noise(far + 0.4, 0.3, far);
        const double a4 = n.noise(far, 0.3, 0.6, far), b4 = n.noise(far + 0.4, 0.3, 0.6, far);
        EXPECT_NE(a2, b2);
        EXPECT_NE(a3, b3);
        EXPECT_NE(a4, b4);
        EXPECT_TRUE(a2 != 0 || b2 != 0);
        EXPECT_TRUE(a3 != 0 || b3 != 0);
        EXPECT_TRUE(a4 != 0 || b4 != 0);
    }
}
