#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class ByteReader;
class ByteWriter;
class Feature;

/**
 * A world's terrain plan: one cell per sector, each holding at most one
 * terrain feature (owned) and a meta value, a note the layout generator
 * leaves for the world generator. Cells outside the grid do not exist:
 * reads give null or 0 and writes are ignored.
 */
class ProtoWorld {
public:
    // A layout of x * y * z empty cells, meta 0 everywhere, no start
    // locations. Negative sizes count as 0.
    ProtoWorld(int x, int y, int z);
    ~ProtoWorld();
    ProtoWorld(const ProtoWorld&) = delete;
    ProtoWorld& operator=(const ProtoWorld&) = delete;

    // The cell's feature; null for an empty cell or outside the grid.
    Feature* get(int x, int y, int z) const;
    // Stores f (null allowed), deleting what the cell held; the meta value
    // stays. The layout owns f from now on: outside the grid f is deleted.
    void set(int x, int y, int z, Feature* f);
    // The cell's meta value; 0 outside the grid.
    int getMeta(int x, int y, int z) const;
    // Ignored outside the grid.
    void setMeta(int x, int y, int z, int i);

    bool inside(int x, int y, int z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && unsigned(x) < width && unsigned(y) < height && unsigned(z) < depth;
    }

    // Stored form (LayoutStream.cpp): width, height, depth (u32 each); per
    // cell, x outermost then y then z, the feature's code (0 when empty) and
    // its payload; the start count (u8) and each start as three f32.
    // Only 255 starts fit: the first 255 are written, what was cut is
    // printed and the result is false.
    bool write(ByteWriter& out) const;
    // Reads a stored layout and prints "read W H D". A side of 0 or above
    // kMaxStoredSide prints "bad map data!!"; that, a stream that ends early
    // or a start that is not finite gives null and, in `why`, what was
    // wrong. An unrecognised code (7 among them) is an empty cell.
    static std::unique_ptr<ProtoWorld> read(ByteReader& in, std::string* why);
    // The largest side a stored layout may have (the largest the map maker makes).
    static constexpr unsigned kMaxStoredSide = 125;
    static constexpr size_t kMaxStoredStarts = 255;

    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 0;
    // Player start locations in world blocks, in the order players take them.
    std::vector<glm::vec3> startLoc;

private:
    size_t index(int x, int y, int z) const { return (size_t(x) * height + size_t(y)) * depth + size_t(z); }

    std::vector<int> meta;           // [x][y][z]
    std::vector<Feature*> sectors;   // [x][y][z], owned
};
