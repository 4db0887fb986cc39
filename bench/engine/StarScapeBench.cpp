// Building the star backdrop with its diffuse pass, at small cube-map sizes.
// Needs an X display (Xvfb); runs in the assembled runtime directory.
#include "engine/StarScape.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/GameOptions.h"
#include "engine/Random.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/BenchGL.h"

namespace {

// The context with the backdrop's programs and its point texture.
bool makeContext()
{
    return benchGLOnce([] {
        loadShaders("Shaders");
        assignTexture("point", loadPicture("Textures/point.png"));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glEnable(GL_PROGRAM_POINT_SIZE);
        return getShader("starscape") != 0;
    });
}

// Keeps the diffuse pass's per-batch lines off the benchmark's output.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved;
};

void BM_StarScapeConstruction(benchmark::State& state)
{
    if (!makeContext()) {
        state.SkipWithError("no OpenGL context (is DISPLAY set?)");
        return;
    }
    gameOptions.setInt("STAR_RES", static_cast<int>(state.range(0)));
    gameOptions.setBool("DYNAMIC_DIFF", true);
    gameOptions.setString("APACK", "");
    int stars = 0;
    for (auto _ : state) {
        seedRandom(1);
        QuietStdout quiet;
        StarScape sky;
        glFinish();
        stars = sky.getStarCount();
    }
    state.counters["stars"] = stars;
    // Point evaluations of the diffuse pass: 6 faces x (res / 2, at most
    // 32)^2 x stars.
    const double side = double(std::min<int64_t>(state.range(0) / 2, 32));
    state.counters["evals/s"] = benchmark::Counter(
        6.0 * side * side * stars,
        benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_StarScapeConstruction)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
