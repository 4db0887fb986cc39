// The in-game chat lines drawn over a 1024 x 768 framebuffer, ended by
// glFinish: no line, the lines that fit the window, and 5,000 lines handed
// to the view (a flood). Needs an X display (Xvfb).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/AllocCount.h"
#include "support/BenchGL.h"
#include "world/World.h"

namespace {

bool chatContext()
{
    return benchGLOnce([] {
        gameOptions.setInt("XRES", 1024);
        gameOptions.setInt("YRES", 768);
        loadShaders("Shaders");
        loadTextures("Textures", gameOptions);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return getShader("hud") != 0;
    });
}

// Lines handed to the view: 0, the 27 that fit 768 rows, and a flood.
void BM_ChatRender(benchmark::State& state)
{
    if (!chatContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    World world(false);
    for (int i = 0; i < int(state.range(0)); ++i)
        world.showChat("Player " + std::to_string(i % 8) + ": line " + std::to_string(i) + " of the chat flood");

    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glViewport(0, 0, 1024, 768);

    world.renderChat(true);   // the text renderer is made at the first draw
    glFinish();
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        world.renderChat(true);   // no time passes: no line expires
        glFinish();
    }
    reportAllocs(state, start);
    state.counters["lines"] = double(world.getChatView().size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
}
BENCHMARK(BM_ChatRender)->Arg(0)->Arg(27)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
