// Building units from designs and cloning modules: what a battle of a
// thousand units costs in time and in allocations. "bytes" per buildUnit is
// the memory one finished unit holds.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/FileSystem.h"
#include "support/AllocCount.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Unit.h"

namespace {

// The six built-in designs (0..5) and "HR Base" (6).
std::unique_ptr<BluePrint> design(int which)
{
    auto print = std::make_unique<BluePrint>("Bench");
    if (which < 6) {
        print->read(builtinPrint(which), nullptr);
    } else {
        const auto bytes = readFile(std::string(KORV_RUNDIR) + "/Blueprints/HR Base.print");
        print->read(bytes.value_or(""), nullptr);
    }
    return print;
}

// Finished units; they are deleted a thousand at a time outside the timing
// (deleting allocates nothing, so the counters are buildUnit's own).
void BM_BuildUnit(benchmark::State& state)
{
    auto print = design(int(state.range(0)));
    std::vector<Unit*> units;
    units.reserve(1000);
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        units.push_back(print->buildUnit(1, true));
        if (units.size() == 1000) {
            state.PauseTiming();
            for (Unit* u : units)
                delete u;
            units.clear();
            state.ResumeTiming();
        }
    }
    reportAllocs(state, start);
    state.counters["modules"] = print->getNumBlocks();
    for (Unit* u : units)
        delete u;
}
BENCHMARK(BM_BuildUnit)->ArgName("design")->DenseRange(0, 6);

// One module of each kind (1..19), cloned and deleted.
void BM_Clone(benchmark::State& state)
{
    std::unique_ptr<Module> m(int2Mod(int(state.range(0)), 3, 4, 5));
    m->setSize(2);
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        Module* c = m->clone();
        benchmark::DoNotOptimize(c);
        delete c;
    }
    reportAllocs(state, start);
}
BENCHMARK(BM_Clone)->ArgName("kind")->DenseRange(1, 19);

} // namespace
