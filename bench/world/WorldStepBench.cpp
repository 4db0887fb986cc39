// The world's step as the game loop runs it headless: one sector's tick, and
// a whole frame of a busy world. Every figure counts heap allocations.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/AllocCount.h"
#include "support/BenchWorld.h"
#include "units/Order.h"

namespace {

// One sector's tick with its units standing idle on the floor, a block apart.
void BM_SectorTick(benchmark::State& state)
{
    BenchWorld sw(1, 1, 1);
    auto print = tank(false, 0.45f);
    const int n = int(state.range(0));
    const int side = n <= 64 ? 8 : 16;
    const float spacing = 16.0f / float(side);
    for (int i = 0; i < n; ++i)
        placeAt(sw.world, *print, 1 + i % 4, glm::vec3(0.5f + spacing * float(i % side), 1.5f, 0.5f + spacing * float(i / side)));
    Sector* s = sw.world.getSector(0, 0, 0);
    for (int i = 0; i < 300; ++i)
        s->tick(&sw.world, 1);
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        s->tick(&sw.world, 1);
    reportAllocs(state, start);
    state.counters["units"] = double(s->getUnitList().size());
}
BENCHMARK(BM_SectorTick)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// A whole headless frame (dt 1) of the 7 x 4 x 7 world with 1,000 units of
// four factions driving back and forth across it on long move orders.
void BM_WorldStep(benchmark::State& state)
{
    BenchWorld sw;
    auto print = tank(false);
    for (int i = 0; i < 1000; ++i) {
        const float x = 4.0f + float(i % 25) * 2.2f;
        const float z = 4.0f + float(i / 25) * 2.7f;
        Unit* u = placeAt(sw.world, *print, 1 + i % 4, {x, 2.5f, z});
        for (int leg = 0; leg < 40; ++leg)
            u->addOrder(new MoveOrder(glm::vec3(leg % 2 ? x : x + 52.0f, 2.5f, z), 0.1f));
    }
    // One whole trip there and back first: by then every sector's list has
    // grown to the most units it holds on the way.
    for (int i = 0; i < 450; ++i)
        sw.world.step(1);
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        sw.world.step(1);
    reportAllocs(state, start);
    int orders = 0;
    for (const auto& [id, u] : sw.world.getUnits())
        orders += u->getOrderSize();
    state.counters["orders"] = double(orders);
    state.counters["units"] = double(sw.world.getUnits().size());
}
BENCHMARK(BM_WorldStep)->Iterations(1000)->Unit(benchmark::kMillisecond);

}
