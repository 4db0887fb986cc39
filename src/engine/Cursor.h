#pragma once

#include <SDL.h>

// The two colour mouse cursors: cursor 0 the pointer ("Textures/Curse.png"),
// cursor 1 the targeting pointer ("Textures/Curse2.png"), hot spot at the
// picture's top-left pixel. A picture that cannot be decoded leaves its
// surface and cursor null, and the system's pointer stays in use for it.
extern SDL_Surface* cSurf1;
extern SDL_Surface* cSurf2;
extern SDL_Cursor* cursor1;
extern SDL_Cursor* cursor2;

// Makes both cursors and makes cursor 0 current. Needs SDL's video.
void loadCursors();
// 0 makes the pointer current, 1 the targeting pointer; any other number
// changes nothing.
void setCursor(int which);
// Frees both cursors and surfaces that are set, and clears them.
void freeCursors();
