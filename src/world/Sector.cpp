#include "world/Sector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "engine/Model.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/TerrainMesh.h"

void Terrain::analyze(const uint16_t (&rows)[16][16])
{
    // A whole row of 16 cells at a time: empty here, a block below.
    for (int y = 15; y >= 1; --y) {
        int count = 0;
        for (int z = 0; z < 16; ++z)
            count += std::popcount(uint16_t(~rows[y][z] & rows[y - 1][z]));
        if (count > 0) {
            buildSpace = count;
            floor = y;
            return;
        }
    }
}

std::atomic<uint64_t> Sector::listingEpoch{0};

Sector::Sector(int x, int y, int z) : pos(x, y, z), blocks(new Octree<Block>(4))
{
    listingEpoch.fetch_add(1, std::memory_order_relaxed);
}

Sector::~Sector()
{
    listingEpoch.fetch_add(1, std::memory_order_relaxed);
    delete model;
    delete blocks;
}

void Sector::addBlock(int x, int y, int z, Block b)
{
    blocks->add(b, x, y, z);
    if (blocks->get(x, y, z)) {
        occupied[y][z] = uint16_t(occupied[y][z] | (1u << x));
        levelColumns[y] = uint16_t(levelColumns[y] | (1u << x));
    }
    floor = std::max(floor, y + 1);
}

void Sector::removeBlock(int x, int y, int z)
{
    blocks->erase(x, y, z);
    if (x >= 0 && y >= 0 && z >= 0 && x < 16 && y < 16 && z < 16) {
        occupied[y][z] = uint16_t(occupied[y][z] & ~(1u << x));
        uint16_t level = 0;
        for (const uint16_t row : occupied[y])
            level = uint16_t(level | row);
        levelColumns[y] = level;
    }
}

glm::vec3 Sector::highestTouching(glm::vec3 corner, glm::vec3 extent) const
{
    const glm::vec3 none(-1.0f);
    const glm::vec3 far = corner + extent;
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(corner[a]) || !std::isfinite(far[a]))
            return none;
    if (corner.x > 16 || corner.y > 16 || corner.z > 16 || far.x < 0 || far.y < 0 || far.z < 0)
        return none;
    // Cell i spans [i, i + 1): touched when it starts at or before the far
    // side and ends after the near one; the last cell also by a box that
    // starts right at the far face (as the octree's walk has it).
    const glm::ivec3 lo = glm::min(glm::ivec3(glm::floor(glm::max(corner, glm::vec3(0.0f)))), glm::ivec3(15));
    const glm::ivec3 hi = glm::min(glm::ivec3(glm::floor(glm::min(far, glm::vec3(15.0f)))), glm::ivec3(15));
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
        return none;
    const uint16_t columns = uint16_t(((2u << hi.x) - 1u) & ~((1u << lo.x) - 1u));
    // Among cells of one level the octree finds first the one whose halves,
    // from the largest down, are upper in x and then lower in z: the order
    // of the interleaved bits of 15 - x and z, one table for all sectors.
    static constexpr auto kOrder = [] {
        std::array<std::array<uint8_t, 16>, 16> t{};
        for (int x = 0; x < 16; ++x)
            for (int z = 0; z < 16; ++z) {
                int key = 0;
                for (int b = 3; b >= 0; --b)
                    key = key * 4 + (1 - ((x >> b) & 1)) * 2 + ((z >> b) & 1);
                t[size_t(x)][size_t(z)] = uint8_t(key);
            }
        return t;
    }();
    for (int y = hi.y; y >= lo.y; --y) {
        // A level with no block in the box's columns is passed at once.
        if ((levelColumns[y] & columns) == 0)
            continue;
        int bestKey = 1 << 30;
        glm::ivec3 best(-1);
        // Within a row the order falls as x rises (the interleaving is
        // monotone in each coordinate): only its highest cell can win.
        for (int z = lo.z; z <= hi.z; ++z) {
            const uint32_t bits = occupied[y][z] & columns;
            if (bits == 0)
                continue;
            const int x = std::bit_width(bits) - 1;
            const int key = kOrder[size_t(x)][size_t(z)];
            if (key < bestKey) {
                bestKey = key;
                best = glm::ivec3(x, y, z);
            }
        }
        if (best.y >= 0)
            return glm::vec3(best);
    }
    return none;
}

bool Sector::passesAbove(glm::vec3 p, glm::vec3 d) const
{
    // Every block lies below `floor`. The margin keeps the rounding of the
    // line's points far from deciding anything; a point that is not a
    // number fails every test and decides nothing either.
    constexpr float kMargin = 0.01f;
    const float top = float(floor) + kMargin;
    // The stretch of the line over the columns, x and z within 0..16.
    float t0 = -INFINITY, t1 = INFINITY;
    for (int a = 0; a < 3; a += 2) {
        if (d[a] == 0.0f) {
            if (p[a] < -kMargin || p[a] > 16.0f + kMargin)
                return true;
            continue;
        }
        float ta = (-kMargin - p[a]) / d[a], tb = (16.0f + kMargin - p[a]) / d[a];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1)
        return true;
    if (d.y == 0.0f)
        return p.y > top;
    // A vertical line reaches every level.
    if (!std::isfinite(t0) || !std::isfinite(t1))
        return false;
    return p.y + d.y * t0 > top && p.y + d.y * t1 > top;
}

void Sector::skin()
{
    delete model;
    model = genMesh(*this).release();
}

namespace {
UnitSpot spotOf(const Unit& u)
{
    UnitSpot s;
    s.pos = u.getPos();
    s.radius = u.getRadius();
    s.faction = u.getFaction();
    if (const BluePrint* print = u.getPrint()) {
        s.flatRadius = print->getFlatRadius();
        s.height = print->getHeight();
        s.designed = true;
    }
    return s;
}
}

void Sector::addUnit(Unit* u)
{
    if (units.empty())
        listingEpoch.fetch_add(1, std::memory_order_relaxed);
    if (worldFlags)
        *worldFlags |= kStirred | kListing;
    u->setListing(this, units.size());
    growRoom(units, units.size() + 1);
    growRoom(spots, spots.size() + 1);
    units.push_back(u);
    spots.push_back(spotOf(*u));
    setLanes(units.size() - 1, spots.back().pos);
    growBounds(spots.back());
}

void Sector::refreshSpot(size_t slot, const Unit& u)
{
    spots[slot] = spotOf(u);
    // A listed entry lies inside the lanes already.
    const glm::vec3 p = spots[slot].pos;
    lanes[0][slot] = p.x;
    lanes[1][slot] = p.y;
    lanes[2][slot] = p.z;
    growBounds(spots[slot]);
}

namespace {
// What pads the lanes: no point is near it, and it is finite, so the
// differences taken from it stay ordinary numbers.
constexpr float kFarLane = 1e30f;
}

void Sector::setLanes(size_t slot, glm::vec3 p)
{
    for (int a = 0; a < 3; ++a) {
        RecycledList<float>& lane = lanes[a];
        if (slot >= lane.size()) {
            growRoom(lane, (slot / kLaneGroup + 1) * kLaneGroup);
            lane.resize((slot / kLaneGroup + 1) * kLaneGroup, kFarLane);
        }
        lane[slot] = p[a];
    }
}

void Sector::removeUnit(Unit* u)
{
    auto it = std::find(units.begin(), units.end(), u);
    if (it != units.end())
        eraseAt(size_t(it - units.begin()));
}

void Sector::eraseAt(size_t i)
{
    // A unit already listed again elsewhere keeps that listing.
    if (units[i]->getListing() == this)
        units[i]->setListing(nullptr, 0);
    const size_t last = units.size() - 1;
    if (i < last) {
        units[i] = units.back();
        spots[i] = spots.back();
        if (units[i]->getListing() == this)
            units[i]->setListing(this, i);
    }
    units.pop_back();
    spots.pop_back();
    if (units.empty() && worldFlags)
        *worldFlags &= uint8_t(~kListing);
    trimRoom(units);
    trimRoom(spots);
    // The last entry goes far off; a group left all padding goes.
    for (RecycledList<float>& lane : lanes) {
        lane[i] = lane[last];
        lane[last] = kFarLane;
        lane.resize((last + kLaneGroup - 1) / kLaneGroup * kLaneGroup);
        trimRoom(lane);
    }
}

void Sector::growBounds(const UnitSpot& s)
{
    spotLow = glm::min(spotLow, s.pos);
    spotHigh = glm::max(spotHigh, s.pos);
    spotFlat = std::max(spotFlat, s.flatRadius);
    spotHeight = std::max(spotHeight, s.height);
    spotRadius = std::max(spotRadius, s.radius);
    factionBits |= factionBit(s.faction);
}

void Sector::fitBounds()
{
    spotLow = glm::vec3(1e30f);
    spotHigh = glm::vec3(-1e30f);
    spotFlat = 0.0f;
    spotHeight = 0.0f;
    spotRadius = 0.0f;
    factionBits = 0;
    for (const UnitSpot& s : spots)
        growBounds(s);
}

void Sector::getUnits(std::vector<int>& out) const
{
    growRoom(out, out.size() + units.size());
    for (const Unit* u : units)
        out.push_back(u->getUUID());
}
