#include "frontend/MenuSteps.h"

#include <cstdio>

#include <SDL.h>

#include "engine/Analytic.h"
#include "engine/Local.h"
#include "engine/Startup.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "world/World.h"

namespace {
void (*loop)() = nullptr;
}

void addMenuSteps(void (*menuLoop)())
{
    loop = menuLoop;
    addStartupStep(StartupPoint::AfterStaticModels, [] {
        setupMenus(SDL_GL_GetCurrentWindow());
        setMenuCleanup(cleanupMenus);
        showLoadingScreen();
        uiTickTime = 0;
        updateProgress(getLocalText("LDD"), 0);
    });
    setStarProgress(starsProgress);
    addStartupStep(StartupPoint::AfterStars, [] {
        // A close asked for while loading ends the program here.
        if (!mainUI || menuCloseWaiting())
            return;
        showMainMenu();
        std::printf("%s\n", kMenusShown);
        if (loop)
            loop();
        else
            runMenus();
    });
    addShutdownStep(shutdownMenus);
}

void shutdownMenus()
{
    deleteNetWorld();
    deletePreWorld();
    cleanupMenus();
    setMenuCleanup(nullptr);
}
