#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/Progress.h"
#include "support/TempDir.h"
#include "support/XServer.h"

/** One screenshot of the game's window: RGB rows, top first. */
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, no padding
    glm::ivec3 at(int x, int y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels within [x0, x1) by [y0, y1) that differ from `other` by more
    // than a small tolerance on any channel; every pixel of a frame of
    // another size counts.
    int differing(const Frame& other, int x0, int y0, int x1, int y1) const;
    // Pixels within the rectangle that are not black.
    int lit(int x0, int y0, int x1, int y1) const;
    // Pixels within the rectangle with a channel above 32: a widget's edge
    // band counts, the faint nebulae of the star backdrop behind it do not.
    int bright(int x0, int y0, int x1, int y1) const;
};

/**
 * The real game driven as a player would: a fresh runtime folder (a copy of
 * the assembled one with its own "settings.ini", windowed at the given size),
 * an X server of its own, the game started by `runGame`'s program, its
 * window found by title; pointer clicks at window points, key presses and
 * typing through xdotool; the window's pixels read straight from the X
 * server, screenshots saved from them into the test output folder.
 *
 * Every wait is bounded by the game's work, not by the clock (`walk::Work`,
 * support/Progress.h), and ends at once when the game ends. A wait that
 * gives up keeps what the test's games showed and printed under
 * "failures/<suite>.<test>/<run>" of the test output folder, and says why,
 * what the screen showed and the games' last lines; so does a test that
 * fails otherwise, as its games go.
 */
class GameDriver {
public:
    // `settings` lines come after the windowed size and the quick star
    // backdrop, so they override them. `name` names the game in reports and
    // kept files ("host", "client").
    explicit GameDriver(const std::string& settings = "", int width = 800, int height = 600,
                        const std::string& name = "game");
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    const TempDir& folder() const { return dir; }
    const XServer& display() const { return x; }
    const std::string& name() const { return label; }

    // Starts the game and waits for its window. After `finish` it starts the
    // game again in the same folder.
    testing::AssertionResult start(walk::Work limit = walk::kStart);
    // Moves the pointer to the window point (pixels from the top left) and
    // clicks the left button there.
    bool click(glm::vec2 point);
    // Presses a mouse button (1 left, 3 right) at `from`, moves the pointer
    // to `to` in `steps` equal motions and releases it there.
    bool drag(glm::vec2 from, glm::vec2 to, int button, int steps);
    // Moves the pointer to the window point and presses the button there,
    // holding it; `release` lets it go wherever the pointer is then.
    bool press(glm::vec2 point, int button = 1);
    bool release(int button = 1);
    // Presses one key by its X keysym name ("Escape", "Return").
    bool key(const std::string& keysym);
    // Types the text into the window.
    bool type(const std::string& text);
    // Stops the game's process (and waits until it is stopped: the window
    // then shows the last frame it swapped in) and lets it go on: clicks and
    // keys made meanwhile wait in its queue, and it takes them all at its
    // next look, in order, however fast the machine.
    testing::AssertionResult freeze();
    bool thaw();
    // Stops the game's X server and waits until the game's main thread rests
    // on it (in the next frame's drawing at the latest): the network thread
    // goes on taking what arrives, the menu loop applies none of it until
    // `releaseScreen`, and then all of it in one pass. Nothing may capture,
    // click or type on this game meanwhile.
    testing::AssertionResult holdScreen();
    bool releaseScreen();

    // The pointer is drawn over the window: false while the game has it
    // hidden for free look (or the cursor cannot be read).
    bool pointerShown() const;

    // The window as it is now; empty when it could not be captured.
    Frame capture() const;
    // Captures until `ready` holds; the last frame taken goes to `last`.
    // `what` names what it waits for in the report of a wait that gives up.
    testing::AssertionResult waitFor(const std::function<bool(const Frame&)>& ready, walk::Work limit,
                                     Frame* last = nullptr, const std::string& what = "");
    // Captures until two captures in a row are alike within [x0, x1) by
    // [y0, y1): whatever moved there has come to rest. The last frame goes to
    // `last`.
    testing::AssertionResult waitForRest(int x0, int y0, int x1, int y1, walk::Work limit, Frame* last = nullptr);
    // Captures until the window has changed `changes` times: on a screen
    // where something always moves (a turning sky), the frame then shown was
    // drawn after everything the game had taken before the wait began.
    testing::AssertionResult waitForChanges(int changes, walk::Work limit, Frame* last = nullptr);
    // Makes the key presses `send` makes (`key`, `type`) and captures until
    // `shown` holds in a frame drawn after the game took all of them, not only
    // the first: the window must also have changed twice since they were all
    // sent. The first change was swapped in after that; the second was drawn
    // after a later look at the game's queue, which held them all. A screen
    // that keeps changing (a focused field's blinking caret) makes sure of the
    // changes. `what` names what it waits for in the report of a wait that
    // gives up; the last frame goes to `last`.
    testing::AssertionResult sendUntilShown(const std::function<bool()>& send,
                                            const std::function<bool(const Frame&)>& shown, walk::Work limit,
                                            const std::string& what, Frame* last = nullptr);
    // Saves the window as "<name>.png" in the test output folder for a person
    // to look at; gives the path, empty on failure.
    std::string screenshot(const std::string& name) const;
    // Waits for a text in the game's standard output, at or after byte `from`
    // of it (`outputSoFar` before a step: what the game printed since).
    testing::AssertionResult waitForOutput(const std::string& text, walk::Work limit, size_t from = 0);
    size_t outputSoFar();
    // Sends the game SIGTERM, which SDL turns into the window's close.
    bool terminate();
    // Waits for the game to end. A game that hangs or spends the work is
    // killed, and the wait fails the test with its report.
    ChildResult finish(walk::Work limit);
    // Ends the game now (a walk that stops in a game that would go on).
    ChildResult kill();

    // Names what a frame shows ("main") in reports; by default its size.
    static void nameScreensWith(std::function<std::string(const Frame&)> namer);

private:
    // Keeps what every game of the test shows and printed, this one's
    // screen as `shown` when it holds a frame, else as captured now (into
    // `shown`); gives the path of this one's screen, empty when none.
    std::string keep(const std::string& what, Frame& shown);
    // The programs of the test: every game's (ended or not) and every other
    // child running (a lobby server).
    static std::vector<RunningChild*> programs();
    // A wait that gave up: its failure, with what the screen showed and the
    // games' last lines.
    testing::AssertionResult givenUp(const std::string& what, const std::string& why, const Frame* shown);

    TempDir dir;
    XServer x;
    std::unique_ptr<RunningChild> game;
    std::string window;  // the X window id
    int width, height;
    std::string label;
    bool screenHeld = false;
    bool kept = false;   // something of this game kept for a failure
};
