// "Textures/Title.png": the menus' title picture, shown 350 by 175 at the top
// of every column screen. A night-blue band with scattered stars, a stack of
// three module cubes on the left and the name in DejaVu Sans Bold, lit from
// gold at the top to orange below.
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;

// Mixes a colour in at alpha a, capped at 1: 100 blended toward 200 at a = 0.5 gives 150. Points
// off the image or with a at or below 0 are skipped, so shapes may run past the edges, and the
// alpha byte is left as it was.
void blend(Image& img, int x, int y, float r, float g, float b, float a)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || a <= 0)
        return;
    uint8_t* p = img.at(x, y);
    a = std::min(a, 1.0f);
    p[0] = uint8_t(p[0] * (1 - a) + r * a);
    p[1] = uint8_t(p[1] * (1 - a) + g * a);
    p[2] = uint8_t(p[2] * (1 - a) + b * a);
}

// A vertical gradient from (8, 12, 34) at the top toward (22, 34, 74) at the bottom, then 260
// one-pixel stars from a fixed noise seed with blue 30 above the grey (capped at 255), then the
// frame on rows 2, 3, 252 and 253, drawn last so it covers any star there.
void background(Image& img)
{
    Noise noise(0x7171E);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float t = float(y) / float(img.height);
            img.set(x, y, uint8_t(8 + 14 * t), uint8_t(12 + 22 * t), uint8_t(34 + 40 * t));
        }
    for (int i = 0; i < 260; ++i) {
        const int x = int(noise.next() % uint32_t(img.width)), y = int(noise.next() % uint32_t(img.height));
        const float v = 120 + noise.unit() * 135;
        blend(img, x, y, v, v, std::min(255.0f, v + 30), 1.0f);
    }
    // A thin frame.
    for (int x = 0; x < img.width; ++x)
        for (int y : {2, 3, img.height - 4, img.height - 3})
            img.set(x, y, 90, 120, 190);
}

// One cube in an isometric view, its front top corner at (cx, cy), edges `s`
// long: the top face in the hue, the left and right faces darker.
void cube(Image& img, float cx, float cy, float s, float r, float g, float b)
{
    // The edge projected at 30 degrees: with s = 38, dx is about 32.9 and dy is 19, so a cube at
    // cx = 70 covers columns 37 to 102.
    const float dx = s * 0.866f, dy = s * 0.5f;
    for (int x = int(cx - dx); x <= int(cx + dx); ++x) {
        const float u = std::abs(float(x) - cx) / dx;
        if (u > 1)
            continue;
        // The top face runs from cy - 2dy + u·dy down to ridge, 2dy tall in the middle column and
        // closing to nothing at u = 1; the side faces hang s pixels below the ridge.
        const float ridge = cy - u * dy;
        for (int y = int(cy - 2 * dy); y <= int(cy + s); ++y) {
            float shade;
            if (float(y) >= cy - 2 * dy + u * dy && float(y) < ridge)
                shade = 1.0f;
            else if (float(y) >= ridge && float(y) < ridge + s)
                shade = float(x) < cx ? 0.7f : 0.45f;
            else
                continue;
            blend(img, x, y, r * shade, g * shade, b * shade, 1.0f);
        }
    }
}

bool drawName(Image& img, const std::string& text, int left, int baseline, int pixels)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string path = std::string(KORV_DEJAVU_DIR) + "/DejaVuSans-Bold.ttf";
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open %s\n", path.c_str());
        if (lib)
            FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    // The glyphs' coverage first, so the outline never darkens a letter.
    std::vector<float> mask(size_t(img.width) * size_t(img.height), 0.0f);
    int pen = left;
    for (char c : text) {
        // The cast keeps bytes above 127 from turning into negative character codes.
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                const int px = pen + g->bitmap_left + int(x), py = baseline - g->bitmap_top + int(y);
                if (px >= 0 && py >= 0 && px < img.width && py < img.height)
                    mask[size_t(py) * size_t(img.width) + size_t(px)] +=
                        g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x] / 255.0f;
            }
        // Advances by whole pixels of the 26.6 fixed-point advance, with no kerning between
        // letters.
        pen += int(g->advance.x >> 6);
    }
    const auto cover = [&](int x, int y) {
        return x < 0 || y < 0 || x >= img.width || y >= img.height ? 0.0f
                                                                    : std::min(1.0f, mask[size_t(y) * size_t(img.width) + size_t(x)]);
    };
    // The halo is the strongest coverage within 3 pixels, laid down as a dark outline at 0.8 of
    // it; the letter colour goes over it, from (255, 225, 100) at baseline - pixels to (255, 115,
    // 20) at the baseline and clamped beyond, which is rows 108 to 148 for the title.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float halo = 0;
            for (int oy = -3; oy <= 3; ++oy)
                for (int ox = -3; ox <= 3; ++ox)
                    halo = std::max(halo, cover(x + ox, y + oy));
            blend(img, x, y, 10, 8, 24, halo * 0.8f);
            const float t = std::clamp(float(y - (baseline - pixels)) / float(pixels), 0.0f, 1.0f);
            blend(img, x, y, 255, 225 - 110 * t, 100 - 80 * t, cover(x, y));
        }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

bool makeTitle(const Output& out)
{
    Image img(kWidth, kHeight);
    background(img);
    // The two lower cubes sit 66 apart, about 2dx, and the third sits 38 higher (2dy) midway
    // between them, drawn last so it overlaps both.
    cube(img, 70, 150, 38, 70, 140, 230);
    cube(img, 136, 150, 38, 200, 80, 60);
    cube(img, 103, 112, 38, 120, 200, 120);
    if (!drawName(img, "KORVANTHEL", 178, 148, 40))
        return false;
    return out.png("Textures/Title.png", img);
}

Generator title("Title", makeTitle);

} // namespace
