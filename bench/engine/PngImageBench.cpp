// Decoding speed of the pictures the game loads at start-up. Run from the
// build folder: the pictures are read from its runtime directory "run".
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/PngImage.h"

namespace {

/** Sends standard output to /dev/null for its lifetime ("Loading: " lines). */
class QuietStdout {
public:
    QuietStdout() : saved(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    int saved;
};

void decodeFile(benchmark::State& state, const std::string& path)
{
    QuietStdout quiet;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto image = decodePNG(path);
        if (!image) {
            state.SkipWithError("picture missing: run from the build folder after gendata");
            break;
        }
        bytes += image->pixels.size();
        benchmark::DoNotOptimize(image->pixels.data());
    }
    state.SetBytesProcessed(int64_t(bytes));
}

// One 128 × 128 module layer; start-up decodes forty of them.
void BM_DecodeModuleLayer(benchmark::State& state)
{
    decodeFile(state, "run/Textures/moda/4.png");
}
BENCHMARK(BM_DecodeModuleLayer);

void BM_DecodeStandBy(benchmark::State& state)
{
    decodeFile(state, "run/Textures/dne.png");
}
BENCHMARK(BM_DecodeStandBy);

} // namespace
