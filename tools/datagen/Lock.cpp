// "Textures/Lock.png": the padlock the online game list shows beside a game
// that asks for a password. A golden body with a dark keyhole under a
// grey shackle, on a transparent ground.
#include <cmath>

#include "DataGen.h"

namespace {

constexpr int kSize = 64;

bool makeLock(const Output& out)
{
    Image image(kSize, kSize);
    const float cx = 31.5f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = float(x) - cx;
            // The shackle: a half ring over the body, 5 texels thick.
            const float r = std::sqrt(dx * dx + (float(y) - 26.0f) * (float(y) - 26.0f));
            const bool ring = r >= 11.0f && r <= 16.0f && (y <= 26 || (y <= 32 && std::abs(dx) >= 11.0f));
            const bool body = x >= 12 && x < 52 && y >= 30 && y < 58;
            const bool hole = (std::abs(dx) < 3.5f && y >= 40 && y < 52) ||
                              (dx * dx + (float(y) - 40.0f) * (float(y) - 40.0f) < 25.0f);
            if (body && hole)
                image.set(x, y, 40, 30, 10, 255);
            else if (body) {
                const bool rim = x < 14 || x >= 50 || y < 32 || y >= 56;
                image.set(x, y, rim ? 150 : 220, rim ? 110 : 170, rim ? 20 : 40, 255);
            } else if (ring) {
                image.set(x, y, 185, 190, 200, 255);
            }
        }
    }
    return out.png("Textures/Lock.png", image);
}

Generator g("Lock", makeLock);

} // namespace
