// "Textures/point.png": the sprite of a star-backdrop point, a round spot
// bright in the middle and fading smoothly to nothing at the rim.
#include <algorithm>
#include <cmath>
#include <cstdint>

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
            // Full in the inner fifth, so that a star of a few pixels keeps
            // its brightness wherever it falls on the pixel grid; then a
            // smooth fall to nothing at the rim.
            const float t = std::clamp((r - 0.2f) / 0.8f, 0.0f, 1.0f);
            const float value = 1.0f - t * t * (3.0f - 2.0f * t);
            const auto v = static_cast<uint8_t>(std::lround(value * 255.0f));
            image.set(x, y, v, v, v, v);
        }
    }
    return out.png("Textures/point.png", image);
}

Generator g("point", makePoint);

} // namespace
