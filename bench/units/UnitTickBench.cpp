// The unit tick, the largest share of a world tick, and the path searches
// units and computer players run. Every figure counts heap allocations.
#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "ai/PathMap.h"
#include "support/AllocCount.h"
#include "support/BenchWorld.h"
#include "units/Order.h"
#include "units/Unit.h"
#include "units/Weapon.h"
#include "world/Sector.h"

namespace {

// Settles the unit for 300 ticks, then ticks it once per iteration.
void tickIdle(benchmark::State& state, Unit* u)
{
    for (int i = 0; i < 300; ++i)
        u->tick(1);
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        u->tick(1);
    reportAllocs(state, start);
    state.counters["orders"] = u->getOrderSize();   // stays 0: nothing in reach
}

// One unit standing settled on the floor, idle (armed or not).
void BM_UnitTickIdle(benchmark::State& state)
{
    BenchWorld bw;
    auto print = tank(state.range(0) != 0);
    tickIdle(state, placeAt(bw.world, *print, 1, {40, 3, 40}));
}
BENCHMARK(BM_UnitTickIdle)->ArgName("armed")->Arg(0)->Arg(1);

// A level-33 mortar (range 1369: 86 rings of sectors) idle on a 3 x 2 x 3
// world with nobody to shoot: its search ends at the grid's edge.
void BM_MortarIdleTick(benchmark::State& state)
{
    BenchWorld bw(3, 2, 3);
    auto print = std::make_unique<BluePrint>("Mortar");
    print->add(new Mortar(0, 0, 0, 33));
    print->addAbility(new AAttack());
    print->setHeight(1.0f);
    print->setFRadius(1.0f);
    tickIdle(state, placeAt(bw.world, *print, 1, {24, 3, 24}));
}
BENCHMARK(BM_MortarIdleTick);

// One unit driving across flat ground on a move order; put back every 300
// ticks (each return counts as a tick without progress, so the run is held
// to a count the order outlives).
void BM_UnitTickMoving(benchmark::State& state)
{
    BenchWorld bw;
    auto print = tank(false);
    Unit* u = placeAt(bw.world, *print, 1, {10, 3, 40});
    for (int i = 0; i < 300; ++i)
        u->tick(1);
    const glm::vec3 from = u->getPos();
    u->addOrder(new MoveOrder(glm::vec3(1000, from.y, 40), 0.1f));
    u->tick(1);
    int n = 0;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        u->tick(1);
        if (++n == 300) {
            n = 0;
            u->setPos(from);
        }
    }
    reportAllocs(state, start);
    state.counters["orders"] = u->getOrderSize();
}
BENCHMARK(BM_UnitTickMoving)->Iterations(20000);

// A thousand units of four factions on long move orders, each ticked once
// per iteration, as the sector ticks would; units that changed sector are
// listed anew outside the timing.
void BM_ThousandUnits(benchmark::State& state)
{
    BenchWorld bw;
    auto print = tank(false);
    std::vector<Unit*> units;
    for (int i = 0; i < 1000; ++i) {
        const float x = 4.0f + float(i % 25) * 2.2f;
        const float z = 4.0f + float(i / 25) * 2.7f;
        units.push_back(placeAt(bw.world, *print, 1 + i % 4, {x, 2.5f, z}));
    }
    for (Unit* u : units) {
        const glm::vec3 p = u->getPos();
        u->addOrder(new MoveOrder(glm::vec3(std::min(p.x + 56.0f, 108.0f), p.y, p.z), 0.1f));
    }
    uint64_t allocs = 0;
    for (auto _ : state) {
        const AllocTotals before = allocTotals();
        for (Unit* u : units)
            u->tick(1);
        allocs += allocTotals().calls - before.calls;
        state.PauseTiming();
        for (Unit* u : units) {
            Sector* now = bw.world.sectorAt(u->getPos());
            for (int x = 0; x < bw.world.getWidth(); ++x)
                for (int z = 0; z < bw.world.getDepth(); ++z) {
                    Sector* s = bw.world.getSector(x, 0, z);
                    if (s != now)
                        s->removeUnit(u);
                }
        }
        for (Unit* u : units)
            if (Sector* now = bw.world.sectorAt(u->getPos()))
                if (std::find(now->getUnitList().begin(), now->getUnitList().end(), u) == now->getUnitList().end())
                    now->addUnit(u);
        state.ResumeTiming();
    }
    state.counters["allocs"] = double(allocs) / double(state.iterations());
    int moving = 0;
    for (Unit* u : units)
        moving += u->getOrderSize();
    state.counters["moving"] = moving;
}
BENCHMARK(BM_ThousandUnits)->Iterations(200)->Unit(benchmark::kMillisecond);

// A 32 x 2 x 32 map, every cell linked to its four level neighbours and the
// cell above or below.
std::unique_ptr<PathMap> openMap()
{
    auto m = std::make_unique<PathMap>(32, 2, 32);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 32; ++z)
                for (glm::ivec3 d : {glm::ivec3(1, 0, 0), glm::ivec3(-1, 0, 0), glm::ivec3(0, 0, 1),
                                     glm::ivec3(0, 0, -1), glm::ivec3(0, 1, 0), glm::ivec3(0, -1, 0)})
                    if (PathNode* n = m->get(glm::ivec3(x, y, z) + d))
                        m->get(x, y, z)->ground.push_back(n);
    return m;
}

void BM_GroundSearch(benchmark::State& state)
{
    auto m = openMap();
    m->getGroundPath({0, 0, 0}, {31, 1, 31});   // the scratch storage grows once
    const AllocTotals start = allocTotals();
    size_t length = 0;
    for (auto _ : state)
        length = m->getGroundPath({0, 0, 0}, {31, 1, 31}).size();
    reportAllocs(state, start);
    state.counters["cells"] = double(length);
}
BENCHMARK(BM_GroundSearch);

void BM_RealPath(benchmark::State& state)
{
    auto m = openMap();
    m->getRealPath({2, 2, 2}, {510, 20, 510}, false, 1.0f);
    const AllocTotals start = allocTotals();
    size_t points = 0;
    for (auto _ : state)
        points = m->getRealPath({2, 2, 2}, {510, 20, 510}, false, 1.0f).size();
    reportAllocs(state, start);
    state.counters["points"] = double(points);
}
BENCHMARK(BM_RealPath);

}
