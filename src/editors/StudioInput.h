#pragma once

#include <SDL.h>

// The unit studio's input for one frame: every pending window event, turned
// into camera motion, an edit of `theStudio` or an event for its panels. Sets
// `quit` when the window is closed or Escape is pressed over the view or
// released; never clears it. Main thread only.
void studioInput(bool& quit);

// One event of the studio's input, after the window's focus handling.
void studioEvent(SDL_Event& event, bool& quit);
