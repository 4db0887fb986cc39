#include "world/Projectile.h"

#include <cmath>

#include "units/Module.h"
#include "units/Unit.h"
#include "world/Effect.h"
#include "world/GridIndex.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {
bool finite3(glm::vec3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}

Projectile::Projectile(glm::vec3 p, glm::vec3 d, Damage dmg, float s, int f, int t)
    : pos(p), dest(d), dmg(dmg), speed(s), model(t == 2 ? 1 : 0), faction(f), time(t == 0 ? 140 : 300), type(t)
{
    angle = glm::vec2(0.0f, -std::atan2(p.z - d.z, p.x - d.x));
    vel = glm::normalize(d - p) * s;
    if (type == 2) {
        const glm::vec3 w = d - p;
        const glm::vec3 flat(w.x, 0.0f, w.z);
        const double s2 = double(s) * double(s);
        const double x2 = double(glm::dot(flat, flat));
        const double under = s2 * s2 - (x2 * 0.01 + 2.0 * double(w.y) * s2) * 0.01;
        // No launch solution: the root is NaN and the shell drops at its first tick.
        const float vy = float(s2) + float(std::sqrt(under));
        vel = glm::normalize(flat) * (glm::length(flat) * kGravity) + glm::vec3(0.0f, vy, 0.0f);
        vel = glm::normalize(vel) * s;
    }
}

void Projectile::searchSectors(glm::vec3 p, glm::ivec3 out[8])
{
    const glm::ivec3 cs = sectorIndex(p);
    // Each axis of a neighbour's index is the own one or the one a sector
    // over (the point moved by 16 toward the nearer side, then indexed as
    // `sectorIndex` indexes it), so three conversions serve all eight.
    glm::ivec3 over;
    for (int a = 0; a < 3; ++a) {
        const float side = p[a] - float(cs[a]) * 16.0f > 8.0f ? 1.0f : -1.0f;
        over[a] = gridInt((p[a] + side * 16.0f) / 16.0f);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = glm::ivec3(i & 1 ? over.x : cs.x, i & 2 ? over.y : cs.y, i & 4 ? over.z : cs.z);
}

void Projectile::tick(int dt)
{
    if (!alive)
        return;
    if (type == 2) {
        for (int i = 0; i < dt; ++i) {
            vel.y -= kGravity;
            pos += vel;
        }
    } else {
        pos += vel * float(dt);
    }
    // A flight that is not finite (no launch solution, aimed at its own
    // start) ends here: nothing is hit and nothing is shown.
    if (!finite3(vel) || !finite3(pos)) {
        alive = false;
        return;
    }
    World* world = theWorld;
    const int before = time--;
    Sector* here = world ? world->sectorAt(pos) : nullptr;
    if (before < 0 || (here && here->testHitTerrain(getLocalPos(pos)))) {
        alive = false;
        if (type == 2 && world)
            world->addEffect(new DeathEffect(pos, glm::vec3(1.0f, 0.0f, 0.0f), 0.5f));
    }
    if (!world)
        return;

    glm::ivec3 near[8];
    searchSectors(pos, near);
    // Where the neighbour on an axis is the own sector again (a point in the
    // grid's first sector on that axis, as truncation has it), the entries
    // that take that neighbour repeat earlier ones. A repeated search finds
    // nothing new (a search that hits ends the tick, one that misses changes
    // nothing), so it is skipped.
    const int repeated = int(near[1].x == near[0].x) | int(near[2].y == near[0].y) << 1 | int(near[4].z == near[0].z) << 2;
    for (int k = 0; k < 8; ++k) {
        if (k & repeated)
            continue;
        // A sector without units is passed over on the world's flags, a
        // sector none of whose units can reach the point on its spots.
        if (!world->listsUnits(near[k]))
            continue;
        Sector* s = world->getSector(near[k]);
        if (!s || s->getSpots().empty())
            continue;
        const float sectorReach = kHitReach * s->spotReach() * 1.001f;
        const glm::vec3 gap = s->spotGap(pos);
        if (glm::dot(gap, gap) > sectorReach * sectorReach)
            continue;
        // The spots beside the list hold what the reach test reads; the box
        // of the widest reach passes over most of them, 32 at a time.
        const RecycledList<UnitSpot>& spots = s->getSpots();
        const bool missed = s->visitNear(pos, glm::vec3(sectorReach), 0.0f, [&](size_t i) {
            const UnitSpot& spot = spots[i];
            if (spot.faction == faction)
                return Sector::NearWalk::Next;
            const float reach = kHitReach * spot.radius;
            const glm::vec3 o = spot.pos - pos;
            if (!(glm::dot(o, o) < reach * reach))
                return Sector::NearWalk::Next;
            Unit* v = s->getUnitList()[i];
            Module* m = v->testHit(pos);
            if (!m)
                return Sector::NearWalk::Next;
            if (type == 0) {
                // The spill goes to the sector whose list holds the unit:
                // one that just left the grid is still listed here.
                if (m->damage(dmg.light, dmg.heavy, s, v))
                    v->removeMod(m->getPos(), 2, true);
            } else {
                world->doAOE(pos, type == 1 ? faction : -1, kAreaRadius, dmg);
            }
            return Sector::NearWalk::Stop;
        });
        if (!missed) {
            alive = false;
            if (type == 2)
                world->addEffect(new DeathEffect(pos, glm::vec3(1.0f, 0.0f, 0.0f), 0.5f));
            return;
        }
    }
}

void Sector::tickProjectiles(World* world, int dt)
{
    for (size_t i = 0; i < projs.size();) {
        Projectile& p = projs[i];
        p.tick(dt);
        const glm::ivec3 keeper = world ? world->projSector(p.getPos()) : sectorIndex(p.getPos());
        if (p.isAlive() && keeper == pos) {
            ++i;
            continue;
        }
        if (p.isAlive() && world)
            world->placeProj(p);
        projs[i] = projs.back();
        projs.pop_back();
    }
    trimRoom(projs);
}
