#include "frontend/LaunchFlows.h"

#include "engine/Local.h"
#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/ScoreScreen.h"
#include "hud/PointerInput.h"
#include "ui/UI.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

// Shows the loading screen with "LDD" at once and draws it before the
// studio is built.
void showStudioLoading()
{
    uiTickTime = 0;
    showLoadingScreen();
    updateProgress(getLocalText("LDD"), 0);
    mainUI->tick();
}

// A fresh `preWorld` holding the local player 1, "player".
void newPreWorld()
{
    uiTickTime = 0;
    delete preWorld;
    preWorld = new World(false);
    preWorld->addPlayer(Player(1, "player", false));
}

// Generates the world the lobby set up, runs its game to the end and shows
// the score screen; the world stays where the lobby's flow keeps it.
void playGame(World* world, Lobby* lobby)
{
    lobbyCatchRemains(lobby);
    showLoadingScreen();
    theWorld = world;
    updateProgress("Starting", 0);
    world->generate(true, 0, lobbyWorldType(lobby));
    world->run(mainUI->getWindow());
    theWorld = nullptr;
    resetInput();
    generateScoreScreen(world);
    setScreen(endContainer);
}

} // namespace

void skirmish(void*)
{
    newPreWorld();
    openLobby(singleLobby, preWorld);
}

void startSingleGame(void* worldSlot)
{
    World* world = worldSlot ? *static_cast<World**>(worldSlot) : nullptr;
    if (world)
        playGame(world, singleLobby);
}

void runTutorial(void*)
{
    showStudioLoading();
    // The tutorial studio comes with the studio; until then the tutorial
    // goes straight to its lobby, as leaving the studio at once does.
    resetInput();

    newPreWorld();
    preWorld->addPlayer(Player(preWorld->playerCount(), "ai", false));
    Player* ai = preWorld->getPlayer(preWorld->playerCount() - 1);
    ai->startPrint = "HR Base";
    ai->precursorChoice = 0;
    ai->ready = true;
    openLobby(tutLobby, preWorld);
}

void startTutGame(void*)
{
    if (preWorld)
        playGame(preWorld, tutLobby);
}

void blueStudio(void*)
{
    // The unit studio's loop comes with the studio.
    showStudioLoading();
    resetInput();
    showMainMenu();
}

void startMapMaker(void*)
{
    // The map maker's loop comes with the map maker.
    resetInput();
    showMainMenu();
}

void testBattle(void*) {}
