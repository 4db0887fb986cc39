// Generating a world of each type at the largest lobby size, 50 x 26 x 50
// sectors with 4 players: layout, blocks, path links, resources and
// precursors, without the terrain mesh. Counters: the sectors and the
// blocks made.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Random.h"
#include "units/BluePrint.h"
#include "units/Octree.h"
#include "world/Sector.h"
#include "world/World.h"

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

} // namespace
