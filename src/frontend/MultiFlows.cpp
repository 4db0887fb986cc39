#include "frontend/MultiFlows.h"

#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/NetFlows.h"
#include "frontend/NetGame.h"
#include "net/HostLobby.h"
#include "net/Service.h"
#include "frontend/ReplayFlows.h"
#include "world/World.h"

namespace {

// A reset asked for while a loading sequence generated a world.
bool resetWaiting = false;

} // namespace

void deleteNetWorld()
{
    if (theWorld && theWorld == netWorld)
        theWorld = nullptr;
    delete netWorld;
    netWorld = nullptr;
    forgetNetStep();
}

void resetMulti(void*)
{
    // A world under generation must not go: the loading sequence runs the
    // reset when it returns.
    if (inLoadingPass()) {
        resetWaiting = true;
        return;
    }
    resetWaiting = false;
    withdrawHostedGame();
    resetHosts();
    const bool replay = playsReplay(netWorld);
    const bool networked = netWorld != nullptr;
    deleteNetWorld();
    delete preWorld;
    preWorld = nullptr;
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

void resetMultiEvent(SDL_Event&)
{
    // Only a network game's loading waits for it; a stray one met while a
    // single-player world loads is dropped.
    if (inLoadingPass() && !netWorld)
        return;
    // A host gone after the game ended leaves the score screen up; its "AC"
    // leads back to the message.
    if (netWorld && netStep() == NetStep::Over)
        return;
    resetMulti(nullptr);
}

bool runDeferredReset()
{
    if (!resetWaiting || inLoadingPass())
        return false;
    resetMulti(nullptr);
    return true;
}
