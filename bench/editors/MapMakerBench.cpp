// The map maker's pointer ray across the widest new map and the load of a
// large map file, which builds and meshes every filled cell.
#include <iterator>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "editors/MapMaker.h"
#include "support/AllocCount.h"
#include "support/MapFiles.h"
#include "support/ProcMemory.h"
#include "support/TempDir.h"
#include "world/Feature.h"
#include "world/WorldLimits.h"

namespace {

// A Terrain-mode placement of the feature into the cell.
void put(MapMaker& maker, glm::ivec3 cell, int kind, int meta)
{
    maker.meta = meta;
    maker.setFeat(kind);
    maker.prePlace = glm::vec3(cell) + glm::vec3(0.5f);
    maker.place();
}

// One mouse motion over the widest map the map maker makes, 125 x 22 x 125:
// a ray down and across from above the map. Empty, both passes run their
// 1600 steps; with a floor of Flats below (as many as the budget leaves
// room for), the first pass stops at it and
// the second finds a block.
void BM_SetPrePlaceWidest(benchmark::State& state)
{
    MapMaker maker;
    if (!maker.newMap(125, 22, 125))
        state.SkipWithError("the map maker refused the map");
    if (state.range(0))
        for (int x = 45; x < 65; ++x)
            for (int z = 45; z < 65; ++z)
                put(maker, {x, 0, z}, kFlatform, 0);
    const glm::vec3 origin(500, 400, 500), dir(1, -1.2f, 1);
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        maker.setPrePlace(origin, dir);
        benchmark::DoNotOptimize(maker.preSelect);
    }
    reportAllocs(state, start);
    state.counters["pointed"] = maker.preSelect.x >= 0 ? 1 : 0;
}
BENCHMARK(BM_SetPrePlaceWidest)->Arg(0)->Arg(1)->ArgName("floor")->Unit(benchmark::kMicrosecond);

// Loading a 50 x 26 x 50 map: a floor of Flats, a ring of Levels of every
// height on it and Buildings and Stairs above; each filled cell becomes a
// built, meshed sector with all its neighbours in place.
void BM_Load50x26x50(benchmark::State& state)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("Maps/.keep", "");
    MapMaker maker;
    maker.setMode(1);
    maker.newMap(50, 26, 50);
    int cells = 0;
    for (int x = 0; x < 50; ++x)
        for (int z = 0; z < 50; ++z) {
            put(maker, {x, 0, z}, kFlatform, 0);
            ++cells;
            if ((x + z) % 7 == 0) {
                put(maker, {x, 1, z}, kLevel, 1 + (x % 15));
                ++cells;
            }
            if (x % 10 == 5 && z % 10 == 5) {
                for (int y = 2; y < 26; ++y)
                    put(maker, {x, y, z}, y % 2 ? kBuilding : kFullStair, y);
                cells += 24;
            }
        }
    maker.saveAs("Maps", "large");
    maker.load();   // warm: the loads measured replace a loaded map
    const long warmKb = statusKb("VmRSS");
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        maker.load();
    reportAllocs(state, start);
    state.counters["cells"] = cells;
    // What the process grew by over the measured reloads.
    state.counters["grew_kB"] = double(statusKb("VmRSS") - warmKb);
}
BENCHMARK(BM_Load50x26x50)->Unit(benchmark::kMillisecond)->Iterations(30);

// The side of the largest cube of one feature the layout reader accepts.
int largestSide(int kind)
{
    std::unique_ptr<Feature> probe(int2Feature(kind));
    int side = 1;
    for (int n = 1; n <= 125; ++n) {
        const uint64_t cellsN = uint64_t(n) * n * n;
        if (!fitsWorldBudget(cellsN, cellsN * featureBytes(*probe)))
            break;
        side = n;
    }
    return side;
}

constexpr int kFeatureKinds[] = {kFlatform, kFullStair, kPath, kLanding, kBuilding, kLevel};

// The largest maps of one feature the layout reader accepts, loaded into a
// fresh map maker: the peak resident memory the load adds, against the
// world budget the reader holds such a map to ("budget_MiB"). Arg: the
// feature kind; the side is the largest cube within the budget.
void BM_LoadLargestMap(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int side = largestSide(kind);
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("Maps/.keep", "");
    writeFilledMap(dir, "largest", kind, side, side, side);
    const uint64_t cellsN = uint64_t(side) * side * side;
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto maker = std::make_unique<MapMaker>();
        maker->setFile("Maps/largest.kmap");
        const long before = statusKb("VmRSS");
        resetPeak();
        state.ResumeTiming();
        const bool loaded = maker->load();
        state.PauseTiming();
        peakKb = statusKb("VmHWM") - before;
        if (!loaded)
            state.SkipWithError("the largest map was refused");
        maker.reset();
        state.ResumeTiming();
    }
    std::unique_ptr<Feature> probe(int2Feature(kind));
    state.counters["side"] = side;
    state.counters["peak_MiB"] = double(peakKb) / 1024.0;
    state.counters["budget_MiB"] = double(worldBytes(cellsN, cellsN * featureBytes(*probe)) >> 20);
}
BENCHMARK(BM_LoadLargestMap)->Arg(kFlatform)->Arg(kFullStair)->Arg(kPath)->Arg(kLanding)->Arg(kBuilding)->Arg(kLevel)->ArgName("kind")->Unit(benchmark::kMillisecond)->Iterations(1);

// One map maker run loading the six largest maps above in turn, then
// closing: the resident memory at the start, its peak over the run, after
// each load and once the map maker is gone ("start_MiB", "peak_MiB",
// "load1_MiB" ... "load6_MiB", "end_MiB"), against the world budget
// ("budget_MiB"). Each load replaces the map before it, so the peak should
// stay near one map's.
// Run it alone (--benchmark_filter): what earlier benchmarks left resident
// counts in its start.
void BM_LoadLargestMapsInTurn(benchmark::State& state)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("Maps/.keep", "");
    for (int kind : kFeatureKinds) {
        const int side = largestSide(kind);
        writeFilledMap(dir, "largest" + std::to_string(kind), kind, side, side, side);
    }
    long startKb = 0, peakKb = 0, endKb = 0;
    long afterKb[std::size(kFeatureKinds)] = {};
    for (auto _ : state) {
        state.PauseTiming();
        startKb = statusKb("VmRSS");
        resetPeak();
        state.ResumeTiming();
        auto maker = std::make_unique<MapMaker>();
        for (size_t i = 0; i < std::size(kFeatureKinds); ++i) {
            maker->setFile("Maps/largest" + std::to_string(kFeatureKinds[i]) + ".kmap");
            if (!maker->load())
                state.SkipWithError("a largest map was refused");
            afterKb[i] = statusKb("VmRSS");
        }
        maker.reset();
        endKb = statusKb("VmRSS");
        peakKb = statusKb("VmHWM");
    }
    state.counters["start_MiB"] = double(startKb) / 1024.0;
    state.counters["peak_MiB"] = double(peakKb) / 1024.0;
    state.counters["end_MiB"] = double(endKb) / 1024.0;
    // The resident memory after each load, in the order above.
    for (size_t i = 0; i < std::size(kFeatureKinds); ++i)
        state.counters["load" + std::to_string(i + 1) + "_MiB"] = double(afterKb[i]) / 1024.0;
    state.counters["budget_MiB"] = double(kWorldMemoryBudget >> 20);
}
BENCHMARK(BM_LoadLargestMapsInTurn)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
