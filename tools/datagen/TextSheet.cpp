// "Textures/TextAB.png": the bitmap font sheet of the HUD text. 30 by 19 cells;
// the character with code c sits in cell c - 1 (row (c - 1) / 30, column
// (c - 1) % 30, row 0 at the top). The drawing code cuts cells 0.995 / 30 of
// the sheet wide and 0.995 / 19 high, so each glyph is centred in that part of
// its cell with a margin that linear filtering never crosses. Glyphs are white
// with the coverage in alpha, from DejaVu Sans Mono Bold, as large as the
// cell holds: the ink of every printable character (ascent plus descent) fills
// the cell's height and the advance its width, so text drawn at the HUD's
// 10-pixel cells keeps legible strokes and ordinary letter spacing.
#include "DataGen.h"

#include <algorithm>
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
// Pixels kept clear at every cell edge.
constexpr int kMargin = 1;

// The largest ascent and descent, in pixels, of the printable characters.
void inkExtent(FT_Face face, int& ascent, int& descent)
{
    ascent = descent = 0;
    for (int code = 33; code < 127; ++code) {
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_DEFAULT) != 0)
            continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        ascent = std::max(ascent, int((m.horiBearingY + 63) >> 6));
        descent = std::max(descent, int((m.height - m.horiBearingY + 63) >> 6));
    }
}

bool drawSheet(const Output& out)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string path = std::string(KORV_DEJAVU_DIR) + "/DejaVuSansMono-Bold.ttf";
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open %s\n", path.c_str());
        if (lib)
            FT_Done_FreeType(lib);
        return false;
    }
    Image sheet(kColumns * kCellW, kRows * kCellH);
    const double cellW = sheet.width * kUsed / kColumns;
    const double cellH = sheet.height * kUsed / kRows;
    // The largest sizes whose ink and advance fit the cell inside its margins.
    const int roomW = int(std::floor(cellW)) - 2 * kMargin, roomH = int(std::floor(cellH)) - 2 * kMargin;
    int ascender = 0, descender = 0;
    int pixelH = roomH + 8;
    for (; pixelH > 4; --pixelH) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelH));
        inkExtent(face, ascender, descender);
        if (ascender + descender <= roomH)
            break;
    }
    int pixelW = pixelH;
    for (int w = 2 * pixelH; w > 4; --w) {
        FT_Set_Pixel_Sizes(face, FT_UInt(w), FT_UInt(pixelH));
        if (FT_Load_Char(face, 'M', FT_LOAD_DEFAULT) == 0 && int(face->glyph->advance.x >> 6) <= roomW) {
            pixelW = w;
            break;
        }
    }
    FT_Set_Pixel_Sizes(face, FT_UInt(pixelW), FT_UInt(pixelH));
    inkExtent(face, ascender, descender);
    const int lineHeight = ascender + descender;

    for (size_t i = 0; i < sheet.rgba.size(); i += 4)
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 255;  // white, alpha 0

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
                if (px < x0 + kMargin || px >= x1 - kMargin || py < y0 + kMargin || py >= y1 - kMargin)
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
