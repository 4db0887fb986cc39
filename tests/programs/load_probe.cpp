// Starts up as the game does, then starts a game from the menus as a player
// does and prints how long each phase of its load took, up to the game's
// first frame, in wall time and in the process's CPU time; then does the same
// again in the same session, and shuts down.
//
//   load_probe skirmish   the skirmish lobby's defaults (a "Platform" world
//                         of size 10) with two computer players, "BG"
//   load_probe skirmish N the same at size N (7 to 50)
//   load_probe campaign   a new campaign "Probe", a mission against the
//                         strongest enemy system beside the player's home
//
// The phases are the loading screen's texts as the load reports them; the
// phase after a step's last report runs to the next report or to the end of
// the first frame. It also prints how long one redraw of the loading screen
// takes. Settings come from "settings.ini" in the working directory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <GL/glew.h>
#include <SDL.h>

#include "engine/Random.h"
#include "engine/Startup.h"
#include "frontend/Campaign.h"
#include "frontend/CampaignFlows.h"
#include "frontend/LaunchFlows.h"
#include "frontend/Lobby.h"
#include "frontend/MenuSteps.h"
#include "frontend/Menus.h"
#include "hud/KeyBinding.h"
#include "ui/KButton.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/UI.h"
#include "world/World.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

/** The phases of one load, closed as the next begins. */
struct PhaseClock {
    Clock::time_point begin, last;
    double cpuBegin = 0, cpuLast = 0;
    std::string current;
    int redraws = 0;

    void start(const std::string& first)
    {
        begin = last = Clock::now();
        cpuBegin = cpuLast = cpuMs();
        current = first;
        redraws = 0;
    }
    void next(const std::string& name)
    {
        // Reports outside a timed load (a campaign's making) are not phases.
        if (name == current || current.empty())
            return;
        const double cpu = cpuMs();
        std::printf("phase %-24s %9.1f ms wall %9.1f ms cpu\n", current.c_str(), msSince(last), cpu - cpuLast);
        last = Clock::now();
        cpuLast = cpu;
        current = name;
    }
    void end(const char* what)
    {
        next("");
        current.clear();
        std::printf("%s: first frame %.1f ms wall, %.1f ms cpu after the start button; %d loading-screen redraws\n",
                    what, msSince(begin), cpuMs() - cpuBegin, redraws);
        std::fflush(stdout);
    }
};

PhaseClock phases;

// The loading screen's hook, as the menus set it, with the phase clock in
// front; the world being loaded is given one frame. What follows a step's
// last report, up to the next report or the first frame, is its own phase.
void timedProgress(const std::string& text, float fraction)
{
    phases.next(text);
    if (theWorld)
        theWorld->setFrameLimit(1);
    const uint32_t lastRedraw = uiTickTime;
    menuProgress(text, fraction);
    phases.redraws += uiTickTime != lastRedraw ? 1 : 0;
    if (fraction >= 1.0f)
        phases.next("after " + text);
}

// How long one redraw of the loading screen takes.
void timeLoadingScreen()
{
    showLoadingScreen();
    menuProgress("Starting", 0.5f);
    constexpr int kDraws = 10;
    const Clock::time_point t = Clock::now();
    const double cpu = cpuMs();
    for (int i = 0; i < kDraws; ++i)
        mainUI->render();
    glFinish();
    std::printf("loading screen: %.1f ms wall, %.1f ms cpu per redraw\n", msSince(t) / kDraws,
                (cpuMs() - cpu) / kDraws);
    showMainMenu();
}

void press(KButton* button)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    button->handleEvent(e);
}

int skirmishSize = 10;

void skirmishOnce(const char* what)
{
    skirmish(nullptr);
    singleLobby->getSizeSlider()->setValue(float(skirmishSize));
    press(singleLobby->getAddAIButton());
    press(singleLobby->getAddAIButton());
    mainUI->tick();
    phases.start("lobby to first report");
    press(singleLobby->getReadyButton());
    phases.end(what);
    showMainMenu();
}

void missionOnce(const char* what)
{
    // The strongest enemy beside home: the largest world a campaign's
    // start offers.
    VNode* target = nullptr;
    for (VNode* n : theCamp->getVRoot()->path)
        if (n->owner != 0 && (!target || n->cRating > target->cRating))
            target = n;
    if (!target) {
        std::printf("no enemy system beside home\n");
        return;
    }
    theCamp->select(target);
    mainUI->tick();
    std::printf("mission against strength %d: a world of %d x %d x %d sectors\n", target->cRating,
                target->cRating + 7, target->cRating + 4, target->cRating + 7);
    phases.start("lobby to first report");
    startCampMission(nullptr);
    phases.end(what);
}

bool campaignMode = false;

void loadGames()
{
    timeLoadingScreen();
    setProgressHook(timedProgress);
    // The same systems and worlds on every run.
    seedRandom(1);
    if (campaignMode) {
        campName->setText("Probe");
        newCampaign(nullptr);
        if (!theCamp) {
            std::printf("no campaign made\n");
            return;
        }
        missionOnce("mission");
        missionOnce("mission again");
    } else {
        skirmishOnce("skirmish");
        skirmishOnce("skirmish again");
    }
    setProgressHook(menuProgress);
}

} // namespace

int main(int argc, char* argv[])
{
    campaignMode = argc > 1 && std::strcmp(argv[1], "campaign") == 0;
    if (argc > 2)
        skirmishSize = std::clamp(std::atoi(argv[2]), 7, 50);
    addStartupStep(StartupPoint::AfterCursors, readPrefs);
    addMenuSteps(loadGames);
    return SDL_main(argc, argv);
}
