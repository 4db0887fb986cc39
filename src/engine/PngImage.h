#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A larger picture file (PNG or BMP) is not read.
inline constexpr size_t kMaxPictureFileBytes = size_t(256) << 20;

/** A decoded picture: 8-bit RGB or RGBA rows, top row first, each padded to 4 bytes. */
struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 0;   // 3 (RGB) or 4 (RGBA)
    size_t rowBytes = 0; // width × channels rounded up to a multiple of 4
    std::vector<uint8_t> pixels;
};

// Channels after decoding a PNG of the given colour type: grey and grey with
// alpha become RGBA (grey gets alpha 255), palette becomes RGBA with its
// transparency as alpha, RGB stays RGB, RGBA stays RGBA. 0 for any other
// type; "<path>: Unknown libpng color type <type>." is then printed on
// standard error.
int pngChannelsFor(const std::string& path, int colourType);

// Prints "Loading: <path>" and decodes the file, read whole by `readFile`
// (at most `kMaxPictureFileBytes`). Every failure is reported on the console
// in one line ("<path>: is a pipe; not read" for a file that cannot be read,
// "error: <path> is not a PNG.", "error from libpng in <path>: <reason>", ...) and gives nothing.
// 16-bit channels are reduced to 8 bits and grey below 8 bits is widened.
std::optional<PngImage> decodePNG(const std::string& path);
