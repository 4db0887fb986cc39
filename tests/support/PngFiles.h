#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/** What to write into a test PNG: any colour type libpng accepts. */
struct PngSpec {
    PngSpec(int w, int h, int type, int depth, std::vector<uint8_t> pixelRows,
            std::vector<uint8_t> paletteRGB = {}, std::vector<uint8_t> paletteAlphas = {})
        : width(w), height(h), colourType(type), bitDepth(depth), rows(std::move(pixelRows)),
          palette(std::move(paletteRGB)), alphas(std::move(paletteAlphas)) {}

    int width = 1;
    int height = 1;
    int colourType = 6;   // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<uint8_t> rows;      // packed rows, top first, as the colour type lays them out
    std::vector<uint8_t> palette;   // RGB triples for palette pictures
    std::vector<uint8_t> alphas;    // tRNS entries for palette pictures
};

// Writes the picture at path (creating nothing else); false on failure.
bool writeTestPNG(const std::string& path, const PngSpec& spec);

// A solid RGBA square, written with the tools' PNG writer.
bool writeSolidPNG(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a = 255);
