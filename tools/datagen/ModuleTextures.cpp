// The module texture arrays: "Textures/moda/<n>.png" (albedo, texture unit 0)
// and "Textures/modp/<n>.png" (physical properties, texture unit 1), one layer
// per look, 128 × 128 pixels to match the default "MT_SIZE".
//
// Physical layers hold three channels the module program reads:
//   red   metalness, 0 (paint, rubber) to 255 (bare metal);
//   green gloss, 0 (matte) to 255 (polished);
//   blue  player-colour mask: 0 no tint, 128 the player's second colour,
//         255 the player's first colour.
//
// Layers, as the module meshes name them:
//    0 carbon depot        1 hydrogen depot      2 upgrader
//    3 archive             4 structure faces     5 armour faces
//    6 shared sheet (u strips: 0.1 carbon miner, 0.3 hydrogen miner,
//      0.5 spare, 0.6 constructor, 0.8 laser)
//    7 thruster            8 mortar              9 warhead
//   10 structure triangles 11 armour triangles  12 ion charger and focus
//   13 wheel tread        14 wheel spokes       15 gun and flamer band
//   16 gatling band       17 flamer plates      18 gun plates
//   19 projectile tube
// Tubes and bands run u around and v along their axis.
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kSize = 128;

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}

/** One layer: its albedo and its physical picture, painted together. */
class Layer {
public:
    explicit Layer(uint32_t seed) : noise(seed) {}

    // Albedo and physical value of one pixel; out-of-range pixels are ignored.
    void put(int x, int y, Rgb colour, Rgb phys)
    {
        putOne(alb, x, y, colour);
        putOne(prop, x, y, phys);
    }
    void putColour(int x, int y, Rgb colour) { putOne(alb, x, y, colour); }
    Rgb colour(int x, int y) const
    {
        const uint8_t* p = &alb.rgba[(size_t(y) * kSize + x) * 4];
        return {float(p[0]), float(p[1]), float(p[2])};
    }

    void fill(Rgb colour, Rgb phys) { rect(0, 0, kSize, kSize, colour, phys); }
    void rect(int x0, int y0, int x1, int y1, Rgb colour, Rgb phys)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, colour, phys);
    }
    // Darkens (factor < 1) or lightens the albedo of a rectangle.
    void shade(int x0, int y0, int x1, int y1, float factor)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, kSize); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kSize); ++x)
                putColour(x, y, scale(colour(x, y), factor));
    }
    // A raised panel: light upper and left edges, dark lower and right ones.
    void bevel(int x0, int y0, int x1, int y1, int width, float depth)
    {
        shade(x0, y0, x1, y0 + width, 1 + depth);
        shade(x0, y0, x0 + width, y1, 1 + depth);
        shade(x0, y1 - width, x1, y1, 1 - depth);
        shade(x1 - width, y0, x1, y1, 1 - depth);
    }
    void rivet(int cx, int cy, int radius, Rgb phys)
    {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                const float d = std::hypot(float(x - cx), float(y - cy));
                if (d <= radius) {
                    const float light = 1.25f - 0.5f * float((x - cx) + (y - cy)) / (2.f * radius + 1);
                    put(x, y, scale(colour(x, y), light), phys);
                }
            }
    }
    // Per-pixel grain of ± amount on the albedo, the same on every build.
    void grain(float amount)
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                putColour(x, y, scale(colour(x, y), 1 + amount * (noise.unit() * 2 - 1)));
    }

    bool write(const Output& out, int index) const
    {
        const std::string file = std::to_string(index) + ".png";
        return out.png("Textures/moda/" + file, alb) && out.png("Textures/modp/" + file, prop);
    }

    Noise noise;

private:
    static void putOne(Image& image, int x, int y, Rgb c)
    {
        auto byte = [](float v) { return uint8_t(std::clamp(v, 0.f, 255.f) + 0.5f); };
        image.set(x, y, byte(c.r), byte(c.g), byte(c.b));
    }

    Image alb{kSize, kSize};
    Image prop{kSize, kSize};
};

// Physical values.
constexpr Rgb kPaint{20, 90, 0};
constexpr Rgb kTeamPaint{20, 110, 255};
constexpr Rgb kTeamTrim{20, 110, 128};
constexpr Rgb kSteel{200, 140, 0};
constexpr Rgb kDarkSteel{170, 90, 0};
constexpr Rgb kRubber{0, 30, 0};
constexpr Rgb kGlow{0, 255, 0};
constexpr Rgb kGlass{40, 240, 0};

// A hull plate: a grid of bevelled panels with seams and corner rivets.
void hullPanels(Layer& l, Rgb base, Rgb phys, int panels, float bevelDepth, int rivetRadius)
{
    l.fill(base, phys);
    l.grain(0.05f);
    const int step = kSize / panels;
    for (int py = 0; py < panels; ++py)
        for (int px = 0; px < panels; ++px) {
            const int x0 = px * step, y0 = py * step;
            l.bevel(x0, y0, x0 + step, y0 + step, 3, bevelDepth);
            l.shade(x0, y0, x0 + step, y0 + 1, 0.45f);
            l.shade(x0, y0, x0 + 1, y0 + step, 0.45f);
            for (int corner = 0; corner < 4; ++corner)
                l.rivet(x0 + (corner % 2 ? step - 8 : 7), y0 + (corner / 2 ? step - 8 : 7),
                        rivetRadius, kSteel);
        }
}

// The triangular version: the triangle (0,0) (1,0) (1,1) of the picture is
// what the cut faces show, so the panels follow its diagonal.
void triangleHull(Layer& l, Rgb base, Rgb phys, float bevelDepth)
{
    hullPanels(l, base, phys, 1, bevelDepth, 3);
    for (int i = 0; i < kSize; ++i)
        for (int w = 0; w < 3; ++w) {
            l.putColour(i - w, i, scale(l.colour(std::max(i - w, 0), i), 0.5f));
            if (i + 10 + w < kSize)
                l.putColour(i + 10 + w, i, scale(l.colour(i + 10 + w, i), 1 + bevelDepth));
        }
    l.rect(kSize / 2 + 14, kSize / 2 - 24, kSize / 2 + 34, kSize / 2 - 20, {230, 190, 40}, kPaint);
}

// Rings across v (along a tube's axis).
void rings(Layer& l, int count, int width, float factor)
{
    for (int k = 0; k < count; ++k) {
        const int v = (k * 2 + 1) * kSize / (2 * count);
        l.shade(0, v - width / 2, kSize, v + (width + 1) / 2, factor);
    }
}

// A plain tube: one grained colour with dark rings along it.
void bandedTube(Layer& l, Rgb base, Rgb phys, int count, int width, float factor)
{
    l.fill(base, phys);
    l.grain(0.05f);
    rings(l, count, width, factor);
}

bool carbonDepot(Layer& l)
{
    hullPanels(l, {52, 52, 56}, kPaint, 2, 0.2f, 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (std::abs(x - 64) < 40 && std::abs(y - 64) < 40 && ((x / 6 + y / 6) % 2 == 0))
                l.put(x, y, scale(l.colour(x, y), 0.6f), {10, 20, 0});
    l.rect(0, 58, kSize, 70, {210, 160, 30}, kTeamTrim);
    return true;
}

bool hydrogenDepot(Layer& l)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float t = float(x + y) / (2 * kSize);
            l.put(x, y, mix({200, 235, 250}, {60, 140, 200}, t), kGlass);
        }
    l.grain(0.03f);
    for (int k = 16; k < kSize; k += 32)
        l.rect(0, k, kSize, k + 3, {240, 250, 255}, kSteel);
    return true;
}

bool upgrader(Layer& l)
{
    hullPanels(l, {92, 70, 130}, kTeamPaint, 1, 0.15f, 4);
    for (int row = 0; row < 3; ++row)
        for (int x = 24; x < 104; ++x) {
            const int y = 30 + row * 26 + std::abs(x - 64) / 2;
            l.rect(x, y, x + 1, y + 7, {250, 220, 90}, kGlow);
        }
    return true;
}

bool archive(Layer& l)
{
    hullPanels(l, {40, 96, 100}, kPaint, 1, 0.15f, 4);
    for (int gy = 0; gy < 6; ++gy)
        for (int gx = 0; gx < 6; ++gx) {
            const bool lit = (l.noise.next() & 3) != 0;
            const int x = 26 + gx * 13, y = 26 + gy * 13;
            l.rect(x, y, x + 8, y + 8, lit ? Rgb{120, 255, 200} : Rgb{20, 50, 50}, lit ? kGlow : kGlass);
        }
    return true;
}

bool structureFaces(Layer& l)
{
    hullPanels(l, {150, 152, 156}, kTeamPaint, 2, 0.12f, 3);
    return true;
}

bool armourFaces(Layer& l)
{
    hullPanels(l, {88, 92, 98}, kDarkSteel, 1, 0.25f, 5);
    l.bevel(16, 16, kSize - 16, kSize - 16, 5, 0.2f);
    for (int k = 0; k < 4; ++k)
        l.rivet(32 + k * 21, kSize / 2, 4, kSteel);
    return true;
}

bool sharedSheet(Layer& l)
{
    // Ten strips of u; each ring module reads the strip starting at its u origin.
    const Rgb strips[10] = {{70, 70, 76},  {45, 45, 48},    {70, 70, 76},  {90, 200, 230},
                            {70, 70, 76},  {150, 150, 160}, {230, 170, 40}, {70, 70, 76},
                            {220, 50, 40}, {70, 70, 76}};
    const Rgb phys[10] = {kSteel, kDarkSteel, kSteel, kGlass, kSteel,
                          kSteel, kTeamPaint, kSteel, kGlow, kSteel};
    for (int s = 0; s < 10; ++s) {
        const int x0 = s * kSize / 10, x1 = (s + 1) * kSize / 10;
        l.rect(x0, 0, x1, kSize, strips[s], phys[s]);
    }
    l.grain(0.06f);
    rings(l, 13, 2, 0.6f);
    return true;
}

bool thruster(Layer& l)
{
    for (int y = 0; y < kSize; ++y) {
        // The nozzle end (v = 0) glows from the burn.
        const float heat = std::pow(1 - float(y) / kSize, 3.f);
        for (int x = 0; x < kSize; ++x)
            l.put(x, y, mix({80, 82, 88}, {255, 140, 40}, heat), heat > 0.4f ? kGlow : kDarkSteel);
    }
    l.grain(0.05f);
    rings(l, 4, 4, 0.7f);
    return true;
}

bool mortar(Layer& l)
{
    bandedTube(l, {88, 96, 60}, kPaint, 3, 8, 0.6f);
    l.rect(0, 0, kSize, 10, {40, 40, 40}, kDarkSteel);  // the muzzle
    for (int x = 8; x < kSize; x += 32)
        l.rect(x, 20, x + 4, kSize - 20, {70, 76, 48}, kTeamTrim);
    return true;
}

bool warhead(Layer& l)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool yellow = ((x + y) / 16) % 2 == 0;
            l.put(x, y, yellow ? Rgb{240, 200, 20} : Rgb{30, 30, 30}, kPaint);
        }
    l.grain(0.05f);
    l.rect(40, 40, 88, 88, {200, 30, 25}, kPaint);
    l.bevel(40, 40, 88, 88, 4, 0.25f);
    return true;
}

bool structureTriangles(Layer& l)
{
    triangleHull(l, {150, 152, 156}, kTeamPaint, 0.12f);
    return true;
}

bool armourTriangles(Layer& l)
{
    triangleHull(l, {88, 92, 98}, kDarkSteel, 0.25f);
    return true;
}

bool ion(Layer& l)
{
    l.fill({20, 30, 70}, kDarkSteel);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float wave = std::sin(x * 0.2f + std::sin(y * 0.11f) * 3) * std::sin(y * 0.17f);
            if (wave > 0.55f)
                l.put(x, y, mix({60, 120, 255}, {220, 240, 255}, (wave - 0.55f) / 0.45f), kGlow);
        }
    l.bevel(0, 0, kSize, kSize, 4, 0.3f);
    return true;
}

bool wheelTread(Layer& l)
{
    l.fill({34, 34, 36}, kRubber);
    for (int x = 0; x < kSize; x += 16)
        for (int y = 0; y < kSize; ++y) {
            const int lug = x + (y < kSize / 2 ? y / 8 : (kSize - y) / 8);
            l.rect(lug, y, lug + 6, y + 1, {58, 58, 60}, kRubber);
        }
    l.grain(0.08f);
    return true;
}

bool wheelSpokes(Layer& l)
{
    hullPanels(l, {120, 124, 130}, kSteel, 1, 0.2f, 3);
    for (int k = 0; k < 3; ++k) {
        const int cy = 28 + k * 36;
        for (int y = cy - 10; y <= cy + 10; ++y)
            for (int x = 54; x <= 74; ++x)
                if (std::hypot(float(x - 64), float(y - cy)) < 10)
                    l.put(x, y, {20, 20, 22}, kRubber);
    }
    l.rect(0, 0, 10, kSize, {200, 60, 40}, kTeamTrim);
    return true;
}

bool gunBand(Layer& l)
{
    bandedTube(l, {70, 74, 82}, kSteel, 5, 5, 0.55f);
    return true;
}

bool gatlingBand(Layer& l)
{
    bandedTube(l, {58, 60, 66}, kSteel, 12, 3, 0.5f);
    for (int x = 0; x < kSize; x += 32)
        l.rect(x, 0, x + 6, kSize, {30, 30, 34}, kDarkSteel);  // the barrel gaps
    return true;
}

bool flamerPlates(Layer& l)
{
    hullPanels(l, {170, 80, 30}, kTeamPaint, 2, 0.18f, 3);
    // Soot towards the nozzle end.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float soot = std::max(0.f, 1 - float(x) / 48) * (0.6f + 0.4f * l.noise.unit());
            l.putColour(x, y, mix(l.colour(x, y), {20, 18, 16}, soot));
        }
    return true;
}

bool gunPlates(Layer& l)
{
    hullPanels(l, {96, 100, 108}, kDarkSteel, 1, 0.2f, 3);
    for (int k = 0; k < 6; ++k)
        l.rect(30 + k * 12, 30, 36 + k * 12, 98, {25, 25, 28}, kDarkSteel);  // vents
    l.rect(0, kSize - 12, kSize, kSize - 6, {200, 200, 200}, kTeamTrim);
    return true;
}

bool projectileTube(Layer& l)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float t = std::abs(float(x) / (kSize - 1) - 0.5f) * 2;
            l.put(x, y, mix({255, 250, 220}, {255, 170, 40}, t), kGlow);
        }
    return true;
}

bool (*const kLayers[])(Layer&) = {
    carbonDepot,  hydrogenDepot, upgrader,     archive,        structureFaces,
    armourFaces,  sharedSheet,   thruster,     mortar,         warhead,
    structureTriangles, armourTriangles, ion,  wheelTread,     wheelSpokes,
    gunBand,      gatlingBand,   flamerPlates, gunPlates,      projectileTube,
};

bool makeModuleLayers(const Output& out)
{
    int index = 0;
    for (auto paint : kLayers) {
        Layer layer(0x9E3779B9u * uint32_t(index + 1));
        if (!paint(layer) || !layer.write(out, index))
            return false;
        ++index;
    }
    return true;
}

Generator g("modules", makeModuleLayers);

} // namespace
