#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/glm.hpp>

#include "engine/Local.h"  // defaultFont: the face new texts use

// The font faces and the text rasteriser behind `RenText`. The rasteriser is
// a pure function of a face, a text, a size and colours, so it runs without
// OpenGL. Main thread only (FreeType is not shared between threads).

extern FT_Library ftLib;
// Every face of the "Fonts" folder by file name minus its last four
// characters ("Sans.ttf" is the face "Sans"), in name order.
extern std::map<std::string, FT_Face> faces;

// Whether a "Fonts" entry is taken as a face: its name holds ".ttf" or ".otf".
bool isFontFileName(const std::string& name);

/** A "Fonts" file taken for a face (`isFontFileName`) that gave none. */
struct RefusedFace {
    enum class Kind {
        Unread,    // no regular file, or one that could not be read
        Empty,     // zero bytes
        NotAFont,  // FreeType knows no format in it
        Faulty,    // a known format that FreeType could not load
    };
    std::string file;  // the name in "Fonts"
    Kind kind = Kind::Unread;
    // Why, in a few words: "is a pipe", "cannot be opened: Permission
    // denied", "empty", "not a font", "FreeType error 0x03", ...
    std::string why;
};

/** What `loadFaces` made of the "Fonts" folder. */
struct FontFolder {
    bool listed = false;    // the folder could be listed
    bool freeType = false;  // FreeType started
    int fontFiles = 0;      // entries taken for faces (`isFontFileName`)
    int loaded = 0;         // of those, the ones that gave a face
    std::vector<RefusedFace> refused;  // the others, in name order
};

// Starts FreeType and loads face 0 of every ".ttf" and ".otf" file of
// "Fonts" into `faces`, each read whole (at most 64 MiB) by `readFile`, so
// what is no regular file (a pipe) is refused unread, and kept while the
// face lives. A face that loads prints "loaded <file> <glyphs>" on standard
// output; what went wrong is only returned, for the caller to tell
// (`reportFontFolder`) or to refuse the start with. Calling it again first
// releases what an earlier call loaded.
FontFolder loadFaces();
// What `loadFaces` could not do, on standard error, one line each: "Could
// not initalize free type!", "Could not open Fonts Folder!", and for each
// refused file "Fonts/Sans.ttf: is a pipe; not read", "Invalid font format
// Sans.ttf" (empty, or not a font) or "Could not load file Sans.ttf".
void reportFontFolder(const FontFolder& folder);
// `loadFaces`, then `reportFontFolder`.
void initRenText();
// Releases every face and the library and empties `faces`, so a text made
// afterwards rasterises to nothing instead of touching a freed face.
void cleanRenText();

// The face named `name`, else the first face in name order, else null.
FT_Face pickFace(const std::string& name);

// The code points of UTF-8 text, by the lead byte alone (following bytes are
// not checked for the 10xxxxxx form). A lead byte without enough bytes after
// it and a stray continuation byte yield nothing and are skipped.
std::vector<int> toUTFstr(const std::string& text);
// The byte position just after the first `index` code points as `toUTFstr`
// counts them; the text's length when it has fewer.
int getUTFPoint(int index, const std::string& text);
// (width, width x aspect).
std::pair<float, float> fitToSize(float aspect, float width);

/** One line of text rasterised: RGBA rows from the top, 0 in all four bytes between glyphs. */
struct TextImage {
    int width = 0;    // the sum of every glyph's larger of advance and width
    int height = 0;   // the largest ascent plus the largest descent
    int bearing = 0;  // the largest ascent: from the top row to the baseline
    int em = 0;       // pixels per em of the face at the size asked for
    int clipped = 0;  // covered glyph pixels that fell outside the image and were dropped
    std::vector<uint8_t> rgba;
};

// The bytes [first, last) of the longest start of `text` (or, with `end`,
// the longest end) that `rasterizeText` draws within `width` pixels: the
// character that crosses the edge is kept, the ones beyond it are not. The
// whole text for a null face.
std::pair<size_t, size_t> shownSpan(FT_Face face, const std::string& text, float size, int width, bool end);

// Rasterises text in `face` at `size` points (96 dpi): character n takes
// colors[n], characters past the list its last entry, an empty list white;
// a code point the face lacks is drawn as '?'; where glyphs overlap, the
// stronger coverage (with its colour) stays. Nothing (no value) for a text
// without code points. A null face gives an empty 0 by 0 image. Every pixel is
// clipped to the image; a glyph that had to be clipped is reported on
// standard output ("Danger! wrote past the end of the font buffer").
std::optional<TextImage> rasterizeText(FT_Face face, const std::string& text, float size,
                                       const std::vector<glm::vec3>& colors);
