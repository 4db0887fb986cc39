#pragma once

#include <cstdint>

/**
 * Simplex noise in two, three and four dimensions after Gustavson's reference
 * implementation, with its permutation, gradient and traversal tables. It has
 * no seed: equal arguments always give equal results, on every generator.
 *
 * Choices that the results depend on: `fastfloor` floors whole numbers one
 * lower than floor does (0 -> -1), every corner falls off as (0.5 - d^2)^4,
 * and the sums are scaled by 70 (2D), 32 (3D) and 27 (4D). The 2D values lie
 * within -1..1; the 3D and 4D ones stay well inside it.
 */
class SimplexNoise {
public:
    // Holds nothing: every generator reads the same constant tables, so one
    // is free to make wherever it is needed.
    SimplexNoise() = default;

    double noise(double x, double y) const;
    double noise(double x, double y, double z) const;
    double noise(double x, double y, double z, double w) const;

    // The integer part of v when v > 0, else the integer part minus 1.
    // Computed in 64 bits, so noise keeps varying at any coordinate a double
    // still resolves; beyond +-2^60 (and NaN) the cell is held at that bound,
    // so cell arithmetic never overflows. Cells wrap at 256 before any look-up.
    static int64_t fastfloor(double v);
};
