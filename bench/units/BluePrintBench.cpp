// Reading and writing designs, and picking the next block to construct.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Unit.h"

namespace {

// The built-in proto design (26 modules), read and written.
void BM_ReadProto(benchmark::State& state)
{
    for (auto _ : state) {
        BluePrint print("Proto");
        print.read(builtinPrint(0), nullptr);
        benchmark::DoNotOptimize(print.getNumBlocks());
    }
}
BENCHMARK(BM_ReadProto);

// A full grid of 4096 modules: the largest stream a design can have.
void BM_ReadFullGrid(benchmark::State& state)
{
    std::unique_ptr<BluePrint> target(BluePrint::makeTestTarget(3));
    const auto bytes = target->toBytes();
    for (auto _ : state) {
        BluePrint print("Full");
        print.read(bytes, nullptr);
        benchmark::DoNotOptimize(print.getNumBlocks());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadFullGrid)->Unit(benchmark::kMillisecond);

// A shared design of records for filled cells over and over: a full grid
// written again and again (about 4.2 MB). Each record for a filled cell
// replaces the one before it; reading stays linear in the records.
void BM_ReadDuplicateRecords(benchmark::State& state)
{
    std::unique_ptr<BluePrint> target(BluePrint::makeTestTarget(3));
    const auto grid = target->toBytes();
    std::vector<uint8_t> bytes(grid.begin(), grid.end());
    while (bytes.size() < 4200000)
        bytes.insert(bytes.end(), grid.begin() + 2, grid.end());   // records only
    for (auto _ : state) {
        BluePrint print("Dup");
        print.read(bytes, nullptr);
        benchmark::DoNotOptimize(print.getNumBlocks());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadDuplicateRecords)->Unit(benchmark::kMillisecond);

void BM_WriteFullGrid(benchmark::State& state)
{
    std::unique_ptr<BluePrint> target(BluePrint::makeTestTarget(3));
    for (auto _ : state)
        benchmark::DoNotOptimize(target->toBytes().size());
}
BENCHMARK(BM_WriteFullGrid)->Unit(benchmark::kMillisecond);

// The next block for a unit that holds every module of a full-grid design:
// the longest walk (table of the unit's 4096 cells, then the whole design).
void BM_AddBlockFullUnit(benchmark::State& state)
{
    std::unique_ptr<BluePrint> target(BluePrint::makeTestTarget(1));
    std::unique_ptr<Unit> unit(target->buildUnit(1, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(target->addBlock(unit.get()));
}
BENCHMARK(BM_AddBlockFullUnit)->Unit(benchmark::kMicrosecond);

} // namespace
