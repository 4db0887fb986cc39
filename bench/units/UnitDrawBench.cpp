// Drawing units: a thousand units of the built-in designs against as many
// bare boxes drawn one call each, building a merged mesh, and the per-frame
// render data. Needs an X display (Xvfb); Mesa's software renderer is the
// reference. Each frame ends with glFinish, so the figures include the
// rasterising.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Camera.h"
#include "engine/BlockMeshes.h"
#include "engine/GameOptions.h"
#include "engine/Model.h"
#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "support/AllocCount.h"
#include "support/BenchGL.h"
#include "units/BluePrint.h"
#include "units/OptiModel.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kUnits = 1000;

/** The drawing state a frame of the game has: programs, textures, a world of two players, a framebuffer. */
struct Scene {
    std::vector<std::unique_ptr<BluePrint>> designs;
    std::vector<std::unique_ptr<Unit>> units;
    std::unique_ptr<World> world;
    GLuint fbo = 0, colour = 0, depth = 0;
    glm::mat4 view{1.0f};

    bool ready = false;

    Scene()
    {
        if (!benchGLContext())
            return;
        loadShaders("Shaders");
        loadTextures("Textures", gameOptions);
        world = std::make_unique<World>(false);
        theWorld = world.get();
        Player p(1, "bench", false);
        p.color = glm::vec3(0.8f, 0.1f, 0.1f);
        p.color2 = glm::vec3(0.1f, 0.3f, 0.8f);
        world->addPlayer(p);

        mainCam.setProj(glm::perspective(67.0f * 0.01745328f, float(kWidth) / kHeight, 1.0f, 5000.0f));
        mainCam.view = view;
        mainCam.pos = glm::vec3(0.0f);

        for (int choice = 0; choice < 6; ++choice) {
            designs.push_back(std::make_unique<BluePrint>("Builtin " + std::to_string(choice)));
            designs.back()->read(builtinPrint(choice), nullptr);
        }
        // Rows receding from the eye, each as wide as the view at its depth.
        for (int i = 0; i < kUnits; ++i) {
            const int row = i / 40, col = i % 40;
            const float depthAway = 30.0f + 8.0f * float(row);
            const glm::vec3 at((float(col) - 19.5f) / 20.0f * 0.8f * depthAway, -0.3f * depthAway, -depthAway);
            Unit* u = designs[size_t(i) % designs.size()]->buildUnit(1, true);
            u->setPos(at);
            u->setFudge({at, glm::vec3(0.0f, 0.1f * float(i), 0.0f)});
            units.emplace_back(u);
        }

        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && getShader("unit");
    }

    // Starts a frame: the framebuffer cleared, the module textures bound.
    void begin() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        BluePrint::bindModuleTextures();
    }

    // The design of most modules.
    BluePrint& largest() const
    {
        return **std::max_element(designs.begin(), designs.end(),
                                  [](const auto& a, const auto& b) { return a->getNumBlocks() < b->getNumBlocks(); });
    }
};

// The scene, made once; null, with the benchmark skipped, without a context.
Scene* scene(benchmark::State& state)
{
    static Scene* s = new Scene();
    if (s->ready)
        return s;
    state.SkipWithError("no OpenGL context (is DISPLAY set?)");
    return nullptr;
}

void BM_DrawUnits(benchmark::State& state)
{
    Scene* s = scene(state);
    if (!s)
        return;
    const int lod = int(state.range(0));
    // The first frame builds the merged meshes.
    s->begin();
    for (auto& u : s->units)
        u->render(s->view, lod, 1);
    glFinish();
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        s->begin();
        for (auto& u : s->units)
            u->render(s->view, lod, 1);
        glFinish();
    }
    reportAllocs(state, start);
    double vertices = 0;
    for (auto& u : s->units)
        vertices += u->getModel() ? u->getModel()->getSize() : 0;
    state.counters["units"] = kUnits;
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_DrawUnits)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawBoxes(benchmark::State& state)
{
    Scene* s = scene(state);
    if (!s)
        return;
    std::unique_ptr<Model> box = genCube2(glm::vec3(1.0f), glm::vec3(0.5f, 0.5f, 0.5f));
    const GLuint program = getShader("mod");
    const GLint model = glGetUniformLocation(program, "modelMatrix");
    std::vector<glm::mat4> places;
    for (auto& u : s->units)
        places.push_back(glm::translate(glm::mat4(1.0f), u->getPos()));
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        s->begin();
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(s->view));
        for (const glm::mat4& m : places) {
            glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(m));
            box->render();
        }
        glFinish();
    }
    reportAllocs(state, start);
    state.counters["boxes"] = double(places.size());
}
BENCHMARK(BM_DrawBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildUnitMesh(benchmark::State& state)
{
    Scene* s = scene(state);
    if (!s)
        return;
    BluePrint& print = s->largest();
    std::unique_ptr<Unit> unit(print.buildUnit(1, true));
    unit->buildVAO();
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        unit->buildVAO();
        glFinish();
    }
    reportAllocs(state, start);
    state.counters["modules"] = print.getNumBlocks();
    state.counters["vertices"] = unit->getModel()->getSize();
}
BENCHMARK(BM_BuildUnitMesh)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The render data of every unit of the scene, once: the work a frame above
// level of detail 5 adds per unit.
void BM_SetData(benchmark::State& state)
{
    Scene* s = scene(state);
    if (!s)
        return;
    std::vector<std::unique_ptr<OptiModel>> meshes;
    for (auto& u : s->units) {
        meshes.push_back(std::make_unique<OptiModel>());
        for (Module* m : u->getBlocks())
            meshes.back()->addModule(m);
        meshes.back()->genVAO();
    }
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        for (size_t i = 0; i < meshes.size(); ++i)
            meshes[i]->setData(s->units[i].get(), 1);
        glFinish();
    }
    reportAllocs(state, start);
    state.counters["per unit"] =
        benchmark::Counter(double(meshes.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetData)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
