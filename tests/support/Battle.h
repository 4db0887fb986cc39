#pragma once

#include <algorithm>
#include <unordered_map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Random.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"
#include "support/WorldBuild.h"

/**
 * A seeded fight on a floor: groups of armed units of hostile factions
 * facing each other. Until the abilities aim the guns, `fire` does it: every
 * live unit fires all its guns at its target, the nearest live enemy when
 * last picked (picked again once it dies). Units are walked by id, so the
 * same seed gives the same fight.
 */
struct Battle : RunningWorld {
    // A world of `w` x 2 x `d` sectors with a floor and `factions` hostile players.
    Battle(unsigned w, unsigned d, int factions) : RunningWorld(w, 2, d)
    {
        fillFloor(world);
        for (int i = 1; i <= factions; ++i) {
            Player p(i, "p" + std::to_string(i), false);
            p.addAlly(i);
            p.color = glm::vec3(i & 1 ? 1.0f : 0.2f, i & 2 ? 1.0f : 0.2f, i & 4 ? 1.0f : 0.2f);
            p.color2 = p.color * 0.5f;
            world.addPlayer(p);
        }
    }

    // A base of two tracks and two blocks under a gun, a laser, a mortar and
    // a block. (A side whose last track is gone has lost.)
    static std::unique_ptr<BluePrint> gunship()
    {
        auto p = std::make_unique<BluePrint>("Gunship");
        for (int x = 0; x < 2; ++x) {
            p->add(int2Mod(int(ModKind::Track), x, 0, 0));
            p->add(int2Mod(int(ModKind::Structure), x, 0, 1));
        }
        p->add(int2Mod(int(ModKind::BWep), 0, 1, 0));
        p->add(int2Mod(int(ModKind::LaserG), 1, 1, 0));
        p->add(int2Mod(int(ModKind::Mortar), 0, 1, 1));
        p->add(int2Mod(int(ModKind::Structure), 1, 1, 1));
        p->setHeight(1.0f);
        p->setFRadius(1.5f);
        return p;
    }

    // A rows x cols block of units of the faction, `spacing` apart, from `corner`.
    void group(BluePrint& print, int faction, glm::vec3 corner, int rows, int cols, float spacing)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                Unit* u = print.buildUnit(faction, true);
                u->setPos(corner + glm::vec3(float(c), 0.0f, float(r)) * spacing);
                world.placeUnit(u);
            }
    }

    // Every live unit fires at its target.
    void fire()
    {
        for (const auto& [id, u] : world.getUnits()) {
            if (!u->isAlive() || u->getFaction() == 0)
                continue;
            Unit* t = target(u);
            if (!t)
                continue;
            const Module* aim = t->findMod(0);
            if (aim)
                u->fireAllGuns(t, t->getPos(aim->getPos() + glm::vec3(0.5f)));
        }
    }

    // The number of live units of a faction.
    int alive(int faction) const
    {
        int n = 0;
        for (const auto& [id, u] : world.getUnits())
            n += u->isAlive() && u->getFaction() == faction;
        return n;
    }

    // Carbon and hydrogen held by the modules of registered units and
    // spilled into the sectors.
    glm::dvec2 resources() const
    {
        glm::dvec2 total(0.0);
        for (const auto& [id, u] : world.getUnits())
            for (const Module* m : u->getBlocks())
                total += glm::dvec2(m->getCarb(), m->getHydro());
        for (int x = 0; x < world.getWidth(); ++x)
            for (int y = 0; y < world.getHeight(); ++y)
                for (int z = 0; z < world.getDepth(); ++z) {
                    const Sector* s = world.getSector(x, y, z);
                    total += glm::dvec2(s->getCarb(), s->getHydro());
                }
        return total;
    }

    // Fires and steps one tick at a time with `step` until at most one
    // faction is left or `limit` ticks have passed; the ticks taken.
    template <class Step>
    int fight(int factions, int limit, Step step)
    {
        int ticks = 0;
        while (ticks < limit) {
            int sides = 0;
            for (int f = 1; f <= factions; ++f)
                sides += alive(f) > 0;
            if (sides <= 1)
                break;
            fire();
            step();
            ++ticks;
        }
        return ticks;
    }

private:
    Unit* target(Unit* u)
    {
        int& id = targets[u->getUUID()];
        Unit* t = id ? world.getUnit(id) : nullptr;
        if (t && t->isAlive())
            return t;
        t = nullptr;
        float best = 0.0f;
        for (const auto& [vid, v] : world.getUnits()) {
            if (!v->isAlive() || v->getFaction() == 0 || v->getFaction() == u->getFaction())
                continue;
            const glm::vec3 o = v->getPos() - u->getPos();
            const float d2 = glm::dot(o, o);
            if (!t || d2 < best) {
                t = v;
                best = d2;
            }
        }
        id = t ? t->getUUID() : 0;
        return t;
    }

    std::unordered_map<int, int> targets;   // looked up only, never walked
};

// The seeded two-sided fight the tests run: three by three gunships of
// factions 1 and 2 a short way apart, fought to the end with `step`
// advancing the world one tick (headless, or a drawn frame).
struct BattleOutcome {
    int ticks = 0;
    int alive1 = 0, alive2 = 0;
    glm::dvec2 before{0.0}, after{0.0};
    size_t effectsSeen = 0;
};

template <class Step>
BattleOutcome runBattle(uint32_t seed, Step step)
{
    seedRandom(seed);
    Battle b(4, 2, 2);
    auto print = Battle::gunship();
    b.group(*print, 1, glm::vec3(18.0f, 2.0f, 8.0f), 3, 3, 3.5f);
    b.group(*print, 2, glm::vec3(34.0f, 2.0f, 8.0f), 3, 3, 3.5f);
    BattleOutcome out;
    out.before = b.resources();
    out.ticks = b.fight(2, 20000, [&] {
        step(b.world);
        out.effectsSeen = std::max(out.effectsSeen, b.world.getEffects().size());
    });
    out.alive1 = b.alive(1);
    out.alive2 = b.alive(2);
    out.after = b.resources();
    return out;
}
