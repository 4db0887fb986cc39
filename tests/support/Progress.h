#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

/**
 * The limits of the steps of a walk through the real program, as work rather
 * than time: how much CPU time the main thread of a program may spend on a
 * step before the step gives up. A program given a thirteenth of a core gets
 * as far within a limit as one given a whole core, so a slow or busy machine
 * makes a walk slower, never red. A step ends at once when the program it
 * waits on has ended, and as soon as any program of the test has taken no
 * CPU for `kHangSeconds` (or the step's own figure) times the machine's
 * slowness: it then waits on something that does not come (hung, or
 * stopped). See `StepWatch`.
 *
 * A limit is many times the work of the longest step of its kind by the
 * sanitized program on the software renderer; only a step that fails spends
 * it.
 */
namespace walk {
// A main thread that takes no CPU for this many seconds, times the slowness
// the machine has shown (time on a core and waiting for one over time on a
// core), waits on something that does not come. With a core to itself a
// game takes CPU every frame, or within a frame's wait on the renderer's
// threads or the X server, which take seconds at most even at a thirteenth of
// a core; the probes and the lobby server look at their network every few
// milliseconds.
inline constexpr double kHangSeconds = 20;
struct Work {
    double cpuSeconds;
    double hangSeconds = kHangSeconds;
};
// From the start of the program to its main menu (the star backdrop is built).
inline constexpr Work kStart{120};
// A screen, a dialog or a change a click or a key leads to; a file written;
// the program's end.
inline constexpr Work kStep{90};
// A game loaded to its first frame, or played to its end; the map maker's
// textures read.
inline constexpr Work kLoad{240};
} // namespace walk

/** What the kernel has counted for one thread, or for every thread of a process. */
struct ThreadTimes {
    bool ok = false;        // false when the thread is gone or cannot be read
    uint64_t ranNs = 0;     // on a core
    uint64_t queuedNs = 0;  // runnable, waiting for a core
    // R running or runnable, S asleep, D in a device wait, T stopped, Z ended.
    // For a process: T when every thread is stopped, the main thread's otherwise.
    char state = 0;
};
ThreadTimes mainThreadTimes(pid_t pid);
// The sums over the threads the process has now (a thread that has ended no
// longer counts).
ThreadTimes processTimes(pid_t pid);
// "asleep", "stopped" and so on for a state letter of `ThreadTimes`.
std::string stateName(char state);

/** A program whose work a step measures. */
struct Worker {
    pid_t pid = -1;
    std::string name;
    // The test holds its main thread (its X server or the program stopped):
    // the work of its every thread counts, and it is hung only when none of
    // them takes CPU; one the test has stopped whole is never hung.
    bool held = false;
    // The test's own process, whose main thread runs the watch: the work of
    // its every thread counts, and it is never taken for hung.
    bool own = false;
};

/**
 * One step's watch over the programs of a test: the step may go on while no
 * program's main thread has spent the step's work since it began and no
 * program is hung. The busiest program counts, as a step of one program may
 * wait on another's work (a client on its host); and every program counts
 * for a hang, as a step may wait on a program it does not watch by its
 * output or screen (the test's own menus on a probe that hosts).
 *
 * A program is hung once it has taken no CPU for the step's hang figure
 * times the slowness of the machine: the larger of what the test's own main
 * thread and (once it has run a second) the program's main thread have met,
 * their time on a core and waiting for one over their time on a core. A
 * program that has ended is left to the wait on it.
 */
class StepWatch {
public:
    // `waitedOn` is the program the step waits on; `others` the test's other
    // running programs.
    StepWatch(Worker waitedOn, walk::Work limit, std::vector<Worker> others);

    // Why the step must give up now; empty while it may go on.
    std::string verdict();

private:
    struct Seen {
        Worker who;
        uint64_t start = 0;       // work when the step began
        uint64_t last = 0;        // the most work seen
        uint64_t lastRaw = 0;     // the work at the last look, as read
        uint64_t lastChange = 0;  // SDL milliseconds
    };
    static ThreadTimes times(const Worker& w);
    // Why `s` is hung; empty while it is not.
    std::string hung(const Seen& s, uint64_t now) const;

    std::vector<Seen> seen;  // the program waited on first
    walk::Work limit;
    uint64_t began = 0;  // SDL milliseconds
};
