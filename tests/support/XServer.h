#pragma once

#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

/**
 * An X server of the test's own: Xvfb started on the first free display it
 * finds itself (`-displayfd`, so parallel tests never race for a number),
 * without TCP, ended when this is destroyed. Programs that the test starts
 * on it (the game, a probe, xdotool) get its `env()`; the test process's own
 * SDL and DISPLAY are untouched, so such tests run beside every other.
 */
class XServer {
public:
    explicit XServer(int width = 1024, int height = 768);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when Xvfb could not be started or named no display in time.
    bool ok() const { return !display.empty(); }
    // The display name, e.g. ":3"; empty when not running.
    const std::string& name() const { return display; }
    // The environment a child on this display needs.
    std::map<std::string, std::string> env() const { return {{"DISPLAY", display}}; }

    // Ends the server now, as a dropped remote display or an ended desktop
    // session would, and waits for it to go; `ok` is false afterwards.
    void end();

    // Runs xdotool with these arguments on this display; true when it exits
    // 0. Its standard output (e.g. a window id) goes to `out` when given.
    bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const;

    // Stops the server's process and lets it go on: meanwhile every program
    // on it waits at its next request that needs the server (xdotool and a
    // capture as well).
    bool freeze();
    bool thaw();

private:
    pid_t server = -1;
    std::string display;
};
