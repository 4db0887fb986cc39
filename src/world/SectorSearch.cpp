// The searches a unit's tick runs over the sectors around it.
#include "world/Sector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "units/BluePrint.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {
// The sectors around one (itself included) that listed units when last
// looked at, in the neighbour scan's order. The units of a sector tick one
// after another and share it; it is looked at again once any sector's list
// has gone from empty to listing (`Sector::listingEpoch`).
struct Neighbourhood {
    const Sector* centre = nullptr;
    const World* world = nullptr;
    uint64_t epoch = 0;
    int count = 0;
    const Sector* listing[27] = {};
};
thread_local Neighbourhood around;
}

// Here beside the scans, which call it for every group of 32 they look at.
uint32_t Sector::nearMask(size_t first, glm::vec3 p, glm::vec3 half) const
{
    const size_t count = std::min<size_t>(32, lanes[0].size() - std::min(first, lanes[0].size()));
    uint32_t bits = 0;
#if defined(__SSE2__)
    const float* xs = lanes[0].data() + first;
    const float* ys = lanes[1].data() + first;
    const float* zs = lanes[2].data() + first;
    const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
    const __m128 hx = _mm_set1_ps(half.x), hy = _mm_set1_ps(half.y), hz = _mm_set1_ps(half.z);
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (size_t k = 0; k < count; k += kLaneGroup) {
        const __m128 dx = _mm_andnot_ps(sign, _mm_sub_ps(_mm_loadu_ps(xs + k), px));
        const __m128 dy = _mm_andnot_ps(sign, _mm_sub_ps(_mm_loadu_ps(ys + k), py));
        const __m128 dz = _mm_andnot_ps(sign, _mm_sub_ps(_mm_loadu_ps(zs + k), pz));
        const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(dx, hx), _mm_cmplt_ps(dy, hy)), _mm_cmplt_ps(dz, hz));
        bits |= uint32_t(_mm_movemask_ps(in)) << k;
    }
#else
    for (size_t k = 0; k < count; ++k) {
        const size_t i = first + k;
        const bool in = std::fabs(lanes[0][i] - p.x) < half.x && std::fabs(lanes[1][i] - p.y) < half.y &&
                        std::fabs(lanes[2][i] - p.z) < half.z;
        bits |= uint32_t(in) << k;
    }
#endif
    return bits;
}

void Sector::testInteract(Unit* u, int dt)
{
    // `interact` does nothing for a unit without a design.
    const BluePrint* print = u->getPrint();
    if (!print)
        return;
    const float flat = print->getFlatRadius();
    const float height = print->getHeight();
    // The scan reads the spots beside each list and hands `interact` only
    // the units it finds overlapping, with a little room to spare: the
    // push makes the exact test itself. The neighbours' own lists, as they
    // stand now: a list kept from an earlier tick could name a unit deleted
    // since.
    constexpr float kSlack = 1.001f;
    glm::vec3 p = u->getPos();
    const uint64_t epoch = listingEpoch.load(std::memory_order_relaxed);
    if (around.centre != this || around.world != theWorld || around.epoch != epoch) {
        around.centre = this;
        around.world = theWorld;
        around.epoch = epoch;
        around.count = 0;
        // The world's flags tell which list units without a look at each
        // neighbour, which is seldom in the cache.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                    if (const glm::ivec3 c = pos + glm::ivec3(dx, dy, dz); theWorld->listsUnits(c))
                        around.listing[around.count++] = theWorld->getSector(c);
    }
    // A push moves only this unit: no list grows during the scan.
    for (int k = 0; k < around.count; ++k) {
        const Sector* s = around.listing[k];
        if (s->units.empty())
            continue;
        // A whole sector out of reach of the unit is passed over.
        const glm::vec3 gap = s->spotGap(p);
        const float reach = (flat + s->spotFlat) * kSlack;
        if (gap.x * gap.x + gap.z * gap.z > reach * reach || gap.y > (height + s->spotHeight) * kSlack)
            continue;
        const UnitSpot* spot = s->spots.data();
        const float widest = (flat + s->spotFlat) * kSlack;
        // The box holds every unit the exact test below can pass, with room
        // to spare for the pushes: those move the unit, and once it has
        // left half the room the rest is looked for around where it is now.
        // Most are passed over by the box test.
        constexpr float kRoom = 0.5f;
        const glm::vec3 box(widest + kRoom, (height + s->spotHeight) * 0.95f * kSlack + kRoom, widest + kRoom);
        s->visitNear(p, box, kRoom * 0.5f, [&](size_t i) {
            const UnitSpot& v = spot[i];
            const glm::vec3 d = p - v.pos;
            const float fr = (flat + v.flatRadius) * 0.95f * kSlack;
            const float hh = (height + v.height) * 0.95f * kSlack;
            if (!v.designed || !(fr * fr > d.x * d.x + d.z * d.z && std::fabs(d.y) < hh))
                return NearWalk::Next;
            u->interact(s->units[i], dt);
            p = u->getPos();
            return NearWalk::Moved;
        });
    }
}

int Sector::ringsInGrid(int rings) const
{
    const glm::ivec3 lo = -pos;
    const glm::ivec3 hi = glm::ivec3(theWorld->getWidth(), theWorld->getHeight(), theWorld->getDepth()) - pos - 1;
    return std::min(rings, std::max({-lo.x, -lo.y, -lo.z, hi.x, hi.y, hi.z}));
}

bool Sector::testAttack(Unit* u, int rings, bool chase)
{
    if (u->getStats().maxRange < 2)
        chase = true;
    const glm::ivec3 lo = -pos;
    const glm::ivec3 hi = glm::ivec3(theWorld->getWidth(), theWorld->getHeight(), theWorld->getDepth()) - pos - 1;
    rings = ringsInGrid(rings);
    // Out of reach and not hunting, `tryAttack` refuses a unit before it
    // looks at anything else; the scan passes over those (and over whole
    // sectors) from the spots, with a little room to spare.
    const glm::vec3 p = u->getPos();
    const float reach = u->getStats().maxRange + u->getRadius();
    constexpr float kSlack = 1.001f;
    // `tryAttack` refuses allies too: the answers per faction, asked once.
    const Player* me = u->owner();
    int8_t allied[64];
    std::fill(std::begin(allied), std::end(allied), int8_t(-1));
    const auto isAlly = [&](int f) {
        if (!me)
            return false;
        if (f < 0 || f >= 64)
            return me->isAlly(f);
        if (allied[f] < 0)
            allied[f] = me->isAlly(f) ? 1 : 0;
        return allied[f] == 1;
    };
    const auto offer = [&](int x, int y, int z) {
        // A sector without units is passed over on the world's flags.
        const glm::ivec3 c = pos + glm::ivec3(x, y, z);
        if (!theWorld->listsUnits(c))
            return false;
        const Sector* s = theWorld->getSector(c);
        if (!s || s->units.empty())
            return false;
        // A sector of neutral units and allies only offers nothing.
        bool hostile = false;
        for (uint64_t bits = s->factionBits & ~Sector::factionBit(0); bits != 0 && !hostile; bits &= bits - 1) {
            const int f = std::countr_zero(bits);
            hostile = f == 63 || !isAlly(f);
        }
        if (!hostile)
            return false;
        const float sectorReach = (reach + s->spotRadius) * kSlack;
        const glm::vec3 gap = s->spotGap(p);
        if (!chase && glm::dot(gap, gap) > sectorReach * sectorReach)
            return false;
        const size_t n = s->units.size();
        for (size_t i = 0; i < n; ++i) {
            const UnitSpot& v = s->spots[i];
            // Neutral units and allies are never attacked.
            if (v.faction == 0 || isAlly(v.faction))
                continue;
            const glm::vec3 o = p - v.pos;
            const float within = (reach + v.radius) * kSlack;
            if (!chase && !(within * within > glm::dot(o, o)))
                continue;
            if (u->tryAttack(s->units[i], chase))
                return true;
        }
        return false;
    };
    // Ring r is the shell of the cube of side 2r + 1: the sectors inside it
    // were searched by the smaller rings and turned nothing up, and a unit's
    // refusal changes nothing, so they are not searched again. Only the
    // shell's sectors inside the grid are visited, x outermost, z innermost.
    for (int r = 0; r <= rings; ++r)
        for (int x = std::max(-r, lo.x); x <= std::min(r, hi.x); ++x)
            for (int y = std::max(-r, lo.y); y <= std::min(r, hi.y); ++y) {
                if (std::abs(x) == r || std::abs(y) == r) {
                    for (int z = std::max(-r, lo.z); z <= std::min(r, hi.z); ++z)
                        if (offer(x, y, z))
                            return true;
                } else if ((-r >= lo.z && offer(x, y, -r)) || (r > 0 && r <= hi.z && offer(x, y, r))) {
                    return true;
                }
            }
    return false;
}
