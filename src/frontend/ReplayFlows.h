#pragma once

class World;

// The replay screen's flows: a recording opened into the replay lobby,
// played, and a finished network game's recording kept.

// The replay screen's "WT", given its file chooser: a chosen name ending in
// ".replay" becomes the replay world (`netWorld`, not recording), checked on
// the loading screen with its progress, whose lobby part is then fed, shown
// in the replay lobby, locked. Any other name does nothing. A recording that
// cannot be played (refused by its check, or ending before its world is
// whole) opens nothing: the replay screen shows and its message line says
// so. An Escape or a window close during the check stops it and is left
// for the menu loop, on the loading screen (`leaveReplayLoading`). The
// screen Watch leads to is put on the window before Watch returns; an
// Escape pressed until then is Watch's too, and goes back to the replay
// screen.
void enterReplayLobby(void* chooser);
// The replay lobby's "BG": the replay world runs (`theWorld`), its loading
// part is fed (the size and the last sector fire the loading events, the
// end of loading the start) and the local player observes (`thisPlayer` 0).
void startReplay(void* worldSlot);
// The score screen's "SR", given the finished world: its recording is kept
// and the button reads "RS".
void saveReplay(void* world);
// Whether the world plays a recording back; after one, "AC" returns to the
// replay screen, where the game came from.
bool playsReplay(const World* world);
// Shows the replay screen with its list read again.
void backToReplayScreen();
// The menu loop's Escape: on the loading screen of a recording (its check
// or its loading), or Watch's own (pressed before the screen Watch led to
// was on the window), the recording is let go and the replay screen shows
// (true); anywhere else false, and Escape ends the program.
bool leaveReplayLoading();
