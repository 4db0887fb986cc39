/*
 * Generates the layouts of each map kind as ProtoWorld grids. Each generator places features cell
 * by cell from random draws, marks some cells with meta values, and appends each player's start
 * location in world units (16 per cell). Every generator first checks the size with sizeOk and
 * returns null when it is too small; otherwise the caller owns the new world. Later placements
 * overwrite earlier ones, so the order of the steps decides which features survive.
 */
#include "world/LayoutGen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "engine/Random.h"
#include "world/Feature.h"
#include "world/ProtoWorld.h"

namespace {

// A stair search gives up on its level after this many draws.
constexpr int kStairTries = 10000;
// A start that lands on a taken one is drawn again this often.
constexpr int kStartTries = 100;

int r(int n)
{
    return randomInt() % n;
}

// A player's start column, drawn at random. Two players drawn onto one
// column would start inside each other, so a start is drawn again while it
// lands on one taken before and a free column is left (after kStartTries
// draws the next column in order is tried); a world without a clash keeps
// its draws.
std::pair<int, int> drawStart(const ProtoWorld* w, int sx, int sz, float y)
{
    const auto taken = [w, y](int tx, int tz) {
        const glm::vec3 at(16 * tx + 8, y, 16 * tz + 8);
        return std::find(w->startLoc.begin(), w->startLoc.end(), at) != w->startLoc.end();
    };
    int tx = r(sx);
    int tz = r(sz);
    // If every column is already taken, no draw could succeed, so the search is skipped and the
    // clash kept, for example with 9 starts in a 3 x 3 world.
    const bool roomLeft = w->startLoc.size() < size_t(sx) * size_t(sz);
    for (int tries = 0; roomLeft && taken(tx, tz); ++tries) {
        if (tries < kStartTries) {
            tx = r(sx);
            tz = r(sz);
        } else if (++tx == sx) {
            tx = 0;
            tz = (tz + 1) % sz;
        }
    }
    return {tx, tz};
}

bool isType(const ProtoWorld* w, int x, int y, int z, int type)
{
    const Feature* f = w->get(x, y, z);
    return f && f->getType() == type;
}

bool isEmpty(const ProtoWorld* w, int x, int y, int z)
{
    return w->get(x, y, z) == nullptr;
}

// Refuses sizes whose draws would divide by zero, and heights below the
// layout's least: the start levels of some layouts are the second level or
// the one below the top.
bool sizeOk(const char* name, int sx, int sy, int sz, int leastHeight = 1)
{
    if (sx >= 3 && sz >= 3 && sy >= leastHeight)
        return true;
    std::cerr << name << ": a world of " << sx << " x " << sy << " x " << sz
              << " sectors is too small for a layout (at least 3 x " << leastHeight << " x 3)" << std::endl;
    return false;
}

void setFlat(ProtoWorld* w, int x, int y, int z)
{
    w->set(x, y, z, new Flatform());
}

// The start platforms of the platform worlds, on level y.
void platStart(ProtoWorld* ret, int x, int y, int z, glm::vec3 centre)
{
    // The start point is the shared corner of the 2 x 2 platforms covering x..x+1 and z..z+1,
    // since 16x + 15 is the far edge of cell x. All four cells get meta 2, and a walkway joins
    // cell (x, y, z) to the centre.
    ret->startLoc.emplace_back(16 * x + 15, 16 * y, 16 * z + 15);
    for (auto [dx, dz] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        setFlat(ret, x + dx, y, z + dz);
        ret->setMeta(x + dx, y, z + dz, 2);
    }
    connect(ret, glm::vec3(x, y, z), centre);
}

// A stair from level cy up to cy + 1 at a free place, with its platforms
// and walkways to the central column.
void platStair(ProtoWorld* ret, int cy, int sx, int sz, int cenX, int cenZ)
{
    // d = 1 lays the stair along z and d = 0 along x. For d = 1: the stair is at (xr, cy, zr+1),
    // floors at (xr, cy, zr) and (xr+1, cy, zr), a landing above the stair and a floor at (xr,
    // cy+1, zr+2). The draw ranges keep zr + 2 inside the grid.
    const int d = (randomInt() & 1) != 0 ? 1 : 0;
    const int nd = 1 - d;
    int xr = 0, zr = 0, tries = 0;
    for (;; ++tries) {
        if (tries == kStairTries) {
            std::cout << "no room for a stair on level " << cy << std::endl;
            return;
        }
        xr = r(sx - (d ? 1 : 2));
        zr = r(sz - (d ? 2 : 1));
        // Only the stair cell and the cell above it must be free; the platforms around them
        // overwrite whatever stands there.
        if (isEmpty(ret, xr + nd, cy, zr + d) && isEmpty(ret, xr + nd, cy + 1, zr + d))
            break;
    }
    setFlat(ret, xr, cy, zr);
    setFlat(ret, xr + d, cy, zr + nd);
    setFlat(ret, xr + 2 * nd, cy + 1, zr + 2 * d);
    if (!d)
        setFlat(ret, xr + 2, cy + 1, zr + 1);
    ret->set(xr + nd, cy, zr + d, new FullStair(d != 0, true));
    ret->set(xr + nd, cy + 1, zr + d, new Landing(d != 0));
    connect(ret, glm::vec3(xr + d, cy, zr + nd), glm::vec3(cenX, cy, cenZ));
    const glm::vec3 top = d ? glm::vec3(xr, cy + 1, zr + 2) : glm::vec3(xr + 2, cy + 1, zr + 1);
    connect(ret, top, glm::vec3(cenX, cy + 1, cenZ));
}

} // namespace

void connect(ProtoWorld* ret, glm::vec3 start, glm::vec3 dest)
{
    int x = int(start.x), y = int(start.y), z = int(start.z);
    const int tx = int(dest.x), tz = int(dest.z);
    bool dir = false;   // whether the last piece laid runs along z
    // One step along x or z; false when the walkway ends on a junction.
    auto step = [&](bool alongZ) {
        // The corner where the walkway turns becomes a platform.
        const Feature* here = ret->get(x, y, z);
        // Path face true means along x, so face == alongZ finds a path running across the new
        // direction. That corner cell becomes a platform that joins both ways.
        if (dir != alongZ && here && here->getType() == kPath && static_cast<const Path*>(here)->face == alongZ)
            setFlat(ret, x, y, z);
        int& c = alongZ ? z : x;
        c += (alongZ ? tz : tx) > c ? 1 : -1;
        const Feature* f = ret->get(x, y, z);
        // Meeting an existing walkway turns the meeting cell into a platform and ends the walk,
        // joining the two networks. Cells holding other features are passed through unchanged.
        if (f && f->getType() == kPath) {
            setFlat(ret, x, y, z);
            return false;
        }
        if (!f) {
            ret->set(x, y, z, new Path(!alongZ));
            dir = alongZ;
        }
        return true;
    };
    // Runs x first, then z, on start's level; dest.y is ignored. For example, (0, 1, 0) to (2, 1,
    // 1) lays x paths at x = 1 and 2, turns (2, 1, 0) into a platform, then lays a z path at (2,
    // 1, 1).
    while ((x != tx || z != tz) && step(x == tx)) {
    }
}

ProtoWorld* genPlat1(int sx, int sy, int sz, int pnum)
{
    if (!sizeOk("genPlat1", sx, sy, sz, 2))
        return nullptr;
    auto* ret = new ProtoWorld(sx, sy, sz);
    const int cenX = sx / 2, cenZ = sz / 2;
    for (int i = 0; i < pnum; ++i) {
        const int y = 1;
        const double a = (6.28318 / pnum) * i;
        // Starts sit on an ellipse around the middle. With sx = sz = 10 and pnum = 4, i = 0 gives
        // x = int(0 + 5 - 1) = 4 and z = int(4.5 + 5 - 1) = 8, so the 2 x 2 start covers z 8..9.
        const int x = int(std::sin(a) * ((sx - 1) / 2.0) + sx / 2.0 - 1.0);
        const int z = int(std::cos(a) * ((sz - 1) / 2.0) + sz / 2.0 - 1.0);
        platStart(ret, x, y, z, glm::vec3(cenX, y, cenZ));
    }
    // Every level gets the central platform and a stair up unless it is the top. It also gets
    // r((sx + sz) / 2) random platforms with meta 1, each joined to the centre if its cell was
    // free.
    for (int cy = 0; cy < sy; ++cy) {
        setFlat(ret, cenX, cy, cenZ);
        if (cy < sy - 1)
            platStair(ret, cy, sx, sz, cenX, cenZ);
        const int num = r((sx + sz) / 2);
        for (int k = 0; k < num; ++k) {
            const int xr = r(sx);
            const int zr = r(sz);
            if (isEmpty(ret, xr, cy, zr)) {
                setFlat(ret, xr, cy, zr);
                ret->setMeta(xr, cy, zr, 1);
                connect(ret, glm::vec3(xr, cy, zr), glm::vec3(cenX, cy, cenZ));
            }
        }
    }
    return ret;
}

ProtoWorld* genPlat2(int sx, int sy, int sz, int pnum)
{
    if (!sizeOk("genPlat2", sx, sy, sz, 2))
        return nullptr;
    auto* ret = new ProtoWorld(sx, sy, sz);
    const int cenX = sx / 2, cenZ = sz / 2;
    for (int i = 0; i < pnum; ++i) {
        const int y = sy - 2;
        const double a = (6.28318 / pnum) * i;
        const int x = int(std::sin(a) * double((sx - 1) / 2) + double(sx / 2) - 1.0);
        const int z = int(std::cos(a) * double((sz - 1) / 2) + double(sz / 2) - 1.0);
        platStart(ret, x, y, z, glm::vec3(cenX, y, cenZ));
    }
    // Levels 0..sy - 3 each get a stair, so the last one climbs onto level sy - 2, where the
    // starts are. Each level also gets a triple of platforms with meta 3 and 4 at its ends, lying
    // along z when it is farther from the centre in x than in z.
    for (int cy = 0; cy < sy - 2; ++cy) {
        setFlat(ret, cenX, cy, cenZ);
        platStair(ret, cy, sx, sz, cenX, cenZ);
        const int x = r(sx - 2) + 1;
        const int z = r(sz - 2) + 1;
        const bool alongZ = std::abs(x - cenX) > std::abs(z - cenZ);
        const int ox = alongZ ? 0 : 1, oz = alongZ ? 1 : 0;
        if (isEmpty(ret, x, cy, z)) {
            setFlat(ret, x, cy, z);
            setFlat(ret, x + ox, cy, z + oz);
            ret->setMeta(x + ox, cy, z + oz, 3);
            setFlat(ret, x - ox, cy, z - oz);
            ret->setMeta(x - ox, cy, z - oz, 4);
            connect(ret, glm::vec3(x, cy, z), glm::vec3(cenX, cy, cenZ));
        }
    }
    return ret;
}

// Fills only an empty cell with a Flatform beside it in x or z on the same level; that cell
// becomes a platform with meta t.
bool placeResource(ProtoWorld* w, int x, int y, int z, int t)
{
    if (!isEmpty(w, x, y, z))
        return false;
    if (!(isType(w, x + 1, y, z, kFlatform) || isType(w, x - 1, y, z, kFlatform) || isType(w, x, y, z + 1, kFlatform)
          || isType(w, x, y, z - 1, kFlatform)))
        return false;
    setFlat(w, x, y, z);
    w->setMeta(x, y, z, t);
    return true;
}

namespace {

void cityStartLoc(ProtoWorld* w, int x, int y, int z)
{
    w->startLoc.emplace_back(16 * x + 8, 16 * y, 16 * z + 8);
}

// Three platforms through (x, y, z) along the step (dx, dz): meta 1 ahead,
// meta 2 behind.
void cityTriple(ProtoWorld* w, int x, int y, int z, int dx, int dz)
{
    setFlat(w, x, y, z);
    setFlat(w, x + dx, y, z + dz);
    setFlat(w, x - dx, y, z - dz);
    w->setMeta(x + dx, y, z + dz, 1);
    w->setMeta(x - dx, y, z - dz, 2);
}

} // namespace

// On an empty cell, lays a triple along x when both x neighbours are empty and a z neighbour is a
// platform, or the other way round. Beside a tower, it looks instead for a diagonal platform whose
// two shared neighbours are also platforms.
bool placeCityStart(ProtoWorld* w, int sy, int x, int z)
{
    const int Y = sy - 2;
    const Feature* f = w->get(x, Y, z);
    if (!f) {
        if (isEmpty(w, x + 1, Y, z) && isEmpty(w, x - 1, Y, z)
            && (isType(w, x, Y, z + 1, kFlatform) || isType(w, x, Y, z - 1, kFlatform))) {
            cityStartLoc(w, x, Y, z);
            cityTriple(w, x, Y, z, 1, 0);
            return true;
        }
        if (isEmpty(w, x, Y, z + 1) && isEmpty(w, x, Y, z - 1)
            && (isType(w, x + 1, Y, z, kFlatform) || isType(w, x - 1, Y, z, kFlatform))) {
            cityStartLoc(w, x, Y, z);
            cityTriple(w, x, Y, z, 0, 1);
            return true;
        }
        return false;
    }
    if (f->getType() != kBuilding)
        return false;
    // Bit 0 of i picks the x side and bit 1 the z side, so i = 0 is (-1, -1) and i = 3 is (+1,
    // +1). Meta 3 marks the corner as taken, so no later start reuses it.
    for (int i = 0; i < 4; ++i) {
        const int ox = (i & 1) ? 1 : -1;
        const int oz = (i & 2) ? 1 : -1;
        if (isType(w, x + ox, Y, z, kFlatform) && isType(w, x, Y, z + oz, kFlatform)
            && isType(w, x + ox, Y, z + oz, kFlatform) && w->getMeta(x + ox, Y, z + oz) != 3) {
            cityStartLoc(w, x + ox, Y, z + oz);
            w->setMeta(x + ox, Y, z + oz, 3);
            w->setMeta(x + ox, Y, z, 1);
            w->setMeta(x, Y, z + oz, 2);
            return true;
        }
    }
    return false;
}

// Needs only an empty or platform cell, and lays a triple along z over whatever its z neighbours
// held.
bool forceCityStart(ProtoWorld* w, int sy, int x, int z)
{
    const int Y = sy - 2;
    if (!(isEmpty(w, x, Y, z) || isType(w, x, Y, z, kFlatform)))
        return false;
    cityStartLoc(w, x, Y, z);
    cityTriple(w, x, Y, z, 0, 1);
    return true;
}

ProtoWorld* genCity(int sx, int sy, int sz, int pnum)
{
    if (!sizeOk("genCity", sx, sy, sz, 2))
        return nullptr;
    auto* w = new ProtoWorld(sx, sy, sz);
    for (int k = 0; k < std::max(sz, sx); ++k) {
        const int tx = r(sx);
        const int tz = r(sz);
        for (int y = 0; y < sy; ++y)
            w->set(tx, y, tz, new Building());
    }
    const int Y = sy - 2;
    // On the start level, each line along z that holds nothing becomes all platforms. Then each
    // line along x without a tower does too, overwriting any other cell on it.
    for (int x = 0; x < sx; ++x) {
        bool any = false;
        for (int z = 0; z < sz; ++z)
            any = any || !isEmpty(w, x, Y, z);
        if (!any)
            for (int z = 0; z < sz; ++z)
                setFlat(w, x, Y, z);
    }
    for (int z = 0; z < sz; ++z) {
        bool tower = false;
        for (int x = 0; x < sx; ++x)
            tower = tower || isType(w, x, Y, z, kBuilding);
        if (!tower)
            for (int x = 0; x < sx; ++x)
                setFlat(w, x, Y, z);
    }
    // Each lower level gets max(sx, sz) / 3 rounds. A round fills a random row and column with
    // platforms on empty cells, then makes up to 100 tries at a resource of meta 1 or 2.
    for (int y = 0; y <= sy - 3; ++y)
        for (int k = 0; k < std::max(sx, sz) / 3; ++k) {
            const int row = r(sz);
            for (int x = 0; x < sx; ++x)
                if (isEmpty(w, x, y, row))
                    setFlat(w, x, y, row);
            const int col = r(sx);
            for (int z = 0; z < sz; ++z)
                if (isEmpty(w, col, y, z))
                    setFlat(w, col, y, z);
            for (int attempt = 0; attempt < 100; ++attempt) {
                const int cx = r(sx);
                const int cz = r(sz);
                const int t = (randomInt() & 1) + 1;
                if (placeResource(w, cx, y, cz, t))
                    break;
            }
        }
    // Makes up to 100 tries at a fitting start, then up to 100 forced ones; a player still gets no
    // start if every try fails.
    for (int p = 0; p < pnum; ++p) {
        bool placed = false;
        for (int attempt = 0; attempt < 100 && !placed; ++attempt) {
            const int x = r(sx - 2) + 1;
            const int z = r(sz - 2) + 1;
            placed = placeCityStart(w, sy, x, z);
        }
        for (int attempt = 0; attempt < 100 && !placed; ++attempt) {
            const int x = r(sx - 2) + 1;
            const int z = r(sz - 2) + 1;
            placed = forceCityStart(w, sy, x, z);
        }
    }
    return w;
}

ProtoWorld* genIsland(int sx, int sy, int sz, int pnum)
{
    if (!sizeOk("genIsland", sx, sy, sz, 2))
        return nullptr;
    auto* w = new ProtoWorld(sx, sy, sz);
    // With sx = sz = 6 this places 9 single platforms with meta 2 and 4 blocks of 2 x 2. Drawing a
    // block's corner in 0..s - 2 keeps it in the grid, and only that corner gets meta 3.
    for (int k = 0; k < (sx * sz) / 4; ++k) {
        const int tx = r(sx);
        const int tz = r(sz);
        const int ty = r(sy);
        setFlat(w, tx, ty, tz);
        w->setMeta(tx, ty, tz, 2);
    }
    for (int k = 0; k < (sx * sz) / 9; ++k) {
        const int tx = r(sx - 1);
        const int tz = r(sz - 1);
        const int ty = r(sy);
        for (auto [dx, dz] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
            setFlat(w, tx + dx, ty, tz + dz);
        w->setMeta(tx, ty, tz, 3);
    }
    for (int p = 0; p < pnum; ++p) {
        const auto [tx, tz] = drawStart(w, sx, sz, 16.0f);
        w->startLoc.emplace_back(16 * tx + 8, 16, 16 * tz + 8);
        setFlat(w, tx, 1, tz);
        w->setMeta(tx, 1, tz, 2);
    }
    return w;
}

ProtoWorld* genNWorld(int sx, int sy, int sz, int pnum)
{
    if (!sizeOk("genNWorld", sx, sy, sz))
        return nullptr;
    auto* w = new ProtoWorld(sx, sy, sz);
    // Levels come in pairs: the lower one has floors at x 0..sx/2 - 1 and the upper one from (sx +
    // 1) / 2 on, so sx = 7 gives 0..2 and 4..6 with the stair column at 3. Even z rows put a stair
    // on the lower level; odd rows put one on the upper level unless it is the top one.
    for (int y = 0; y < sy - 1; y += 2)
        for (int z = 0; z < sz; ++z) {
            for (int x = 0; x < sx / 2; ++x) {
                setFlat(w, x, y, z);
                setFlat(w, (sx + 1) / 2 + x, y + 1, z);
            }
            if (z % 2 == 0)
                w->set(sx / 2, y, z, new FullStair(false, true));
            else if (y + 1 < sy - 1)
                w->set(sx / 2, y + 1, z, new FullStair(false, false));
            // Meta 2 goes on the outer edges, with r(n) == 0 firing more often as n shrinks toward
            // the top.
            if (r(sy - y) == 0)
                w->setMeta(0, y, z, 2);
            if (r(sy - y - 1) == 0)
                w->setMeta(sx - 1, y + 1, z, 2);
        }
    for (int p = 0; p < pnum; ++p) {
        // With pnum = 3 and sz = 10, tz is 0, 4 and 9; a single player starts at z 0.
        const int tz = (sz - 1) * p / std::max(pnum - 1, 1);
        w->startLoc.emplace_back(8, 0, 16 * tz + 8);
        setFlat(w, 0, 0, tz);
        w->setMeta(0, 0, tz, 1);
    }
    return w;
}

namespace {

// A ridge of height-5 levels along one line, flanked by height-7 levels
// (meta 1) where the flank is empty. (dx, dz) steps along the ridge.
void parkRidge(ProtoWorld* w, int Y, int x0, int z0, int dx, int dz, int len)
{
    for (int i = 0; i < len; ++i) {
        const int x = x0 + dx * i, z = z0 + dz * i;
        w->set(x, Y, z, new Level(5));
        for (int s : {1, -1}) {
            // The flanks lie across the ridge: a ridge along x (dx = 1) is flanked at z - 1 and z
            // + 1. The ridge overwrites whatever it crosses.
            const int fx = x + s * dz, fz = z + s * dx;
            if (isEmpty(w, fx, Y, fz)) {
                w->set(fx, Y, fz, new Level(7));
                w->setMeta(fx, Y, fz, 1);
            }
        }
    }
}

// A corridor of floors on level y between two stairs whose feet face it,
// along x when alongX; the cells above the stairs on level Y are cleared.
void parkCorridor(ProtoWorld* w, int y, int Y, int line, int len, int off, bool alongX)
{
    auto at = [&](int i) { return alongX ? glm::ivec3(i, y, line) : glm::ivec3(line, y, i); };
    for (int i = 0; i < len; ++i) {
        const glm::ivec3 c = at(off + 1 + i);
        setFlat(w, c.x, c.y, c.z);
    }
    // The stairs stand on level y at off and off + len + 1, and climb along the corridor because
    // face is !alongX.
    const glm::ivec3 hi = at(off + len + 1), lo = at(off);
    w->set(hi.x, hi.y, hi.z, new FullStair(!alongX, true));
    w->set(lo.x, lo.y, lo.z, new FullStair(!alongX, false));
    for (glm::ivec3 c : {hi, lo})
        if (!isEmpty(w, c.x, Y, c.z))
            w->set(c.x, Y, c.z, nullptr);
}

} // namespace

ProtoWorld* genPark(int sx, int ssy, int sz, int pnum)
{
    if (!sizeOk("genPark", sx, ssy, sz))
        return nullptr;
    auto* w = new ProtoWorld(sx, ssy, sz);
    // Bands of three levels run from the top down: ssy = 8 gives sy = 8 (ridges on 6, corridors on
    // 5), then sy = 5 (3 and 2), then stops.
    for (int sy = ssy; sy > 2; sy -= 3) {
        const int Y = sy - 2;
        int snum = r(sx / 3) + 1;
        int svnum = r(snum);
        for (int k = 0; k < svnum; ++k) {
            const int tz = r(sz);
            parkRidge(w, Y, 0, tz, 1, 0, sx);
        }
        for (int k = 0; k < snum - svnum; ++k) {
            const int tx = r(sx);
            parkRidge(w, Y, tx, 0, 0, 1, sz);
        }
        // Empty cells on the ridge level take a height from the neighbours at the listed offsets.
        // Any feature there gives at least 1, and a level gives its height minus r(5). Height 1
        // makes a platform, 2 or more a level, and 0 leaves the cell empty. Repeating the scan sx
        // times lets the fill spread outward from the ridges.
        for (int pass = 0; pass < sx; ++pass)
            for (int x = 0; x < sx; ++x)
                for (int z = 0; z < sz; ++z) {
                    if (!isEmpty(w, x, Y, z))
                        continue;
                    int h = 0;
                    for (auto [dx, dz] : {std::pair{-1, -1}, {1, 0}, {-1, 0}, {1, 0}}) {
                        const Feature* f = w->get(x + dx, Y, z + dz);
                        if (!f)
                            continue;
                        h = std::max(h, 1);
                        if (f->getType() == kLevel) {
                            const int drop = r(5);
                            h = std::max(h, static_cast<const Level*>(f)->height - drop);
                        }
                    }
                    if (h == 1)
                        setFlat(w, x, Y, z);
                    else if (h >= 2)
                        w->set(x, Y, z, new Level(h));
                }
        snum = r(sx / 2) + 1;
        svnum = r(snum);
        for (int k = 0; k < svnum; ++k) {
            const int tz = r(sz);
            const int len = r(sx - 2);
            // len is in 0..sx - 3 and off in 0..sx - len - 3, so the upper stair at off + len + 1
            // is never beyond sx - 2.
            const int off = r(sx - len - 2);
            parkCorridor(w, sy - 3, Y, tz, len, off, true);
        }
        for (int k = 0; k < snum - svnum; ++k) {
            const int tx = r(sx);
            const int len = r(sz - 2);
            const int off = r(sz - len - 2);
            parkCorridor(w, sy - 3, Y, tx, len, off, false);
        }
    }
    for (int p = 0; p < pnum; ++p) {
        const auto [tx, tz] = drawStart(w, sx, sz, 16.0f * float(ssy - 1));
        w->startLoc.emplace_back(16 * tx + 8, 16 * (ssy - 1), 16 * tz + 8);
        setFlat(w, tx, ssy - 1, tz);
        w->setMeta(tx, ssy - 1, tz, 2);
    }
    return w;
}
