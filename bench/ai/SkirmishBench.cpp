// Whole world ticks of a skirmish between four computer players: sectors,
// units, projectiles and the computer players, as the game loop runs them
// headless. The armies grow while it runs; each size is timed on its own.
#include <memory>

#include <benchmark/benchmark.h>

#include "support/AllocCount.h"
#include "support/Skirmish.h"

namespace {

// One game shared by the sizes, which run in growing order: each size steps
// the game on until it holds that many units (or its tick budget runs out),
// then times ticks there. The units counted include the neutral resources
// the world starts with. A run of fewer sizes (a filter) leaves the game to
// the end of the program, where it is let go undeleted: the statics it
// uses may be gone by then.
std::unique_ptr<Skirmish> game;
struct LetGoAtExit {
    ~LetGoAtExit() { (void)game.release(); }
} letGo;
uint32_t played = 0;

void BM_SkirmishTick(benchmark::State& state)
{
    if (!game) {
        game = std::make_unique<Skirmish>(glm::ivec3(20, 11, 20), 4, "standard", 2026, 1, 1.0e6f);
        played = 0;
    }
    World& world = game->world;
    const size_t wanted = size_t(state.range(0));
    const uint32_t budget = played + 60000;
    while (world.getUnits().size() < wanted && played < budget && !world.hasQuit()) {
        world.step(1);
        ++played;
    }
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        world.step(1);
        ++played;
    }
    reportAllocs(state, start);
    state.counters["units"] = double(world.getUnits().size());
    state.counters["tick"] = double(played);
    // The largest size is the last.
    if (wanted >= 1000)
        game.reset();
}
BENCHMARK(BM_SkirmishTick)->Arg(250)->Arg(500)->Arg(750)->Arg(1000)->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace
