// "Textures/Curse.png" (the pointer) and "Textures/Curse2.png" (the targeting
// pointer shown while an ability waits for a target). Both have their hot spot
// at the top-left pixel, so each is an arrow whose tip is pixel (0, 0).
#include "DataGen.h"

#include <algorithm>
#include <cmath>

namespace {

struct Pt { float x, y; };

// The arrow, tip at the origin, in pixels.
const Pt kArrow[] = {{0, 0}, {0, 21}, {5, 16.5f}, {9, 25}, {12.5f, 23.5f}, {8.5f, 15.5f}, {15, 15.5f}};
constexpr int kArrowPoints = sizeof(kArrow) / sizeof(kArrow[0]);

bool inside(float x, float y)
{
    bool in = false;
    for (int i = 0, j = kArrowPoints - 1; i < kArrowPoints; j = i++) {
        const Pt a = kArrow[i], b = kArrow[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

float edgeDistance(float x, float y)
{
    float best = 1e9f;
    for (int i = 0, j = kArrowPoints - 1; i < kArrowPoints; j = i++) {
        const Pt a = kArrow[j], b = kArrow[i];
        best = std::min(best, segmentDistance(x, y, a.x, a.y, b.x, b.y));
    }
    return best;
}

struct Colour { float r, g, b; };

// Fill colours top to bottom, a dark outline, 4 x 4 samples per pixel.
Image drawArrow(Colour top, Colour bottom, Colour outline, bool reticle)
{
    Image im(32, 32);
    for (int py = 0; py < im.height; ++py) {
        for (int px = 0; px < im.width; ++px) {
            float fill = 0, edge = 0;
            for (int s = 0; s < 16; ++s) {
                const float x = px + (s % 4 + 0.5f) / 4, y = py + (s / 4 + 0.5f) / 4;
                const bool in = inside(x, y);
                const bool onEdge = edgeDistance(x, y) < 1.1f;
                bool ring = false;
                if (reticle) {
                    // A targeting ring around a point below-right of the tip.
                    const float r = std::hypot(x - 20.5f, y - 20.5f);
                    ring = std::abs(r - 7.5f) < 1.1f || (std::abs(x - 20.5f) < 0.9f && std::abs(y - 20.5f) < 4.5f && std::abs(y - 20.5f) > 1.5f) ||
                           (std::abs(y - 20.5f) < 0.9f && std::abs(x - 20.5f) < 4.5f && std::abs(x - 20.5f) > 1.5f);
                }
                if (onEdge)
                    edge += 1;
                else if (in || ring)
                    fill += 1;
            }
            const float a = (fill + edge) / 16;
            if (a <= 0)
                continue;
            const float t = float(py) / 26.0f;
            const float mix = edge / (fill + edge);
            auto channel = [&](float f0, float f1, float o) {
                const float f = f0 + (f1 - f0) * std::min(t, 1.0f);
                return uint8_t(std::lround(255 * (f * (1 - mix) + o * mix)));
            };
            im.set(px, py, channel(top.r, bottom.r, outline.r), channel(top.g, bottom.g, outline.g),
                   channel(top.b, bottom.b, outline.b), uint8_t(std::lround(255 * a)));
        }
    }
    return im;
}

bool drawCursors(const Output& out)
{
    const Image pointer = drawArrow({0.85f, 0.97f, 1.0f}, {0.35f, 0.7f, 0.9f}, {0.02f, 0.08f, 0.15f}, false);
    const Image target = drawArrow({1.0f, 0.55f, 0.3f}, {0.9f, 0.15f, 0.1f}, {0.2f, 0.02f, 0.02f}, true);
    return out.png("Textures/Curse.png", pointer) && out.png("Textures/Curse2.png", target);
}

Generator g("cursors", drawCursors);

} // namespace
