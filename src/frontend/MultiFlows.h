#pragma once

#include <SDL.h>

#include "net/Network.h"  // netWorld: shut-down deletes it first

// Leaves a lobby or a finished game: withdraws a game hosted online, ends
// the game's network roles, deletes the game's world, detaches the four
// lobbies and shows the screen the game came from (the online screen while
// connected to the lobby server, else the LAN screen after a network game,
// else the main menu). No loading sequence is under way then: a progress
// report runs no handler.
void resetMulti(void* = nullptr);
// Leaves the game's network roles: withdraws a game hosted online, then the
// game's peers are disconnected (a host's clients, a client's host).
void leaveNetRoles();
// User event 8: the connection to the game host was refused or lost. With
// no network game left to leave (another loss left it first) it changes
// nothing, so the screen shown keeps that loss's message.
void resetMultiEvent(SDL_Event&);
// The online lobby server was lost (its message set): a network game's
// lobby is left as by `resetMulti`, its game connections ended with it, and
// the LAN screen shows; without a game the LAN screen shows; a game loading
// or in play goes on without the server.
void lobbyServerLost();
// Delete `netWorld`, or `preWorld` (a skirmish's or the tutorial's), if set,
// and clear it; also at shut-down, whichever screen the menu loop ended on.
void deleteNetWorld();
void deletePreWorld();
