#include "frontend/LobbySlots.h"

#include "frontend/LaunchFlows.h"
#include "frontend/Lobby.h"
#include "frontend/LobbyHooks.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"

namespace {

// The lobbies' buttons lead into the launch flows; the network fills its own
// entries (ready, replays, sharing) when it starts.
void hookLobbies()
{
    lobbyHooks.startSingleGame = startSingleGame;
    lobbyHooks.startTutGame = startTutGame;
    lobbyHooks.resetMulti = resetMulti;
    lobbyHooks.preWorld = [] { return preWorld; };
    lobbyHooks.netWorld = [] { return netWorld; };
}

template <class Each>
void forEachLobby(Each each)
{
    for (Lobby** slot : {&singleLobby, &multiLobby, &replayLobby, &tutLobby})
        each(*slot);
}

} // namespace

void createLobbies()
{
    hookLobbies();
    deleteLobbies();
    singleLobby = new Lobby(0);
    multiLobby = new Lobby(1);
    replayLobby = new Lobby(2);
    tutLobby = new Lobby(3);
}

void deleteLobbies()
{
    // Each lobby clears its own global pointer as it goes.
    forEachLobby([](Lobby*& lobby) {
        delete lobby;
        lobby = nullptr;
    });
}

void detachLobbies()
{
    forEachLobby([](Lobby* lobby) {
        if (lobby)
            lobby->setWorld(nullptr);
    });
}

bool openLobby(Lobby* lobby, World* world)
{
    if (!lobby)
        return false;
    lobby->setWorld(world);
    lobby->updatePlayers();
    setScreen(lobby->getMainPane());
    return true;
}

void lobbyCatchRemains(Lobby* lobby)
{
    if (lobby)
        lobby->catchRemains();
}

int lobbyWorldType(Lobby* lobby)
{
    return lobby ? lobby->getWType() : 0;
}
