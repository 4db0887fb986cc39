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
extern Label* multiMessage;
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
// bar at once, and redraws (one menu pass, user events dispatched) only when
// more than 16 ms passed since the last redraw.
void menuProgress(const std::string& task, float fraction);
// The clock `menuProgress` reads, SDL's milliseconds unless a test gives
// another; null puts SDL's back.
using MenuClock = uint32_t (*)();
void setMenuClock(MenuClock clock);
// True while a progress report runs its menu pass: a user-event handler
// called then runs nested inside a loading sequence and may defer its work.
bool inLoadingPass();
// The star backdrop's progress through `updateProgress` ("FSL"); true while
// the menu loop has not been asked to end.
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
