// The executable: everything lives in the game library; this hands the
// layers above the engine their start-up steps and hands over to the
// start-up sequence.
#include <SDL.h>

#include "engine/Startup.h"
#include "frontend/MenuSteps.h"
#include "hud/KeyBinding.h"

int main(int argc, char* argv[])
{
    // The key bindings take their labels from the language file.
    addStartupStep(StartupPoint::AfterCursors, readPrefs);
    // The menus, and the menu loop the program lives in.
    addMenuSteps();
    return SDL_main(argc, argv);
}
