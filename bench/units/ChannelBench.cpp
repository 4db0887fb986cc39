// The work channels in a busy headless world: repair and harvest on targets
// in reach, timed and with their heap allocations counted per world step.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/AllocCount.h"
#include "support/BenchWorld.h"
#include "units/Order.h"

namespace {

// A design of modules of one kind at the cells, at a size level whose cost
// keeps a channel busy for thousands of ticks.
std::unique_ptr<BluePrint> bigModules(const char* name, std::vector<std::pair<int, glm::ivec3>> mods,
                                      std::vector<Ability*> ables = {})
{
    auto p = std::make_unique<BluePrint>(name);
    for (auto [kind, c] : mods) {
        Module* m = int2Mod(kind, c.x, c.y, c.z);
        m->setSize(12);
        p->add(m);
    }
    for (Ability* a : ables)
        p->addAbility(a);
    p->setHeight(1.0f);
    p->setFRadius(1.0f);
    return p;
}

// 1,000 fixed workers of four factions, each beside its own target: every
// other one repairs an ally whose modules are empty, the rest harvest a
// neutral pile of depots. One world step a measure.
void BM_Channels(benchmark::State& state)
{
    BenchWorld sw;
    for (int f = 1; f <= 4; ++f)
        sw.world.getPlayer(f)->setResource(1e12f, 1e12f);
    auto worker = std::make_unique<BluePrint>("Worker");
    worker->add(int2Mod(int(ModKind::Structure), 0, 0, 0));
    worker->add(int2Mod(int(ModKind::Construct), 1, 0, 0));
    worker->add(int2Mod(int(ModKind::CMiner), 0, 1, 0));
    worker->add(int2Mod(int(ModKind::HMiner), 1, 1, 0));
    worker->addAbility(new ARepair());
    worker->addAbility(new AMine());
    worker->setHeight(1.0f);
    worker->setFRadius(1.0f);
    auto hull = bigModules("Hull", {{int(ModKind::Structure), {0, 0, 0}}, {int(ModKind::Structure), {1, 0, 0}}});
    auto pile = bigModules("Pile", {{int(ModKind::CDepot), {0, 0, 0}}, {int(ModKind::HDepot), {1, 0, 0}}});

    for (int i = 0; i < 1000; ++i) {
        const float x = 2.0f + float(i % 25) * 4.4f;
        const float z = 2.0f + float(i / 25) * 2.7f;
        Unit* u = placeAt(sw.world, *worker, 1 + i % 4, {x, 1.5f, z});
        const bool repair = i % 2 == 0;
        Unit* target = placeAt(sw.world, repair ? *hull : *pile, repair ? 1 + i % 4 : 0, {x + 2.2f, 1.5f, z});
        if (repair)
            for (Module* m : target->getBlocks())
                m->setRes(0, 0);
        u->addOrder(new ChannelOrder(worker->getAbility(repair ? 0 : 1), target->getUUID(), glm::vec3(0.0f)));
    }
    // The first steps settle the units and make the first beams.
    for (int i = 0; i < 100; ++i)
        sw.world.step(1);
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        sw.world.step(1);
    reportAllocs(state, start);
    int channels = 0;
    for (const auto& [id, u] : sw.world.getUnits())
        channels += u->getFrontOrderType() == int(OrderType::Channel);
    state.counters["channels"] = double(channels);
}
BENCHMARK(BM_Channels)->Iterations(500)->Unit(benchmark::kMillisecond);

}
