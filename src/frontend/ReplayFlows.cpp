#include "frontend/ReplayFlows.h"

#include <utility>

#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "frontend/Lobby.h"
#include "frontend/LobbySlots.h"
#include "frontend/Menus.h"
#include "frontend/MultiFlows.h"
#include "net/Network.h"
#include "net/Replay.h"
#include "ui/KButton.h"
#include "ui/KFileChooser.h"
#include "ui/Label.h"
#include "ui/UI.h"
#include "world/World.h"

namespace {

// The replay screen's chooser, once a recording was opened from it.
KFileChooser* replayChooser = nullptr;

// Reports of the current check so far.
size_t checkingReports = 0;

// An Escape (or a close) had reached the program when the screen Watch led
// to was first on the window: it was pressed while Watch worked, and is
// Watch's (`leaveReplayLoading`).
bool escapeForWatch = false;

// The check of a recording on the loading screen: it stops once an Escape or
// a window close waits, which the menu loop then takes there. The queue is
// looked at on the first report and after each redraw, which took the
// window's events in.
bool checkingProgress(float fraction)
{
    const uint32_t drawn = uiTickTime;
    updateProgress(getLocalText("CRP"), fraction);
    const bool look = checkingReports++ == 0 || uiTickTime != drawn;
    return !look || !menuCloseWaiting();
}

// Watch's end: the screen it leads to (the replay lobby, or the replay
// screen saying why not) is put on the window now, and what the player
// pressed until then is looked at. The check only looks now and then, and
// the lobby's first frame can take long on a busy machine, all the while
// with the loading screen shown.
void showWatchResult()
{
    if (!mainUI)
        return;
    mainUI->render();
    escapeForWatch = menuCloseWaiting();
}

} // namespace

void enterReplayLobby(void* chooser)
{
    auto* files = static_cast<KFileChooser*>(chooser);
    if (!files || !isFileOfKind(files->getName(), FileKind::Replay))
        return;
    const std::string path = files->getPath();
    if (path.empty())
        return;
    replayChooser = files;
    // A replay world left from before goes first; no lobby may keep it.
    detachLobbies();
    deleteNetWorld();
    netWorld = new World(false);
    if (replayLobby)
        replayLobby->setWorld(netWorld);
    // The check is the loading screen's first phase, with its progress.
    setScreen(loadingContainer);
    uiTickTime = 0;
    checkingReports = 0;
    netWorld->setupReplay(true, path, checkingProgress);
    const Replay* recording = netWorld->getReplay();
    // Stopped by an Escape (or a close): the loading screen stays, and the
    // menu loop's next pass takes the key there, back to the replay screen.
    if (recording && recording->stopped())
        return;
    // One that cannot be played (refused by the check, or ending before its
    // world is whole) stays on the replay screen, which says so.
    if (!recording || !recording->good() || !recording->worldIsWhole()) {
        detachLobbies();
        deleteNetWorld();
        toReplayMenu(files);
        if (replayMessage)
            replayMessage->setText(getLocalText("RPB"));
        showWatchResult();
        return;
    }
    if (replayLobby)
        replayLobby->setJoined(true);
    openLobby(replayLobby, netWorld);
    showWatchResult();
}

void startReplay(void*)
{
    if (!netWorld)
        return;
    theWorld = netWorld;
    netWorld->loadReplay();
    thisPlayer = 0;
}

void saveReplay(void* world)
{
    auto* w = static_cast<World*>(world);
    if (!w || !w->getReplay())
        return;
    w->getReplay()->setTemp(false);
    if (saveReplayButton)
        saveReplayButton->setText(getLocalText("RS"));
}

bool playsReplay(const World* world)
{
    return world && world->getReplay() && world->getReplay()->isReadReplay();
}

bool leaveReplayLoading()
{
    if (!mainUI)
        return false;
    // Watch's Escape: its lobby goes, back to the replay screen; one that
    // refused the recording is there already.
    if (std::exchange(escapeForWatch, false)) {
        if (replayLobby && mainUI->getMainPane() == replayLobby->getMainPane())
            resetMulti(nullptr);
        return true;
    }
    if (mainUI->getMainPane() != loadingContainer || !playsReplay(netWorld))
        return false;
    resetMulti(nullptr);
    return true;
}

void backToReplayScreen()
{
    if (replayChooser)
        toReplayMenu(replayChooser);
    else
        showMainMenu();
}
