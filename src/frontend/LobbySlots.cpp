#include "frontend/LobbySlots.h"

#include "frontend/LaunchFlows.h"
#include "frontend/Lobby.h"
#include "frontend/LobbyHooks.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "frontend/NetFlows.h"
#include "frontend/NetGame.h"
#include "frontend/ReplayFlows.h"
#include "net/HostLobby.h"
#include "net/NetScreens.h"
#include "world/World.h"

namespace {

// The lobbies' buttons lead into the launch flows and the network game's
// start; a lobby change is shared on a host or client.
void hookLobbies()
{
    lobbyHooks.startSingleGame = startSingleGame;
    lobbyHooks.startTutGame = startTutGame;
    lobbyHooks.startReplay = startReplay;
    lobbyHooks.resetMulti = resetMulti;
    lobbyHooks.ready = ready;
    lobbyHooks.preWorld = [] { return preWorld; };
    lobbyHooks.netWorld = [] { return netWorld; };
    lobbyHooks.shareLobby = shareLobby;
    lobbyHooks.sharePlayers = sharePlayers;
    lobbyHooks.worldChosen = shareWorldChoice;
    lobbyHooks.mapChosen = broadcastMapName;
    lobbyHooks.maxPlayersChanged = sendHostStatus;
    // A table holds its players' addresses: it is rebuilt whenever they move.
    setPlayersChangedHook([](World& world) { refreshLobbiesOf(&world); });
}

// The lobby the host's lobby state shows in: the replay lobby while a
// recording plays back, else the multiplayer lobby.
Lobby* netLobby()
{
    return playsReplay(netWorld) ? replayLobby : multiLobby;
}

// The screens the network's packets and connection events reach.
void hookNetScreens()
{
    NetScreens& n = netScreens();
    n.triggerEvent = triggerEvent;
    n.setWST = [](int type, int size) {
        if (Lobby* lobby = netLobby())
            lobby->setWST(type, size);
    };
    n.setMapName = [](const std::string& name) {
        if (Lobby* lobby = netLobby())
            lobby->setMapName(name);
    };
    n.addLobbyChat = addLobbyChat;
    n.setDCMessage = setDCMessage;
    n.lobbyServerLost = lobbyServerLost;
    n.sectorsReceived = sectorsReceived;
    n.lobbyWorldType = getWType;
    n.lobbyWorldSize = getWSize;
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
    hookNetScreens();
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
