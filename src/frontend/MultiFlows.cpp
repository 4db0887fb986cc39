#include "frontend/MultiFlows.h"

#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/ReplayFlows.h"
#include "world/World.h"

void deleteNetWorld()
{
    delete netWorld;
    netWorld = nullptr;
}

void resetMulti(void*)
{
    // Network play adds its steps here: the withdrawal status to the lobby
    // server, the end of the host roles, and the choice of the online or LAN
    // screen when a network world existed.
    const bool replay = playsReplay(netWorld);
    deleteNetWorld();
    delete preWorld;
    preWorld = nullptr;
    // Every lobby lets go, the tutorial's and the replay's too: none may keep
    // pointing at a deleted world.
    detachLobbies();
    if (replay)
        backToReplayScreen();
    else
        showMainMenu();
}

void resetMultiEvent(SDL_Event&)
{
    resetMulti(nullptr);
}
