#include "support/PngFiles.h"

#include <cstdio>

#include <png.h>

#include "PngWrite.h"

bool writeTestPNG(const std::string& path, const PngSpec& spec)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        colours.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    if (!spec.alphas.empty())
        png_set_tRNS(png, info, spec.alphas.data(), int(spec.alphas.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = spec.rows.size() / spec.height;
    for (int y = 0; y < spec.height; ++y)
        png_write_row(png, spec.rows.data() + rowBytes * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool writeSolidPNG(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    return writePNG(path, width, height, rgba);
}
