#pragma once

#include <string>

/*
 * The host's side of the lobby: every player's lobby kept the same, and the
 * decisions when all load and when the game starts. Main thread only, on
 * `netWorld`; each does nothing without one.
 *
 * The host is in the lobby (`World::hostPhase` 0) until `testPreready`
 * succeeds, loading (1) until `testPostready` succeeds, then started (2).
 */

// Sends each remote player the lobby with its own index and records the
// host's view (index 1) into the replay.
void broadcastLobby();
// Broadcasts every player's ready flag (packet 4).
void broadcastReadies();
// Broadcasts one player's ready flag (packet 4): a Ready press changes that
// flag alone, so a press costs one packet to each player, not a lobby's worth.
void broadcastReady(int pid);
// The lobby's players changed (a join, a leave, a kick, a computer player
// added or removed): every remote player is sent the lobby, then every
// player's ready flag, so each row and its mark stand where the host's do.
// Nothing once loading has begun.
void broadcastPlayers();
// When every human player is ready: clears the flags, orders all to load
// (packet 16) and fires the host's loading event. True when it did.
bool testPreready();
// When every human player has loaded: starts the game (packet 5 (2, 2) and
// the start event). True when it did.
bool testPostready();
// Sends the online lobby server the host's status (packet 19); only an
// online host with a network world does.
void sendHostStatus();
// Tells the online lobby server the host's game is gone (19 named "dead");
// only an online host does.
void withdrawHostedGame();
// A host announces the map it chose in the lobby (packet 21).
void broadcastMapName(const std::string& name);

// Points the host's receiving side (`hostLobbyHooks`) at the handlers here:
// each checks the phase and the values a client sent and drops the rest
// with a line on standard error. Called once at start-up.
//
// No two players of a lobby have the same name (`Player::sameName`: case
// and the blanks around it aside), so that "/kick" names one: a join takes
// its name made plain, and one another player has (the host and the
// computer players too) with the first free number after it, " 2", " 3",
// ..., the joiner told so in the chat ("NMT"); a lobby record renaming its
// player to another's name is refused whole, its sender sent the lobby as
// the host holds it. A record carrying the player's own name is never
// refused for it: should another have that name too, the rest is taken and
// the name stays.
void installHostLobby();
