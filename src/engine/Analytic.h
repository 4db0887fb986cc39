#pragma once

#include <ostream>

#include "engine/Breadcrumb.h"

// What the main thread (t1Point) and the network thread (t2Point) were doing;
// the crash report prints both. The main thread also writes t2Point while it
// plays a replay through the packet dispatch.
extern Breadcrumb t1Point;
extern Breadcrumb t2Point;

// The file, in the working directory, the crash report and the process's other
// last words are appended to; nothing ever truncates it. Only a regular file
// is written (or made where nothing is): a pipe or a folder of its name gets
// nothing and is never waited on.
inline constexpr const char* kLogFile = "log.txt";

// Appends `line` and a line end to "log.txt" and to standard error, with plain
// system calls only (no allocation, no lock, nothing of SDL's), for a handler
// that ends the process straight after. A file that cannot be opened loses
// its copy; standard error still gets the line.
void logLastWords(const char* line);

// Installs the crash handlers for the calling thread: 0 for the main thread,
// any other value for a network thread. Each thread calls it for itself
// before its first breadcrumb. A fatal signal (SIGSEGV, SIGILL, SIGABRT,
// SIGFPE) on such a thread appends a report to "log.txt", shows a message
// box, and ends the process with status 3. Handlers are process-wide on
// Linux, so this records the thread's name for the report and gives the
// thread an alternate signal stack (so a stack overflow is reported too).
// A fatal signal on a thread that never called it kills the process as if
// no handler existed.
void setHandler(int thread);

// The handlers of the main and the network thread: they pass the signal with
// the thread's name ("Main", "Network") to `intCrash`.
void crashHandlerOmni1(int signal);
void crashHandlerOmni2(int signal);

// Names the error of a fatal signal and reports it; any other signal does
// nothing.
void intCrash(int signal, const char* thread);

// Writes the report and ends the process with status 3; never returns. The
// report reaches "log.txt" first, written with calls safe in a signal handler
// only (no allocation, no lock), so a fault inside the allocator still leaves
// it; the message box, SDL's shut-down and the emergency clean-up follow,
// each of their steps given a few seconds, after which the process ends with
// status 3 wherever it stands. A second entry on the crashing thread (a fault
// while reporting or during the emergency clean-up) ends the process at once
// with status 3; a fault on another thread meanwhile waits for the first
// report to finish.
// The message box is skipped (its text goes to standard error) when the
// environment variable KORV_NO_MESSAGEBOX is set to anything but "" or "0":
// nobody can dismiss it on a headless display.
[[noreturn]] void crashReport(int signal, const char* error, const char* thread);

// The calling thread's return addresses, innermost first, at most 100: one
// line each, numbered from the count down to 1, then the address.
void printStack(std::ostream& out);

// What the emergency shut-down runs for "Shutting down net": the network's
// clean-up, set by the executable (the engine knows nothing above it). It
// runs only after a crash on the main thread: it joins the network threads,
// and a thread cannot join itself.
void setNetCleanup(void (*cleanup)());

// The emergency shut-down run at process exit after a report. Parts that need
// the OpenGL context or touch the menus run only when the crash was on the
// main thread; otherwise the operating system reclaims them.
void emgCleanup();
// The menus' clean-up, run by `emgCleanup` (crash on the main thread) before
// the fonts go; null until the menus set it.
void setMenuCleanup(void (*cleanup)());
