// datagen <runtime dir>: writes every generated data file of the game.
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "PngWrite.h"
#include "WriteBytes.h"

namespace {

// A function-local static map is built on first use, so `Generator` objects in other files can
// register during static initialisation whatever order it runs in; the map also keeps the names
// sorted.
std::map<std::string, GenerateFn>& registry()
{
    static std::map<std::string, GenerateFn> generators;
    return generators;
}

bool makeParent(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return !ec;
}

} // namespace

void Image::set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Out-of-range coordinates are dropped silently, so callers may draw past the edges, as the
    // cross in Dne does.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint8_t* p = at(x, y);
    p[0] = r; p[1] = g; p[2] = b; p[3] = a;
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    // t is the point's projection along the segment, clamped to its ends. For example, (5, 5)
    // against (0, 0)–(10, 0) gives t = 0.5 and a distance of 5.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

uint32_t Noise::next()
{
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

Generator::Generator(const char* name, GenerateFn fn)
{
    // A repeated name replaces the earlier function.
    registry()[name] = fn;
}

bool Output::png(const std::string& relPath, const Image& image) const
{
    const std::string path = root + "/" + relPath;
    return makeParent(path) && writePNG(path, image.width, image.height, image.rgba);
}

bool Output::file(const std::string& relPath, const std::vector<uint8_t>& bytes) const
{
    return writeBytes(root + "/" + relPath, bytes);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: datagen <runtime dir>\n");
        return 2;
    }
    const Output out{argv[1]};
    int failures = 0;
    // Every generator runs even after one fails. The exit code is 1 if any failed.
    for (const auto& [name, fn] : registry()) {
        if (!fn(out)) {
            std::fprintf(stderr, "datagen: %s failed\n", name.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
