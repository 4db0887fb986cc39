/*
 * Loads the .ttf and .otf files of the Fonts folder into FreeType faces and renders UTF-8 text
 * with them into RGBA images. `loadFaces`, called by `initRenText`, fills the shared `ftLib`,
 * `faces` and `faceBytes`, which `pickFace`, `shownSpan` and `rasterizeText` then read.
 * `cleanRenText` frees all three, and a second load calls it first. Text is decoded by
 * `decodeUTFPoint`, which skips malformed bytes. Both `shownSpan` and `rasterizeText` size the
 * face at `size` points at 96 dots per inch and measure each character as the larger of its
 * glyph's width and advance, so the two measure a line alike.
 */
#include "engine/FontText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "engine/FileSystem.h"
#include "engine/Utf8.h"

// The FreeType library every face belongs to: null before `loadFaces` starts it, after it fails to
// start, and after `cleanRenText`.
FT_Library ftLib = nullptr;
// Loaded faces keyed by file name less its last four characters ("Serif.ttf" gives "Serif"), kept
// in key order, which `pickFace` falls back on.
std::map<std::string, FT_Face> faces;

namespace {

// The resolution handed to FT_Set_Char_Size, so one point of `size` is 96/72 pixels: 12 points
// give 16 pixels per em.
constexpr int kDotsPerInch = 96;
// A larger font file is not read.
constexpr size_t kMaxFontBytes = size_t(64) << 20;

// The bytes of each face in `faces`, under the same key: FreeType reads a
// face from its bytes for as long as the face lives.
std::map<std::string, std::unique_ptr<const std::string>> faceBytes;

// Channel x 255 truncated, its low byte kept; out-of-range values wrap the
// same way, NaN gives 0.
uint8_t channelByte(float c)
{
    // Example: 0.5 gives 127.5, cut to 127; 1.5 gives 382.5, cut to 382, whose low byte is 126.
    const float scaled = c * 255.0f;
    // NaN is the one value that is unequal to itself.
    if (!(scaled == scaled))
        return 0;
    // Clamped first, because converting an infinite or out-of-range float to an integer is
    // undefined.
    const long long whole = static_cast<long long>(std::clamp(scaled, -1e15f, 1e15f));
    return static_cast<uint8_t>(whole & 0xFF);
}

/** One glyph as rendered in the measuring pass, kept for the drawing pass. */
struct Glyph {
    // Set only for a glyph that loaded and rendered to an 8-bit gray bitmap; any other glyph is
    // neither counted in the width nor drawn.
    bool ok = false;
    int top = 0;      // bitmap rows above the baseline
    int advance = 0;  // whole pixels
    int rows = 0, cols = 0;
    std::vector<uint8_t> coverage;  // rows x cols
};

} // namespace

// The endings are searched anywhere in the name, so "a.ttf.bak" counts too; `loadFaces` then
// decides whether the bytes are really a font.
bool isFontFileName(const std::string& name)
{
    return name.find(".ttf") != std::string::npos || name.find(".otf") != std::string::npos;
}

// Each early return hands back what is known so far: no FreeType leaves `freeType` false, an
// unreadable folder leaves `listed` false, and each unusable file goes into `refused` for
// `reportFontFolder` to print.
FontFolder loadFaces()
{
    // A reload starts clean: every face, its bytes and the library are released before FreeType
    // starts again.
    if (ftLib)
        cleanRenText();
    FontFolder folder;
    const auto entries = listDirectory("Fonts");
    folder.listed = entries.has_value();
    if (entries)
        folder.fontFiles = int(std::count_if(entries->begin(), entries->end(), isFontFileName));
    if (FT_Init_FreeType(&ftLib) != 0) {
        ftLib = nullptr;
        return folder;
    }
    folder.freeType = true;
    if (!entries)
        return folder;
    for (const std::string& name : *entries) {
        if (!isFontFileName(name))
            continue;
        const auto refuse = [&](RefusedFace::Kind kind, std::string why) {
            folder.refused.push_back({name, kind, std::move(why)});
        };
        ReadFailure failure;
        std::optional<std::string> read = readFile("Fonts/" + name, &failure, kMaxFontBytes);
        if (!read) {
            refuse(RefusedFace::Kind::Unread, failure.why);
            continue;
        }
        // An empty file is refused here and never handed to FreeType.
        if (read->empty()) {
            refuse(RefusedFace::Kind::Empty, "empty");
            continue;
        }
        // Held behind a unique_ptr so the bytes FreeType reads from keep one address when their
        // owner moves into `faceBytes`.
        auto bytes = std::make_unique<const std::string>(std::move(*read));
        FT_Face face = nullptr;
        const FT_Error error = FT_New_Memory_Face(ftLib, reinterpret_cast<const FT_Byte*>(bytes->data()),
                                                  FT_Long(bytes->size()), 0, &face);
        // From memory, a file too short for a format's header stops the
        // drivers' search with a read past the end rather than "unknown".
        if (error == FT_Err_Unknown_File_Format || error == FT_Err_Invalid_Stream_Operation) {
            refuse(RefusedFace::Kind::NotAFont, "not a font");
            continue;
        }
        if (error != 0) {
            char code[32];
            std::snprintf(code, sizeof code, "FreeType error 0x%02x", unsigned(error));
            refuse(RefusedFace::Kind::Faulty, code);
            continue;
        }
        // Two files with one key, such as "Serif.otf" and "Serif.ttf", share a slot: names arrive
        // sorted, so the .ttf replaces the .otf, whose face is freed before the assignment below
        // releases its bytes.
        const std::string key = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
        if (auto old = faces.find(key); old != faces.end())
            FT_Done_Face(old->second);
        faces[key] = face;
        faceBytes[key] = std::move(bytes);
        ++folder.loaded;
        std::cout << "loaded " << name << " " << face->num_glyphs << "\n";
    }
    return folder;
}

// A missing library or folder prints one line and nothing else; Empty and NotAFont files share one
// message.
void reportFontFolder(const FontFolder& folder)
{
    if (!folder.freeType) {
        std::cerr << "Could not initalize free type!" << std::endl;
        return;
    }
    if (!folder.listed) {
        std::cerr << "Could not open Fonts Folder!" << std::endl;
        return;
    }
    for (const RefusedFace& refused : folder.refused) {
        switch (refused.kind) {
        case RefusedFace::Kind::Unread:
            std::cerr << "Fonts/" << refused.file << ": " << refused.why << "; not read\n";
            break;
        case RefusedFace::Kind::Empty:
        case RefusedFace::Kind::NotAFont:
            std::cerr << "Invalid font format " << refused.file << "\n";
            break;
        case RefusedFace::Kind::Faulty:
            std::cerr << "Could not load file " << refused.file << "\n";
            break;
        }
    }
}

void initRenText()
{
    reportFontFolder(loadFaces());
}

void cleanRenText()
{
    // Faces are freed before their bytes, which they read until they are done, and before the
    // library that owns them.
    for (auto& [name, face] : faces)
        FT_Done_Face(face);
    faces.clear();
    faceBytes.clear();
    if (ftLib)
        FT_Done_FreeType(ftLib);
    ftLib = nullptr;
}

// An unknown name falls back to the face with the smallest key; the result is null only when
// nothing is loaded.
FT_Face pickFace(const std::string& name)
{
    if (auto it = faces.find(name); it != faces.end())
        return it->second;
    return faces.empty() ? nullptr : faces.begin()->second;
}

// Expects pos < text.size(). It returns the next position and sets cp, or sets cp to -1 and moves
// one byte, so the caller resumes at the next byte. Example: "é" as C3 A9 gives payload 3, value
// (3 << 6) | 0x29 = 233, and pos + 2. Continuation bytes are taken by their low six bits alone.
size_t decodeUTFPoint(const std::string& text, size_t pos, int& cp)
{
    const size_t n = text.size();
    const unsigned lead = static_cast<unsigned char>(text[pos]);
    int extra;
    unsigned payload;
    if (lead < 0x80) {
        cp = int(lead);
        return pos + 1;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        payload = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        payload = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        payload = lead & 0x07;
    } else {
        cp = -1;  // a stray continuation byte or an invalid lead
        return pos + 1;
    }
    if (pos + size_t(extra) >= n) {
        cp = -1;  // too near the end
        return pos + 1;
    }
    unsigned value = payload;
    for (int i = 1; i <= extra; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[pos + size_t(i)]) & 0x3F);
    cp = int(value);
    return pos + 1 + size_t(extra);
}

// Malformed bytes are dropped, not replaced.
std::vector<int> toUTFstr(const std::string& text)
{
    std::vector<int> points;
    for (size_t pos = 0; pos < text.size();) {
        int cp;
        pos = decodeUTFPoint(text, pos, cp);
        if (cp >= 0)
            points.push_back(cp);
    }
    return points;
}

// The byte offset where the index-th valid code point starts, counted as `toUTFstr` counts: index
// 2 of "aéb" gives 3. An index at or past the end gives text.size(), and zero or below gives 0.
int getUTFPoint(int index, const std::string& text)
{
    size_t pos = 0;
    for (int counted = 0; counted < index && pos < text.size();) {
        int cp;
        pos = decodeUTFPoint(text, pos, cp);
        if (cp >= 0)
            ++counted;
    }
    return int(pos);
}

std::pair<float, float> fitToSize(float aspect, float width)
{
    // Example: an aspect of 0.5 and a width of 200 give 200 by 100.
    return {width, width * aspect};
}

// The byte range of the text that fills `width` pixels, taken from the start, or from the end when
// `end` is true. The character that reaches the width is still kept: widths 10, 10, 10 against 15
// keep two characters (20 pixels) either way. Without a face the whole text comes back.
std::pair<size_t, size_t> shownSpan(FT_Face face, const std::string& text, float size, int width, bool end)
{
    if (!face)
        return {0, text.size()};
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(size * 64.0f);
    FT_Set_Char_Size(face, charSize, charSize, kDotsPerInch, kDotsPerInch);
    // Each character's first byte and width, by the rasterizer's measure:
    // the larger of its glyph's advance and width.
    std::vector<std::pair<size_t, int>> glyphs;
    for (size_t pos = 0; pos < text.size();) {
        const size_t at = pos;
        int cp;
        pos = decodeUTFPoint(text, pos, cp);
        if (cp < 0)
            continue;
        // A character the face lacks is measured as '?', as `rasterizeText` draws it; one whose
        // glyph fails to load counts zero pixels.
        if (FT_Get_Char_Index(face, FT_ULong(cp)) == 0)
            cp = '?';
        int w = 0;
        if (FT_Load_Char(face, FT_ULong(cp), FT_LOAD_DEFAULT) == 0)
            w = std::max(int(face->glyph->metrics.width >> 6), int(face->glyph->advance.x >> 6));
        glyphs.emplace_back(at, w);
    }
    int pen = 0;
    if (end) {
        size_t begin = text.size();
        for (auto g = glyphs.rbegin(); g != glyphs.rend() && pen < width; ++g) {
            begin = g->first;
            pen += g->second;
        }
        return {begin, text.size()};
    }
    for (const auto& [at, w] : glyphs) {
        if (pen >= width)
            return {0, at};
        pen += w;
    }
    return {0, text.size()};
}

// Nothing when the text holds no valid code point; an empty image when there is no face.
std::optional<TextImage> rasterizeText(FT_Face face, const std::string& text, float size,
                                       const std::vector<glm::vec3>& colors)
{
    std::vector<int> points = toUTFstr(text);
    if (points.empty())
        return std::nullopt;
    TextImage image;
    if (!face)
        return image;

    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(size * 64.0f);
    FT_Set_Char_Size(face, charSize, charSize, kDotsPerInch, kDotsPerInch);
    image.em = face->size ? face->size->metrics.y_ppem : 0;

    // Measuring pass: the line's width, largest ascent and largest descent
    // from the glyph metrics; the bitmaps are kept for drawing.
    std::vector<Glyph> glyphs(points.size());
    int width = 0, ascent = 0, descent = 0;
    for (size_t n = 0; n < points.size(); ++n) {
        if (FT_Get_Char_Index(face, FT_ULong(points[n])) == 0)
            points[n] = '?';
        const FT_Error error = FT_Load_Char(face, FT_ULong(points[n]), FT_LOAD_RENDER);
        // A glyph that fails or renders in another pixel mode is left out of both passes.
        if (error != 0 || face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            std::cout << "Font Error: " << error << "\n";
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Glyph_Metrics& m = slot->metrics;
        Glyph& g = glyphs[n];
        g.ok = true;
        g.top = slot->bitmap_top;
        g.advance = int(slot->advance.x >> 6);
        g.rows = int(slot->bitmap.rows);
        g.cols = int(slot->bitmap.width);
        // Rows are copied by the bitmap's pitch, which may be wider than its width, so `coverage`
        // holds exactly cols bytes per row.
        g.coverage.resize(size_t(g.rows) * size_t(g.cols));
        for (int y = 0; y < g.rows; ++y)
            std::copy_n(slot->bitmap.buffer + ptrdiff_t(y) * slot->bitmap.pitch, g.cols,
                        g.coverage.begin() + ptrdiff_t(y) * g.cols);
        width += std::max(int(m.width >> 6), g.advance);
        ascent = std::max(ascent, int(m.horiBearingY >> 6));
        // Ascent and descent start at zero, so the image always spans the baseline, which lies
        // `bearing` rows from its top.
        descent = std::max(descent, int((m.height - m.horiBearingY) >> 6));
    }

    image.width = width;
    image.height = ascent + descent;
    image.bearing = ascent;
    // Zeroed, so every pixel no glyph covers stays fully transparent.
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);

    // Drawing pass: each glyph's bitmap at the pen, its rows hung from the
    // baseline; the left bearing is not added.
    const size_t bytes = image.rgba.size();
    int pen = 0;
    for (size_t n = 0; n < points.size(); ++n) {
        const Glyph& g = glyphs[n];
        if (!g.ok)
            continue;
        // A bitmap rising above the measured ascent would start above row 0, so it is left undrawn
        // and an error line is printed.
        if (g.top > ascent) {
            std::cout << "Font Error: " << 0 << "\n";
            continue;
        }
        // Colours follow the code point's index; past the list the last colour repeats, and with
        // no list the text is white.
        const glm::vec3 colour = n < colors.size() ? colors[n]
                                 : !colors.empty() ? colors.back()
                                                   : glm::vec3(1.0f);
        const uint8_t r = channelByte(colour.r), gr = channelByte(colour.g), b = channelByte(colour.b);
        long long firstClip = -1;
        for (int y = 0; y < g.rows; ++y) {
            // Example: an ascent of 12 and a bitmap top of 10 put the glyph's first row at image
            // row 2.
            const int row = ascent - g.top + y;
            for (int x = 0; x < g.cols; ++x) {
                const int col = pen + x;
                const uint8_t alpha = g.coverage[size_t(y) * size_t(g.cols) + size_t(x)];
                // Covered pixels that fall outside the image are counted in `clipped` and are not
                // written.
                if (row < 0 || row >= image.height || col < 0 || col >= image.width) {
                    if (alpha != 0 && firstClip < 0)
                        firstClip = (static_cast<long long>(row) * image.width + col) * 4 + 3;
                    image.clipped += alpha != 0;
                    continue;
                }
                // Where neighbours overlap (a glyph reaching past its advance,
                // or drawn without its left bearing) the stronger coverage
                // stays: a faint edge never thins the stroke under it.
                uint8_t* p = &image.rgba[(size_t(row) * size_t(image.width) + size_t(col)) * 4];
                if (alpha <= p[3])
                    continue;
                p[0] = r;
                p[1] = gr;
                p[2] = b;
                p[3] = alpha;
            }
        }
        if (firstClip >= 0)
            std::cout << "Danger! wrote past the end of the font buffer\n"
                      << firstClip << " > " << bytes << "\n";
        // The pen moves by the advance alone, while the image width added the larger of width and
        // advance for each glyph.
        pen += g.advance;
    }
    return image;
}
