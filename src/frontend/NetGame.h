#pragma once

#include <SDL.h>

class World;

// A network game's way from the lobby to the game on every process: the
// local player's lobby choices shared, the ready button, and the user-event
// handlers of the loading and start sequence. Main thread only.
//
// Each handler acts only with a network world and in the step it belongs to
// (lobby, loading, loaded, running); a late, repeated or stray event does
// nothing. A new network world starts in the lobby step.

enum class NetStep { Lobby, Loading, Loaded, Running, Over };

// The step of the current network world; `Lobby` for a world not seen before.
NetStep netStep();
// Forgets the step (the network world went).
void forgetNetStep();

// The host's and the client's share of a lobby change: the host sends every
// player the lobby and redraws its own, a client sends its record (packet
// 2); false when this process is neither.
bool shareLobby();
// The host's share of a change of the lobby's players: every player is sent
// the lobby and the ready flags, and its own lobby redrawn; false when this
// process does not host.
bool sharePlayers();
// A host's world option changed in the lobby of `world`: when it is the
// network world, still in its lobby, every player is sent the lobby.
void shareWorldChoice(const World* world);
// The multiplayer lobby's "RD".
void ready(void*);

// User events 0 to 4.
void regenEvent(SDL_Event&);
void loadingEvent(SDL_Event&);
void startEvent(SDL_Event&);
void clientLoadingEvent(SDL_Event&);
void clientSkinningEvent(SDL_Event&);

// A client's loading bar: the fraction of the world's sectors received.
void sectorsReceived(float fraction);
