#pragma once

#include <SDL.h>

#include "net/Network.h"  // netWorld: shut-down deletes it first

// Leaves a lobby or a finished game: deletes the game's world, detaches the
// four lobbies and shows the screen the game came from (so far always the
// main menu: the network steps come with network play).
void resetMulti(void* = nullptr);
// User event 8: the connection to the game host was refused or lost.
void resetMultiEvent(SDL_Event&);
// Deletes `netWorld` if set and clears it.
void deleteNetWorld();
