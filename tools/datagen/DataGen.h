#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** An RGBA image the generators draw into; (0, 0) is the top left pixel. */
struct Image {
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }

    int width;
    int height;
    std::vector<uint8_t> rgba;
};

// Where generated files go: the runtime directory given on the command line.
struct Output {
    std::string root;
    // Writes the image as a PNG at root/relPath, creating folders on the way.
    bool png(const std::string& relPath, const Image& image) const;
    // Writes raw bytes at root/relPath.
    bool file(const std::string& relPath, const std::vector<uint8_t>& bytes) const;
};

// A generator writes one family of files. Generators register themselves with
// a static `Generator` object and run in name order, so output is the same on
// every build.
using GenerateFn = bool (*)(const Output&);

struct Generator {
    Generator(const char* name, GenerateFn fn);
};

// Distance from the point (px, py) to the segment from (ax, ay) to (bx, by).
float segmentDistance(float px, float py, float ax, float ay, float bx, float by);

// A small deterministic generator for textures, independent of the game's own.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t next();
    float unit() { return float(next() & 0xFFFFFF) / float(0xFFFFFF); }

private:
    uint32_t state;
};
