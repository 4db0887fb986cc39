/*
 * Owns the menus' globals and their lifetime. `setupMenus` makes the UI, registers one SDL user
 * event type with its handlers by code, and builds each screen in a fixed order; `cleanupMenus`
 * deletes the screens and nulls the widget pointers that went with them. During a load,
 * `menuProgress` sets the bar and task text at once but redraws only when `progressRedrawDue`
 * allows, timing each redraw with `menuClock`. `menuCloseWaiting` and `closeEndsLoading` peek at
 * SDL's queue without taking events, so a close made during a load still reaches the loop that
 * ends the program.
 */
#include "frontend/Menus.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "engine/Local.h"
#include "frontend/CampaignFlows.h"
#include "frontend/LobbySlots.h"
#include "frontend/MenuScreens.h"
#include "frontend/MultiFlows.h"
#include "frontend/NetFlows.h"
#include "frontend/NetGame.h"
#include "frontend/ReplayFlows.h"
#include "frontend/Settings.h"
#include "ui/Container.h"
#include "ui/KFileChooser.h"
#include "ui/Label.h"
#include "ui/MultiContainer.h"
#include "ui/ProgressBar.h"
#include "ui/UI.h"
#include "world/World.h"

UI* mainUI = nullptr;
Uint32 USER_EVENT = UINT32_MAX;
uint32_t uiTickTime = 0;

Container* mainContainer = nullptr;
Container* loadingContainer = nullptr;
Container* multiContainer = nullptr;
Container* onlineContainer = nullptr;
Container* spContainer = nullptr;
MultiContainer* spOptions = nullptr;
Container* endContainer = nullptr;
Container* gameStatContainer = nullptr;
Container* replayContainer = nullptr;
Label* outcome = nullptr;
Label* theTask = nullptr;
ProgressBar* theBar = nullptr;
KTextField* namePlace = nullptr;
KTextField* ipPlace = nullptr;
KTextField* campName = nullptr;
KDropMenu* campLoad = nullptr;
Container* campMessage = nullptr;
Container* campNewMessage = nullptr;
Label* multiMessage = nullptr;
Label* replayMessage = nullptr;
KButton* saveReplayButton = nullptr;
OnlineGroup onlineGroup;
World* preWorld = nullptr;

namespace {

// The user-event table by code: 0 the lobby's refresh, 1 and 2 the loading
// and start of a network or replay game, 3 and 4 a client's loading and
// skinning, 5 the online game list, 6 an online game joined, 8 the way back
// from a lost game host. 7 is unused.
const std::array<UserCallback, 9> kUserEvents = {
    regenEvent,        loadingEvent,      startEvent,       clientLoadingEvent, clientSkinningEvent,
    updateOnlineGames, joinedOnlineGame, nullptr,          resetMultiEvent,
};

uint32_t sdlClock()
{
    return SDL_GetTicks();
}

// Never null: `setMenuClock` puts `sdlClock` back when given null, so `menuProgress` calls it
// unchecked.
MenuClock menuClock = sdlClock;
// How long the loading screen's last redraw took, in ms.
uint32_t lastRedrawLength = 0;

// Nulls the pointer after deleting it, so a second `cleanupMenus` deletes nothing, since deleting
// null does nothing.
template <typename T>
void deleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}

} // namespace

void setupMenus(SDL_Window* window)
{
    mainUI = new UI(window);
    // SDL returns all bits set when no event types are left, the same value that stands for "not
    // registered".
    USER_EVENT = SDL_RegisterEvents(1);
    mainUI->enableUserEvent(USER_EVENT);
    mainUI->setEscapeHook(leaveReplayLoading);
    // Code 7 has no handler in the table, so it is not registered.
    for (int code = 0; code < int(kUserEvents.size()); ++code)
        if (code != 7)
            mainUI->registerUserEvent(code, kUserEvents[size_t(code)]);
    setProgressHook(menuProgress);

    menus::buildLoadingScreen();
    // The main menu comes before the replay screen, because its replay button is the argument that
    // screen's builder sets to the file chooser.
    KButton* replays = menus::buildMainMenu();
    menus::buildLanScreen();
    createLobbies();
    menus::buildOnlineScreen();
    menus::buildSinglePlayerScreen();
    setupSettings();
    menus::buildEndScreen();
    menus::buildReplayScreen(replays);
    mainUI->setMainPane(mainContainer);
}

void cleanupMenus()
{
    if (mainUI) {
        // The UI lets go of its screen before the UI and then the containers are deleted.
        mainUI->setMainPane(nullptr);
        deleteAndClear(mainUI);
    }
    setProgressHook(nullptr);
    deleteAndClear(mainContainer);
    deleteAndClear(loadingContainer);
    deleteAndClear(multiContainer);
    deleteAndClear(endContainer);
    deleteLobbies();
    deleteAndClear(onlineContainer);
    deleteAndClear(replayContainer);
    deleteAndClear(spContainer);
    deleteOpenCampaign();
    cleanupSettings();
    // The widgets went with their screens.
    spOptions = nullptr;
    gameStatContainer = nullptr;
    outcome = theTask = multiMessage = replayMessage = nullptr;
    campMessage = campNewMessage = nullptr;
    theBar = nullptr;
    namePlace = ipPlace = campName = nullptr;
    campLoad = nullptr;
    saveReplayButton = nullptr;
    // Nulls every pointer in the group at once.
    onlineGroup = {};
    USER_EVENT = UINT32_MAX;
}

void setScreen(Container* c)
{
    if (mainUI)
        mainUI->setMainPane(c);
}

void showLoadingScreen()
{
    setScreen(loadingContainer);
}

void showMainMenu()
{
    setScreen(mainContainer);
}

int runMenus()
{
    // A close asked for while loading ends the program as soon as the loop
    // is reached.
    if (!mainUI || mainUI->quitting())
        return 0;
    mainUI->run();
    return 0;
}

void setMenuClock(MenuClock clock)
{
    menuClock = clock ? clock : sdlClock;
}

void menuProgress(const std::string& task, float fraction)
{
    if (theBar)
        theBar->setProgress(fraction);
    if (theTask)
        theTask->setText(task);
    const uint32_t now = menuClock();
    // The pace follows the last redraw's length. For example, after a 100 ms redraw the wait is
    // 400 ms, so a report 300 ms later only updates the text and bar.
    if (!mainUI || !progressRedrawDue(now - uiTickTime, lastRedrawLength))
        return;
    uiTickTime = now;
    // The window keeps answering; what the player did meanwhile waits in
    // SDL's queue for whoever runs once the load returns.
    SDL_PumpEvents();
    mainUI->render();
    // The length includes the pump, so a slow event queue also widens the wait.
    lastRedrawLength = menuClock() - now;
}

bool progressRedrawDue(uint32_t elapsed, uint32_t lastLength)
{
    constexpr uint32_t kLongestWait = 1000;
    // Widening to 64 bits keeps `lastLength * 4` from overflowing. A 300 ms redraw gives 1200,
    // which is capped to 1000.
    const uint32_t wait = std::min(uint64_t(lastLength) * 4, uint64_t(kLongestWait));
    // With a last length of 0 the wait is 0, so only the 16 ms floor applies.
    return elapsed > 16 && elapsed >= wait;
}

bool menuCloseWaiting()
{
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT))
        return true;
    // With a null buffer, this first peek only counts the waiting key presses, which sizes the
    // copy below.
    const int keys = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    if (keys <= 0)
        return false;
    std::vector<SDL_Event> pressed(static_cast<size_t>(keys));
    const int seen = SDL_PeepEvents(pressed.data(), keys, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    // `seen` can be fewer than counted, or negative on error; it is clamped so only copied events
    // are read.
    return std::any_of(pressed.begin(), pressed.begin() + std::max(seen, 0),
                       [](const SDL_Event& e) { return e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0; });
}

bool closeEndsLoading()
{
    if (!mainUI)
        return false;
    SDL_PumpEvents();
    // Either the menus already took a close, or one waits in the queue.
    if (!mainUI->quitting() && !SDL_HasEvent(SDL_QUIT))
        return false;
    mainUI->exit();
    return true;
}

bool starsProgress(float fraction)
{
    updateProgress(getLocalText("FSL"), fraction);
    // False stops the backdrop's build once a close or an Escape press waits.
    return !menuCloseWaiting();
}

void triggerEvent(int code)
{
    SDL_Event e;
    // Zeroes the fields not set below, so the handler sees no leftover data.
    SDL_zero(e);
    e.type = USER_EVENT;
    e.user.code = code;
    SDL_PushEvent(&e);
}

void exitUI(void* ui)
{
    if (ui)
        static_cast<UI*>(ui)->exit();
}

void singlePlayer(void*)
{
    // Single-player always opens on its first pane.
    spOptions->setCurrentPane(0);
    setScreen(spContainer);
}

void multiPlayer(void*)
{
    setScreen(multiContainer);
}

void toReplayMenu(void* chooser)
{
    // Rescanning lists recordings saved since the last visit, and the message from a failed open
    // is cleared.
    if (chooser)
        static_cast<KFileChooser*>(chooser)->scanDir();
    if (replayMessage)
        replayMessage->setText("");
    setScreen(replayContainer);
}

void backToMain(void*)
{
    showMainMenu();
}

std::string int2str(int value)
{
    return std::to_string(value);
}
