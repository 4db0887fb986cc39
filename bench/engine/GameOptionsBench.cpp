// Settings are read at each use, several every frame: what one read costs.
#include <benchmark/benchmark.h>

#include "engine/GameOptions.h"

static void BM_GetIntOfHundredKeys(benchmark::State& state)
{
    GameOptions options;
    for (int i = 0; i < 100; ++i)
        options.setInt("KEY_" + std::to_string(i), i);
    options.setInt("XRES", 1920);
    for (auto _ : state)
        benchmark::DoNotOptimize(options.getInt("XRES", 800));
}
BENCHMARK(BM_GetIntOfHundredKeys);

static void BM_GetFloat(benchmark::State& state)
{
    GameOptions options;
    options.setFloat("FOV", 67.f);
    for (auto _ : state)
        benchmark::DoNotOptimize(options.getFloat("FOV", 67.f));
}
BENCHMARK(BM_GetFloat);
