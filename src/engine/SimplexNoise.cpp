/*
 * Computes seedless simplex noise in 2, 3 and 4 dimensions from the constant tables. Each noise
 * call skews its point onto a lattice with fastfloor and unskews the cell origin to get the
 * point's offset inside the cell. It orders the offsets to pick the simplex's corners, hashes each
 * corner's cell (wrapped to 0..255) through the doubled permutation to choose a gradient, and sums
 * the corners' falloff-weighted gradient dot products. The only shared state is the doubled table,
 * built on first use.
 */
#include "engine/SimplexNoise.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/SimplexTables.h"

namespace {

// The F factors skew input space onto the lattice and the G factors map a cell corner back. A
// corner reached by k unit steps lies k*G nearer along the diagonal, so x1 adds one G, x2 two and
// so on.
constexpr double kF2 = 0.3660254037844386;   // 0.5 * (sqrt(3) - 1)
constexpr double kG2 = 0.21132486540518713;  // (3 - sqrt(3)) / 6
constexpr double kF3 = 1.0 / 3.0;
constexpr double kG3 = 1.0 / 6.0;
constexpr double kF4 = 0.30901699437494745;  // (sqrt(5) - 1) / 4
constexpr double kG4 = 0.1381966011250105;   // (5 - sqrt(5)) / 20
// Squared reach of a corner: an offset with |d|^2 >= 0.5 contributes zero.
constexpr double kFalloff = 0.5;
// Cells are whole numbers in 64 bits. Far beyond where a double keeps any
// fraction the cell is clamped (also for infinities and NaN), so that four
// cells still sum within 64 bits.
constexpr double kCellLimit = 1152921504606846976.0;  // 2^60

// Only the first two, three or four entries of a gradient row are read, so 2D uses grad3 rows and
// ignores their third entry.
double dot(const int* g, double x, double y)
{
    return g[0] * x + g[1] * y;
}

double dot(const int* g, double x, double y, double z)
{
    return g[0] * x + g[1] * y + g[2] * z;
}

double dot(const int* g, double x, double y, double z, double w)
{
    return g[0] * x + g[1] * y + g[2] * z + g[3] * w;
}

// One corner's share: (0.5 - |d|^2)^4 times the gradient's dot product, or
// nothing outside the corner's reach.
double corner(double t, double gradientDot)
{
    // Example: |d|^2 = 0.25 gives t = 0.25, t^4 = 0.00390625, times the dot product. The weight
    // fades to zero at the reach, so the noise stays continuous across corners.
    if (t < 0)
        return 0.0;
    t *= t;
    return t * t * gradientDot;
}

// The 256-entry permutation twice in a row: nested look-ups reach 511.
// Built once for the process.
const int* doubledPermutation()
{
    // A local static is initialised once, even with concurrent first calls, so no ordering among
    // callers is needed.
    static const std::array<int, 512> table = [] {
        std::array<int, 512> t{};
        for (int i = 0; i < 512; ++i)
            t[size_t(i)] = simplex::permutation[i & 255];
        return t;
    }();
    return table.data();
}

} // namespace

int64_t SimplexNoise::fastfloor(double v)
{
    // The negated test sends NaN to the lower bound as well, since every comparison with NaN is
    // false.
    if (!(v > -kCellLimit))  // also NaN
        return -static_cast<int64_t>(kCellLimit);
    if (v > kCellLimit)
        return static_cast<int64_t>(kCellLimit);
    // Examples: 2.7 -> 2, -0.5 -> -1, 0.0 -> -1, -2.0 -> -3. The offsets then lie in (0, 1]
    // instead of [0, 1) for whole inputs.
    return v > 0 ? static_cast<int64_t>(v) : static_cast<int64_t>(v) - 1;
}

double SimplexNoise::noise(double xin, double yin) const
{
    const int* perm = doubledPermutation();
    // Example: (0.3, 0.1) gives s = 0.4 * kF2 = 0.1464, cells i = floor(0.4464) = 0 and j = 0, t =
    // 0, offsets x0 = 0.3 and y0 = 0.1.
    const double s = (xin + yin) * kF2;
    const int64_t i = fastfloor(xin + s);
    const int64_t j = fastfloor(yin + s);
    const double t = static_cast<double>(i + j) * kG2;
    const double x0 = xin - (static_cast<double>(i) - t);
    const double y0 = yin - (static_cast<double>(j) - t);

    // With x0 > y0 the middle corner steps in x first (lower triangle). On a tie it steps in y.
    // For (0.3, 0.1) this gives i1 = 1, so x1 = 0.3 - 1 + 0.2113 = -0.4887 and y1 = 0.3113.
    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = 1 - i1;

    const double x1 = x0 - i1 + kG2;
    const double y1 = y0 - j1 + kG2;
    const double x2 = x0 - 1.0 + 2.0 * kG2;
    const double y2 = y0 - 1.0 + 2.0 * kG2;

    // Masking wraps negative cells too: i = -1 gives 255. The largest index, 255 + 1 + perm[256]
    // <= 511, stays within the doubled table.
    const int ii = static_cast<int>(i & 255);
    const int jj = static_cast<int>(j & 255);
    // The permutation value is reduced modulo the 12 rows of grad3 to select the corner's
    // gradient.
    const int gi0 = perm[ii + perm[jj]] % 12;
    const int gi1 = perm[ii + i1 + perm[jj + j1]] % 12;
    const int gi2 = perm[ii + 1 + perm[jj + 1]] % 12;

    const double n0 = corner(kFalloff - x0 * x0 - y0 * y0, dot(simplex::grad3[gi0], x0, y0));
    const double n1 = corner(kFalloff - x1 * x1 - y1 * y1, dot(simplex::grad3[gi1], x1, y1));
    const double n2 = corner(kFalloff - x2 * x2 - y2 * y2, dot(simplex::grad3[gi2], x2, y2));
    return 70.0 * (n0 + n1 + n2);
}

double SimplexNoise::noise(double xin, double yin, double zin) const
{
    const int* perm = doubledPermutation();
    const double s = (xin + yin + zin) * kF3;
    const int64_t i = fastfloor(xin + s);
    const int64_t j = fastfloor(yin + s);
    const int64_t k = fastfloor(zin + s);
    const double t = static_cast<double>(i + j + k) * kG3;
    const double x0 = xin - (static_cast<double>(i) - t);
    const double y0 = yin - (static_cast<double>(j) - t);
    const double z0 = zin - (static_cast<double>(k) - t);

    // The second and third corners of the tetrahedron the point lies in.
    int i1, j1, k1, i2, j2, k2;
    // Each branch orders the three offsets. Example: 0.5, 0.3, 0.1 takes the first branch,
    // stepping x first, then y, so the corners are (1,0,0) and (1,1,0).
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 1; k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 0; k2 = 1;
        } else {
            i1 = 0; j1 = 0; k1 = 1; i2 = 1; j2 = 0; k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0; j1 = 0; k1 = 1; i2 = 0; j2 = 1; k2 = 1;
        } else if (x0 < z0) {
            i1 = 0; j1 = 1; k1 = 0; i2 = 0; j2 = 1; k2 = 1;
        } else {
            i1 = 0; j1 = 1; k1 = 0; i2 = 1; j2 = 1; k2 = 0;
        }
    }

    const double x1 = x0 - i1 + kG3, y1 = y0 - j1 + kG3, z1 = z0 - k1 + kG3;
    const double x2 = x0 - i2 + 2.0 * kG3, y2 = y0 - j2 + 2.0 * kG3, z2 = z0 - k2 + 2.0 * kG3;
    // The far corner (1,1,1) is 3 * kG3 = 0.5 nearer, so each of its offsets is the first corner's
    // minus 0.5.
    const double x3 = x0 - 1.0 + 3.0 * kG3, y3 = y0 - 1.0 + 3.0 * kG3, z3 = z0 - 1.0 + 3.0 * kG3;

    const int ii = static_cast<int>(i & 255);
    const int jj = static_cast<int>(j & 255);
    const int kk = static_cast<int>(k & 255);
    // Three nested look-ups, each adding at most 256 to a wrapped cell, so indices stay below 512.
    const int gi0 = perm[ii + perm[jj + perm[kk]]] % 12;
    const int gi1 = perm[ii + i1 + perm[jj + j1 + perm[kk + k1]]] % 12;
    const int gi2 = perm[ii + i2 + perm[jj + j2 + perm[kk + k2]]] % 12;
    const int gi3 = perm[ii + 1 + perm[jj + 1 + perm[kk + 1]]] % 12;

    using simplex::grad3;
    const double n0 = corner(kFalloff - x0 * x0 - y0 * y0 - z0 * z0, dot(grad3[gi0], x0, y0, z0));
    const double n1 = corner(kFalloff - x1 * x1 - y1 * y1 - z1 * z1, dot(grad3[gi1], x1, y1, z1));
    const double n2 = corner(kFalloff - x2 * x2 - y2 * y2 - z2 * z2, dot(grad3[gi2], x2, y2, z2));
    const double n3 = corner(kFalloff - x3 * x3 - y3 * y3 - z3 * z3, dot(grad3[gi3], x3, y3, z3));
    return 32.0 * (n0 + n1 + n2 + n3);
}

double SimplexNoise::noise(double x, double y, double z, double w) const
{
    const int* perm = doubledPermutation();
    const double s = (x + y + z + w) * kF4;
    const int64_t i = fastfloor(x + s);
    const int64_t j = fastfloor(y + s);
    const int64_t k = fastfloor(z + s);
    const int64_t l = fastfloor(w + s);
    const double t = static_cast<double>(i + j + k + l) * kG4;
    const double x0 = x - (static_cast<double>(i) - t);
    const double y0 = y - (static_cast<double>(j) - t);
    const double z0 = z - (static_cast<double>(k) - t);
    const double w0 = w - (static_cast<double>(l) - t);

    // The offsets' ordering picks the traversal row: entry >= 3 steps in the
    // first middle corner, >= 2 in the second, >= 1 in the third.
    const int c = (x0 > y0 ? 32 : 0) + (x0 > z0 ? 16 : 0) + (y0 > z0 ? 8 : 0) +
                  (x0 > w0 ? 4 : 0) + (y0 > w0 ? 2 : 0) + (z0 > w0 ? 1 : 0);
    const int* row = simplex::traversal[c];
    // The comparisons yield 0 or 1, so these are unit steps. Each of the three middle corners adds
    // them to the cell.
    const int i1 = row[0] >= 3, j1 = row[1] >= 3, k1 = row[2] >= 3, l1 = row[3] >= 3;
    const int i2 = row[0] >= 2, j2 = row[1] >= 2, k2 = row[2] >= 2, l2 = row[3] >= 2;
    const int i3 = row[0] >= 1, j3 = row[1] >= 1, k3 = row[2] >= 1, l3 = row[3] >= 1;

    const double x1 = x0 - i1 + kG4, y1 = y0 - j1 + kG4, z1 = z0 - k1 + kG4, w1 = w0 - l1 + kG4;
    const double x2 = x0 - i2 + 2.0 * kG4, y2 = y0 - j2 + 2.0 * kG4, z2 = z0 - k2 + 2.0 * kG4,
                 w2 = w0 - l2 + 2.0 * kG4;
    const double x3 = x0 - i3 + 3.0 * kG4, y3 = y0 - j3 + 3.0 * kG4, z3 = z0 - k3 + 3.0 * kG4,
                 w3 = w0 - l3 + 3.0 * kG4;
    const double x4 = x0 - 1.0 + 4.0 * kG4, y4 = y0 - 1.0 + 4.0 * kG4, z4 = z0 - 1.0 + 4.0 * kG4,
                 w4 = w0 - 1.0 + 4.0 * kG4;

    const int ii = static_cast<int>(i & 255);
    const int jj = static_cast<int>(j & 255);
    const int kk = static_cast<int>(k & 255);
    const int ll = static_cast<int>(l & 255);
    // Gradients come from 32 rows of grad4, hence modulo 32.
    const int gi0 = perm[ii + perm[jj + perm[kk + perm[ll]]]] % 32;
    const int gi1 = perm[ii + i1 + perm[jj + j1 + perm[kk + k1 + perm[ll + l1]]]] % 32;
    const int gi2 = perm[ii + i2 + perm[jj + j2 + perm[kk + k2 + perm[ll + l2]]]] % 32;
    const int gi3 = perm[ii + i3 + perm[jj + j3 + perm[kk + k3 + perm[ll + l3]]]] % 32;
    const int gi4 = perm[ii + 1 + perm[jj + 1 + perm[kk + 1 + perm[ll + 1]]]] % 32;

    using simplex::grad4;
    const double n0 = corner(kFalloff - x0 * x0 - y0 * y0 - z0 * z0 - w0 * w0,
                             dot(grad4[gi0], x0, y0, z0, w0));
    const double n1 = corner(kFalloff - x1 * x1 - y1 * y1 - z1 * z1 - w1 * w1,
                             dot(grad4[gi1], x1, y1, z1, w1));
    const double n2 = corner(kFalloff - x2 * x2 - y2 * y2 - z2 * z2 - w2 * w2,
                             dot(grad4[gi2], x2, y2, z2, w2));
    const double n3 = corner(kFalloff - x3 * x3 - y3 * y3 - z3 * z3 - w3 * w3,
                             dot(grad4[gi3], x3, y3, z3, w3));
    const double n4 = corner(kFalloff - x4 * x4 - y4 * y4 - z4 * z4 - w4 * w4,
                             dot(grad4[gi4], x4, y4, z4, w4));
    return 27.0 * (n0 + n1 + n2 + n3 + n4);
}
