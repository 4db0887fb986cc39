/*
 * Writes the pictures the tests decode: a `PngSpec` goes to the row writer, `rgbRamp` fills one
 * with counting bytes, and a solid colour is filled in pixel by pixel for the RGBA writer.
 */
#include "support/PngFiles.h"

#include <png.h>

bool writeTestPNG(const std::string& path, const PngSpec& spec)
{
    return writePNGRows(path, spec.width, spec.height, spec.layout, spec.rows);
}

PngSpec rgbRamp(int width, int height, int first, int step)
{
    PngSpec spec{width, height, PNG_COLOR_TYPE_RGB, 8, {}};
    // Bytes wrap modulo 256: with first 250 and step 3, byte 2 is 256 and is stored as 0.
    for (int i = 0; i < width * height * 3; ++i)
        spec.rows.push_back(uint8_t(first + step * i));
    return spec;
}

bool writeSolidPNG(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a)
{
    // Widened to size_t before multiplying, four bytes a pixel.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    return writePNG(path, width, height, rgba);
}
