// The world's ray trace over its sectors, and placing projectiles.
#include "world/World.h"

#include <algorithm>
#include <cmath>

#include "world/Sector.h"
#include "world/WuRay.h"
#include "units/Unit.h"

// Walks the sectors along the ray for at most 6 · width steps. In each sector it tests the terrain
// in sector-local coordinates and shifts any hit back to world space. When a unit and module are
// hit, the nearer of wall and unit wins. It returns the module and sets unitHit, or sets wall and
// returns null.
Module* World::rayTrace(glm::vec3 origin, glm::vec3 dir, int faction, Unit*& unitHit, glm::vec4& wall)
{
    // A ray aimed at its own start has no direction: it meets nothing.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(origin[a]) || !std::isfinite(dir[a]))
            return nullptr;
    WuRay ray(origin, dir);
    for (int i = 0; i < 6 * width; ++i) {
        Sector* s = ray.getNextSector();
        if (!s)
            continue;
        const glm::vec3 base = 16.0f * glm::vec3(s->getIndex());
        glm::vec4 terrain = s->rayIntersect(origin - base, dir);
        // A nonzero w marks a terrain hit.
        const bool hitTerrain = terrain.w != 0;
        if (hitTerrain)
            terrain += glm::vec4(base, 0.0f);

        Module* m = nullptr;
        Unit* u = nullptr;
        s->rayTrace(origin, dir, m, u, 1.5f, faction);
        if (u && m) {
            const glm::vec3 toWall = glm::vec3(terrain) - origin;
            const glm::vec3 toUnit = u->getPos() - origin;
            // Squared distances are compared: the wall point against the hit unit's centre.
            if (hitTerrain && glm::dot(toWall, toWall) < glm::dot(toUnit, toUnit)) {
                wall = terrain;
                return nullptr;
            }
            unitHit = u;
            return m;
        }
        if (hitTerrain) {
            wall = terrain;
            return nullptr;
        }
    }
    return nullptr;
}

void World::placeProj(const Projectile& p)
{
    // A projectile whose position maps to no sector is not added anywhere.
    if (Sector* s = getSector(projSector(p.getPos())))
        s->addProjectile(p);
}
