// Combat, headless: projectiles in flight among a thousand units, area
// attacks into a cluster of the built-in designs, and a thousand units of
// four factions fighting. Every figure counts heap allocations.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Random.h"
#include "support/AllocCount.h"
#include "support/Battle.h"
#include "support/BenchWorld.h"
#include "units/Ability.h"
#include "units/Unit.h"
#include "world/Projectile.h"
#include "world/Sector.h"

namespace {

// A thousand tanks of four factions spread over the floor of a 7 x 4 x 7 world.
std::vector<Unit*> thousandUnits(World& w, BluePrint& print)
{
    std::vector<Unit*> units;
    for (int i = 0; i < 1000; ++i) {
        const float x = 4.0f + float(i % 25) * 4.2f;
        const float z = 4.0f + float(i / 25) * 2.6f;
        units.push_back(placeAt(w, print, 1 + i % 4, {x, 2.5f, z}));
    }
    return units;
}

// A bolt (harmless, so the targets stay) from a random point above the
// floor toward a random unit.
Projectile randomBolt(const std::vector<Unit*>& units)
{
    const int ux = randomInt(), uy = randomInt(), uz = randomInt(), pick = randomInt();
    const glm::vec3 from(4.0f + float(ux % 100), 2.0f + float(uy % 6), 4.0f + float(uz % 100));
    const Unit* target = units[size_t(pick) % units.size()];
    return Projectile(from, target->getPos(), Damage(0.0f), 0.2f, 1 + pick % 4, 0);
}

// 1,000 projectiles among 1,000 units: one step of every sector's
// projectiles; those that ended are replaced, so a thousand always fly.
void BM_ProjectileStep(benchmark::State& state)
{
    seedRandom(5);
    BenchWorld bw;
    auto print = tank(false);
    const std::vector<Unit*> units = thousandUnits(bw.world, *print);
    const auto inFlight = [&] {
        size_t n = 0;
        for (int x = 0; x < bw.world.getWidth(); ++x)
            for (int y = 0; y < bw.world.getHeight(); ++y)
                for (int z = 0; z < bw.world.getDepth(); ++z)
                    n += bw.world.getSector(x, y, z)->getProjectiles().size();
        return n;
    };
    const auto topUp = [&] {
        for (size_t n = inFlight(); n < 1000; ++n)
            bw.world.placeProj(randomBolt(units));
    };
    const auto step = [&] {
        for (int x = 0; x < bw.world.getWidth(); ++x)
            for (int y = 0; y < bw.world.getHeight(); ++y)
                for (int z = 0; z < bw.world.getDepth(); ++z)
                    bw.world.getSector(x, y, z)->tickProjectiles(&bw.world, 1);
    };
    // Warm-up: every sector's list reaches its largest size.
    for (int i = 0; i < 400; ++i) {
        topUp();
        step();
    }
    uint64_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        topUp();
        const uint64_t before = allocTotals().calls;
        state.ResumeTiming();
        step();
        allocs += allocTotals().calls - before;
    }
    state.counters["allocs"] = double(allocs) / double(state.iterations());
    state.counters["flying"] = double(inFlight());
}
BENCHMARK(BM_ProjectileStep)->Unit(benchmark::kMillisecond);

// An area attack of radius 3 or 10 into the middle of a 5 x 5 cluster of
// the six built-in designs; no damage, so every iteration meets the same units.
void BM_AreaAttack(benchmark::State& state)
{
    BenchWorld bw;
    std::vector<std::unique_ptr<BluePrint>> designs;
    for (int choice = 0; choice < 6; ++choice) {
        designs.push_back(std::make_unique<BluePrint>("Builtin"));
        designs.back()->read(builtinPrint(choice), nullptr);
    }
    for (int i = 0; i < 25; ++i)
        placeAt(bw.world, *designs[size_t(i) % designs.size()], 2, {40.0f + 4.0f * float(i % 5), 4.0f, 40.0f + 4.0f * float(i / 5)});
    const float radius = float(state.range(0));
    const glm::vec3 centre(48.0f, 4.0f, 48.0f);
    bw.world.doAOE(centre, 1, radius, Damage(0.0f));
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        bw.world.doAOE(centre, 1, radius, Damage(0.0f));
    reportAllocs(state, start);
}
BENCHMARK(BM_AreaAttack)->ArgName("radius")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

// 1,000 gunships of four factions in four blocks facing each other, every
// unit firing at its nearest enemy and the world stepping one tick (sector
// ticks, projectiles, effects, events). Against a goal of 1.4 ms a tick.
void BM_BattleTick(benchmark::State& state)
{
    seedRandom(9);
    Battle b(8, 8, 4);
    // Armed with the attack command, as every shipped fighting design is, so
    // an idle ship takes the first enemy in reach instead of searching again
    // every tick.
    auto print = Battle::gunship();
    print->addAbility(new AAttack());
    // Four blocks of 250 (10 x 25) around the middle of a 128 x 128 floor.
    const glm::vec3 corners[4] = {{20, 2, 26}, {70, 2, 26}, {20, 2, 60}, {70, 2, 60}};
    for (int f = 0; f < 4; ++f)
        b.group(*print, f + 1, corners[f], 10, 25, 1.5f);
    for (int i = 0; i < 50; ++i) {
        b.fire();
        b.world.step(1);
    }
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        b.fire();
        b.world.step(1);
    }
    reportAllocs(state, start);
    int alive = 0;
    for (int f = 1; f <= 4; ++f)
        alive += b.alive(f);
    state.counters["alive"] = alive;
    state.counters["effects"] = double(b.world.getEffects().size());
}
BENCHMARK(BM_BattleTick)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
