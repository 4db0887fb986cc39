// The executable: everything lives in the game library; this hands the
// layers above the engine their start-up steps and hands over to the
// start-up sequence.
#include <SDL.h>

#include "engine/Startup.h"
#include "frontend/MenuSteps.h"

int main(int argc, char* argv[])
{
    addGameSteps();
    return SDL_main(argc, argv);
}
