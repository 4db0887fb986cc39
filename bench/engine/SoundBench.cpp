// The audio callback's work: mixing 8 and 64 playing sounds into one
// 2048-byte device buffer. The sounds loop (a one-shot would run out during
// the measurement), at spread positions around the listener with a turned
// listener, so every entry takes the delayed, wrapping path.
#include <benchmark/benchmark.h>

#include "engine/Random.h"
#include "engine/Sound.h"
#include "support/AllocCount.h"

namespace {

void BM_MixBuffer(benchmark::State& state)
{
    const int sounds = int(state.range(0));
    seedRandom(11);
    std::vector<sample> library(4);
    for (sample& s : library) {
        const int frames = 22050 * 2;
        s.dlen = uint32_t(frames) * 4;
        s.data.resize(size_t(frames) * 4);
        for (size_t i = 0; i < s.data.size() / 2; ++i)
            s.data[i] = s.data[i + s.data.size() / 2] = int16_t(randomInt() - 16384);
    }
    std::list<ActiveSample> playing, finished;
    for (int i = 0; i < sounds; ++i) {
        const float x = float(randomInt() % 200 - 100), z = float(randomInt() % 200 - 100);
        playing.emplace_back(i % 4, 1.0f + float(i % 3), glm::vec3(x, 0.0f, z), i + 1);
    }
    std::vector<int16_t> out(1024);

    const AllocTotals before = allocTotals();
    for (auto _ : state) {
        mixSounds(Ears{glm::vec3(1.0f, 2.0f, 3.0f), 0.7f}, playing, finished, library, 0.5f, out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    reportAllocs(state, before);
}

} // namespace

// Times in milliseconds per buffer; the device asks for one every 23 ms.
BENCHMARK(BM_MixBuffer)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
