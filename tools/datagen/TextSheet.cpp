// "Textures/TextAB.png": the bitmap font sheet of the HUD text. 30 by 19 cells;
// the character with code c sits in cell c - 1 (row (c - 1) / 30, column
// (c - 1) % 30, row 0 at the top). The drawing code cuts cells 0.995 / 30 of
// the sheet wide and 0.995 / 19 high, so each glyph is centred in that part of
// its cell with a margin that linear filtering never crosses. Glyphs are white
// with the coverage in alpha, from DejaVu Sans Mono.
#include "DataGen.h"

#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int kColumns = 30;
constexpr int kRows = 19;
constexpr int kCellW = 16;
constexpr int kCellH = 24;
constexpr double kUsed = 0.995;
constexpr int kPixelSize = 17;

bool drawSheet(const Output& out)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string path = std::string(KORV_DEJAVU_DIR) + "/DejaVuSansMono.ttf";
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open %s\n", path.c_str());
        if (lib)
            FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);

    Image sheet(kColumns * kCellW, kRows * kCellH);
    for (size_t i = 0; i < sheet.rgba.size(); i += 4)
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 255;  // white, alpha 0

    const double cellW = sheet.width * kUsed / kColumns;
    const double cellH = sheet.height * kUsed / kRows;
    for (int code = 33; code < 127; ++code) {
        const int k = code - 1;
        const int col = k % kColumns, row = k / kColumns;
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        const int advance = int(g->advance.x >> 6);
        // The cell's usable rectangle in whole pixels, the glyph's line box centred in it.
        const int x0 = int(std::ceil(col * cellW)), x1 = int(std::floor((col + 1) * cellW));
        const int y0 = int(std::ceil(row * cellH)), y1 = int(std::floor((row + 1) * cellH));
        const int penX = x0 + (x1 - x0 - advance) / 2;
        const int baseline = y0 + (y1 - y0 - lineHeight) / 2 + ascender;
        for (unsigned y = 0; y < g->bitmap.rows; ++y) {
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                const int px = penX + g->bitmap_left + int(x);
                const int py = baseline - g->bitmap_top + int(y);
                // Keep one pixel clear at every cell edge.
                if (px <= x0 || px >= x1 - 1 || py <= y0 || py >= y1 - 1)
                    continue;
                sheet.at(px, py)[3] = g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x];
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out.png("Textures/TextAB.png", sheet);
}

Generator g("textab", drawSheet);

} // namespace
