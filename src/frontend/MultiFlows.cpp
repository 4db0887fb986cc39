#include "frontend/MultiFlows.h"

#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/NetFlows.h"
#include "frontend/NetGame.h"
#include "net/HostLobby.h"
#include "net/Service.h"
#include "frontend/ReplayFlows.h"
#include "world/World.h"

void deleteNetWorld()
{
    if (theWorld && theWorld == netWorld)
        theWorld = nullptr;
    delete netWorld;
    netWorld = nullptr;
    forgetNetStep();
}

void deletePreWorld()
{
    if (theWorld && theWorld == preWorld)
        theWorld = nullptr;
    delete preWorld;
    preWorld = nullptr;
}

void leaveNetRoles()
{
    withdrawHostedGame();
    resetHosts();
}

void resetMulti(void*)
{
    leaveNetRoles();
    const bool replay = playsReplay(netWorld);
    const bool networked = netWorld != nullptr;
    deleteNetWorld();
    deletePreWorld();
    // Every lobby lets go, the tutorial's and the replay's too: none may keep
    // pointing at a deleted world.
    detachLobbies();
    if (replay)
        backToReplayScreen();
    else if (lobbyPeer.load())
        setScreen(onlineContainer);
    else if (networked)
        multiPlayer(nullptr);
    else
        showMainMenu();
}

void lobbyServerLost()
{
    if (!netWorld) {
        multiPlayer(nullptr);
        return;
    }
    if (netStep() == NetStep::Lobby && !playsReplay(netWorld))
        resetMulti(nullptr);
}

void resetMultiEvent(SDL_Event&)
{
    // The game this loss ends was already left (the lobby server's loss, told
    // in the same pass, took the way back first): nothing is left to leave,
    // and the screen shown keeps its message.
    if (!netWorld)
        return;
    // A host gone after the game ended leaves the score screen up; its "AC"
    // leads back to the message.
    if (netStep() == NetStep::Over)
        return;
    resetMulti(nullptr);
}
