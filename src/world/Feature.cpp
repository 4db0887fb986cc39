/*
 * Turns layout features into blocks. int2Feature makes a feature from its code, and the size
 * functions estimate the mesh memory a layout needs. Each build fills one 16-block sector, giving
 * edges a different block type from the surfaces beside them. Floors and levels look up their face
 * neighbours in the layout to choose where those edges go, so a build's result depends on what the
 * neighbouring cells hold.
 */
#include "world/Feature.h"

#include <algorithm>

#include "engine/Random.h"
#include "units/Block.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/WorldLimits.h"

Feature* int2Feature(int i)
{
    switch (i) {
    case kFlatform: return new Flatform();
    case kFullStair: return new FullStair(true, true);
    case kPath: return new Path(true);
    case kLanding: return new Landing(true);
    case kBuilding: return new Building();
    case kLevel: return new Level(1);
    default: return nullptr;
    }
}

uint64_t featureBytes(const Feature& f)
{
    // Measured per sector over maps filled with the one feature (a stair's
    // many small faces make a large mesh), with some room above.
    constexpr uint64_t kKiB = 1024;
    switch (f.getType()) {
    case kFlatform: return 11 * kKiB;
    case kFullStair: return 58 * kKiB;
    case kPath: return 13 * kKiB;
    case kLanding: return 12 * kKiB;
    case kBuilding: return 33 * kKiB;
    // A floor, and walls that grow with the height.
    case kLevel: return 12 * kKiB + uint64_t(std::max(static_cast<const Level&>(f).height, 0)) * 1400;
    default: return 0;
    }
}

uint64_t layoutTerrainBytes(const ProtoWorld& layout)
{
    uint64_t total = 0;
    for (unsigned x = 0; x < layout.width; ++x)
        for (unsigned y = 0; y < layout.height; ++y)
            for (unsigned z = 0; z < layout.depth; ++z)
                if (const Feature* f = layout.get(int(x), int(y), int(z)))
                    total += featureBytes(*f);
    return total;
}

// Only a level is checked. Empty cells and every other kind pass, and a level passes when its
// height is within 1..kMaxLevelHeight.
bool cellStorable(const Feature* f)
{
    if (!f || f->getType() != kLevel)
        return true;
    const int h = static_cast<const Level*>(f)->height;
    return h >= 1 && h <= kMaxLevelHeight;
}

namespace {

void put(Sector* s, int x, int y, int z, int type)
{
    s->addBlock(x, y, z, Block(char(x), char(y), char(z), type));
}

Feature* neighbour(ProtoWorld* w, glm::ivec3 c, int dir)
{
    // Without a layout every side counts as empty, which gives a floor railings all round.
    if (!w)
        return nullptr;
    const glm::ivec3 n = c + dirStep(dir);
    return w->get(n.x, n.y, n.z);
}

// Railing patterns along one edge of a floor.
enum Rail { kNone, kWhole, kMiddle, kEnds };

// p is the cell along the edge, 0..15. kMiddle covers the ten cells 3..12, the span paths and
// stairs occupy in their cells, and kEnds covers the other six.
bool covers(Rail r, int p)
{
    switch (r) {
    case kWhole: return true;
    case kMiddle: return p >= 3 && p <= 12;
    case kEnds: return p < 3 || p > 12;
    default: return false;
    }
}

// The railing a floor gets toward the neighbour on side dir.
Rail railToward(const Feature* n, int dir)
{
    // An empty side gets a full railing, and so does a building. A path or stair running toward
    // the floor leaves the middle open (kEnds), but a stair does so only on positive sides and is
    // fully railed on negative ones. A landing gets a middle railing on positive sides and none on
    // negative sides.
    if (!n)
        return kWhole;
    const bool plus = dir > 0;
    const bool alongX = dir == 1 || dir == -1;
    switch (n->getType()) {
    case kFullStair: {
        const bool face = static_cast<const FullStair*>(n)->face;
        if (!plus)
            return kWhole;
        return (alongX ? !face : face) ? kEnds : kWhole;
    }
    case kPath: {
        const bool face = static_cast<const Path*>(n)->face;
        return (alongX ? face : !face) ? kEnds : kWhole;
    }
    case kBuilding: return kWhole;
    case kLanding: return plus ? kMiddle : kNone;
    default: return kNone;
    }
}

} // namespace

void Flatform::build(ProtoWorld* w, Sector* s)
{
    if (!s)
        return;
    const glm::ivec3 c = s->getIndex();
    const Rail mx = railToward(neighbour(w, c, -1), -1);
    const Rail px = railToward(neighbour(w, c, 1), 1);
    const Rail mz = railToward(neighbour(w, c, -4), -4);
    const Rail pz = railToward(neighbour(w, c, 4), 4);
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) {
            const bool rail = (x == 0 && covers(mx, z)) || (x == 15 && covers(px, z)) || (z == 0 && covers(mz, x))
                              || (z == 15 && covers(pz, x));
            // For example, with nothing at -x the whole column x = 0 becomes type 1, while a path
            // along x there rails only z 0..2 and 13..15.
            put(s, x, 0, z, rail ? 1 : 0);
        }
}

void FullStair::build(ProtoWorld*, Sector* s)
{
    if (!s)
        return;
    if (face) {
        // With face set, for each z = k the ten cells x 3..12 sit at height k (rev) or 15 - k, and
        // the outer two are type 1. The other branch is the same with x and z swapped.
        for (int i = 0; i < 10; ++i)
            for (int k = 0; k < 16; ++k)
                put(s, 3 + i, rev ? k : 15 - k, k, i == 0 || i == 9 ? 1 : 0);
    } else {
        for (int k = 0; k < 16; ++k)
            for (int i = 0; i < 10; ++i)
                put(s, k, rev ? k : 15 - k, 3 + i, i == 0 || i == 9 ? 1 : 0);
    }
}

void Landing::build(ProtoWorld*, Sector* s)
{
    if (!s)
        return;
    for (int k = 0; k < 16; ++k)
        for (int r = 0; r < 3; ++r) {
            // Builds two 3-wide strips at 0..2 and 13..15, leaving 3..12 open. Rows r 0 and 2 of
            // each strip, and the row at k = 0, are type 1.
            const int t = r == 0 || r == 2 || k == 0 ? 1 : 0;
            if (face) {
                put(s, 2 - r, 0, k, t);
                put(s, 13 + r, 0, k, t);
            } else {
                put(s, k, 0, 2 - r, t);
                put(s, k, 0, 13 + r, t);
            }
        }
}

void Path::build(ProtoWorld*, Sector* s)
{
    if (!s)
        return;
    if (face) {
        for (int x = 0; x < 16; ++x)
            for (int i = 0; i < 10; ++i)
                put(s, x, 0, 3 + i, i == 0 || i == 9 ? 1 : 0);
    } else {
        for (int i = 0; i < 10; ++i)
            for (int z = 0; z < 16; ++z)
                put(s, 3 + i, 0, z, i == 0 || i == 9 ? 1 : 0);
    }
}

void Building::build(ProtoWorld* w, Sector* s)
{
    if (!s)
        return;
    for (int a = 0; a < 16; ++a)
        for (int y = 0; y < 16; ++y) {
            const int t = a == 0 || a == 15 ? 3 : 4;
            put(s, a, y, 0, t);
            put(s, a, y, 15, t);
            put(s, 0, y, a, t);
            put(s, 15, y, a, t);
        }
    // The roof goes on only when the layout holds nothing above this cell.
    if (!neighbour(w, s->getIndex(), 2))
        for (int x = 0; x < 16; ++x)
            for (int z = 0; z < 16; ++z)
                put(s, x, 15, z, x == 0 || x == 15 || z == 0 || z == 15 ? 3 : 4);
    // Window chances in wall order z = 0, z = 15, x = 0, x = 15.
    bool wall[4];
    for (bool& b : wall)
        b = randomInt() % 100 > 75;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 8; ++j) {
            const int p = 5 + i, y = 4 + j;
            // The window area spans p 5..10 and y 4..11. Its inner p 6..9, y 5..10 is cut out, and
            // the ring around it becomes type 3.
            const bool open = i >= 1 && i <= 4 && j >= 1 && j <= 6;
            const glm::ivec3 at[4] = {{p, y, 0}, {p, y, 15}, {0, y, p}, {15, y, p}};
            for (int k = 0; k < 4; ++k) {
                if (!wall[k])
                    continue;
                if (open)
                    s->removeBlock(at[k].x, at[k].y, at[k].z);
                else
                    put(s, at[k].x, at[k].y, at[k].z, 3);
            }
        }
}

void Level::build(ProtoWorld* w, Sector* s)
{
    if (!s)
        return;
    // The top floor lies at y = height - 1, so a height-1 level is a single floor at y = 0.
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            put(s, x, height - 1, z, 0);
    const glm::ivec3 c = s->getIndex();
    auto rim = [&](int dir) {
        const Feature* n = neighbour(w, c, dir);
        // A side gets a frame unless the neighbour is a level of the same height, so equal
        // neighbouring levels join with no edge between them.
        return !(n && n->getType() == kLevel && static_cast<const Level*>(n)->height == height);
    };
    const bool mx = rim(-1), px = rim(1), mz = rim(-4), pz = rim(4);
    for (int a = 0; a < 16; ++a)
        for (int y = 0; y < height; ++y) {
            put(s, a, y, 0, 0);
            put(s, a, y, 15, 0);
            put(s, 0, y, a, 0);
            put(s, 15, y, a, 0);
        }
    for (int a = 0; a < 16; ++a)
        for (int y = 0; y < height; ++y) {
            if (!(a == 0 || a == 15 || y == 0 || y == height - 1))
                continue;
            if (mz)
                put(s, a, y, 0, 1);
            if (pz)
                put(s, a, y, 15, 1);
            if (mx)
                put(s, 0, y, a, 1);
            if (px)
                put(s, 15, y, a, 1);
        }
}
