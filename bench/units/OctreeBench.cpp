// The octree answers cell lookups for every module and block, and ray and box
// queries for picking, placing, lines of sight and terrain collision: their
// cost on a full 16-cube and on a sparse one (a design's worth of cells, 64),
// with the allocations each call makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Random.h"
#include "support/AllocCount.h"
#include "units/Block.h"
#include "units/Octree.h"

namespace {

// Full: all 4096 cells. Sparse: 64 cells drawn from the one generator.
std::unique_ptr<Octree<Block>> makeTree(bool full)
{
    auto t = std::make_unique<Octree<Block>>(4);
    if (full) {
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    t->add(Block(char(x), char(y), char(z), 1), x, y, z);
    } else {
        seedRandom(7);
        for (int i = 0; i < 64; ++i) {
            const int x = randomInt() % 16, y = randomInt() % 16, z = randomInt() % 16;
            t->add(Block(char(x), char(y), char(z), 1), x, y, z);
        }
    }
    return t;
}

void BM_Get(benchmark::State& state)
{
    auto t = makeTree(state.range(0) != 0);
    int i = 0;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t->get(i & 15, (i >> 4) & 15, (i >> 8) & 15));
        i = (i + 1) & 4095;
    }
    reportAllocs(state, start);
}

// Over cells that exist (full) or mostly do not (sparse: the first pass
// creates them, later passes overwrite).
void BM_Add(benchmark::State& state)
{
    auto t = makeTree(state.range(0) != 0);
    int i = 0;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        const int x = i & 15, y = (i >> 4) & 15, z = (i >> 8) & 15;
        t->add(Block(char(x), char(y), char(z), 2), x, y, z);
        i = (i + 1) & 4095;
    }
    reportAllocs(state, start);
}

// Rays from outside the cube through it, along a diagonal and along an axis.
void BM_RayIntersect(benchmark::State& state)
{
    auto t = makeTree(state.range(0) != 0);
    const glm::vec3 dirs[2] = {glm::normalize(glm::vec3(1, 0.7f, 0.4f)), glm::vec3(0, 0, 1)};
    int i = 0;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        const glm::vec3 pos(float(i & 15) + 0.5f, float((i >> 4) & 15) + 0.5f, -4.0f);
        benchmark::DoNotOptimize(t->rayIntersect(pos - 4.0f * dirs[i & 1], dirs[i & 1]));
        i = (i + 1) & 255;
    }
    reportAllocs(state, start);
}

// A unit-sized box at every place of the cube.
void BM_AABBIntersect(benchmark::State& state)
{
    auto t = makeTree(state.range(0) != 0);
    int i = 0;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        const glm::vec3 corner(float(i & 15) - 1.5f, float((i >> 4) & 15) - 1.5f, float((i >> 8) & 15) - 1.5f);
        benchmark::DoNotOptimize(t->AABBIntersect(corner, glm::vec3(3.0f)));
        i = (i + 1) & 4095;
    }
    reportAllocs(state, start);
}

// Every stored cell in traversal order.
void BM_ForEach(benchmark::State& state)
{
    auto t = makeTree(state.range(0) != 0);
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        int sum = 0;
        t->forEach([&](Block& b) { sum += b.type; });
        benchmark::DoNotOptimize(sum);
    }
    reportAllocs(state, start);
}

// A new tree filled with all 4096 cells.
void BM_FillFullCube(benchmark::State& state)
{
    const AllocTotals start = allocTotals();
    for (auto _ : state)
        benchmark::DoNotOptimize(makeTree(true)->get(15, 15, 15));
    reportAllocs(state, start);
}

}

BENCHMARK(BM_FillFullCube)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get)->ArgName("full")->Arg(1)->Arg(0);
BENCHMARK(BM_Add)->ArgName("full")->Arg(1)->Arg(0);
BENCHMARK(BM_RayIntersect)->ArgName("full")->Arg(1)->Arg(0);
BENCHMARK(BM_AABBIntersect)->ArgName("full")->Arg(1)->Arg(0);
BENCHMARK(BM_ForEach)->ArgName("full")->Arg(1)->Arg(0);
