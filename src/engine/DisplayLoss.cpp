#include "engine/DisplayLoss.h"

#include <unistd.h>

#include "engine/Analytic.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above. The
// file is kept out of the library's unity batches for the same reason.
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

} // namespace

void watchDisplayLoss()
{
    XSetIOErrorHandler(onDisplayLost);
}
