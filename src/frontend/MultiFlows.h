#pragma once

#include <SDL.h>

#include "net/Network.h"  // netWorld: shut-down deletes it first

// Leaves a lobby or a finished game: withdraws a game hosted online, ends
// the game's network roles, deletes the game's world, detaches the four
// lobbies and shows the screen the game came from (the online screen while
// connected to the lobby server, else the LAN screen after a network game,
// else the main menu). Called while a loading screen runs its passes (a
// handler nested in a loading sequence), it waits until that sequence
// returns: see `runDeferredReset`.
void resetMulti(void* = nullptr);
// User event 8: the connection to the game host was refused or lost.
void resetMultiEvent(SDL_Event&);
// Runs a reset that waited for a loading sequence; true when it ran (the
// network world is gone).
bool runDeferredReset();
// Deletes `netWorld` if set and clears it.
void deleteNetWorld();
