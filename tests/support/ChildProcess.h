#pragma once

#include <map>
#include <string>
#include <vector>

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
 * Runs a program in a working directory with extra environment variables and
 * a time limit, collecting its output. The child inherits the test's
 * environment (DISPLAY) with SDL_VIDEODRIVER=x11, SDL_AUDIODRIVER=dummy,
 * KORV_NO_MESSAGEBOX=1 and leak detection off (Mesa and dbus leak at exit);
 * `env` is applied last and overrides any of them.
 */
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env = {},
                     int timeoutSeconds = 60, const ChildSignal& signal = {});

// The game executable itself, in a working directory.
inline ChildResult runGame(const std::string& cwd, const std::map<std::string, std::string>& env = {},
                           int timeoutSeconds = 60)
{
    return runChild(KORV_BINARY, {}, cwd, env, timeoutSeconds);
}

// A helper program built from tests/programs/<name>.cpp.
std::string testProgram(const std::string& name);
