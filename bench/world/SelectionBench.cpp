// Picking and box selection on a large world: the hover walk runs on every
// pointer motion and must allocate nothing ("allocs" per call); the box
// selection traces one ray per unit inside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "support/AllocCount.h"
#include "support/BenchWorld.h"

namespace {

// A 50 x 26 x 50 world with a floor and 1,000 tanks of player 1 in a 40 x 25
// block around the middle, the eye 40 blocks over it.
struct CrowdedWorld : BenchWorld {
    CrowdedWorld() : BenchWorld(50, 26, 50)
    {
        thisPlayer = 1;
        for (int i = 0; i < 1000; ++i)
            placeAt(world, *print, 1, glm::vec3(320.0f + 4.0f * float(i % 40), 2.0f, 350.0f + 4.0f * float(i / 40)));
        mainCam.pos = -eye;
    }
    ~CrowdedWorld() { mainCam.pos = glm::vec3(0.0f); }

    std::unique_ptr<BluePrint> print = tank(true);
    glm::vec3 eye{400.0f, 40.0f, 330.0f};
};

void BM_PreSelect(benchmark::State& state)
{
    CrowdedWorld cw;
    // The pointer swept over the view: pitched 0.5 to 1.3 radians down, turned
    // -0.6 to 0.6 radians about the view's axis along +z.
    std::vector<glm::vec3> dirs;
    for (int p = 0; p < 9; ++p)
        for (int y = 0; y < 13; ++y) {
            const float pitch = 0.5f + 0.1f * float(p), yaw = -0.6f + 0.1f * float(y);
            dirs.push_back(glm::vec3(std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)));
        }
    size_t i = 0, hits = 0;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        cw.world.preSelect(dirs[i++ % dirs.size()]);
        hits += cw.world.hasPreselect();
    }
    reportAllocs(state, start);
    state.counters["unitHits"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_PreSelect)->Unit(benchmark::kMicrosecond);

void BM_GroupSelect(benchmark::State& state)
{
    CrowdedWorld cw;
    // Planes wide enough to hold every unit: all of them are traced.
    const glm::vec3 down = glm::normalize(glm::vec3(0.0f, -1.0f, 0.2f));
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        cw.world.groupSelect(down, down, down, down);
    reportAllocs(state, start);
    state.counters["selected"] = double(cw.world.getSelected().size());
}
BENCHMARK(BM_GroupSelect)->Unit(benchmark::kMillisecond);

}
