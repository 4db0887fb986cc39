#pragma once

#include <cstdint>
#include <string>

#include <SDL.h>

class Container;
class KButton;
class KChatBox;
class KDropMenu;
class KTextField;
class Label;
class Lobby;
class MultiContainer;
class ProgressBar;
class UI;
class World;

// The menus: every screen is built once by `setupMenus` from "XRES" and
// "YRES" as they stand then, and deleted by `cleanupMenus`. Main thread
// only, except `triggerEvent`.

extern UI* mainUI;
// The registered SDL user event type; all bits set until `setupMenus`.
extern Uint32 USER_EVENT;
// The clock (SDL milliseconds) at the last redraw `updateProgress` made;
// flows set it to 0 so that their first report is drawn at once.
extern uint32_t uiTickTime;

extern Container* mainContainer;
extern Container* loadingContainer;
extern Container* multiContainer;
extern Container* onlineContainer;
extern Container* spContainer;
extern MultiContainer* spOptions;
extern Container* endContainer;
extern Container* gameStatContainer;
extern Container* replayContainer;
extern Label* outcome;
extern Label* theTask;
extern ProgressBar* theBar;
extern KTextField* namePlace;
extern KTextField* ipPlace;
extern KTextField* campName;
extern KDropMenu* campLoad;
// The campaign list's message: why the chosen campaign was not opened, one
// label a row.
extern Container* campMessage;
// The new-campaign page's message: why the campaign was not made, one label
// a row.
extern Container* campNewMessage;
extern Label* multiMessage;
// The replay screen's message line: why a recording was not opened.
extern Label* replayMessage;
extern KButton* saveReplayButton;

/** The online screen's widgets, which the network flows fill and read. */
struct OnlineGroup {
    KChatBox* chat = nullptr;
    KTextField* gameName = nullptr;
    KTextField* gamePass = nullptr;
    Label* message = nullptr;
    Container* onlineGames = nullptr;
};
extern OnlineGroup onlineGroup;

// The four lobbies, modes 0 to 3; null until the lobby class builds them.
extern Lobby* singleLobby;
extern Lobby* multiLobby;
extern Lobby* replayLobby;
extern Lobby* tutLobby;

// The world of a skirmish or tutorial, from the opening of its lobby until
// the player leaves the lobby or the score screen.
extern World* preWorld;

// Builds every screen on the window, registers the user event and its
// handlers and shows the main menu.
void setupMenus(SDL_Window* window);
// Detaches and deletes whatever `setupMenus` made; safe before it, after a
// partial set-up and a second time.
void cleanupMenus();

void showLoadingScreen();
void showMainMenu();
// Makes `c` the screen the menu loop shows.
void setScreen(Container* c);
// Runs the menu loop until the program is to end.
int runMenus();

// The loading screen's body of `updateProgress`: sets the task text and the
// bar at once, and redraws only when `progressRedrawDue` says so. A redraw
// draws and pumps SDL's queue, no more: no event is taken
// from the queue, so a click, a key or a close made during a load reaches
// whatever runs once the load returns, and no handler runs inside a load.
void menuProgress(const std::string& task, float fraction);
// Whether the loading screen is drawn again `elapsed` ms after its last
// redraw began, when that redraw took `lastLength` ms: after more than 16 ms,
// and no sooner than four times the last redraw's length (at most a second),
// so that drawing the progress takes at most a fifth of a load even where a
// redraw is slow (a software renderer drawing a multisampled window).
bool progressRedrawDue(uint32_t elapsed, uint32_t lastLength);
// The clock `menuProgress` reads, SDL's milliseconds unless a test gives
// another; null puts SDL's back.
using MenuClock = uint32_t (*)();
void setMenuClock(MenuClock clock);
// Whether a window close or an Escape press waits in SDL's queue (looked
// at, not taken; a held Escape's repeats are no press, as in the menu loop).
// A load the menus own checks it when the load returns and then starts
// nothing: the menu loop's next pass takes the close and ends.
bool menuCloseWaiting();
// For a load that ends in another loop (an editor, a test battle), once the
// load is done: when the window's close waits in SDL's queue (looked at, not
// taken), or the menus took a close before the press that started the load,
// the menus are told to end (`UI::exit`) and true is returned, and the load
// starts nothing. The close then ends the program through whichever loop
// takes its event. An Escape pressed during the load is the loop's (the
// studio leaves on it, a battle opens its menu).
bool closeEndsLoading();
// The star backdrop's progress through `updateProgress` ("FSL"); false once
// a close waits, which stops the backdrop's build.
bool starsProgress(float fraction);

// Queues a user event with the code; any thread may call it.
void triggerEvent(int code);

// Button callbacks.
void exitUI(void* ui);
void singlePlayer(void*);
void multiPlayer(void*);
void toReplayMenu(void* chooser);
void backToMain(void*);

// The decimal text of an integer, "-" first when negative.
std::string int2str(int value);
