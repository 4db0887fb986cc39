// The map maker's pointer ray across the largest new map and the load of a
// large map file, which builds and meshes every filled cell.
#include <memory>

#include <benchmark/benchmark.h>

#include "editors/MapMaker.h"
#include "support/AllocCount.h"
#include "support/TempDir.h"
#include "world/Feature.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"

namespace {

// A Terrain-mode placement of the feature into the cell.
void put(MapMaker& maker, glm::ivec3 cell, int kind, int meta)
{
    maker.meta = meta;
    maker.setFeat(kind);
    maker.prePlace = glm::vec3(cell) + glm::vec3(0.5f);
    maker.place();
}

// One mouse motion over a 125 x 125 x 125 map: a ray down and across from
// inside the map. Empty, both passes run their 1600 steps; with a floor of
// Flats below, the first pass stops at it and the second finds a block.
void BM_SetPrePlace125(benchmark::State& state)
{
    MapMaker maker;
    maker.newMap(125, 125, 125);
    if (state.range(0))
        for (int x = 40; x < 80; ++x)
            for (int z = 40; z < 80; ++z)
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
BENCHMARK(BM_SetPrePlace125)->Arg(0)->Arg(1)->ArgName("floor")->Unit(benchmark::kMicrosecond);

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
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        maker.load();
    reportAllocs(state, start);
    state.counters["cells"] = cells;
}
BENCHMARK(BM_Load50x26x50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
