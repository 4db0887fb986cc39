// Generating a world of each type at the largest lobby size, 50 x 26 x 50
// sectors with 4 players: layout, blocks, path links, resources and
// precursors, without the terrain mesh. Counters: the sectors and the
// blocks made. And the game's load of the largest custom maps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ByteStream.h"
#include "engine/Random.h"
#include "support/ProcMemory.h"
#include "units/BluePrint.h"
#include "units/Octree.h"
#include "world/Feature.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/World.h"
#include "world/WorldLimits.h"

namespace {

void BM_GenerateType(benchmark::State& state)
{
    const int type = int(state.range(0));
    const int w = 50, h = 26, d = 50;
    double blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(false);
        world->getPlayer(0)->setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
        for (int i = 1; i <= 4; ++i) {
            world->addPlayer(Player(i, "p" + std::to_string(i), false));
            world->getPlayer(i)->setPrecursor(BluePrint::makePre1(world->getPlayer(i)));
        }
        world->setSize(w, h, d);
        world->readySectors();
        theWorld = world.get();
        seedRandom(uint32_t(9 + type));
        std::streambuf* out = std::cout.rdbuf(nullptr);
        state.ResumeTiming();

        world->runGenerator(type);

        state.PauseTiming();
        std::cout.rdbuf(out);
        blocks = 0;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                for (int z = 0; z < d; ++z)
                    world->getSector(x, y, z)->getBlocks()->forEach([&](const Block&) { ++blocks; });
        theWorld = nullptr;
        world.reset();
        state.ResumeTiming();
    }
    state.counters["sectors"] = double(w * h * d);
    state.counters["blocks"] = blocks;
}
BENCHMARK(BM_GenerateType)
    ->Arg(-1)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The game's load of a custom map, as a skirmish on it starts: the file read,
// the grid sized and made, the terrain built, meshed and summed up. Args:
// the sides, and the feature kind filling the bottom layer (0 none). The
// peak resident memory the load adds, against the budget the reader holds
// the map to ("budget_MiB"). Sectors' memory is recycled, so only the first
// load of a process shows its peak: filter one argument a run.
void BM_GameLoadsCustomMap(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), d = int(state.range(2));
    const int kind = int(state.range(3));
    std::vector<uint8_t> bytes;
    {
        Map map(w, h, d);
        for (int x = 0; x < w; ++x)
            for (int z = 0; z < d; ++z)
                map.getProto()->set(x, 0, z, int2Feature(kind));
        ByteWriter out;
        map.write(out);
        bytes = out.data();
    }
    long peakKb = 0;
    uint64_t budget = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::streambuf* out = std::cout.rdbuf(nullptr);
        const long before = statusKb("VmRSS");
        resetPeak();
        state.ResumeTiming();

        auto world = std::make_unique<World>(false);
        theWorld = world.get();
        auto* map = new Map(bytes, false, "bench");
        const ProtoWorld* layout = map->getProto();
        budget = worldBytes(uint64_t(layout->width) * layout->height * layout->depth, layoutTerrainBytes(*layout));
        world->setMap(map);
        world->setSize(layout->width, layout->height, layout->depth);
        world->generate(true, 0, 0);

        state.PauseTiming();
        peakKb = statusKb("VmHWM") - before;
        if (!map->isGood() || world->getWidth() != w)
            state.SkipWithError("the map was refused");
        theWorld = nullptr;
        world.reset();
        std::cout.rdbuf(out);
        state.ResumeTiming();
    }
    state.counters["sectors"] = double(w) * h * d;
    state.counters["peak_MiB"] = double(peakKb) / 1024.0;
    state.counters["budget_MiB"] = double(budget >> 20);
}
BENCHMARK(BM_GameLoadsCustomMap)
    ->Args({70, 70, 70, 0})
    ->Args({125, 22, 125, 0})
    ->Args({50, 26, 50, kFlatform})
    ->Args({60, 20, 60, kFullStair})
    ->ArgNames({"w", "h", "d", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
