#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PngWrite.h"

/** What to write into a test PNG: any colour type libpng accepts. */
struct PngSpec {
    PngSpec(int w, int h, int type, int depth, std::vector<uint8_t> pixelRows,
            std::vector<uint8_t> paletteRGB = {}, std::vector<uint8_t> paletteAlphas = {})
        : width(w), height(h), layout{type, depth, std::move(paletteRGB), std::move(paletteAlphas), {}, false},
          rows(std::move(pixelRows)) {}

    int width;
    int height;
    PngLayout layout;
    std::vector<uint8_t> rows;  // packed rows, top first, as the colour type lays them out
};

// Writes the picture at path (creating nothing else); false on failure.
bool writeTestPNG(const std::string& path, const PngSpec& spec);

// An 8-bit RGB picture whose bytes count from `first` in steps of `step`:
// 3 pixels wide it has 9-byte rows, which decoding pads to 12.
PngSpec rgbRamp(int width, int height, int first, int step);

// A solid RGBA square, written with the tools' PNG writer.
bool writeSolidPNG(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a = 255);
