// The lobbies as the menus use them. With the lobby class these become:
//   createLobbies: singleLobby = new Lobby(0); multiLobby = new Lobby(1);
//                  replayLobby = new Lobby(2); tutLobby = new Lobby(3);
//   deleteLobbies: delete each and set it to null;
//   detachLobbies: lobby->setWorld(nullptr) for each;
//   openLobby:     setWorld(world); updatePlayers(); setScreen(getMainPane());
//   lobbyCatchRemains: catchRemains(); lobbyWorldType: getWType().
#include "frontend/LobbySlots.h"

#include "frontend/Menus.h"

void createLobbies() {}

void deleteLobbies()
{
    singleLobby = multiLobby = replayLobby = tutLobby = nullptr;
}

void detachLobbies() {}

bool openLobby(Lobby* lobby, World*)
{
    return lobby != nullptr;
}

void lobbyCatchRemains(Lobby*) {}

int lobbyWorldType(Lobby*)
{
    return 0;
}
