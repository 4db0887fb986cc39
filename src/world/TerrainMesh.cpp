/*
 * Turns a sector's blocks into triangle lists of its exposed faces. DenseSector copies the octree
 * once into a type array and two bitmask views. runPass takes one axis: for each layer and each
 * side it finds the occupied cells whose neighbour on that side is empty, greedily merges faces of
 * one type into rectangles, and hands each rectangle to emitQuad, which appends six vertices.
 * meshSector runs the Z, X and Y passes on one copy, and genMesh and genMesh2 wrap the resulting
 * lists into a Model.
 */
#include "world/TerrainMesh.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/Model.h"
#include "engine/Recycle.h"
#include "units/Block.h"
#include "units/Octree.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

// A sector's blocks copied out of the octree in one walk: the types and two
// views of the occupancy as 16-bit rows.
struct DenseSector {
    // Only occupied cells are written, so entries for empty cells stay unset; typeAt is only
    // called where a face bit is set, and face bits exist only for occupied cells.
    int8_t type[16][16][16];   // [x][y][z]
    uint16_t rowX[16][16];     // [y][z], bit x
    uint16_t rowY[16][16];     // [x][z], bit y
    bool empty = true;

    explicit DenseSector(const Sector& s)
    {
        std::memset(rowX, 0, sizeof rowX);
        std::memset(rowY, 0, sizeof rowY);
        s.getBlocks()->forEachCell([this](int x, int y, int z, const Block& b) {
            type[x][y][z] = b.type;
            // A block at (3, 5, 7) sets bit 3 of rowX[5][7] and bit 5 of rowY[3][7].
            rowX[y][z] = uint16_t(rowX[y][z] | (1u << x));
            rowY[x][z] = uint16_t(rowY[x][z] | (1u << y));
            empty = false;
        });
    }
};

enum class Pass { Z, X, Y };

// Cell (x, y, z) of in-plane (u, v) in layer l.
inline void cellOf(Pass pass, int u, int v, int l, int& x, int& y, int& z)
{
    // Z: (u, v, l) = (x, y, z); X: (y, z, x); Y: (x, z, y). rowBits must use the same mapping.
    switch (pass) {
    case Pass::Z: x = u; y = v; z = l; break;
    case Pass::X: x = l; y = u; z = v; break;
    case Pass::Y: x = u; y = l; z = v; break;
    }
}

// The occupied cells of row v of layer l, bit u.
inline uint16_t rowBits(const DenseSector& d, Pass pass, int l, int v)
{
    // The neighbour layer l + p reaches -1 or 16, so cells beyond the sector read as empty and
    // faces on its boundary are always emitted.
    if (l < 0 || l > 15)
        return 0;
    switch (pass) {
    case Pass::Z: return d.rowX[v][l];
    case Pass::X: return d.rowY[l][v];
    case Pass::Y: return d.rowX[l][v];
    }
    return 0;
}

inline int8_t typeAt(const DenseSector& d, Pass pass, int u, int v, int l)
{
    int x, y, z;
    cellOf(pass, u, v, l, x, y, z);
    return d.type[x][y][z];
}

void emitQuad(TerrainLists& out, Pass pass, int pp, int l, int u, int v, int w, int h, int8_t type, glm::vec3 offset)
{
    // The rectangle is split into two triangles, (u,v)-(u,v+h)-(u+w,v+h) and
    // (u+w,v+h)-(u+w,v)-(u,v); kReversed walks each triangle backwards to flip its winding.
    const int corners[6][2] = {{u, v}, {u, v + h}, {u + w, v + h}, {u + w, v + h}, {u + w, v}, {u, v}};
    static constexpr int kOrder[6] = {0, 1, 2, 3, 4, 5};
    static constexpr int kReversed[6] = {2, 1, 0, 5, 4, 3};
    // The Y pass's (u, v) = (x, z) has the opposite handedness to (x, y) and (y, z), since x × z =
    // -y, so its reversal is chosen on the other side.
    const bool reverse = pass == Pass::Y ? pp == 0 : pp == 1;
    const int* order = reverse ? kReversed : kOrder;
    const float across = float(16 * pp - 8);
    const float t = float(type);
    // A face toward the lower neighbour lies on its cell's lower plane, and one toward the upper
    // neighbour lies one plane above: an exposed top of layer 3 sits at 4.
    const int a = l + pp;
    for (int k = 0; k < 6; ++k) {
        const int cu = corners[order[k]][0], cv = corners[order[k]][1];
        const float fu = float(cu) - 8.0f, fv = float(cv) - 8.0f;
        int x, y, z;
        float ax, ay, az;
        switch (pass) {
        case Pass::Z: x = cu; y = cv; z = a; ax = fu; ay = fv; az = across; break;
        case Pass::X: x = a; y = cu; z = cv; ax = across; ay = fu; az = fv; break;
        default: x = cu; y = a; z = cv; ax = fu; ay = across; az = fv; break;
        }
        const glm::vec3 p = glm::vec3(float(x), float(y), float(z)) + offset;
        out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
        out.attributes.insert(out.attributes.end(), {ax, ay, az, t});
    }
}

void runPass(const DenseSector& d, Pass pass, TerrainLists& out, glm::vec3 offset)
{
    if (d.empty)
        return;
    for (int p = -1; p <= 1; p += 2) {
        // p = -1 gives pp 0 (lower side, first), and p = +1 gives pp 1.
        const int pp = (p + 1) / 2;
        for (int l = 0; l < 16; ++l) {
            uint16_t face[16];
            uint16_t any = 0;
            for (int v = 0; v < 16; ++v) {
                // This row's occupied bits minus the neighbour's: 0b0110 against 0b0100 leaves
                // face 0b0010.
                face[v] = uint16_t(rowBits(d, pass, l, v) & ~rowBits(d, pass, l + p, v));
                any |= face[v];
            }
            if (any == 0)
                continue;
            // Faces not yet covered by a rectangle.
            for (int v = 0; v < 16; ++v) {
                while (face[v] != 0) {
                    const int u = std::countr_zero(face[v]);
                    const int8_t b = typeAt(d, pass, u, v, l);
                    int w = 1;
                    // Widens along u while the next bit is a face of the same type; u + w <= 15
                    // keeps the run inside the row.
                    while (u + w <= 15 && (face[v] >> (u + w) & 1u) && typeAt(d, pass, u + w, v, l) == b)
                        ++w;
                    // For u = 2 and w = 3 the span is 0b11100.
                    const uint16_t span = uint16_t(((1u << w) - 1u) << u);
                    int h = 1;
                    // Grows downward through later rows only while every bit of the span is still
                    // a face and every cell has type b.
                    while (v + h <= 15 && (face[v + h] & span) == span) {
                        bool same = true;
                        for (int i = 0; i < w && same; ++i)
                            same = typeAt(d, pass, u + i, v + h, l) == b;
                        if (!same)
                            break;
                        ++h;
                    }
                    // Covered faces are cleared so each is emitted once, and the while loop ends
                    // when the row is empty.
                    for (int j = 0; j < h; ++j)
                        face[v + j] = uint16_t(face[v + j] & ~span);
                    emitQuad(out, pass, pp, l, u, v, w, h, b, offset);
                }
            }
        }
    }
}

void meshSector(const Sector& s, TerrainLists& out, glm::vec3 offset)
{
    // One dense copy serves all three passes; the processSec functions each build their own.
    const DenseSector d(s);
    runPass(d, Pass::Z, out, offset);
    runPass(d, Pass::X, out, offset);
    runPass(d, Pass::Y, out, offset);
}

std::unique_ptr<Model> toModel(TerrainLists& lists)
{
    // The vertex count must be read before the positions are moved out.
    auto model = std::make_unique<Model>(lists.vertexCount());
    model->setVertexData(std::move(lists.positions));
    model->setColorData(std::move(lists.attributes));
    model->setMode(GL_TRIANGLES);
    return model;
}

}

void processSecZ(const Sector& s, TerrainLists& out, glm::vec3 offset)
{
    runPass(DenseSector(s), Pass::Z, out, offset);
}

void processSecX(const Sector& s, TerrainLists& out, glm::vec3 offset)
{
    runPass(DenseSector(s), Pass::X, out, offset);
}

void processSecY(const Sector& s, TerrainLists& out, glm::vec3 offset)
{
    runPass(DenseSector(s), Pass::Y, out, offset);
}

std::unique_ptr<Model> genMesh(const Sector& s)
{
    // The faces gather in lists kept for the next sector, and the model
    // takes copies of just their size from the recycled buffers: meshing
    // sector after sector (a map loading) reuses the same room.
    thread_local TerrainLists scratch;
    // Clearing keeps the capacity, so the next sector reuses it.
    scratch.positions.clear();
    scratch.attributes.clear();
    meshSector(s, scratch, glm::vec3(0.0f));
    // A sector with no exposed face yields null rather than an empty model.
    if (scratch.positions.empty())
        return nullptr;
    TerrainLists lists;
    lists.positions = takeBuffer<float>(scratch.positions.size());
    lists.attributes = takeBuffer<float>(scratch.attributes.size());
    lists.positions.assign(scratch.positions.begin(), scratch.positions.end());
    lists.attributes.assign(scratch.attributes.begin(), scratch.attributes.end());
    std::unique_ptr<Model> model = toModel(lists);
    model->recycleArrays();
    return model;
}

std::unique_ptr<Model> genMesh2(std::span<Sector* const> sectors, int width, int height, int depth)
{
    TerrainLists lists;
    const int total = width * height * depth;
    int k = 0;
    for (int x = 0; x < width; ++x)
        for (int y = height - 1; y >= 0; --y)
            for (int z = 0; z < depth; ++z) {
                updateProgress("Building World", float(++k) / float(total));
                // Same x, y, z layout as World::getSector; each sector is offset by 16 per grid
                // step.
                const Sector* s = sectors[(size_t(x) * height + y) * depth + z];
                meshSector(*s, lists, 16.0f * glm::vec3(float(x), float(y), float(z)));
            }
    return toModel(lists);
}
