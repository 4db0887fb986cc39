#pragma once

#include <string>

struct SDL_Window;

// What a lost display leaves in "log.txt" and on standard error.
inline constexpr const char* kDisplayLostLine = "The display was lost; the game ends";
// What a game window destroyed by another program leaves there.
inline constexpr const char* kWindowLostLine = "The game's window was destroyed by another program; the game ends";
// The exit status for both (and for our own protocol errors), as Xlib's own
// handlers would give.
inline constexpr int kDisplayLostStatus = 1;

// Makes a lost connection to the X server end the process at once: the line
// above goes to "log.txt" and standard error, then the process exits with
// `kDisplayLostStatus` without running the exit handlers. SDL's shut-down
// among them would wait forever for an answer from the display that is gone.
// Called once SDL's video is up (SDL may set a handler of its own). Nothing
// the player saved is at stake: files are written only when saved, each to a
// temporary renamed over the target.
void watchDisplayLoss();

// Makes the protocol errors that say `window` no longer exists (a bad window
// or drawable naming it, in the core protocol or in GLX's) end the process
// the same way, with `kWindowLostLine`. Every other protocol error is a
// fault of ours: one line names it ("X error: " with Xlib's text for it,
// the request and the resource) and the process ends the same way, with the
// same status as Xlib's own handler gave. Left to Xlib, whose handler exits
// through the exit handlers, SDL's shut-down hung inside Xlib (and, on a
// window that was gone, failed an assertion and wrote a crash report
// first). Called once the window and its context exist.
void watchWindowLoss(SDL_Window* window);

// Empty when an X display can be opened where DISPLAY points; otherwise why
// not, in a few words for the player ("the game needs an X display, and
// ..."). It opens a connection of its own and closes it again.
std::string whyNoXDisplay();
