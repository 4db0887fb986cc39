// battleframe: the game's drawn frame in a battle of a thousand units; a
// measuring tool, not a benchmark.
//
//   battleframe [-u units] [-f frames] [-x width] [-y height] [-a msaa]
//               [-o KEY=VALUE]... [-m 1] [-t world type] [-s width in sectors]
//               [-p picture.png]
//
// Starts up as the game does (window, shaders, textures, fonts, star
// backdrop) in the assembled runtime folder, plays a skirmish of four
// "standard" computer players on a 20 x 11 x 20 world (seed 2026, the
// skirmish benchmark's game) headless until it holds that many units, puts
// the eye over the busiest sector as the game's start view does and selects
// a dozen of the local player's units there. Then it runs whole game frames
// (`World::frame`, one tick each) and prints their wall and CPU time, and
// draws the same frame again phase by phase, each phase ended by glFinish,
// so that a software renderer's rasterising counts in the phase that asked
// for it: stars (the clear and the backdrop), terrain, units, selects,
// projectiles, effects, hud (tip box, HUD, chat, tooltip) and swap. The last
// phased frame is saved as a PNG when asked. Settings are the defaults
// (MSAA 4) but for the window's size, "MSAA" with -a and any setting with
// -o. With -m 1 the game is a campaign mission instead: a campaign made
// afresh in a copy of the runtime folder, against its strongest enemy
// system next to home; -t and -s choose the skirmish's world type and width.
//
// Needs an X display (Xvfb). For one core: taskset -c N with
// LP_NUM_THREADS=0, so that Mesa's llvmpipe rasterises on the calling thread.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>

#include "PngWrite.h"
#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Model.h"
#include "engine/Random.h"
#include "engine/Startup.h"
#include "frontend/Campaign.h"
#include "frontend/CampaignFlows.h"
#include "hud/KeyBinding.h"
#include "support/AllocCount.h"
#include "support/Skirmish.h"
#include "units/OptiModel.h"
#include "units/Unit.h"
#include "world/Effect.h"
#include "world/Sector.h"
#include "world/World.h"
#include "world/WorldDraw.h"
#include "world/WorldHud.h"

namespace {

struct Options {
    size_t units = 1000;
    int frames = 60;
    int width = 1280;
    int height = 1024;
    std::string picture;
    bool mission = false;
    int msaa = -1;  // -1: the setting's default
    std::vector<std::pair<std::string, std::string>> settings;  // -o KEY=VALUE
    int type = 1;
    glm::ivec3 size{20, 11, 20};
};
Options opts;
int status = 1;

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process (every thread, Mesa's too), in ms.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

// The centre of the sector that lists the most units.
glm::vec3 busiestSector(const World& w)
{
    size_t most = 0;
    glm::vec3 at(0.0f);
    for (int x = 0; x < w.getWidth(); ++x)
        for (int y = 0; y < w.getHeight(); ++y)
            for (int z = 0; z < w.getDepth(); ++z) {
                const Sector* s = w.getSector(x, y, z);
                if (s && s->getUnitList().size() > most) {
                    most = s->getUnitList().size();
                    at = glm::vec3(x, y, z) * 16.0f + glm::vec3(8.0f, 0.0f, 8.0f);
                }
            }
    return at;
}

// Up to a dozen of the local player's units nearest the point, selected,
// the first one's design on the command card.
void selectNear(World& w, glm::vec3 p)
{
    std::vector<std::pair<float, Unit*>> own;
    for (const auto& [id, u] : w.getUnits())
        if (u->getFaction() == thisPlayer)
            own.emplace_back(glm::distance(u->getPos(), p), u);
    std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->getUUID() < b.second->getUUID();
    });
    for (size_t i = 0; i < own.size() && i < 12; ++i)
        w.getSelected().push_back(own[i].second);
    if (!own.empty())
        w.setCC(own[0].second->getPrint());
}

// Units in front of the eye, as the unit drawing counts them.
size_t unitsInFront(const World& w)
{
    const glm::vec3 back = glm::vec3(0.0f, 0.0f, 1.0f) * glm::mat3(mainCam.getView());
    size_t n = 0;
    for (const auto& [id, u] : w.getUnits())
        n += glm::dot(back, glm::normalize(mainCam.pos + u->getPos())) <= 0.0f;
    return n;
}

void savePicture(const std::string& path)
{
    const int w = opts.width, h = opts.height;
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4), flipped(rows.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[size_t(h - 1 - y) * stride], &rows[size_t(y) * stride], stride);
    for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    if (writePNG(path, w, h, flipped, 1))
        std::printf("picture %s\n", path.c_str());
    else
        std::printf("picture %s not written\n", path.c_str());
}

// One frame's drawing in the game loop's order, without the simulation,
// each phase finished before the next starts; wall ms per phase.
enum Phase { kStars, kTerrain, kUnits, kSelects, kProjectiles, kEffects, kHud, kSwap, kPhases };
const char* const kPhaseNames[kPhases] = {"stars", "terrain", "units", "selects", "projectiles", "effects", "hud", "swap"};

void phasedFrame(World& w, SDL_Window* window, std::vector<double> (&times)[kPhases], bool picture)
{
    double start = wallMs();
    const auto lap = [&](Phase p) {
        glFinish();
        const double now = wallMs();
        times[p].push_back(now - start);
        start = now;
    };
    // The sectors in the game loop's order, x outermost.
    const auto eachSector = [&w](auto draw) {
        for (int x = 0; x < w.getWidth(); ++x)
            for (int y = 0; y < w.getHeight(); ++y)
                for (int z = 0; z < w.getDepth(); ++z)
                    draw(*w.getSector(x, y, z));
    };
    mainCam.tick(0);
    const glm::mat4 view = mainCam.getView();
    beginScene(view);
    lap(kStars);
    w.renderTerrain(view);
    lap(kTerrain);
    eachSector([&view](Sector& s) { s.render(view, 0); });
    lap(kUnits);
    w.renderSelects(view);
    lap(kSelects);
    eachSector([&view](Sector& s) { s.renderProj(view); });
    lap(kProjectiles);
    for (Effect* e : w.getEffects())
        e->render(view);
    lap(kEffects);
    w.renderTipBox();
    w.getHud().render(true);
    w.renderChat(true);
    w.renderTooltip();
    lap(kHud);
    if (picture)
        savePicture(opts.picture);
    SDL_GL_SwapWindow(window);
    lap(kSwap);
}

void measure(World& w)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    uint32_t played = 0;
    const double grow = wallMs();
    while (w.getUnits().size() < opts.units && played < 60000 && !w.hasQuit()) {
        w.step(1);
        ++played;
    }
    std::printf("game: %zu units after %u ticks (%.1f s headless), %zu effects\n", w.getUnits().size(), played,
                (wallMs() - grow) / 1000.0, w.getEffects().size());

    w.readyCamera();
    const glm::vec3 busy = busiestSector(w);
    eyeOver(busy);
    mainCam.updateView();
    selectNear(w, busy);
    w.setRunning(true);
    std::printf("view: eye over (%.0f, %.0f, %.0f), %zu units in front, %zu selected, window %d x %d\n", busy.x,
                busy.y, busy.z, unitsInFront(w), w.getSelected().size(), opts.width, opts.height);

    // Every unit's mesh is built in the first frames.
    for (int i = 0; i < 3; ++i)
        w.frame(window, 1);
    size_t unitVertices = 0;
    for (const auto& [id, u] : w.getUnits())
        if (const OptiModel* m = u->getModel())
            unitVertices += size_t(m->getSize());
    const Model* terrain = w.getTerrainModel();
    std::printf("geometry: terrain %d indices over %d vertices, units %zu vertices\n",
                terrain ? terrain->getElementSize() : 0, terrain ? terrain->getPrimNum() : 0, unitVertices);

    std::vector<double> wall, cpu;
    const AllocTotals allocStart = allocTotals();
    for (int i = 0; i < opts.frames && !w.hasQuit(); ++i) {
        const double t0 = wallMs(), c0 = cpuMs();
        w.frame(window, 1);
        wall.push_back(wallMs() - t0);
        cpu.push_back(cpuMs() - c0);
    }
    const uint64_t allocs = allocTotals().calls - allocStart.calls;
    std::printf("frame (World::frame, 1 tick): wall median %.2f ms mean %.2f ms, cpu median %.2f ms mean %.2f ms, "
                "%.0f allocations a frame, over %zu frames\n",
                median(wall), mean(wall), median(cpu), mean(cpu),
                wall.empty() ? 0.0 : double(allocs) / double(wall.size()), wall.size());

    std::vector<double> times[kPhases];
    for (int i = 0; i < opts.frames; ++i)
        phasedFrame(w, window, times, i + 1 == opts.frames && !opts.picture.empty());
    double total = 0;
    std::printf("phases (drawing only, each ended by glFinish), median ms:");
    for (int p = 0; p < kPhases; ++p) {
        const double m = median(times[p]);
        total += m;
        std::printf(" %s %.2f", kPhaseNames[p], m);
    }
    std::printf(" | sum %.2f\n", total);
    w.getSelected().clear();
    status = 0;
}

void runBattle()
{
    Skirmish game(opts.size, 4, "standard", 2026, opts.type, 1.0e6f);
    measure(game.world);
}

// A campaign made afresh in a copy of the runtime folder, and the mission
// against the first enemy system that borders home, as its screen starts it.
void runMission()
{
    TempDir dir;
    dir.copyData({"Blueprints", "Campaigns", "Fonts", "Locals", "Maps", "Packs", "Shaders", "Sounds", "Textures", "ai"});
    ScopedCwd cwd(dir.path());
    findInstalledAIs();
    // The first galaxy from seed 2026 on whose home borders an enemy system;
    // the strongest such neighbour is attacked.
    Campaign c("Probe");
    VNode* target = nullptr;
    for (uint32_t seed = 2026; seed < 2046 && !target; ++seed) {
        seedRandom(seed);
        c.makeNewVMap();
        for (VNode* n : c.getVRoot()->path)
            if (n->owner != 0 && (!target || n->cRating > target->cRating))
                target = n;
    }
    if (!target) {
        std::printf("mission: home borders no enemy system\n");
        return;
    }
    if (!c.makeFiles()) {
        std::printf("mission: the campaign was not made\n");
        return;
    }
    std::unique_ptr<World> world = mission::makeWorld(c, *target);
    const int type = mission::worldType(target->cRating);
    world->generate(true, 0, type);
    std::printf("mission: strength %d, world type %d, %d x %d x %d\n", target->cRating, type, world->getWidth(),
                world->getHeight(), world->getDepth());
    measure(*world);
    theWorld = nullptr;
    installedAIs.clear();
}

bool parse(int argc, char* argv[])
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "-u")
            opts.units = size_t(std::max(1, std::atoi(value.c_str())));
        else if (flag == "-f")
            opts.frames = std::max(1, std::atoi(value.c_str()));
        else if (flag == "-x")
            opts.width = std::max(64, std::atoi(value.c_str()));
        else if (flag == "-y")
            opts.height = std::max(64, std::atoi(value.c_str()));
        else if (flag == "-a")
            opts.msaa = std::atoi(value.c_str());
        else if (flag == "-o" && value.find('=') != std::string::npos)
            opts.settings.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
        else if (flag == "-m")
            opts.mission = value == "1";
        else if (flag == "-t")
            opts.type = std::atoi(value.c_str());
        else if (flag == "-s")
            opts.size = glm::ivec3(std::atoi(value.c_str()), std::atoi(value.c_str()) * 11 / 20, std::atoi(value.c_str()));
        else if (flag == "-p")
            opts.picture = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!parse(argc, argv)) {
        std::fprintf(stderr, "usage: battleframe [-u units] [-f frames] [-x width] [-y height] [-a msaa] [-o KEY=VALUE] "
                             "[-m 1] [-t type] [-s sectors] [-p picture.png]\n");
        return 2;
    }
    if (!opts.picture.empty() && opts.picture[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here))
            opts.picture = std::string(here) + "/" + opts.picture;
    }
    if (chdir(KORV_RUNDIR) != 0) {
        std::fprintf(stderr, "battleframe: no runtime folder %s\n", KORV_RUNDIR);
        return 1;
    }
    // Windowed at the asked size; every other setting at its default.
    gameOptions.setInt("FULLSCREEN", 2);
    gameOptions.setInt("X_RES", opts.width);
    gameOptions.setInt("Y_RES", opts.height);
    if (opts.msaa >= 0)
        gameOptions.setInt("MSAA", opts.msaa);
    for (const auto& [key, value] : opts.settings)
        gameOptions.setString(key, value);
    addStartupStep(StartupPoint::AfterCursors, readPrefs);
    // The star backdrop is drawn from the game's generator, which start-up
    // seeds from the clock: a fixed seed makes every run's picture the same.
    addStartupStep(StartupPoint::AfterStaticModels, [] { seedRandom(2026); });
    addStartupStep(StartupPoint::AfterStars, opts.mission ? runMission : runBattle);
    const int result = SDL_main(argc, argv);
    return result != 0 ? result : status;
}
