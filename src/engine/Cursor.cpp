/*
 * Turns two PNG pictures into SDL colour cursors and keeps each surface beside its cursor until
 * `freeCursors` frees them. The first cursor is made current as soon as it exists.
 */
#include "engine/Cursor.h"

#include "engine/Textures.h"

SDL_Surface* cSurf1 = nullptr;
SDL_Surface* cSurf2 = nullptr;
SDL_Cursor* cursor1 = nullptr;
SDL_Cursor* cursor2 = nullptr;

namespace {

SDL_Cursor* makeCursor(const char* path, SDL_Surface*& surface)
{
    surface = loadPNGSurface(path);
    // A picture that fails to load skips cursor creation and leaves that cursor null.
    return surface ? SDL_CreateColorCursor(surface, 0, 0) : nullptr;
}

void makeCurrent(SDL_Cursor* cursor)
{
    // SDL_SetCursor(null) would only redraw the current cursor.
    if (cursor)
        SDL_SetCursor(cursor);
}

} // namespace

void loadCursors()
{
    cursor1 = makeCursor("Textures/Curse.png", cSurf1);
    makeCurrent(cursor1);
    cursor2 = makeCursor("Textures/Curse2.png", cSurf2);
}

void setCursor(int which)
{
    if (which == 0)
        makeCurrent(cursor1);
    else if (which == 1)
        makeCurrent(cursor2);
}

void freeCursors()
{
    if (cursor1)
        SDL_FreeCursor(cursor1);
    if (cSurf1)
        SDL_FreeSurface(cSurf1);
    if (cursor2)
        SDL_FreeCursor(cursor2);
    if (cSurf2)
        SDL_FreeSurface(cSurf2);
    // Clearing all four lets a second call, or a later load, find nothing left to free.
    cursor1 = cursor2 = nullptr;
    cSurf1 = cSurf2 = nullptr;
}
