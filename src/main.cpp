// The executable: everything lives in the game library; this hands the
// layers above the engine their start-up steps and hands over to the
// start-up sequence.
#include <SDL.h>

#include "engine/Analytic.h"
#include "engine/Startup.h"
#include "frontend/MenuSteps.h"
#include "hud/KeyBinding.h"
#include "net/HostLobby.h"
#include "net/Inbox.h"
#include "net/Service.h"
#include "ui/UI.h"

int main(int argc, char* argv[])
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
    addMenuSteps();
    return SDL_main(argc, argv);
}
