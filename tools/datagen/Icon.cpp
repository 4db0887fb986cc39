// "Textures/icon.bmp": the window icon. A 32 × 32 24-bit BMP whose pure black
// pixels are the transparent background (the game keys out pixel value 0), so
// every pixel of the emblem itself is kept off pure black.
#include "DataGen.h"

#include <cmath>

namespace {

constexpr int kSize = 32;

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An uncompressed bottom-up 24-bit BMP of the RGB channels.
std::vector<uint8_t> encodeBMP(const Image& image)
{
    const uint32_t rowBytes = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * uint32_t(image.height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 14 + 40 + pixelBytes);
    put32(out, 0);
    put32(out, 14 + 40);
    put32(out, 40);
    put32(out, uint32_t(image.width));
    put32(out, uint32_t(image.height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // no compression
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = &image.rgba[size_t(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            out.push_back(row[x * 4 + 2]);
            out.push_back(row[x * 4 + 1]);
            out.push_back(row[x * 4]);
        }
        for (uint32_t pad = uint32_t(image.width) * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

bool makeIcon(const Output& out)
{
    Image image(kSize, kSize);
    const float c = (kSize - 1) / 2.f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float r = std::hypot(x - c, y - c);
            if (r > 15.2f)
                continue;  // background: stays pure black, keyed out
            // A deep blue disc with a steel rim.
            uint8_t red = 16, green = 34, blue = uint8_t(90 + 40 * (1 - r / 15.f));
            if (r > 13.2f) {
                red = 150;
                green = 165;
                blue = 185;
            }
            // An amber "K": a stem and two arms meeting left of centre.
            const float stem = segmentDistance(x, y, 10, 7, 10, 24);
            const float upper = segmentDistance(x, y, 11, 16, 21, 7);
            const float lower = segmentDistance(x, y, 13, 15, 22, 24);
            if (std::fmin(stem, std::fmin(upper, lower)) < 1.6f) {
                red = 255;
                green = 170;
                blue = 30;
            }
            image.set(x, y, red, green, blue);
        }
    }
    return out.file("Textures/icon.bmp", encodeBMP(image));
}

Generator g("icon", makeIcon);

} // namespace
