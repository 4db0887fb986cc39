// Many screens and the HUD ask for their texts again at every use.
#include <benchmark/benchmark.h>

#include "engine/GameOptions.h"
#include "engine/Local.h"

static void BM_GetLocalTextWithBreaks(benchmark::State& state)
{
    localOptions.clear();
    for (int i = 0; i < 200; ++i)
        localOptions.setString(std::to_string(i) + "K", "Some text of a label");
    localOptions.setString("TIP7", "Edit mode: click a module to select it<br>and change its shape, rotation or<br>contents.");
    for (auto _ : state)
        benchmark::DoNotOptimize(getLocalText("TIP7"));
    localOptions.clear();
}
BENCHMARK(BM_GetLocalTextWithBreaks);
