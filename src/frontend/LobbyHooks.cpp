#include "frontend/LobbyHooks.h"

#include "frontend/Lobby.h"

LobbyHooks lobbyHooks;

void informOthers()
{
    if (lobbyHooks.shareLobby && lobbyHooks.shareLobby())
        return;
    if (singleLobby)
        singleLobby->updatePlayers();
}
