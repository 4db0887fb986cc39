#include "frontend/MenuSteps.h"

#include <cstdio>

#include <SDL.h>

#include "engine/Analytic.h"
#include "engine/Local.h"
#include "engine/Startup.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "hud/KeyBinding.h"
#include "net/HostLobby.h"
#include "net/Inbox.h"
#include "net/Service.h"
#include "ui/UI.h"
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

void addGameSteps(void (*menuLoop)())
{
    // The network host and its thread come before SDL itself; they end after
    // the menus at shut-down (the step added first runs last).
    setupENet();
    addShutdownStep(cleanupENet);
    setNetCleanup(cleanupENet);
    // A host's handling of its clients' lobby packets.
    installHostLobby();
    // Every menu pass applies what the network thread decoded.
    UI::setDrainHook(drainInbox);
    // The key bindings take their labels from the language file.
    addStartupStep(StartupPoint::AfterCursors, readPrefs);
    // The menus, and the menu loop the program lives in.
    addMenuSteps(menuLoop);
}
