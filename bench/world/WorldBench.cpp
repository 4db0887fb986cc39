// The sector work of every tick and the one-off terrain meshing: time per
// call and heap allocations per call ("allocs"), which the tick steps must
// keep at 0.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Model.h"
#include "engine/Random.h"
#include "support/AllocCount.h"
#include "support/WorldBuild.h"
#include "world/Sector.h"
#include "world/TerrainMesh.h"
#include "world/World.h"
#include "world/WuRay.h"

namespace {

// Allocations per iteration, counted over the timed loop.
class AllocMeter {
public:
    explicit AllocMeter(benchmark::State& s) : state(s), start(allocationCount()) {}
    ~AllocMeter()
    {
        // Runs when the benchmark function returns, after the timed loop, and divides the
        // allocations made since construction by the iteration count: for example, 2000
        // allocations over 1000 iterations report 2 allocs. Each benchmark declares the meter
        // after its setup objects, so the meter is destroyed first and their cleanup is not
        // counted.
        state.counters["allocs"] = double(allocationCount() - start) / double(state.iterations());
    }

private:
    benchmark::State& state;
    uint64_t start;
};

// A 3 x 3 x 3 world with railed floors in the bottom row, made the running world.
struct BenchWorld : RunningWorld {
    explicit BenchWorld(unsigned w = 3, unsigned h = 3, unsigned d = 3) : RunningWorld(w, h, d)
    {
        // Only the bottom layer (y 0) gets floors; the rows above stay as made.
        for (int x = 0; x < int(w); ++x)
            for (int z = 0; z < int(d); ++z)
                railedFloor(*world.getSector(x, 0, z));
    }
};

void BM_GenMeshFloor(benchmark::State& state)
{
    Sector s(0, 0, 0);
    railedFloor(s);
    // Argument 0 meshes the plain railed floor; argument 1 adds a ramp along z to the same sector.
    if (state.range(0))
        rampAlongZ(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(genMesh(s));
}
BENCHMARK(BM_GenMeshFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GenMesh2World(benchmark::State& state)
{
    World world(false);
    world.setSize(50, 26, 50);
    world.readySectors();
    for (int x = 0; x < 50; ++x)
        for (int z = 0; z < 50; ++z) {
            Sector& s = *world.getSector(x, 0, z);
            railedFloor(s);
            // Puts a ramp on about one column in ten: (0, 0) gives 0 and (1, 1) gives 7 + 3 = 10,
            // so both get one, while (1, 0) gives 7 and does not.
            if ((x * 7 + z * 3) % 10 == 0)
                rampAlongZ(s);
        }
    for (auto _ : state) {
        // The whole grid, as generation hands it over.
        std::vector<Sector*> grid;
        // 50 × 26 × 50 = 65,000 sector pointers; reserving them keeps push_back from reallocating
        // inside the timed loop.
        grid.reserve(50 * 26 * 50);
        for (int x = 0; x < 50; ++x)
            for (int y = 0; y < 26; ++y)
                for (int z = 0; z < 50; ++z)
                    grid.push_back(world.getSector(x, y, z));
        benchmark::DoNotOptimize(genMesh2(grid, 50, 26, 50));
    }
}
// Fixed at three iterations, since each call meshes the whole 65,000-sector grid.
BENCHMARK(BM_GenMesh2World)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TerrainPhysicsStanding(benchmark::State& state)
{
    BenchWorld w;
    auto print = boxPrint("Tank", glm::ivec3(3, 2, 3), 1.5f, 0.5f);
    std::unique_ptr<Unit> u(unitAt(*print, 1, glm::vec3(24.5f, 1.0f, 24.5f)));
    Sector* s = w.world.sectorAt(u->getPos());
    AllocMeter meter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(s->applyTerrainPhysics(1, u.get()));
}
BENCHMARK(BM_TerrainPhysicsStanding);

// 27 sectors with a few units each, a third of them neutral.
void placeCrowd(World& world, BluePrint& print)
{
    // A fixed seed places the same crowd on every run, so results stay comparable.
    seedRandom(3);
    for (int i = 0; i < 81; ++i) {
        // x and z fall in 0 to 47 and y in 1 to 40.
        const glm::vec3 p(float(randomInt() % 48), float(1 + randomInt() % 40), float(randomInt() % 48));
        // Every third unit (i 0, 3, 6 …) goes to faction 0; the others alternate, with i 1 going
        // to faction 2 and i 2 to faction 1.
        world.placeUnit(unitAt(print, i % 3 == 0 ? 0 : 1 + i % 2, p));
    }
}

void BM_FindHarvest(benchmark::State& state)
{
    BenchWorld w;
    auto print = boxPrint("Rock", glm::ivec3(2), 1.0f, 1.0f);
    placeCrowd(w.world, *print);
    const Sector* s = w.world.getSector(1, 1, 1);
    AllocMeter meter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(s->findHarvest(glm::vec3(24, 24, 24), 1));
}
BENCHMARK(BM_FindHarvest);

void BM_DoAOE(benchmark::State& state)
{
    BenchWorld w;
    auto print = boxPrint("Block", glm::ivec3(4), 2.0f, 2.0f);
    for (int i = 0; i < 4; ++i)
        w.world.placeUnit(unitAt(*print, 2, glm::vec3(18.0f + 3.0f * float(i), 4, 20)));
    Sector* s = w.world.getSector(1, 0, 1);
    AllocMeter meter(state);
    // No damage, so the units stay whole for every iteration.
    for (auto _ : state)
        s->doAOE(glm::vec3(22, 4, 22), 1, 3.0f, Damage(0.0f));
}
BENCHMARK(BM_DoAOE);

void BM_RayTrace(benchmark::State& state)
{
    BenchWorld w;
    auto print = boxPrint("Tank", glm::ivec3(3), 1.5f, 1.5f);
    placeCrowd(w.world, *print);
    const Sector* s = w.world.getSector(1, 0, 1);
    AllocMeter meter(state);
    // Output parameters that rayTrace fills in; u is passed to DoNotOptimize so the trace is not
    // optimized away.
    Module* m = nullptr;
    Unit* u = nullptr;
    for (auto _ : state) {
        s->rayTrace(glm::vec3(16, 6, 24), glm::vec3(1, 0, 0), m, u, 1.5f, 1);
        benchmark::DoNotOptimize(u);
    }
}
BENCHMARK(BM_RayTrace);

void BM_WuRayWalk12(benchmark::State& state)
{
    BenchWorld w(7, 4, 7);
    AllocMeter meter(state);
    for (auto _ : state) {
        // The ray is rebuilt every iteration, so each iteration walks the same 12 sectors from the
        // same start.
        WuRay ray(glm::vec3(8, 8, 8), glm::normalize(glm::vec3(1, 0.1f, 0.3f)));
        for (int i = 0; i < 12; ++i)
            benchmark::DoNotOptimize(ray.getNextSector());
    }
}
BENCHMARK(BM_WuRayWalk12);

}
