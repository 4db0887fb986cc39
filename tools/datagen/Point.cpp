// "Textures/point.png": the sprite of a star-backdrop point, a round spot
// bright in the middle and fading smoothly to nothing at the rim.
#include <algorithm>
#include <cmath>

#include "DataGen.h"

namespace {

constexpr int kSize = 64;

bool makePoint(const Output& out)
{
    Image image(kSize, kSize);
    const float centre = (kSize - 1) * 0.5f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float r = std::hypot(x - centre, y - centre) / (kSize * 0.5f);
            // A bright core over a soft halo, zero at and past the rim.
            const float rim = std::max(0.0f, 1.0f - r);
            const float value = std::min(1.0f, 0.6f * std::exp(-r * r * 18.0f) + 0.4f * rim * rim);
            const auto v = static_cast<uint8_t>(std::lround(value * 255.0f));
            image.set(x, y, v, v, v, v);
        }
    }
    return out.png("Textures/point.png", image);
}

Generator g("point", makePoint);

} // namespace
