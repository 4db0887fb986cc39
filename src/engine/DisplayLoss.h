#pragma once

// What a lost display leaves in "log.txt" and on standard error.
inline constexpr const char* kDisplayLostLine = "The display was lost; the game ends";
// The exit status then, as Xlib's own handler would give.
inline constexpr int kDisplayLostStatus = 1;

// Makes a lost connection to the X server end the process at once: the line
// above goes to "log.txt" and standard error, then the process exits with
// `kDisplayLostStatus` without running the exit handlers. SDL's shut-down
// among them would wait forever for an answer from the display that is gone.
// Called once SDL's video is up (SDL may set a handler of its own). Nothing
// the player saved is at stake: files are written only when saved, each to a
// temporary renamed over the target.
void watchDisplayLoss();
