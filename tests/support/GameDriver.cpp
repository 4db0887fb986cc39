#include "support/GameDriver.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    const Window id = std::strtoul(window.c_str(), nullptr, 10);
    const auto previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, id, &attributes) && attributes.map_state == IsViewable)
        image = XGetImage(display, id, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                          ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image) {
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
            state = at == std::string::npos ? 0 : value[at];
            ++found;
        } else if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
            switches += std::atoll(value.c_str());
            ++found;
        }
    }
    return found == 3;
}

// Every folder of the assembled runtime directory.
void copyRuntime(const TempDir& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(KORV_RUNDIR))
        dir.copyData({entry.path().filename().c_str()});
}

} // namespace

int Frame::differing(const Frame& other, int x0, int y0, int x1, int y1) const
{
    if (other.width != width || other.height != height)
        return (x1 - x0) * (y1 - y0);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int xx = x0; xx < x1; ++xx) {
            const glm::ivec3 d = glm::abs(at(xx, y) - other.at(xx, y));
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

GameDriver::GameDriver(const std::string& settings, int w, int h)
    : x(w + 64, h + 64), width(w), height(h)
{
    copyRuntime(dir);
    dir.settings("FULLSCREEN=2\nX_RES=" + std::to_string(w) + "\nY_RES=" + std::to_string(h) + "\n" + settings);
}

GameDriver::~GameDriver() = default;

bool GameDriver::start(int timeoutSeconds)
{
    if (!x.ok())
        return false;
    window.clear();
    game = std::make_unique<RunningChild>(KORV_BINARY, std::vector<std::string>{}, dir.path(), x.env());
    const uint64_t deadline = SDL_GetTicks64() + uint64_t(timeoutSeconds) * 1000;
    while (window.empty() && SDL_GetTicks64() < deadline) {
        std::string out;
        if (x.xdotool({"search", "--limit", "1", "--name", "^Korvanthel v0\\.49$"}, &out))
            window = out.substr(0, out.find('\n'));
        else
            SDL_Delay(200);
    }
    return !window.empty();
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

bool GameDriver::freeze()
{
    if (!game || kill(game->pid(), SIGSTOP) != 0)
        return false;
    // The signal takes a moment: until the main thread shows it stopped, it
    // may still swap a frame in.
    const uint64_t deadline = SDL_GetTicks64() + uint64_t(walk::kStep) * 1000;
    while (SDL_GetTicks64() < deadline) {
        char state = 0;
        long long switches = 0;
        if (!mainThreadNow(game->pid(), state, switches))
            return false;
        if (state == 'T' || state == 't')
            return true;
        SDL_Delay(1);
    }
    return false;
}

bool GameDriver::thaw()
{
    return game && kill(game->pid(), SIGCONT) == 0;
}

bool GameDriver::holdScreen()
{
    if (!game || !x.freeze())
        return false;
    // A menu pass sleeps 10 ms after each frame: a main thread asleep without
    // a single switch for far longer waits on the stopped server.
    const uint64_t deadline = SDL_GetTicks64() + uint64_t(walk::kStep) * 1000;
    long long last = -1;
    uint64_t since = 0;
    while (SDL_GetTicks64() < deadline) {
        char state = 0;
        long long switches = 0;
        if (!mainThreadNow(game->pid(), state, switches))
            return false;
        const uint64_t now = SDL_GetTicks64();
        if (state != 'S' || switches != last) {
            last = switches;
            since = now;
        } else if (now - since >= 300) {
            return true;
        }
        SDL_Delay(10);
    }
    return false;
}

bool GameDriver::releaseScreen()
{
    return x.thaw();
}

Frame GameDriver::capture() const
{
    return grabWindow(x.name(), window);
}

bool GameDriver::waitFor(const std::function<bool(const Frame&)>& ready, int timeoutSeconds, Frame* last)
{
    const uint64_t deadline = SDL_GetTicks64() + uint64_t(timeoutSeconds) * 1000;
    for (;;) {
        Frame f = capture();
        const bool done = f.width > 0 && ready(f);
        if (last)
            *last = std::move(f);
        if (done)
            return true;
        if (SDL_GetTicks64() > deadline)
            return false;
        SDL_Delay(200);
    }
}

bool GameDriver::pointerShown() const
{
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

bool GameDriver::waitForRest(int x0, int y0, int x1, int y1, int timeoutSeconds, Frame* last)
{
    Frame previous;
    return waitFor(
        [&](const Frame& f) {
            const bool alike = previous.width == f.width && previous.height == f.height &&
                               f.differing(previous, x0, y0, x1, y1) == 0;
            previous = f;
            return alike;
        },
        timeoutSeconds, last);
}

bool GameDriver::waitForChanges(int changes, int timeoutSeconds, Frame* last)
{
    Frame previous = capture();
    int seen = 0;
    return waitFor(
        [&](const Frame& f) {
            if (f.differing(previous, 0, 0, f.width, f.height) > 0) {
                ++seen;
                previous = f;
            }
            return seen >= changes;
        },
        timeoutSeconds, last);
}

std::string GameDriver::screenshot(const std::string& name) const
{
    const Frame f = capture();
    if (f.width == 0)
        return std::string();
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(f.width) * size_t(f.height) * 4);
    for (size_t i = 0; i < f.rgb.size(); i += 3)
        rgba.insert(rgba.end(), {f.rgb[i], f.rgb[i + 1], f.rgb[i + 2], uint8_t(255)});
    std::filesystem::create_directories(KORV_TEST_OUTPUT);
    const std::string path = std::string(KORV_TEST_OUTPUT) + "/" + name + ".png";
    return writePNG(path, f.width, f.height, rgba, 1) ? path : std::string();
}

bool GameDriver::waitForOutput(const std::string& text, int timeoutSeconds, size_t from)
{
    return game && game->waitForOutput(text, timeoutSeconds, from);
}

size_t GameDriver::outputSoFar()
{
    return game ? game->outputSoFar() : 0;
}

bool GameDriver::terminate()
{
    return game && kill(game->pid(), SIGTERM) == 0;
}

ChildResult GameDriver::finish(int timeoutSeconds)
{
    return game ? game->finish(timeoutSeconds) : ChildResult{};
}
