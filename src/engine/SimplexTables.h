#pragma once

// The constant tables of the reference simplex noise: Perlin's permutation of
// 0..255, the 3D and 4D gradients, and the 4D traversal table indexed by the
// six pairwise comparisons of a point's offsets.

namespace simplex {

extern const int permutation[256];
extern const int grad3[12][3];
extern const int grad4[32][4];
extern const int traversal[64][4];

} // namespace simplex
