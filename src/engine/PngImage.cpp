#include "engine/PngImage.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

#include "engine/FileSystem.h"

namespace {

// Larger pictures are refused before anything is allocated.
constexpr png_uint_32 kMaxSide = 16384;

/**
 * Everything a decode changes once libpng may jump back: kept outside the
 * function that calls setjmp, so nothing read after the jump is a local
 * changed after setjmp. Closes the file and frees libpng's structures on
 * every way out.
 */
struct PngReadState {
    std::string bytes;   // the whole file
    size_t at = 0;       // the first byte libpng has not yet taken
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngImage image;
    std::vector<png_bytep> rows;

    ~PngReadState()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// libpng's reads, from the file's bytes; past their end is an error like a
// file cut short.
void readFromBytes(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (length > state->bytes.size() - state->at)
        png_error(png, "Read Error");
    std::memcpy(out, state->bytes.data() + state->at, length);
    state->at += length;
}

// The error pointer is the path being read, so the line names the file.
void onPngError(png_structp png, png_const_charp message)
{
    const auto* path = static_cast<const char*>(png_get_error_ptr(png));
    std::fprintf(stderr, "error from libpng in %s: %s\n", path ? path : "?", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp)
{
    // Warnings (unknown chunks, odd gamma) do not stop a picture from loading.
}

// All of libpng's work after the signature. False when libpng failed (its
// message is printed) or the picture is refused.
bool readPixels(PngReadState& state, const std::string& path)
{
    // libpng reports its errors through onPngError, which jumps back here.
    if (setjmp(png_jmpbuf(state.png)))
        return false;

    png_set_read_fn(state.png, &state, readFromBytes);
    png_set_sig_bytes(state.png, 8);
    png_set_user_limits(state.png, kMaxSide, kMaxSide);
    png_read_info(state.png, state.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr,
                 nullptr);
    const int channels = pngChannelsFor(path, colourType);
    if (channels == 0)
        return false;

    if (bitDepth == 16)
        png_set_strip_16(state.png);
    if (bitDepth < 8 && colourType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(state.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state.png);
    // Only a palette's transparency becomes alpha: the colour key of a grey or
    // RGB picture is ignored (grey gets alpha 255, RGB stays three channels).
    if (colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(state.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(state.png);
    // Adds alpha 255 only where no alpha exists by now (grey, palette without tRNS).
    if (channels == 4)
        png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(state.png, state.info);

    const size_t decodedRow = png_get_rowbytes(state.png, state.info);
    if (png_get_channels(state.png, state.info) != channels || decodedRow != size_t(width) * channels) {
        std::fprintf(stderr, "error: %s decodes to an unexpected layout.\n", path.c_str());
        return false;
    }
    state.image.width = int(width);
    state.image.height = int(height);
    state.image.channels = channels;
    state.image.rowBytes = (decodedRow + 3) & ~size_t(3);
    try {
        state.image.pixels.assign(state.image.rowBytes * height, 0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "error: could not allocate memory for PNG image data\n");
        return false;
    }
    try {
        state.rows.resize(height);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "error: could not allocate memory for PNG row pointers\n");
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = state.image.pixels.data() + state.image.rowBytes * y;
    png_read_image(state.png, state.rows.data());
    png_read_end(state.png, nullptr);
    return true;
}

} // namespace

int pngChannelsFor(const std::string& path, int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 4;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_PALETTE: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 4;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default:
        std::fprintf(stderr, "%s: Unknown libpng color type %d.\n", path.c_str(), colourType);
        return 0;
    }
}

std::optional<PngImage> decodePNG(const std::string& path)
{
    std::printf("Loading: %s\n", path.c_str());

    PngReadState state;
    ReadFailure failure;
    std::optional<std::string> bytes = readFile(path, &failure, kMaxPictureFileBytes);
    if (!bytes) {
        std::fprintf(stderr, "%s: %s; not read\n", path.c_str(), failure.why.c_str());
        return std::nullopt;
    }
    state.bytes = std::move(*bytes);
    constexpr size_t kSignature = 8;
    if (state.bytes.size() < kSignature ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(state.bytes.data()), 0, kSignature) != 0) {
        std::fprintf(stderr, "error: %s is not a PNG.\n", path.c_str());
        return std::nullopt;
    }
    state.at = kSignature;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING,
                                       const_cast<char*>(path.c_str()), onPngError, onPngWarning);
    if (!state.png) {
        std::fprintf(stderr, "error: png_create_read_struct returned 0.\n");
        return std::nullopt;
    }
    state.info = png_create_info_struct(state.png);
    if (!state.info) {
        std::fprintf(stderr, "error: png_create_info_struct returned 0.\n");
        return std::nullopt;
    }

    if (!readPixels(state, path))
        return std::nullopt;
    return std::move(state.image);
}
