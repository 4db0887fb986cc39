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
};

// Writes 8-bit RGBA pixels (rows top to bottom) as a PNG. The output depends
// only on the pixels: no time or text chunks, fixed compression.
bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// Writes packed rows (top to bottom, height rows of equal size) in the given
// layout, with the same fixed settings.
bool writePNGRows(const std::string& path, int width, int height, const PngLayout& layout,
                  const std::vector<uint8_t>& rows);
