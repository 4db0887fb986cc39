// Building units from designs and cloning modules: what a battle of a
// thousand units costs in time and in allocations. "bytes" per buildUnit is
// the memory one finished unit holds. The largest design of guns, built
// whole and read by a client, is the longest a unit takes to make.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/ByteStream.h"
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

// The largest design: every cell of the grid holds a module of one kind
// (15 Gatling guns, 9 BWep, 1 Structure), level 1.
std::unique_ptr<BluePrint> fullGrid(int kind)
{
    auto print = std::make_unique<BluePrint>("Grid");
    std::vector<Module*> mods;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                mods.push_back(int2Mod(kind, x, y, z));
    print->add(mods);
    return print;
}

// One finished unit of the full grid, built whole as a factory finishes it;
// it is deleted outside the timing.
void BM_BuildUnitFullGrid(benchmark::State& state)
{
    auto print = fullGrid(int(state.range(0)));
    for (auto _ : state) {
        Unit* u = print->buildUnit(1, true);
        state.PauseTiming();
        delete u;
        state.ResumeTiming();
    }
    state.counters["modules"] = print->getNumBlocks();
}
BENCHMARK(BM_BuildUnitFullGrid)->ArgName("kind")->Arg(15)->Arg(9)->Arg(1)->Unit(benchmark::kMillisecond);

// A client applying the structure record of that finished unit: the record
// read whole and its modules taking the place of the last ones.
void BM_BuildUnitFromRecordFullGrid(benchmark::State& state)
{
    auto print = fullGrid(int(state.range(0)));
    std::unique_ptr<Unit> host(print->buildUnit(1, true));
    ByteWriter out;
    host->writeSPacket(out, nullptr);
    const std::vector<uint8_t> record = out.data();
    Unit client(0);
    for (auto _ : state) {
        ByteReader in(record);
        if (!client.readSPacket(in))
            state.SkipWithError("record refused");
    }
    state.counters["modules"] = client.getNumBlocks();
}
BENCHMARK(BM_BuildUnitFromRecordFullGrid)->ArgName("kind")->Arg(15)->Arg(9)->Arg(1)->Unit(benchmark::kMillisecond);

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
