#include "frontend/LaunchFlows.h"

#include <memory>

#include "editors/MapMaker.h"
#include "editors/Studio.h"
#include "engine/Camera.h"
#include "engine/Local.h"
#include "engine/Textures.h"
#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/ScoreScreen.h"
#include "hud/PointerInput.h"
#include "hud/Tutorial.h"
#include "ui/UI.h"
#include "units/Player.h"
#include "world/World.h"

namespace {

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
    // A close made while loading is the menus': they end instead.
    if (menuCloseWaiting()) {
        theWorld = nullptr;
        return;
    }
    world->run(mainUI->getWindow());
    theWorld = nullptr;
    resetInput();
    generateScoreScreen(world);
    setScreen(endContainer);
}

} // namespace

void showEditorLoading()
{
    // The report draws the screen at once (its clock was set back); like
    // every progress report it takes no event: a close made while an editor
    // loads waits for the end of its load.
    uiTickTime = 0;
    showLoadingScreen();
    updateProgress(getLocalText("LDD"), 0);
}

bool runStudio(Studio& studio)
{
    studio.showPanels();
    if (closeEndsLoading())
        return false;
    theStudio = &studio;
    studio.run(mainUI->getWindow());
    theStudio = nullptr;
    resetInput();
    return true;
}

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
    // The studio pages through the tutorial's first part; the tutorial
    // world takes it over and deletes it with itself.
    auto tutorial = std::make_unique<Tutorial>();
    showEditorLoading();
    Studio studio;
    studio.activateTutor(tutorial.get());
    if (!runStudio(studio))
        return;

    newPreWorld();
    preWorld->addPlayer(Player(preWorld->playerCount(), "ai", false));
    Player* ai = preWorld->getPlayer(preWorld->playerCount() - 1);
    ai->startPrint = "HR Base";
    ai->precursorChoice = 0;
    ai->ready = true;
    preWorld->setTutorial(tutorial.release());
    openLobby(tutLobby, preWorld);
}

void startTutGame(void*)
{
    if (preWorld)
        playGame(preWorld, tutLobby);
}

void blueStudio(void*)
{
    showEditorLoading();
    Studio studio;
    runStudio(studio);
    showMainMenu();
}

void startMapMaker(void*)
{
    // The terrain's textures, which its first frame would read while the
    // main menu stood as it was, are read here, the loading screen showing
    // how far.
    showEditorLoading();
    loadPendingTextures([](float fraction) {
        updateProgress(getLocalText("LDD"), fraction);
        return true;
    });
    if (closeEndsLoading())
        return;
    MapMaker maker;
    theMaker = &maker;
    maker.run(mainUI->getWindow());
    theMaker = nullptr;
    resetInput();
    showMainMenu();
}

void testBattle(void* studioArg)
{
    auto* studio = static_cast<Studio*>(studioArg);
    if (!studio)
        return;
    World world(false);
    theWorld = &world;
    world.setSize(5, 3, 5);
    world.addPlayer(Player(1, "Test", false));
    // The test world places a unit of the player's precursor: the design
    // being edited, which stays the studio's.
    Player* tester = world.getPlayer(1);
    tester->lendPrecursor(studio->getPrint());
    world.getPlayer(0)->color2 = glm::vec3(0.5f);
    showLoadingScreen();
    updateProgress("Starting", 0);
    mainCam.pos = glm::vec3(-40, -16, -32);
    mainCam.angle = glm::vec3(0.95f, -3.1415f, 0);
    world.generate(true, 0, -1);
    // The studio takes the close and ends, and the menus after it.
    if (!closeEndsLoading())
        world.run(mainUI->getWindow());
    theWorld = nullptr;
    // The battle's presses were the battle's: the studio hears none of their
    // releases (that of the in-game menu's "QT" among them).
    forgetPresses();
    // A player deletes its precursor with itself; this one is only lent.
    tester->setPrecursor(nullptr);
    // Back at the studio's view; the studio loop keeps the mouse as it needs it.
    mainCam.pos = glm::vec3(-16, -8, -8);
    mainCam.angle = glm::vec3(0.95f, -1.5705f, 0);
}
