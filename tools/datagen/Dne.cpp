// "Textures/dne.png": the stand-by picture shown wherever a texture name is
// missing. Magenta and black squares under a yellow cross, so a missing
// picture can never pass for a real one.
#include "DataGen.h"

namespace {

constexpr int kSize = 64;
constexpr int kSquare = 8;

bool makeDne(const Output& out)
{
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool magenta = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            image.set(x, y, magenta ? 255 : 0, 0, magenta ? 255 : 0);
        }
    }
    for (int i = 0; i < kSize; ++i) {
        for (int w = -1; w <= 1; ++w) {
            image.set(i + w, i, 255, 230, 0);
            image.set(kSize - 1 - i + w, i, 255, 230, 0);
        }
    }
    return out.png("Textures/dne.png", image);
}

Generator g("dne", makeDne);

} // namespace
