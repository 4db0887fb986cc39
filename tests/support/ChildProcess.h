#pragma once

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

#include "frontend/MenuSteps.h"
#include "support/Progress.h"

/** What a finished child process left behind. */
struct ChildResult {
    int status = -1;       // exit status, or -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false; // killed at the time or work limit
    std::string out;       // standard output
    std::string err;       // standard error
    std::string stopped;   // why a wait for its end by its work gave up and killed it
};

/** A signal sent to the child once its standard output holds a text. */
struct ChildSignal {
    std::string afterOutput;
    int number = 0;  // none
};

/**
 * A program running beside the test in a working directory, its standard
 * output and error collected. The child inherits the test's environment
 * (DISPLAY) with SDL_VIDEODRIVER=x11, SDL_AUDIODRIVER=dummy,
 * KORV_NO_MESSAGEBOX=1 and leak detection off (Mesa and dbus leak at exit);
 * `env` is applied last and overrides any of them. A child still running
 * when this is destroyed is killed.
 *
 * Its waits are bounded either by seconds of the clock or by work
 * (`walk::Work`, see support/Progress.h): the latter end when the child
 * ends, hangs, or has spent the work without getting there, whatever the
 * machine's speed.
 */
class RunningChild {
public:
    // `name` names it in reports; the program's file name by default.
    RunningChild(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                 const std::map<std::string, std::string>& env = {}, const std::string& name = "");
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // Collects output until standard output holds `text` at or after byte
    // `from`; false when the child closed its output or the time ran out first.
    bool waitForOutput(const std::string& text, int timeoutSeconds, size_t from = 0);
    // The same within an amount of work; on false, `why` (when given) tells
    // why it gave up: the child ended, hung, or spent the work.
    bool waitForOutput(const std::string& text, walk::Work limit, size_t from = 0, std::string* why = nullptr);
    // Collects output until the child ends, killing it at the time limit,
    // and reaps it. Call once.
    ChildResult finish(int timeoutSeconds);
    // The same within an amount of work: a child that hangs or spends it is
    // killed, and `stopped` of the result tells why.
    ChildResult finish(walk::Work limit);
    // Kills the child now and reaps it: what it printed until then.
    ChildResult stop();
    // Whether the child has ended; an ended child is reaped, its output read
    // to the end, and `finish` gives its result at once.
    bool ended();
    // The result so far: the output collected, the status once ended.
    const ChildResult& sofar() const { return result; }
    const std::string& out() const { return result.out; }
    const std::string& err() const { return result.err; }
    // Collects all the child has printed until now and gives the length of
    // its standard output: a wait from there sees only what comes later.
    size_t outputSoFar();
    pid_t pid() const { return child; }
    const std::string& name() const { return label; }

    // The test holds the child's main thread (stops its X server or the
    // child itself): waits count the work of its every thread, and take it
    // for hung only when none of them takes CPU and it is not stopped whole.
    void hold(bool on) { held = on; }
    bool isHeld() const { return held; }
    // A watch over a step that waits on this child, which also counts the
    // work of every other child running.
    StepWatch watch(walk::Work limit) const;
    // Why a wait on this child must give up now: it has ended, or the
    // watch's verdict; empty while the wait may go on.
    std::string giveUp(StepWatch& watch);
    // Every child started and not yet reaped, oldest first.
    static const std::vector<RunningChild*>& running();

private:
    // Reads until `done` holds, both pipes close or the clock passes
    // `deadline` (SDL milliseconds); false at the deadline.
    template <typename Done>
    bool pump(unsigned long long deadline, Done done);
    // Reads what has come, waiting up to `ms` for it.
    void collect(int ms);
    void reap(int wstatus);

    ChildResult result;
    std::string label;
    pid_t child = -1;
    int outFd = -1, errFd = -1;
    bool outOpen = false, errOpen = false;
    bool reaped = false;
    bool held = false;
};

// The last `count` lines of a program's output, each cut to a readable
// length, indented for a report.
std::string lastLines(const std::string& output, size_t count);
// "gave up: <name> ended (exit status 3)", or "(by signal 9)".
std::string endedWhy(const std::string& name, const ChildResult& r);

// A watch over a step that the test's own process works through (its
// menus, its network thread), which counts the work of its every thread and
// of every child running, and gives up when any child running hangs.
StepWatch ownWatch(walk::Work limit);

// Runs a program to its end and gives what it left: within an amount of
// work, each part (up to the signal's text, then to the end) within it
// (`stopped` of the result tells why a program that did not end by itself
// was killed); or, given seconds, within that time of the clock.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env = {},
                     walk::Work limit = walk::kStep, const ChildSignal& signal = {});
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env, int timeoutSeconds,
                     const ChildSignal& signal = {});

// The game executable itself, in a working directory. Once the main menu
// shows, the game is sent SIGTERM, which SDL turns into the window's close:
// it shuts down as a player closing it would.
inline ChildResult runGame(const std::string& cwd, const std::map<std::string, std::string>& env = {},
                           walk::Work limit = walk::kStart)
{
    return runChild(KORV_BINARY, {}, cwd, env, limit, {kMenusShown, SIGTERM});
}

// A helper program built from tests/programs/<name>.cpp.
std::string testProgram(const std::string& name);
