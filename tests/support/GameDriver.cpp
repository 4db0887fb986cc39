/*
 * Runs the game as a child process, sends its window mouse and key commands, reads that window
 * back from the X server as RGB frames, and waits until what it shows or prints meets a test's
 * condition. A driver copies the runtime directory and writes settings on construction; start
 * launches the game and finds its window; most waits poll every kLookMs, reading the child's
 * output at each look. All drivers in a test share one Keeping, so when a wait gives up or the
 * test has failed, keep saves each game's window and every child's output into one numbered folder
 * per run.
 */
#include "support/GameDriver.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "PngWrite.h"
#include "engine/FileSystem.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace {

// A window that is gone or not mapped makes the request fail with an X
// error: the grab then reports nothing instead of ending the test process.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The bit position of the lowest set bit of a colour mask.
int maskShift(unsigned long mask)
{
    // Example: a mask of 0xff00 gives 8; a zero mask gives 0.
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Reads the window's pixels straight from the X server over a connection of
// the test's own; an empty frame when the window cannot be read.
Frame grabWindow(const std::string& displayName, const std::string& window)
{
    Frame f;
    if (window.empty())
        return f;
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return f;
    // Parsed as a decimal number; text that is no number gives window 0.
    const Window id = std::strtoul(window.c_str(), nullptr, 10);
    // ignoreXError covers only these requests: XSync below waits until the server has answered
    // them, so their errors arrive before the previous handler is put back.
    const auto previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    // Only a window that is mapped and viewable is read; any other leaves the frame empty.
    if (XGetWindowAttributes(display, id, &attributes) && attributes.map_state == IsViewable)
        image = XGetImage(display, id, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                          ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image) {
        // Each channel is masked and shifted down: with a red mask of 0xff0000, the pixel 0x336699
        // gives red 0x33.
        const int shifts[3] = {maskShift(image->red_mask), maskShift(image->green_mask),
                               maskShift(image->blue_mask)};
        const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
        f.width = image->width;
        f.height = image->height;
        f.rgb.resize(size_t(f.width) * size_t(f.height) * 3);
        uint8_t* out = f.rgb.data();
        for (int y = 0; y < f.height; ++y)
            for (int xx = 0; xx < f.width; ++xx) {
                const unsigned long pixel = XGetPixel(image, xx, y);
                for (int c = 0; c < 3; ++c)
                    *out++ = uint8_t((pixel & masks[c]) >> shifts[c]);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return f;
}

// The state letter of the process's main thread and its context switches
// so far; false when they cannot be read.
bool mainThreadNow(pid_t pid, char& state, long long& switches)
{
    // The main thread's task id is the process id, so this is that thread's own status, not the
    // whole process's.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    int found = 0;
    switches = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon), value = line.substr(colon + 1);
        if (key == "State") {
            const size_t at = value.find_first_not_of(" \t");
            // A value such as " S (sleeping)" gives 'S'.
            state = at == std::string::npos ? 0 : value[at];
            ++found;
        } else if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
            switches += std::atoll(value.c_str());
            ++found;
        }
    }
    // True only when State and both switch counts were found.
    return found == 3;
}

// Every folder of the assembled runtime directory.
void copyRuntime(const TempDir& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(KORV_RUNDIR))
        dir.copyData({entry.path().filename().c_str()});
}

// How often a wait looks at the window (milliseconds).
const Uint32 kLookMs = 200;

bool savePNG(const Frame& f, const std::string& path)
{
    // An empty frame is never written, so the caller gets false and no file.
    if (f.width == 0)
        return false;
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(f.width) * size_t(f.height) * 4);
    for (size_t i = 0; i < f.rgb.size(); i += 3)
        rgba.insert(rgba.end(), {f.rgb[i], f.rgb[i + 1], f.rgb[i + 2], uint8_t(255)});
    return writePNG(path, f.width, f.height, rgba, 1);
}

/**
 * The games of the test now running, and the folder that keeps what they
 * showed and printed when it fails: one for each run of a test, made at its
 * first failure and given up when its last game goes.
 */
struct Keeping {
    // Drivers add themselves on construction and remove themselves on destruction.
    std::vector<GameDriver*> games;
    std::string folder;
    // Numbers the keeps of one run, giving their files an order prefix.
    int kept = 0;
};
Keeping& keeping()
{
    static Keeping k;
    return k;
}

std::function<std::string(const Frame&)>& screenNamer()
{
    // Shared by all drivers; set by nameScreensWith and kept until replaced.
    static std::function<std::string(const Frame&)> namer;
    return namer;
}

// A look that holds once the window has changed `changes` times since
// `previous` (each frame unlike the one before it counts) and `shown`, when
// given, holds too.
std::function<bool(const Frame&)> afterChanges(Frame previous, int changes, std::function<bool(const Frame&)> shown)
{
    // A look counts as a change when differing finds any pixel off by more than 24 in a channel,
    // and that frame becomes the new baseline. With changes 2, the window must change and then
    // change again before shown is asked; seen is never reset, so later looks only ask shown.
    return [previous = std::move(previous), changes, seen = 0, shown = std::move(shown)](const Frame& f) mutable {
        if (f.differing(previous, 0, 0, f.width, f.height) > 0) {
            ++seen;
            previous = f;
        }
        return seen >= changes && (!shown || shown(f));
    };
}

std::string describe(const Frame* f)
{
    if (!f || f->width == 0)
        return "no window";
    // A test's namer, when set, names the screen in reports instead of its size.
    if (screenNamer())
        return screenNamer()(*f);
    return "a frame of " + std::to_string(f->width) + " by " + std::to_string(f->height);
}

// A part of a file name: letters, digits, '-' and '_' kept, the rest '_'.
std::string fileWord(const std::string& text)
{
    // Cut to 60 characters; "a b.c" becomes "a_b_c", and an empty text becomes "step".
    std::string word = text.empty() ? std::string("step") : text.substr(0, 60);
    for (char& c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    return word;
}

// "failures/<suite>.<test>/<run>" of the test output folder, the run the
// first number no earlier run has taken; empty when it cannot be made.
std::string runFolder()
{
    Keeping& k = keeping();
    // The folder made at the run's first keep is reused until the last game goes.
    if (!k.folder.empty())
        return k.folder;
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test =
        t ? fileWord(std::string(t->test_suite_name())) + "." + fileWord(t->name()) : std::string("no_test");
    const std::filesystem::path base = std::filesystem::path(KORV_TEST_OUTPUT) / "failures" / test;
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // mkdir, unlike create_directories, fails on a folder that exists, so each run claims the
    // first free number even when another process tries at the same time; any error other than
    // EEXIST gives up with an empty path.
    for (int run = 1; run < 100000; ++run) {
        const std::string path = (base / std::to_string(run)).string();
        if (mkdir(path.c_str(), 0755) == 0)
            return k.folder = path;
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// What a program printed last, for a report.
std::string lastOutput(const std::string& name, const ChildResult& r)
{
    return "  " + name + ", standard output ends:\n" + lastLines(r.out, 8) + "  " + name +
           ", standard error ends:\n" + lastLines(r.err, 8);
}

} // namespace

int Frame::differing(const Frame& other, int x0, int y0, int x1, int y1) const
{
    // Frames of different sizes count the whole region as differing: x 0..10 and y 0..5 give 50.
    if (other.width != width || other.height != height)
        return (x1 - x0) * (y1 - y0);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int xx = x0; xx < x1; ++xx) {
            const glm::ivec3 d = glm::abs(at(xx, y) - other.at(xx, y));
            // A pixel differs only when some channel is more than 24 apart, so colour differences
            // of up to 24 are not counted.
            n += (d.x > 24 || d.y > 24 || d.z > 24) ? 1 : 0;
        }
    return n;
}

int Frame::lit(int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int xx = x0; xx < x1; ++xx)
            n += at(xx, y) != glm::ivec3(0) ? 1 : 0;
    return n;
}

int Frame::bright(int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int xx = x0; xx < x1; ++xx) {
            const glm::ivec3 c = at(xx, y);
            n += (c.x > 32 || c.y > 32 || c.z > 32) ? 1 : 0;
        }
    return n;
}

GameDriver::GameDriver(const std::string& settings, int w, int h, const std::string& name)
    : x(w + 64, h + 64), width(w), height(h), label(name)
{
    copyRuntime(dir);
    // The caller's settings follow the full-screen and resolution lines written here.
    dir.settings("FULLSCREEN=2\nX_RES=" + std::to_string(w) + "\nY_RES=" + std::to_string(h) + "\n" + settings);
    keeping().games.push_back(this);
}

GameDriver::~GameDriver()
{
    // A test that failed otherwise than in a wait: what its games show as
    // they go, and what they printed.
    Frame none;
    // Only when the test failed and no keep has yet included this game; its screen is taken now,
    // as it goes.
    if (testing::Test::HasFailure() && !kept)
        keep("end", none);
    Keeping& k = keeping();
    k.games.erase(std::remove(k.games.begin(), k.games.end(), this), k.games.end());
    // When the last game is gone, the folder and counter reset, so the next test, or the next run
    // of this one, gets a folder of its own.
    if (k.games.empty()) {
        k.folder.clear();
        k.kept = 0;
    }
}

void GameDriver::nameScreensWith(std::function<std::string(const Frame&)> namer)
{
    screenNamer() = std::move(namer);
}

std::string GameDriver::keep(const std::string& what, Frame& shown)
{
    Keeping& k = keeping();
    const std::string folder = runFolder();
    if (folder.empty())
        return std::string();
    char order[16];
    // One two-digit number for all pictures of this keep, e.g. 03-<label>-<what>.png for each
    // game.
    std::snprintf(order, sizeof order, "%02d", ++k.kept);
    std::string mine;
    for (GameDriver* g : k.games) {
        g->kept = true;
        // A held X server answers nobody: its game's screen is not read.
        Frame f;
        // The game whose wait gave up uses the frame that wait last saw; the others are captured
        // now, unless their screen is held.
        if (g == this && shown.width > 0)
            f = shown;
        else if (!g->screenHeld)
            f = g->capture();
        const std::string path = folder + "/" + order + "-" + fileWord(g->label) + "-" + fileWord(what) + ".png";
        // Only this game's picture path is returned, and the saved frame is handed back through
        // shown so the report describes what was kept.
        if (savePNG(f, path) && g == this) {
            mine = path;
            shown = f;
        }
    }
    // Every program's output so far is written, and each keep overwrites the files of the one
    // before.
    for (RunningChild* c : programs()) {
        c->outputSoFar();
        writeText(folder + "/" + fileWord(c->name()) + ".out.txt", c->out());
        writeText(folder + "/" + fileWord(c->name()) + ".err.txt", c->err());
    }
    return mine;
}

std::vector<RunningChild*> GameDriver::programs()
{
    std::vector<RunningChild*> all;
    // The games' children come first, then any other running child not already listed, so none
    // appears twice.
    for (GameDriver* g : keeping().games)
        if (g->game)
            all.push_back(g->game.get());
    for (RunningChild* c : RunningChild::running())
        if (std::find(all.begin(), all.end(), c) == all.end())
            all.push_back(c);
    return all;
}

testing::AssertionResult GameDriver::givenUp(const std::string& what, const std::string& why, const Frame* shown)
{
    // A copy, since keep may replace it with the frame it saved.
    Frame f = shown ? *shown : Frame();
    const std::string shot = keep(what, f);
    std::string report = label + " waiting for " + (what.empty() ? std::string("what it looks for") : what) +
                         ": " + why + "\n  the screen showed " + describe(&f) +
                         (shot.empty() ? std::string() : " (kept as " + shot + ")") + "\n";
    for (const RunningChild* c : programs())
        report += lastOutput(c->name(), c->sofar());
    return testing::AssertionFailure() << report;
}

testing::AssertionResult GameDriver::start(walk::Work limit)
{
    if (!x.ok())
        return testing::AssertionFailure() << label << ": no X server";
    // Cleared so nothing from a previous start is used before the new window is found.
    window.clear();
    screenHeld = false;
    game = std::make_unique<RunningChild>(KORV_BINARY, std::vector<std::string>{}, dir.path(), x.env(), label);
    StepWatch watch = game->watch(limit);
    for (;;) {
        std::string out;
        // Looks for the window by its title every kLookMs and keeps the first line of the output
        // as its id; a non-empty reason from giveUp ends the wait with a report instead.
        if (x.xdotool({"search", "--limit", "1", "--name", "^Korvanthel v0\\.49$"}, &out)) {
            window = out.substr(0, out.find('\n'));
            return testing::AssertionSuccess();
        }
        game->outputSoFar();
        const std::string why = game->giveUp(watch);
        if (!why.empty())
            return givenUp("its window", why, nullptr);
        SDL_Delay(kLookMs);
    }
}

bool GameDriver::click(glm::vec2 point)
{
    return x.xdotool({"mousemove", "--window", window, std::to_string(int(point.x)), std::to_string(int(point.y))}) &&
           x.xdotool({"click", "--window", window, "1"});
}

bool GameDriver::drag(glm::vec2 from, glm::vec2 to, int button, int steps)
{
    const auto moveTo = [&](glm::vec2 p) {
        return x.xdotool({"mousemove", "--window", window, std::to_string(int(p.x)), std::to_string(int(p.y))});
    };
    if (!press(from, button))
        return false;
    // Example: 4 steps from (0,0) to (8,4) move through (2,1), (4,2), (6,3) and (8,4); 0 steps
    // move nowhere and release at from.
    for (int i = 1; i <= steps; ++i)
        if (!moveTo(from + (to - from) * (float(i) / float(steps))))
            return false;
    return release(button);
}

bool GameDriver::press(glm::vec2 point, int button)
{
    return x.xdotool({"mousemove", "--window", window, std::to_string(int(point.x)), std::to_string(int(point.y))}) &&
           x.xdotool({"mousedown", "--window", window, std::to_string(button)});
}

bool GameDriver::release(int button)
{
    return x.xdotool({"mouseup", "--window", window, std::to_string(button)});
}

bool GameDriver::key(const std::string& keysym)
{
    return x.xdotool({"key", "--window", window, keysym});
}

bool GameDriver::type(const std::string& text)
{
    return x.xdotool({"type", "--window", window, "--delay", "30", text});
}

testing::AssertionResult GameDriver::freeze()
{
    // Fails without sending anything when there is no child or it has ended.
    if (!game || game->ended() || ::kill(game->pid(), SIGSTOP) != 0)
        return testing::AssertionFailure() << label << " is not running";
    // The signal takes a moment: until the main thread shows it stopped, it
    // may still swap a frame in.
    StepWatch watch = game->watch(walk::kStep);
    for (;;) {
        const ThreadTimes t = mainThreadTimes(game->pid());
        if (t.ok && (t.state == 'T' || t.state == 't')) {
            game->hold(true);
            return testing::AssertionSuccess();
        }
        const std::string why = game->giveUp(watch);
        if (!why.empty())
            return givenUp("its stop", why, nullptr);
        SDL_Delay(1);
    }
}

bool GameDriver::thaw()
{
    if (!game || ::kill(game->pid(), SIGCONT) != 0)
        return false;
    game->hold(false);
    return true;
}

testing::AssertionResult GameDriver::holdScreen()
{
    if (!game || game->ended())
        return testing::AssertionFailure() << label << " is not running";
    if (!x.freeze())
        return testing::AssertionFailure() << label << "'s X server cannot be stopped";
    // Set before the wait, so a keep during it does not try to read this game's screen.
    screenHeld = true;
    // A menu pass sleeps 10 ms after each frame: a main thread asleep without
    // a single switch for far longer waits on the stopped server.
    StepWatch watch = game->watch(walk::kStep);
    long long last = -1;
    uint64_t since = 0;
    for (;;) {
        char state = 0;
        long long switches = 0;
        if (!mainThreadNow(game->pid(), state, switches))
            return givenUp("its main thread's rest",
                           game->ended() ? endedWhy(label, game->sofar()) : label + "'s main thread cannot be read",
                           nullptr);
        const uint64_t now = SDL_GetTicks64();
        // The quiet time restarts whenever the thread is not asleep or its switch count moved; 300
        // ms asleep with no switch, about thirty looks 10 ms apart, count as waiting on the
        // stopped server.
        if (state != 'S' || switches != last) {
            last = switches;
            since = now;
        } else if (now - since >= 300) {
            game->hold(true);
            return testing::AssertionSuccess();
        }
        const std::string why = game->giveUp(watch);
        if (!why.empty())
            return givenUp("its main thread's rest", why, nullptr);
        SDL_Delay(10);
    }
}

bool GameDriver::releaseScreen()
{
    if (!x.thaw())
        return false;
    screenHeld = false;
    if (game)
        game->hold(false);
    return true;
}

Frame GameDriver::capture() const
{
    return grabWindow(x.name(), window);
}

testing::AssertionResult GameDriver::waitFor(const std::function<bool(const Frame&)>& ready, walk::Work limit,
                                             Frame* last, const std::string& what)
{
    if (!game)
        return testing::AssertionFailure() << label << " was not started";
    StepWatch watch = game->watch(limit);
    Frame lastShown;  // a game that ended showed this last
    for (;;) {
        Frame f = capture();
        // Read what it printed as it goes: a full pipe would stop it.
        game->outputSoFar();
        // ready is never asked about an empty frame, e.g. while the window cannot be read.
        const bool done = f.width > 0 && ready(f);
        // giveUp is asked only when not done, so a look that succeeds wins even if the limit has
        // just passed.
        const std::string why = done ? std::string() : game->giveUp(watch);
        if (f.width > 0)
            lastShown = f;
        testing::AssertionResult result =
            why.empty() ? testing::AssertionSuccess() : givenUp(what, why, &lastShown);
        // last gets the final look's frame, which may be empty, while the report uses lastShown.
        if (last)
            *last = std::move(f);
        if (done || !why.empty())
            return result;
        SDL_Delay(kLookMs);
    }
}

bool GameDriver::pointerShown() const
{
    // A connection of its own for each call, closed before returning.
    Display* display = XOpenDisplay(x.name().c_str());
    if (!display)
        return false;
    bool shown = false;
    int event = 0, error = 0;
    if (XFixesQueryExtension(display, &event, &error)) {
        if (XFixesCursorImage* cursor = XFixesGetCursorImage(display)) {
            // ARGB pixels, one in an unsigned long: any with some alpha.
            const size_t n = size_t(cursor->width) * size_t(cursor->height);
            for (size_t i = 0; i < n && !shown; ++i)
                shown = (cursor->pixels[i] >> 24) != 0;
            XFree(cursor);
        }
    }
    XCloseDisplay(display);
    return shown;
}

testing::AssertionResult GameDriver::waitForRest(int x0, int y0, int x1, int y1, walk::Work limit, Frame* last)
{
    // Starts empty, so the first look never counts: rest needs two looks in a row, kLookMs apart,
    // that are alike within the region.
    Frame previous;
    return waitFor(
        [&](const Frame& f) {
            const bool alike = previous.width == f.width && previous.height == f.height &&
                               f.differing(previous, x0, y0, x1, y1) == 0;
            previous = f;
            return alike;
        },
        limit, last, "rest");
}

testing::AssertionResult GameDriver::waitForChanges(int changes, walk::Work limit, Frame* last)
{
    // The baseline is taken before the first look, so changes count from now.
    return waitFor(afterChanges(capture(), changes, nullptr), limit, last, std::to_string(changes) + " changes");
}

testing::AssertionResult GameDriver::sendUntilShown(const std::function<bool()>& send,
                                                    const std::function<bool(const Frame&)>& shown,
                                                    walk::Work limit, const std::string& what, Frame* last)
{
    if (!send())
        return testing::AssertionFailure() << label << ": the keys for " << what << " were not sent";
    // The frame from before sending is the baseline; the screen must change twice and then satisfy
    // shown.
    return waitFor(afterChanges(capture(), 2, shown), limit, last, what);
}

std::string GameDriver::screenshot(const std::string& name) const
{
    std::filesystem::create_directories(KORV_TEST_OUTPUT);
    const std::string path = std::string(KORV_TEST_OUTPUT) + "/" + name + ".png";
    // An empty path when the window cannot be read or the file is not written.
    return savePNG(capture(), path) ? path : std::string();
}

testing::AssertionResult GameDriver::waitForOutput(const std::string& text, walk::Work limit, size_t from)
{
    if (!game)
        return testing::AssertionFailure() << label << " was not started";
    std::string why;
    if (game->waitForOutput(text, limit, from, &why))
        return testing::AssertionSuccess();
    return givenUp("the line \"" + text + "\"", why, nullptr);
}

size_t GameDriver::outputSoFar()
{
    return game ? game->outputSoFar() : 0;
}

bool GameDriver::terminate()
{
    // True only when SIGTERM was sent to a child still running; it does not wait for the end.
    return game && !game->ended() && ::kill(game->pid(), SIGTERM) == 0;
}

ChildResult GameDriver::finish(walk::Work limit)
{
    if (!game)
        return ChildResult{};
    StepWatch watch = game->watch(limit);
    for (;;) {
        game->outputSoFar();
        const std::string why = game->giveUp(watch);
        // Ending is checked before the reason, so a child that ended on the last look returns its
        // result normally.
        if (game->ended())
            return game->sofar();
        if (!why.empty()) {
            // A non-fatal failure, so the caller still gets the stopped child's result, marked as
            // timed out with the reason.
            ADD_FAILURE() << givenUp("its end", why, nullptr).message();
            ChildResult r = game->stop();
            r.stopped = why;
            r.timedOut = true;
            return r;
        }
        SDL_Delay(kLookMs);
    }
}

ChildResult GameDriver::kill()
{
    return game ? game->stop() : ChildResult{};
}
