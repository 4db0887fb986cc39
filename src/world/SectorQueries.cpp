// What a sector answers about the units and blocks in and around it.
#include "world/Sector.h"

#include <cmath>

#include "engine/Random.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {
// The design's horizontal and vertical half-extents; a unit without a design has none.
float flatRadius(const Unit* u)
{
    // A unit without a design gets 0 for both extents, so the strict less-than tests in
    // `selectSingle` can never pass for it and it is never picked.
    return u->getPrint() ? u->getPrint()->getFlatRadius() : 0.0f;
}

float halfHeight(const Unit* u)
{
    return u->getPrint() ? u->getPrint()->getHeight() : 0.0f;
}

float distance2(glm::vec3 a, glm::vec3 b)
{
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}
}

// For each axis the direction moves along, the ray is carried to the plane through the unit's
// centre across that axis: dividing by that component makes it 1. The crossing is then tested
// against the unit's box, using the flat radius on x and z and the half height on y. The first
// alive unit in list order that passes is returned, which is not necessarily the nearest.
Unit* Sector::selectSingle(glm::vec3 pos, glm::vec3 dir, float) const
{
    // A section whose axis the direction does not move along is never crossed;
    // it is skipped rather than divided by zero.
    const bool useX = dir.x != 0.0f, useY = dir.y != 0.0f, useZ = dir.z != 0.0f;
    const glm::vec3 dx = useX ? dir / dir.x : glm::vec3(0.0f);
    const glm::vec3 dy = useY ? dir / dir.y : glm::vec3(0.0f);
    const glm::vec3 dz = useZ ? dir / dir.z : glm::vec3(0.0f);
    for (Unit* u : units) {
        // A unit taken out of the world stays listed until the sector's
        // next tick; a pick must not take it (it is deleted soon after).
        if (!u->isAlive())
            continue;
        const glm::vec3 q = u->getPos();
        const float r = flatRadius(u), h = halfHeight(u);
        if (useY) {
            // Example: pos (0,10,0) and dir (0,-1,0) give dy (0,1,0), so t is (0,q.y,0), which is
            // tested against the unit's flat radius.
            const glm::vec3 t = pos + (q.y - pos.y) * dy;
            if (std::fabs(t.x - q.x) < r && std::fabs(t.z - q.z) < r)
                return u;
        }
        if (useX) {
            const glm::vec3 t = pos + (q.x - pos.x) * dx;
            if (std::fabs(t.y - q.y) < h && std::fabs(t.z - q.z) < r)
                return u;
        }
        if (useZ) {
            const glm::vec3 t = pos + (q.z - pos.z) * dz;
            if (std::fabs(t.x - q.x) < r && std::fabs(t.y - q.y) < h)
                return u;
        }
    }
    return nullptr;
}

// Only units outside faction `fact` are considered, and only those whose squared distance is
// within `best`. That starts at 100000, a reach of about 316. Each hit shrinks `best` to the
// squared distance of the unit hit, so the outputs end on the nearest unit whose `trace` returned
// a module. Both stay null when nothing is hit.
void Sector::rayTrace(glm::vec3 pos, glm::vec3 dir, Module*& m, Unit*& u, float mul, int fact) const
{
    m = nullptr;
    u = nullptr;
    float best = 100000.0f;
    for (Unit* v : units) {
        const glm::vec3 q = v->getPos();
        if (v->getFaction() == fact || distance2(pos, q) > best)
            continue;
        const glm::vec3 w = pos - q;
        const float rad = v->getRadius() * mul;
        const float dist = glm::length(w - glm::dot(w, dir) * dir);
        // `w` points from the unit back to `pos`, so a negative cosine with `dir` means the unit
        // lies ahead along the ray.
        if (glm::dot(glm::normalize(w), glm::normalize(dir)) < 0.0f && rad > dist) {
            if (Module* hit = v->trace(pos, dir)) {
                best = glm::dot(w, w);
                u = v;
                m = hit;
            }
        }
    }
}

// Units of faction `fac` are spared. Any other unit is reached when its centre is closer than its
// own radius plus `rad`. Example: radius 2 and rad 3 give reach 5, so a centre 4.9 away is hit.
void Sector::doAOE(glm::vec3 p, int fac, float rad, Damage d)
{
    for (Unit* v : units) {
        const float reach = v->getRadius() + rad;
        if (v->getFaction() != fac && distance2(v->getPos(), p) < reach * reach)
            v->doAOE(p, rad, d, this);
    }
}

// Searches this sector and its 26 neighbours for the nearest alive unit of faction 0. When
// `resource` is nonzero, the unit must also carry that module. Returns null when none qualifies.
Unit* Sector::findHarvest(glm::vec3 p, int resource) const
{
    Unit* best = nullptr;
    float bestDist = 0.0f;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const Sector* s = theWorld ? theWorld->getSector(pos + glm::ivec3(dx, dy, dz))
                                           : (dx | dy | dz ? nullptr : this);
                if (!s)
                    continue;
                for (Unit* v : s->units) {
                    if (v->getFaction() != 0 || !v->isAlive() || (resource != 0 && !v->findMod(resource)))
                        continue;
                    const float dist = glm::length(v->getPos() - p);
                    if (!best || bestDist > dist) {
                        best = v;
                        bestDist = dist;
                    }
                }
            }
    return best;
}

// Tries up to 100 random columns of the sector's 16 by 16 footprint at height `floor`. A candidate
// is rejected if any unit's centre lies within that unit's radius plus `r`. When every try fails,
// the sector's corner is returned without being tested.
glm::vec3 Sector::findEmptySpace(float r) const
{
    const glm::vec3 origin = glm::vec3(pos) * 16.0f;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fx = randomInt() % 16;
        const int fz = randomInt() % 16;
        const glm::vec3 candidate = origin + glm::vec3(float(fx), float(floor), float(fz));
        bool free = true;
        for (const Unit* u : units)
            if (glm::length(u->getPos() - candidate) < u->getRadius() + r) {
                free = false;
                break;
            }
        if (free)
            return candidate;
    }
    return origin;
}

// Subtracts pi r squared for each stationary unit from the build space, then truncates. Example:
// 100 with one building of radius 2 gives 87.43, so 87. The result can go below zero.
int Sector::getFreeSpace(int) const
{
    float fs = float(terr.buildSpace);
    for (const Unit* u : units)
        if (u->getStats().speed == 0.0f)
            fs = float(double(fs) - double(u->getRadius()) * double(u->getRadius()) * 3.14159);
    return static_cast<int>(fs);
}

float Sector::getAIWeight(int f) const
{
    float weight = 0.0f;
    for (const Unit* u : units)
        if (u->getFaction() == f) {
            const UnitStats st = u->getStats();
            // Example: hp 100, ldps 10 and hdps 20 add 115.
            weight += st.hp + (st.ldps + st.hdps) / 2.0f;
        }
    return weight;
}

void Sector::countBuildings(int& buildings, int& defences, int f) const
{
    // Both outputs are zeroed first, so variables reused across sectors do not carry counts over.
    buildings = 0;
    defences = 0;
    for (const Unit* u : units)
        if (u->getFaction() == f && u->getStats().speed == 0.0f) {
            ++buildings;
            if (u->getStats().ldps > 0.0f)
                ++defences;
        }
}
