// One in-game HUD frame into a 1024 x 768 framebuffer, ended by glFinish:
// the panel and its text rows for 0, 12 and 1,000 selected units, with
// proto's command card; and the chat lines drawn over the game with no
// line, the 27 that fit the window, and 5,000 handed to the view (a flood).
// Needs an X display (Xvfb).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/FontText.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/AllocCount.h"
#include "support/BenchGL.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/World.h"
#include "world/WorldHud.h"

namespace {

bool hudContext()
{
    return benchGLOnce([] {
        gameOptions.setInt("XRES", 1024);
        gameOptions.setInt("YRES", 768);
        gameOptions.setInt("MSAA", 0);
        initRenText();
        loadShaders("Shaders");
        loadTextures("Textures", gameOptions);
        loadLocal("en");
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        return getShader("hud") != 0;
    });
}

/** A 1024 x 768 colour framebuffer, bound while it lives. */
struct Target {
    Target()
    {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glViewport(0, 0, 1024, 768);
    }
    ~Target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    GLuint fbo = 0, colour = 0;
};

void BM_HudRender(benchmark::State& state)
{
    if (!hudContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    World world(false);
    world.setSize(1, 1, 1);
    world.readySectors();
    Player red(1, "Red", false);
    red.startPrint = "HR Base";
    world.addPlayer(red);
    thisPlayer = 1;
    Player& p = *world.getPlayer(1);
    BluePrint* proto = BluePrint::makePre1(&p);
    p.setPrecursor(proto);
    for (int i = 0; i < int(state.range(0)); ++i) {
        Unit* u = proto->buildUnit(1, true);
        u->setPos(glm::vec3(2.0f + float(i % 12), 2.0f, 2.0f + float(i / 12 % 12)));
        world.placeUnit(u);
        world.getSelected().push_back(u);
    }
    world.setCC(proto);
    world.setTooltip(0, 0, "Hold Position");

    Target target;
    HudView& hud = world.getHud();
    hud.render(true);   // the widgets and the card are made at the first draw
    glFinish();
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        hud.render(true);
        glFinish();
    }
    reportAllocs(state, start);
}
BENCHMARK(BM_HudRender)->Arg(0)->Arg(12)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The lines handed to the view: 0, the 27 that fit 768 rows, a flood.
void BM_ChatRender(benchmark::State& state)
{
    if (!hudContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    World world(false);
    for (int i = 0; i < int(state.range(0)); ++i)
        world.showChat("Player " + std::to_string(i % 8) + ": line " + std::to_string(i) + " of the chat flood");
    Target target;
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
}
BENCHMARK(BM_ChatRender)->Arg(0)->Arg(27)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
