#include "world/Projectile.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "support/UnitWorld.h"
#include "world/Effect.h"

namespace {
// Calls of `tick` (dt 0, so nothing moves) until the projectile ends.
int lifeInCalls(int type)
{
    Projectile p(glm::vec3(8.0f, 8.0f, 8.0f), glm::vec3(9.0f, 8.0f, 8.0f), Damage(1.0f), 0.2f, 1, type);
    int calls = 0;
    while (p.isAlive() && calls < 1000) {
        p.tick(0);
        ++calls;
    }
    return calls;
}

size_t bursts(const World& w)
{
    size_t n = 0;
    for (const Effect* e : w.getEffects())
        n += dynamic_cast<const DeathEffect*>(e) != nullptr;
    return n;
}

std::unique_ptr<BluePrint> row(int n)
{
    std::vector<Module*> mods;
    for (int x = 0; x < n; ++x)
        mods.push_back(int2Mod(1, x, 0, 0));
    return makePrint("Row", mods);
}
}

TEST(Projectile, Flight)
{
    UnitWorld w(3, 2, 3);
    // Lives in calls, whatever dt.
    EXPECT_EQ(lifeInCalls(0), 142);
    EXPECT_EQ(lifeInCalls(1), 302);
    EXPECT_EQ(lifeInCalls(2), 302);

    // A shell aimed level at its flat maximum range leaves at 45 degrees.
    const float s = 0.5f;
    Projectile shell(glm::vec3(4, 8, 4), glm::vec3(4 + 100 * s * s, 8, 4), Damage(1.0f), s, 1, 2);
    EXPECT_NEAR(shell.getVel().x, shell.getVel().y, 1e-3f);
    EXPECT_NEAR(glm::length(shell.getVel()), s, 1e-5f);

    // No launch solution, or aimed at its own start: dropped at the first
    // tick, without an effect.
    const Projectile lost[] = {
        Projectile(glm::vec3(4, 8, 4), glm::vec3(40, 8, 4), Damage(1.0f), 0.5f, 1, 2),
        Projectile(glm::vec3(4, 8, 4), glm::vec3(4, 8, 4), Damage(1.0f), 0.2f, 1, 0),
    };
    // (The shell above that ended its life left its burst.)
    const size_t effects = w.world.getEffects().size();
    for (Projectile p : lost) {
        w.world.placeProj(p);
        p.tick(1);
        EXPECT_FALSE(p.isAlive());
    }
    w.world.getSector(0, 0, 0)->tickProjectiles(&w.world, 1);
    EXPECT_TRUE(w.world.getSector(0, 0, 0)->getProjectiles().empty());
    EXPECT_EQ(w.world.getEffects().size(), effects);

    // The neighbour searched on x: the nearer half, 8 itself counting low.
    const std::pair<float, int> sides[] = {{23.9f, 0}, {24.0f, 0}, {24.1f, 2}};
    for (const auto& [x, neighbour] : sides) {
        glm::ivec3 near[8];
        Projectile::searchSectors(glm::vec3(x, 20.0f, 8.0f), near);
        EXPECT_EQ(near[0], glm::ivec3(1, 1, 0)) << x;
        EXPECT_EQ(near[1].x, neighbour) << x;
    }
}

TEST(Projectile, Hits)
{
    UnitWorld w(3, 2, 3);
    auto print = row(12);
    Unit* enemy = w.place(*print, 2, glm::vec3(24.0f, 8.0f, 8.0f));
    Unit* own = w.place(*print, 1, glm::vec3(24.0f, 8.0f, 10.5f));
    enemy->setRadius(2.0f);
    const float full = enemy->getStats().hp;

    // Reach 1.75 x radius: a bolt just under 3.5 from the centre hits, just over misses.
    for (const auto& [off, hits] : {std::pair{3.49f, true}, std::pair{3.51f, false}}) {
        Projectile p(enemy->getPos() + glm::vec3(off, 0, 0), glm::vec3(0, 8, 8), Damage(0.25f), 0.2f, 1, 0);
        const float before = enemy->getStats().hp;
        p.tick(0);
        EXPECT_EQ(p.isAlive(), !hits) << off;
        EXPECT_EQ(enemy->getStats().hp < before, hits) << off;
    }

    // Its owner's units are never hit; a shell's blast reaches them.
    const float ownFull = own->getStats().hp;
    Projectile bolt(own->getPos(), glm::vec3(0, 8, 8), Damage(1.0f), 0.2f, 1, 0);
    bolt.tick(0);
    EXPECT_TRUE(bolt.isAlive());
    EXPECT_EQ(own->getStats().hp, ownFull);

    // A shell whose move ends inside a block still hits the unit it touches:
    // two bursts, and the blast spares nobody.
    const glm::vec3 at = enemy->getPos() + glm::vec3(0.2f, 0.2f, 0.6f);
    const glm::ivec3 cell = getLocalPos(at);
    fillBlocks(*w.world.sectorAt(at), cell, cell + 1, 1);
    Projectile shell(at, at + glm::vec3(5, 0, 0), Damage(1.0f), 0.5f, 1, 2);
    shell.tick(0);
    EXPECT_FALSE(shell.isAlive());
    EXPECT_EQ(bursts(w.world), 2u);
    EXPECT_LT(enemy->getStats().hp, full);
    EXPECT_LT(own->getStats().hp, ownFull);
}

// The world's ray: terrain nearer than the unit's centre stops it; a unit
// whose centre is nearer is hit though its module lies behind the wall.
TEST(Projectile, WorldRayAndAreaQueries)
{
    UnitWorld w(3, 2, 3);
    // Only the module at (2, 0, 3) lies near the ray's line (x 8.5, y 8.5),
    // its cell at z 13.5 to 14.5; the unit's centre is at z 12.
    auto print = makePrint("Fork", {int2Mod(1, 0, 0, 0), int2Mod(1, 4, 0, 0), int2Mod(1, 2, 0, 3)});
    Unit* target = w.place(*print, 2, glm::vec3(8.5f, 8.5f, 12.0f));
    fillBlocks(*w.world.getSector(0, 0, 0), {0, 0, 10}, {16, 16, 11}, 1);
    const glm::vec3 origin(8.5f, 8.5f, 2.0f), dir(0, 0, 1);
    Unit* hitUnit = nullptr;
    glm::vec4 wall(0.0f);
    EXPECT_EQ(w.world.rayTrace(origin, dir, 1, hitUnit, wall), nullptr);
    EXPECT_EQ(hitUnit, nullptr);
    EXPECT_EQ(glm::vec3(wall), glm::vec3(8, 8, 10));

    // The wall moves to z 13, behind the centre but in front of the module.
    fillBlocks(*w.world.getSector(0, 0, 0), {0, 0, 13}, {16, 16, 14}, 1);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            w.world.getSector(0, 0, 0)->removeBlock(x, y, 10);
    wall = glm::vec4(0.0f);
    Module* m = w.world.rayTrace(origin, dir, 1, hitUnit, wall);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getPos(), glm::vec3(2, 0, 3));
    EXPECT_EQ(hitUnit, target);
    EXPECT_EQ(wall, glm::vec4(0.0f));
    // Aimed at nothing: a ray without a direction meets nothing.
    hitUnit = nullptr;
    EXPECT_EQ(w.world.rayTrace(origin, glm::normalize(glm::vec3(0.0f)), 1, hitUnit, wall), nullptr);
    EXPECT_EQ(hitUnit, nullptr);

    // Area damage walks the sectors the box reaches: a unit listed in
    // sector 1 (placed at x 17) is visited from (16, 8, 8) with radius 3,
    // not from x 2, even standing right there.
    auto one = row(1);
    Unit* listed1 = w.place(*one, 2, glm::vec3(17.0f, 8.0f, 8.0f));
    const float full = listed1->getStats().hp;
    w.world.doAOE(glm::vec3(16.0f, 8.0f, 8.0f), 1, 3.0f, Damage(0.5f));
    EXPECT_LT(listed1->getStats().hp, full);
    const float after = listed1->getStats().hp;
    listed1->setPos(glm::vec3(2.5f, 8.0f, 8.0f));
    w.world.doAOE(glm::vec3(2.0f, 8.0f, 8.0f), 1, 3.0f, Damage(0.5f));
    EXPECT_EQ(listed1->getStats().hp, after);
}

// A unit whose centre lies in the grid's last sector reaches past the edge;
// a bolt flying at a module out there goes on past the edge until it meets
// it, on the far side as on the near one.
TEST(Projectile, HitsPastTheEdge)
{
    struct Case {
        glm::vec3 pos;  // the unit's centre, inside the grid
        glm::vec3 cell; // its module past the edge
        glm::vec3 dir;  // the bolt's way to it
        glm::vec3 edge; // a point on the grid's side it crosses
    };
    const Case cases[] = {
        {{24.0f, 8.0f, 47.9f}, {6, 0, 6}, {0, 0, 1}, {0, 0, 48}},
        {{47.9f, 8.0f, 24.0f}, {6, 0, 6}, {1, 0, 0}, {48, 0, 0}},
        {{24.0f, 8.0f, 0.1f}, {0, 0, 0}, {0, 0, -1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        UnitWorld w(3, 2, 3);
        auto print = makePrint("Diagonal", {int2Mod(1, 0, 0, 0), int2Mod(1, 6, 0, 6)});
        Unit* enemy = w.place(*print, 2, c.pos);
        enemy->setRadius(3.0f);
        const glm::vec3 module = enemy->getPos(c.cell);
        // Farther out than a bolt's hit test reaches (1.73) from a point up
        // to one step (0.5) past the edge.
        ASSERT_GT(glm::dot(module - c.edge, c.dir), 2.25f) << c.pos.x << " " << c.pos.z;
        const float full = enemy->getStats().hp;
        w.world.placeProj(Projectile(module - c.dir * 12.0f, module, Damage(0.5f), 0.5f, 1, 0));
        for (int t = 0; t < 60; ++t)
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 2; ++y)
                    for (int z = 0; z < 3; ++z)
                        w.world.getSector(x, y, z)->tickProjectiles(&w.world, 1);
        EXPECT_LT(enemy->getStats().hp, full) << c.pos.x << " " << c.pos.z;
    }

    // A weapon out there fires too: a bolt starting past the far side,
    // flying in, hits a unit inside the grid.
    UnitWorld w(3, 2, 3);
    auto one = row(1);
    Unit* enemy = w.place(*one, 2, glm::vec3(24.0f, 8.0f, 44.0f));
    const float full = enemy->getStats().hp;
    w.world.placeProj(Projectile(glm::vec3(24.0f, 8.0f, 48.5f), enemy->getPos(), Damage(0.5f), 0.5f, 1, 0));
    for (int t = 0; t < 20; ++t)
        w.world.getSector(1, 0, 2)->tickProjectiles(&w.world, 1);
    EXPECT_LT(enemy->getStats().hp, full);
}
