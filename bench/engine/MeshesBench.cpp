// Module meshes are generated whenever a module is made, on the network
// thread too, and a structure piece regenerates its mesh on every shape
// change: what one mesh costs to build (no upload).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/BlockMeshes.h"
#include "engine/CurvedMeshes.h"
#include "engine/PlyReader.h"

static void BM_GenRCube(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(genRCube({0, 0}, {1, 1}, 4));
}
BENCHMARK(BM_GenRCube);

static void BM_GenHCubeAllOrientations(benchmark::State& state)
{
    const int8_t sides[] = {1, -1, 2, -2, 4, -4};
    for (auto _ : state)
        for (int8_t s : sides)
            for (int8_t r = 0; r < 4; ++r)
                benchmark::DoNotOptimize(genHCube(s, r, {10, 4}));
    state.SetItemsProcessed(state.iterations() * 24);
}
BENCHMARK(BM_GenHCubeAllOrientations);

static void BM_GenRing3(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(genRing3({15, 17}, 3, 4, 0.15f));
}
BENCHMARK(BM_GenRing3);

// A PLY grid of n by n vertices and (n-1)^2 quads.
static void BM_ReadPly(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(n * n) +
                       "\nelement face " + std::to_string((n - 1) * (n - 1)) + "\nend_header\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            text += std::to_string(x) + " " + std::to_string(y) + " 0 0 0 1 200 100 50\n";
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const int i = y * n + x;
            text += "4 " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                    std::to_string(i + n + 1) + " " + std::to_string(i + n) + "\n";
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(readPly(text, "grid.ply"));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadPly)->Arg(100);
