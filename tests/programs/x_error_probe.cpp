// Opens a window with an OpenGL context as start-up does, watches for the
// window's loss, then makes one request on a window that is not the game's
// and no longer exists: a protocol error that is a fault of the program's,
// not the window's loss.
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "engine/DisplayLoss.h"

// Last: Xlib's macros would clash with names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 2;
    std::atexit(SDL_Quit);
    watchDisplayLoss();
    SDL_Window* window = SDL_CreateWindow("x error probe", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
    if (!window || !SDL_GL_CreateContext(window))
        return 5;
    watchWindowLoss(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return 3;
    Display* display = info.info.x11.display;
    const Window other = XCreateSimpleWindow(display, info.info.x11.window, 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, other);
    XMapWindow(display, other);
    XSync(display, False);
    std::printf("went on\n");
    return 0;
}
