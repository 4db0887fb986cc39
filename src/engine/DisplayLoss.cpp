#include "engine/DisplayLoss.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <SDL.h>

#include "engine/Analytic.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above. The
// file is kept out of the library's unity batches for the same reason.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// Xlib calls it on the thread whose request or read found the connection
// gone, possibly holding the display's lock: it touches neither X nor SDL.
// Xlib would exit the process if it returned.
int onDisplayLost(Display*)
{
    logLastWords(kDisplayLostLine);
    _exit(kDisplayLostStatus);
}

// The game's window, and GLX's first error code on its display (-1: no GLX).
// Set on the main thread before the handler below is installed; the handler
// only reads them.
XID watchedWindow = 0;
// GLX's errors for a drawable or a window that does not exist, counted from
// its first error code (the GLX protocol's numbers).
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadWindow = 12;
int glxErrorBase = -1;

bool saysWindowIsGone(const XErrorEvent& error)
{
    if (watchedWindow == 0 || error.resourceid != watchedWindow)
        return false;
    if (error.error_code == BadWindow || error.error_code == BadDrawable)
        return true;
    return glxErrorBase >= 0 &&
           (error.error_code == glxErrorBase + kGlxBadDrawable || error.error_code == glxErrorBase + kGlxBadWindow);
}

// Runs inside Xlib, on the thread whose request failed: it makes no request
// and ends the process without the exit handlers, whose SDL shut-down would
// hang inside Xlib (as it did when Xlib's own handler exited).
int onProtocolError(Display* display, XErrorEvent* error)
{
    if (saysWindowIsGone(*error)) {
        logLastWords(kWindowLostLine);
        _exit(kDisplayLostStatus);
    }
    // Any other error is a fault of ours: it is named, as Xlib would name it.
    char what[160];
    XGetErrorText(display, error->error_code, what, sizeof what);
    char line[320];
    std::snprintf(line, sizeof line, "X error: %s, request %d.%d on resource 0x%lx; the game ends", what,
                  int(error->request_code), int(error->minor_code), static_cast<unsigned long>(error->resourceid));
    logLastWords(line);
    _exit(kDisplayLostStatus);
}

} // namespace

void watchDisplayLoss()
{
    XSetIOErrorHandler(onDisplayLost);
}

void watchWindowLoss(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    watchedWindow = info.info.x11.window;
    int opcode = 0, firstEvent = 0, firstError = 0;
    glxErrorBase = XQueryExtension(info.info.x11.display, "GLX", &opcode, &firstEvent, &firstError) ? firstError : -1;
    XSetErrorHandler(onProtocolError);
}

std::string whyNoXDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "the game needs an X display, and DISPLAY is not set";
    Display* display = XOpenDisplay(name);
    if (!display)
        return std::string("the game needs an X display, and none answers at DISPLAY \"") + name + "\"";
    XCloseDisplay(display);
    return "";
}
