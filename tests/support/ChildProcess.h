#pragma once

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

#include "frontend/MenuSteps.h"

/** What a finished child process left behind. */
struct ChildResult {
    int status = -1;       // exit status, or -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false; // killed at the time limit
    std::string out;       // standard output
    std::string err;       // standard error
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
 */
class RunningChild {
public:
    RunningChild(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                 const std::map<std::string, std::string>& env = {});
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // Collects output until standard output holds `text` at or after byte
    // `from`; false when the child closed its output or the time ran out first.
    bool waitForOutput(const std::string& text, int timeoutSeconds, size_t from = 0);
    // Collects output until the child ends, killing it at the time limit,
    // and reaps it. Call once.
    ChildResult finish(int timeoutSeconds);
    // Output collected so far.
    const std::string& out() const { return result.out; }
    // Collects all the child has printed until now and gives the length of
    // its standard output: a wait from there sees only what comes later.
    size_t outputSoFar();
    pid_t pid() const { return child; }

private:
    // Reads until `done` holds, both pipes close or the clock passes
    // `deadline` (SDL milliseconds); false at the deadline.
    template <typename Done>
    bool pump(unsigned long long deadline, Done done);

    ChildResult result;
    pid_t child = -1;
    int outFd = -1, errFd = -1;
    bool outOpen = false, errOpen = false;
    bool reaped = false;
};

// Runs a program to its end (or the time limit) and gives what it left.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env = {},
                     int timeoutSeconds = 60, const ChildSignal& signal = {});

// The game executable itself, in a working directory. Once the main menu
// shows, the game is sent SIGTERM, which SDL turns into the window's close:
// it shuts down as a player closing it would.
inline ChildResult runGame(const std::string& cwd, const std::map<std::string, std::string>& env = {},
                           int timeoutSeconds = 60)
{
    return runChild(KORV_BINARY, {}, cwd, env, timeoutSeconds, {kMenusShown, SIGTERM});
}

// A helper program built from tests/programs/<name>.cpp.
std::string testProgram(const std::string& name);
