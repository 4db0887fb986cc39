/*
 * Writes PNG files through libpng with fixed settings and no time or text chunks. writePNG checks
 * that the buffer holds width × height RGBA pixels and uses the default layout. writePNGRows
 * derives the row stride from the buffer size and checks it against the layout's packed row size.
 * Both then go to writeRows, which points one row pointer per line into the caller's buffer, opens
 * the file, and writes the header, any palette and transparency, then the image. Each failure
 * returns false.
 */
#include "PngWrite.h"

#include <cstdio>

#include <png.h>

namespace {

// Bytes in one packed row of the layout; 0 for a colour type libpng refuses.
size_t packedRowBytes(int width, const PngLayout& layout)
{
    int channels = 0;
    switch (layout.colourType) {
    case PNG_COLOR_TYPE_GRAY: channels = 1; break;
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_PALETTE: channels = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    default: return 0;
    }
    // Palette pictures hold one index a pixel, so they count as one channel. For example, 10 grey
    // pixels at 1 bit give (10 + 7) / 8 = 2 bytes, and 3 RGBA pixels at 8 bits give 12.
    return (size_t(width) * channels * layout.bitDepth + 7) / 8;
}

bool writeRows(const std::string& path, int width, int height, const PngLayout& layout,
               const uint8_t* rows, size_t rowBytes)
{
    // Built before the jump point: a libpng error jumps back past anything
    // made after it without running its destructor.
    std::vector<png_color> colours;
    // The palette is read in RGB triples; one or two bytes left over at the end are dropped.
    for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
        colours.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    std::vector<png_bytep> rowPointers(size_t(height), nullptr);
    for (int y = 0; y < height; ++y)
        rowPointers[size_t(y)] = const_cast<png_bytep>(rows + rowBytes * y);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns a second time, nonzero, when libpng reports an error; both failure paths free
    // the structs and close the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, layout.compressionLevel);
    png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    if (!layout.alphas.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(layout.alphas.data()), int(layout.alphas.size()),
                     nullptr);
    // The first key value serves as the grey key; with three or more values they also give red,
    // green and blue.
    if (!layout.colourKey.empty()) {
        png_color_16 key{};
        key.gray = layout.colourKey[0];
        if (layout.colourKey.size() >= 3) {
            key.red = layout.colourKey[0];
            key.green = layout.colourKey[1];
            key.blue = layout.colourKey[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());  // all passes of an interlaced picture
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose flushes buffered data, so its result decides success.
    return std::fclose(f) == 0;
}

} // namespace

bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              int compressionLevel)
{
    // size_t products keep width × height × 4 from overflowing int; bytes beyond the picture are
    // ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
        return false;
    PngLayout layout;
    layout.compressionLevel = compressionLevel;
    return writeRows(path, width, height, layout, rgba.data(), size_t(width) * 4);
}

bool writePNGRows(const std::string& path, int width, int height, const PngLayout& layout,
                  const std::vector<uint8_t>& rows)
{
    // The buffer must split into height equal rows; for example, 30 bytes at height 3 give 10-byte
    // rows.
    if (width <= 0 || height <= 0 || rows.size() % size_t(height) != 0)
        return false;
    const size_t rowBytes = rows.size() / size_t(height);
    // An unknown colour type gives a packed size of 0, so for it only the zero-length check
    // applies here.
    if (rowBytes == 0 || rowBytes < packedRowBytes(width, layout))
        return false;
    return writeRows(path, width, height, layout, rows.data(), rowBytes);
}
