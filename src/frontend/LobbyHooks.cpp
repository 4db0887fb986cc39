#include "frontend/LobbyHooks.h"

#include "frontend/Lobby.h"

LobbyHooks lobbyHooks;

void informOthers()
{
    if (lobbyHooks.shareLobby && lobbyHooks.shareLobby())
        return;
    // A skirmish, the tutorial or a replay: whichever lobby shows the world.
    refreshLobbiesOf(nullptr);
}
