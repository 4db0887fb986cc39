// Settings are read at each use, several every frame: what one read costs,
// through the accessor that checks the value against its key's range.
#include <benchmark/benchmark.h>

#include "engine/NumericSettings.h"

static void BM_IntSettingAmongHundredKeys(benchmark::State& state)
{
    GameOptions options;
    for (int i = 0; i < 100; ++i)
        options.setInt("KEY_" + std::to_string(i), i);
    options.setInt("XRES", 1920);
    for (auto _ : state)
        benchmark::DoNotOptimize(intSetting(Setting::XRes, options));
}
BENCHMARK(BM_IntSettingAmongHundredKeys);

static void BM_FloatSetting(benchmark::State& state)
{
    GameOptions options;
    options.setFloat("FOV", 67.f);
    for (auto _ : state)
        benchmark::DoNotOptimize(floatSetting(Setting::FieldOfView, options));
}
BENCHMARK(BM_FloatSetting);
