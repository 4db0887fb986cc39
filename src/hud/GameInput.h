#pragma once

// True while a Shift key is held: orders queue behind the existing ones (an
// unforced clear of a unit's queue does nothing) and targeting keeps the
// waiting ability. Written by the input handlers, read by the simulation on
// the same (main) thread.
extern bool shiftMod;

// The game's input for one frame: drains the window's events; closing the
// window (or quitting) sets `quit`. Keys, pointer and camera come later.
void gameInput(bool& quit);
