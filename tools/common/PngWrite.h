#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** How the rows of a PNG are laid out: any colour type and depth libpng accepts. */
struct PngLayout {
    int colourType = 6;            // PNG_COLOR_TYPE_*, 6 is 8-bit RGBA
    int bitDepth = 8;
    std::vector<uint8_t> palette;  // RGB triples, for palette pictures
    std::vector<uint8_t> alphas;   // tRNS entries, for palette pictures
    std::vector<uint16_t> colourKey; // tRNS colour key: one grey value, or red, green, blue
    bool interlaced = false;         // Adam7
    int compressionLevel = 9;        // zlib's 0 to 9: 9 for shipped data, lower for quick pictures
};

// Writes 8-bit RGBA pixels (rows top to bottom) as a PNG. The output depends
// only on the pixels and the compression level: no time or text chunks.
// Screenshots that are only looked at save sooner at level 1.
bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              int compressionLevel = 9);

// Writes packed rows (top to bottom, height rows of equal size) in the given
// layout, with the same fixed settings and the layout's compression level.
bool writePNGRows(const std::string& path, int width, int height, const PngLayout& layout,
                  const std::vector<uint8_t>& rows);
