// "Textures/plate.png": one cell of the studio's floor plate, a dark blue-grey
// tile with a light rim two texels wide, so the 16 by 16 cells of the grid
// read clearly from any angle.
#include <cstdint>

#include "DataGen.h"

namespace {

constexpr int kSize = 64;
constexpr int kRim = 2;

bool makePlate(const Output& out)
{
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool rim = x < kRim || y < kRim || x >= kSize - kRim || y >= kSize - kRim;
            if (rim)
                image.set(x, y, 150, 170, 190, 255);
            else
                image.set(x, y, 40, 48, 60, 255);
        }
    }
    return out.png("Textures/plate.png", image);
}

Generator g("plate", makePlate);

} // namespace
