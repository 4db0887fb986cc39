// Starts up as the game does, up to the main menu, and prints how long each
// phase took and how long one pass of the main menu takes; then shuts down
// without running the menu loop. Settings come from "settings.ini" in the
// working directory as usual.
#include <chrono>
#include <cstdio>

#include "engine/Startup.h"
#include "frontend/MenuSteps.h"
#include "frontend/Menus.h"
#include "hud/KeyBinding.h"
#include "ui/UI.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point begin = Clock::now();
Clock::time_point last = begin;

double since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void phase(const char* name)
{
    std::printf("phase %-34s %8.1f ms (at %8.1f ms)\n", name, since(last), since(begin));
    last = Clock::now();
}

void timeMainMenu()
{
    mainUI->tick();
    phase("main menu, first pass");
    std::printf("main menu within %.1f ms of the start\n", since(begin));
    constexpr int kPasses = 100;
    const Clock::time_point t = Clock::now();
    for (int i = 0; i < kPasses; ++i)
        mainUI->tick();
    std::printf("main menu: %.2f ms per pass over %d passes\n", since(t) / kPasses, kPasses);
}

} // namespace

int main(int argc, char* argv[])
{
    addStartupStep(StartupPoint::AfterCursors, [] { phase("SDL, window, GL, fonts, textures, sounds"); });
    addStartupStep(StartupPoint::AfterCursors, readPrefs);
    addStartupStep(StartupPoint::AfterStaticModels, [] { phase("key bindings"); });
    addStartupStep(StartupPoint::AfterStars, [] { phase("star backdrop"); });
    addMenuSteps(timeMainMenu);
    addStartupStep(StartupPoint::AfterStaticModels, [] { phase("menus and loading screen"); });
    return SDL_main(argc, argv);
}
