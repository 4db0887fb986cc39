// The stored form of a layout and of each feature kind's payload.
#include "world/ProtoWorld.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/Analytic.h"
#include "engine/ByteStream.h"
#include "world/Feature.h"
#include "world/WorldLimits.h"

namespace {

// One byte holds a face flag: written 0 or 1, any non-zero byte reads as true.
void writeFlag(ByteWriter& out, bool b) { out.u8(b ? 1 : 0); }

}  // namespace

// Flatform and Building have no payload: only their type byte is stored, so nothing is read or
// written after it.
void Flatform::read(ByteReader&) {}
void Flatform::write(ByteWriter&) const {}
void Building::read(ByteReader&) {}
void Building::write(ByteWriter&) const {}

// Both flags share one byte: bit 0 is face and bit 1 is rev, so face and rev together store 3, and
// the other bits are ignored on reading.
void FullStair::read(ByteReader& in)
{
    const uint8_t b = in.u8();
    face = (b & 1) != 0;
    rev = (b & 2) != 0;
}

void FullStair::write(ByteWriter& out) const
{
    out.u8(static_cast<uint8_t>((face ? 1 : 0) | (rev ? 2 : 0)));
}

void Path::read(ByteReader& in) { face = in.u8() != 0; }
void Path::write(ByteWriter& out) const { writeFlag(out, face); }
void Landing::read(ByteReader& in) { face = in.u8() != 0; }
void Landing::write(ByteWriter& out) const { writeFlag(out, face); }
void Level::read(ByteReader& in) { height = in.u8(); }
// Only the low 8 bits of height are stored, so a height of 300 is written as 44; the range check
// happens when the layout is read.
void Level::write(ByteWriter& out) const { out.u8(static_cast<uint8_t>(height & 0xFF)); }

// The layout is stored as three u32 sizes, then every cell with z varying fastest, then y, then x.
// Each cell is its type byte (0 when empty) followed by that feature's payload. After the cells
// come a start count byte and three floats per start. The result is false only when start
// locations were cut.
bool ProtoWorld::write(ByteWriter& out) const
{
    out.u32(width);
    out.u32(height);
    out.u32(depth);
    for (unsigned x = 0; x < width; ++x)
        for (unsigned y = 0; y < height; ++y)
            for (unsigned z = 0; z < depth; ++z) {
                const Feature* f = get(int(x), int(y), int(z));
                out.u8(f ? static_cast<uint8_t>(f->getType()) : 0);
                if (f)
                    f->write(out);
            }
    // The count byte and the loop use the same capped n, so the stored count always matches the
    // floats that follow it, even when the message below is printed.
    const size_t n = std::min<size_t>(startLoc.size(), kMaxStoredStarts);
    out.u8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        out.f32(startLoc[i].x);
        out.f32(startLoc[i].y);
        out.f32(startLoc[i].z);
    }
    if (startLoc.size() > kMaxStoredStarts) {
        std::cerr << "Layout: " << startLoc.size() << " start locations; only the first 255 written" << std::endl;
        return false;
    }
    return true;
}

// Checks run from cheapest to costliest: sizes, stream length, grid budget, cells, terrain budget,
// then starts. Each refusal fills *why when it is given and returns null. Returning early drops
// the partial layout with its unique_ptr.
std::unique_ptr<ProtoWorld> ProtoWorld::read(ByteReader& in, std::string* why)
{
    auto refuse = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return nullptr;
    };
    const uint32_t w = in.u32(), h = in.u32(), d = in.u32();
    if (!in.ok())
        return refuse("ends inside the layout's sizes");
    std::cout << "read " << w << " " << h << " " << d << std::endl;
    const auto sideOk = [](uint32_t s) { return s >= 1 && s <= kMaxStoredSide; };
    // Data no world can be built from is said on the console as well.
    const auto badData = [&](std::string text) {
        std::cerr << "bad map data!!" << std::endl;
        t1Point.write("bad map data!!\n");
        return refuse(std::move(text));
    };
    if (!sideOk(w) || !sideOk(h) || !sideOk(d))
        return badData("layout size " + std::to_string(w) + " x " + std::to_string(h) + " x " + std::to_string(d) +
                       " is outside 1 to 125");
    // Every cell takes at least one byte, and the start count follows:
    // refuse a short stream before allocating the grid.
    const size_t cells = size_t(w) * h * d;
    if (in.remaining() < cells + 1)
        return refuse("ends inside the layout's cells");

    // The grid alone must fit the world's budget before anything is made.
    const auto overBudget = [&](uint64_t terrain) {
        return badData("a world of " + std::to_string(w) + " x " + std::to_string(h) + " x " + std::to_string(d) +
                      " sectors and its terrain needs " +
                      std::to_string(worldBytes(cells, terrain) >> 20) + " MiB, above the " +
                      std::to_string(kWorldMemoryBudget >> 20) + " MiB a world may take");
    };
    // Terrain is not known yet, so only the grid's own cost is checked, with terrain 0, before the
    // grid is allocated.
    if (!fitsWorldBudget(cells, 0))
        return overBudget(0);

    auto layout = std::make_unique<ProtoWorld>(int(w), int(h), int(d));
    for (uint32_t x = 0; x < w; ++x)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t z = 0; z < d; ++z) {
                // An unrecognised code (7 among them) is an empty cell with no payload.
                Feature* f = int2Feature(in.u8());
                if (f)
                    f->read(in);
                // The cell is set even when f is null, so an empty or unknown code leaves that
                // cell empty.
                layout->set(int(x), int(y), int(z), f);
                // The storability check is skipped once the stream has run out; that case is
                // caught after the loop instead.
                if (in.ok() && !cellStorable(f))
                    return badData("level height " + std::to_string(static_cast<const Level*>(f)->height) +
                                  " at cell " + std::to_string(x) + " " + std::to_string(y) + " " +
                                  std::to_string(z) + " is outside 1 to 16");
            }
    // A stream that ended partway through the grid is reported once here rather than at each cell.
    if (!in.ok())
        return refuse("ends inside the layout's cells");
    // Terrain depends on the cells just read, so the budget is checked again with its real size.
    const uint64_t terrain = layoutTerrainBytes(*layout);
    if (!fitsWorldBudget(cells, terrain))
        return overBudget(terrain);

    const uint8_t starts = in.u8();
    if (!in.ok())
        return refuse("ends before the start locations");
    for (int i = 0; i < starts; ++i) {
        glm::vec3 p;
        p.x = in.f32();
        p.y = in.f32();
        p.z = in.f32();
        if (!in.ok())
            return refuse("ends inside start location " + std::to_string(i));
        // A start location becomes a unit position, and later a sector index.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return refuse("start location " + std::to_string(i) + " is not a finite point");
        // Each start that passes both checks is kept, up to the 255 that a count byte allows.
        layout->startLoc.push_back(p);
    }
    return layout;
}
