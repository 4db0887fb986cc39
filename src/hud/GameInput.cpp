#include "hud/GameInput.h"

#include <SDL.h>

bool shiftMod = false;

void gameInput(bool& quit)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            quit = true;
    }
}
