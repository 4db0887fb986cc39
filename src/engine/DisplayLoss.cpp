#include "engine/DisplayLoss.h"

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
XErrorHandler previousErrorHandler = nullptr;

bool saysWindowIsGone(const XErrorEvent& error)
{
    if (watchedWindow == 0 || error.resourceid != watchedWindow)
        return false;
    if (error.error_code == BadWindow || error.error_code == BadDrawable)
        return true;
    return glxErrorBase >= 0 &&
           (error.error_code == glxErrorBase + kGlxBadDrawable || error.error_code == glxErrorBase + kGlxBadWindow);
}

// Runs inside Xlib, which allows no request from here: the window's loss
// ends the process without X or SDL, anything else is Xlib's to report.
int onProtocolError(Display* display, XErrorEvent* error)
{
    if (saysWindowIsGone(*error)) {
        logLastWords(kWindowLostLine);
        _exit(kDisplayLostStatus);
    }
    if (previousErrorHandler)
        return previousErrorHandler(display, error);
    std::abort();  // Xlib always hands back a handler; not reached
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
    const XErrorHandler previous = XSetErrorHandler(onProtocolError);
    if (previous != onProtocolError)
        previousErrorHandler = previous;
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
