#pragma once

#include <cstdint>
#include <string>

#include <SDL.h>

class KChatBox;

// The ways into and out of a network game's lobby: hosting and joining on the
// local network, the online screen with its game list and chat, hosting and
// joining through the online lobby server. Button callbacks and user-event
// handlers of the menu loop; main thread only.

// The LAN screen's "HLAN": the local-network server on "HOST_PORT" (default
// 21405), a network world with the local player 1, the lobby as host. When
// the server cannot be made the LAN screen stays, its message line naming
// the port.
void hostGame(void*);
// The LAN screen's "JLAN": connects to the typed address (up to 6 s); a
// network world and the lobby as client, else "DC0" on the screen.
void joinGame(void*);
// The LAN screen's "OM": refuses a player name that is empty or longer
// than `kMaxPlayerName` bytes ("NMB" on the message lines); connects to the
// online lobby server ("LOBBY_HOST", "LOBBY_PORT") unless connected, then
// the online screen with its chat and list emptied; else "DC1".
void onlineMultiPlayer(void*);
// The online screen's "Host Game": the one ENet host also serves, a network
// world, the status to the lobby server, the lobby as host.
void hostOnlineGame(void*);
// A list row's "Join": its argument is the game id; a game no longer listed
// does nothing.
void joinOnlineGame(void* gameId);
// User event 5 (and directly): rebuilds the online game list in game id order.
void updateOnlineGames(SDL_Event&);
void updateOnlineGames();
// User event 6: a game host connected while on the online screen.
void joinedOnlineGame(SDL_Event&);
// The online chat box's send: the typed line in packets of 255 bytes.
void sendOnlineChat(KChatBox* chat, void*);
// A line for the online chat box.
void addLobbyChat(const std::string& text);
// The online screen's "BK": withdraws a hosted game, leaves the lobby server
// once its packets are out, shows the main menu.
void resetOnline(void*);

// The online screen's fields: the game's name, the password's hash.
std::string getGameName();
uint16_t getGamePass();
// Shows the text on the LAN and the online screens' message lines. Opening a
// network game's lobby empties them, so after a game they hold only a
// reason that game ended with.
void setDCMessage(const std::string& text);
// The multiplayer lobby's world type and size, and the host's choices shown;
// nothing before that lobby exists.
int getWType();
int getWSize();
void setWST(int type, int size);
void setMapName(const std::string& name);

// Leaves the lobby server with the data: no packet of it is applied after
// this, and its loss shows nothing. `later`: once queued packets are out.
void leaveLobbyServer(uint32_t data, bool later);
