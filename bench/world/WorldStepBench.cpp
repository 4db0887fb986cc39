// The world's step as the game loop runs it headless: one sector's tick, and
// a whole frame of a busy world. Every figure counts heap allocations.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/AllocCount.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

// A world of the given size with a floor over its bottom layer and four
// hostile players, set as the running world.
struct StepWorld {
    StepWorld(unsigned w, unsigned h, unsigned d) : world(false)
    {
        world.setSize(w, h, d);
        world.readySectors();
        for (int sx = 0; sx < world.getWidth(); ++sx)
            for (int sz = 0; sz < world.getDepth(); ++sz)
                for (int x = 0; x < 16; ++x)
                    for (int z = 0; z < 16; ++z)
                        world.getSector(sx, 0, sz)->addBlock(x, 0, z, Block(char(x), 0, char(z), 1));
        for (int i = 1; i <= 4; ++i) {
            Player p(i, "p", false);
            p.addAlly(i);
            p.units = 0;
            world.addPlayer(p);
        }
        theWorld = &world;
    }
    ~StepWorld() { theWorld = nullptr; }

    Unit* place(BluePrint& print, int faction, glm::vec3 pos)
    {
        Unit* u = print.buildUnit(faction, true);
        u->setPos(pos);
        world.placeUnit(u);
        world.getPlayer(faction)->units += 1;
        return u;
    }

    World world;
};

// Four tracks and a block: speed 1, a step of 0.25 a tick.
std::unique_ptr<BluePrint> tank(float flatRadius)
{
    auto p = std::make_unique<BluePrint>("Tank");
    for (int x = 0; x < 4; ++x)
        p->add(int2Mod(int(ModKind::Track), x, 0, 0));
    p->add(int2Mod(int(ModKind::Structure), 1, 1, 0));
    p->setHeight(1.0f);
    p->setFRadius(flatRadius);
    return p;
}

// One sector's tick with its units standing idle on the floor, a block apart.
void BM_SectorTick(benchmark::State& state)
{
    StepWorld sw(1, 1, 1);
    auto print = tank(0.45f);
    const int n = int(state.range(0));
    const int side = n <= 64 ? 8 : 16;
    const float spacing = 16.0f / float(side);
    for (int i = 0; i < n; ++i)
        sw.place(*print, 1 + i % 4, glm::vec3(0.5f + spacing * float(i % side), 1.5f, 0.5f + spacing * float(i / side)));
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
    StepWorld sw(7, 4, 7);
    auto print = tank(1.0f);
    for (int i = 0; i < 1000; ++i) {
        const float x = 4.0f + float(i % 25) * 2.2f;
        const float z = 4.0f + float(i / 25) * 2.7f;
        Unit* u = sw.place(*print, 1 + i % 4, {x, 2.5f, z});
        for (int leg = 0; leg < 40; ++leg)
            u->addOrder(new MoveOrder(glm::vec3(leg % 2 ? x : x + 52.0f, 2.5f, z), 0.1f));
    }
    for (int i = 0; i < 50; ++i)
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
