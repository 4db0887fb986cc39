// The command card's pictures and the HUD's two plain textures:
// - "A" attack, "R" repair, "H" harvest, "S" stop, "HP" hold position,
//   "SB" set build place, "SR" set rally point and "X" (cancel), each a
//   64 × 64 bevelled steel button with a symbol;
// - "B" build, "U" upgrade and "N" (a design with nothing in it): frames laid
//   over a drawn design, so only their rims are opaque and their middles are
//   fully transparent;
// - "hud", the panel strip along the bottom of the window, and "drag", the
//   colour of the drag rectangle's outline.
// Shapes are tested at 4 × 4 samples a pixel for smooth edges.
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kIcon = 64;

struct Rgba {
    float r, g, b, a;
};

// Paints `colour` where `inside` holds, blended by the covered share of
// each pixel, over what the image already holds.
void paint(Image& im, Rgba colour, const std::function<bool(float, float)>& inside)
{
    for (int py = 0; py < im.height; ++py) {
        for (int px = 0; px < im.width; ++px) {
            int hits = 0;
            for (int s = 0; s < 16; ++s)
                if (inside(px + (s % 4 + 0.5f) / 4, py + (s / 4 + 0.5f) / 4))
                    ++hits;
            if (hits == 0)
                continue;
            const float a = colour.a * float(hits) / 16.0f;
            uint8_t* p = im.at(px, py);
            const float below = p[3] / 255.0f;
            const float out = a + below * (1 - a);
            auto mix = [&](float c, uint8_t under) {
                const float v = (c * a + under / 255.0f * below * (1 - a)) / out;
                return uint8_t(std::lround(255 * std::clamp(v, 0.0f, 1.0f)));
            };
            p[0] = mix(colour.r, p[0]);
            p[1] = mix(colour.g, p[1]);
            p[2] = mix(colour.b, p[2]);
            p[3] = uint8_t(std::lround(255 * out));
        }
    }
}

bool inPolygon(float x, float y, std::initializer_list<std::pair<float, float>> pts)
{
    bool in = false;
    const auto* v = pts.begin();
    const size_t n = pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto [ax, ay] = v[i];
        const auto [bx, by] = v[j];
        if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
            in = !in;
    }
    return in;
}

// The shared button: a steel plate, lighter at the top, with a bevelled rim.
Image button()
{
    Image im(kIcon, kIcon);
    for (int y = 0; y < kIcon; ++y) {
        for (int x = 0; x < kIcon; ++x) {
            const float t = float(y) / (kIcon - 1);
            float v = 0.30f - 0.14f * t;
            const int edge = std::min(std::min(x, y), std::min(kIcon - 1 - x, kIcon - 1 - y));
            if (edge < 3)
                v = (x < kIcon - 1 - y) ? 0.62f : 0.08f;  // lit top-left, shaded bottom-right
            else if (edge < 4)
                v = 0.05f;
            const auto c = uint8_t(std::lround(255 * v));
            im.set(x, y, c, uint8_t(std::lround(255 * (v + 0.03f))), uint8_t(std::lround(255 * (v + 0.08f))));
        }
    }
    return im;
}

Image attack()
{
    Image im = button();
    const Rgba red{0.95f, 0.22f, 0.15f, 1};
    paint(im, red, [](float x, float y) { return std::abs(std::hypot(x - 32, y - 32) - 17) < 2.5f; });
    paint(im, red, [](float x, float y) {
        const float dx = std::abs(x - 32), dy = std::abs(y - 32);
        return (dx < 1.8f && dy > 6 && dy < 26) || (dy < 1.8f && dx > 6 && dx < 26);
    });
    paint(im, {1, 0.85f, 0.3f, 1}, [](float x, float y) { return std::hypot(x - 32, y - 32) < 3; });
    return im;
}

Image repair()
{
    Image im = button();
    const Rgba green{0.35f, 0.9f, 0.4f, 1};
    // A wrench: a handle from bottom-left to top-right and an open ring head.
    paint(im, green, [](float x, float y) { return segmentDistance(x, y, 16, 48, 38, 26) < 4.5f; });
    paint(im, green, [](float x, float y) {
        const float r = std::hypot(x - 42, y - 22);
        const bool jaw = segmentDistance(x, y, 42, 22, 54, 10) < 4.0f;
        return r < 11 && r > 0 && !jaw;
    });
    return im;
}

Image harvest()
{
    Image im = button();
    // A cut crystal: a tall diamond with a lit left face.
    paint(im, {0.95f, 0.8f, 0.2f, 1}, [](float x, float y) {
        return inPolygon(x, y, {{32, 8}, {48, 28}, {32, 56}, {16, 28}});
    });
    paint(im, {1, 0.95f, 0.6f, 1}, [](float x, float y) {
        return inPolygon(x, y, {{32, 8}, {32, 56}, {16, 28}});
    });
    paint(im, {0.55f, 0.4f, 0.05f, 1}, [](float x, float y) {
        return segmentDistance(x, y, 16, 28, 48, 28) < 1.0f;
    });
    return im;
}

Image stop()
{
    Image im = button();
    // A red octagon with a white bar.
    paint(im, {0.85f, 0.1f, 0.1f, 1}, [](float x, float y) {
        const float dx = std::abs(x - 32), dy = std::abs(y - 32);
        return dx < 21 && dy < 21 && dx + dy < 30;
    });
    paint(im, {1, 1, 1, 1}, [](float x, float y) { return std::abs(x - 32) < 13 && std::abs(y - 32) < 4; });
    return im;
}

Image hold()
{
    Image im = button();
    const Rgba blue{0.4f, 0.7f, 1.0f, 1};
    // A post with a bar under it and two arrows pushing in from the sides.
    paint(im, blue, [](float x, float y) { return std::abs(x - 32) < 3 && y > 12 && y < 50; });
    paint(im, blue, [](float x, float y) { return std::abs(y - 51) < 3 && std::abs(x - 32) < 16; });
    paint(im, blue, [](float x, float y) { return inPolygon(x, y, {{8, 22}, {8, 42}, {24, 32}}); });
    paint(im, blue, [](float x, float y) { return inPolygon(x, y, {{56, 22}, {56, 42}, {40, 32}}); });
    return im;
}

Image buildPlace()
{
    Image im = button();
    const Rgba amber{1.0f, 0.7f, 0.2f, 1};
    // Corner marks around a place, with a cross at its middle.
    paint(im, amber, [](float x, float y) {
        const float dx = std::abs(x - 32), dy = std::abs(y - 32);
        const bool corner = (std::abs(dx - 20) < 2 && dy > 10 && dy < 22) ||
                            (std::abs(dy - 20) < 2 && dx > 10 && dx < 22);
        return corner;
    });
    paint(im, {1, 1, 1, 1}, [](float x, float y) {
        const float dx = std::abs(x - 32), dy = std::abs(y - 32);
        return (dx < 1.5f && dy < 8) || (dy < 1.5f && dx < 8);
    });
    return im;
}

Image rally()
{
    Image im = button();
    // A flag on a pole.
    paint(im, {0.85f, 0.85f, 0.9f, 1}, [](float x, float y) { return std::abs(x - 20) < 2 && y > 10 && y < 54; });
    paint(im, {0.2f, 0.95f, 0.5f, 1}, [](float x, float y) {
        return inPolygon(x, y, {{22, 11}, {50, 20}, {22, 30}});
    });
    paint(im, {0.85f, 0.85f, 0.9f, 1}, [](float x, float y) { return std::abs(y - 54) < 2 && std::abs(x - 20) < 9; });
    return im;
}

Image cancel()
{
    Image im = button();
    paint(im, {0.95f, 0.15f, 0.15f, 1}, [](float x, float y) {
        return segmentDistance(x, y, 16, 16, 48, 48) < 4 || segmentDistance(x, y, 48, 16, 16, 48) < 4;
    });
    return im;
}

// A frame: a rim of `colour` with a dark inner line, transparent inside,
// and a badge in the top-left corner.
Image frame(Rgba colour, const std::function<bool(float, float)>& badge)
{
    Image im(kIcon, kIcon);
    paint(im, colour, [](float x, float y) {
        const float edge = std::min(std::min(x, y), std::min(kIcon - x, kIcon - y));
        return edge < 3;
    });
    paint(im, {0, 0, 0, 0.8f}, [](float x, float y) {
        const float edge = std::min(std::min(x, y), std::min(kIcon - x, kIcon - y));
        return edge >= 3 && edge < 4;
    });
    paint(im, colour, badge);
    return im;
}

Image buildFrame()
{
    // A plus in the corner: this button adds a unit.
    return frame({0.3f, 0.85f, 0.35f, 1}, [](float x, float y) {
        return (std::abs(x - 11) < 1.5f && std::abs(y - 11) < 6) || (std::abs(y - 11) < 1.5f && std::abs(x - 11) < 6);
    });
}

Image upgradeFrame()
{
    // An up arrow in the corner: this button turns the unit into the design.
    return frame({0.35f, 0.6f, 1.0f, 1}, [](float x, float y) {
        return inPolygon(x, y, {{11, 5}, {17, 12}, {5, 12}}) || (std::abs(x - 11) < 1.5f && y >= 12 && y < 18);
    });
}

Image emptyFrame()
{
    // A slashed ring in the corner: there is nothing to build.
    return frame({0.6f, 0.6f, 0.6f, 1}, [](float x, float y) {
        const float r = std::hypot(x - 11, y - 11);
        return std::abs(r - 5) < 1.2f || (segmentDistance(x, y, 7.5f, 14.5f, 14.5f, 7.5f) < 1.2f);
    });
}

// The panel strip: a dark blue-grey gradient with a bright top edge and faint
// dividers in front of the text columns and the command card.
Image panel()
{
    constexpr int w = 512, h = 64;
    Image im(w, h);
    const float dividers[] = {0.21f, 0.36f, 0.61f, 0.76f, 0.895f};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float t = float(y) / (h - 1);
            float r = 0.07f + 0.05f * (1 - t), g = 0.09f + 0.05f * (1 - t), b = 0.13f + 0.07f * (1 - t);
            for (float d : dividers) {
                if (std::abs(x + 0.5f - d * w) < 1.0f && y > 6 && y < h - 4) {
                    r += 0.10f;
                    g += 0.12f;
                    b += 0.16f;
                }
            }
            if (y < 2) {
                r = 0.45f;
                g = 0.6f;
                b = 0.75f;
            } else if (y < 3) {
                r = 0.02f;
                g = 0.03f;
                b = 0.05f;
            }
            im.set(x, y, uint8_t(std::lround(255 * r)), uint8_t(std::lround(255 * g)), uint8_t(std::lround(255 * b)));
        }
    }
    return im;
}

// The drag rectangle's outline colour, one opaque pale green.
Image drag()
{
    Image im(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            im.set(x, y, 120, 255, 140);
    return im;
}

bool makeCommandIcons(const Output& out)
{
    const std::pair<const char*, Image (*)()> pictures[] = {
        {"A", attack},     {"R", repair},        {"H", harvest},      {"S", stop},
        {"HP", hold},      {"SB", buildPlace},   {"SR", rally},       {"X", cancel},
        {"B", buildFrame}, {"U", upgradeFrame},  {"N", emptyFrame},   {"hud", panel},
        {"drag", drag},
    };
    bool ok = true;
    for (const auto& [name, draw] : pictures)
        ok = out.png(std::string("Textures/") + name + ".png", draw()) && ok;
    return ok;
}

Generator g("commandicons", makeCommandIcons);

} // namespace
