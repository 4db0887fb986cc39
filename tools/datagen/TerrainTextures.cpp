// The terrain's cube-map textures, sampled with the terrain mesh's attribute
// (the vertex on the sector's bounding cube, so one face of a cube map spans
// one 16-block face of a sector) and the block type as the layer:
//   "Textures/cubes/<name>/c<6 x type + face>.png", types 0 to 4 (GLV4);
//   "Textures/cubes/<name>.c<face>.png", type 0 only (GL3; the program tints
//   the other types).
// <name> is "test" (colour), "prop" (red metalness, green gloss) and "nmap"
// (the block bevel as a normal, x and y in red and green around 128, z in
// blue). 512 x 512 pixels, the default "TT_SIZE": 32 pixels a block.
//
// Types: 0 floor plate (grey), 1 rail and trim (amber), 2 moss stone (green),
// 3 building frame (dark steel), 4 building wall (brick red).
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kSize = 512;
constexpr int kTypes = 5;
constexpr int kBlock = kSize / 16;

struct TypeLook {
    uint8_t r, g, b;
    uint8_t metal, gloss;
    float grain;   // strength of the variation from block to block
};

constexpr TypeLook kLooks[kTypes] = {
    {128, 132, 140, 40, 90, 0.10f},
    {214, 158, 40, 200, 170, 0.06f},
    {70, 140, 84, 10, 40, 0.16f},
    {62, 70, 88, 160, 120, 0.08f},
    {156, 78, 58, 10, 50, 0.14f},
};

// 0 in a block's middle rising to 1 at its rim (the bevel).
float bevel(int px, int py)
{
    const int u = px % kBlock, v = py % kBlock;
    const int edge = std::min(std::min(u, kBlock - 1 - u), std::min(v, kBlock - 1 - v));
    return edge >= 3 ? 0.0f : 1.0f - float(edge) / 3.0f;
}

uint8_t clampByte(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

Image colourFace(int type)
{
    const TypeLook& look = kLooks[type];
    Image img(kSize, kSize);
    Noise blockNoise(uint32_t(1000 + type));
    float blockShade[16][16];
    for (auto& row : blockShade)
        for (float& s : row)
            s = 1.0f + (blockNoise.unit() - 0.5f) * look.grain * 2.0f;
    // Flat within a block (no per-pixel grain), so the faces compress well.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float shade = blockShade[y / kBlock][x / kBlock] * (1.0f - 0.45f * bevel(x, y));
            // Rails carry a dark stripe so they read as trim, walls a mortar line.
            if (type == 1 && (x % kBlock) / 4 == 3)
                shade *= 0.55f;
            if (type == 4 && (y % (kBlock / 2)) < 2)
                shade *= 0.6f;
            img.set(x, y, clampByte(look.r * shade), clampByte(look.g * shade), clampByte(look.b * shade));
        }
    return img;
}

Image propFace(int type)
{
    const TypeLook& look = kLooks[type];
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float worn = 1.0f - 0.5f * bevel(x, y);
            img.set(x, y, look.metal, clampByte(look.gloss * worn), 0);
        }
    return img;
}

Image normalFace()
{
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int u = x % kBlock, v = y % kBlock;
            float nx = 0.0f, ny = 0.0f;
            if (u < 3)
                nx = -0.6f;
            else if (u >= kBlock - 3)
                nx = 0.6f;
            if (v < 3)
                ny = -0.6f;
            else if (v >= kBlock - 3)
                ny = 0.6f;
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            img.set(x, y, clampByte(128.0f + 127.0f * nx), clampByte(128.0f + 127.0f * ny), clampByte(128.0f + 127.0f * nz));
        }
    return img;
}

bool writeSet(const Output& out, const std::string& name, Image (*face)(int))
{
    for (int type = 0; type < kTypes; ++type) {
        const Image img = face(type);
        for (int f = 0; f < 6; ++f) {
            if (!out.png("Textures/cubes/" + name + "/c" + std::to_string(type * 6 + f) + ".png", img))
                return false;
            if (type == 0 && !out.png("Textures/cubes/" + name + ".c" + std::to_string(f) + ".png", img))
                return false;
        }
    }
    return true;
}

bool generateTerrainTextures(const Output& out)
{
    return writeSet(out, "test", colourFace) && writeSet(out, "prop", propFace) &&
           writeSet(out, "nmap", [](int) { return normalFace(); });
}

const Generator registered("terrain", generateTerrainTextures);

} // namespace
