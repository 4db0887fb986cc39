#include "support/GameDriver.h"

#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "engine/PngImage.h"

namespace {

const char* const kImport = "/usr/bin/import";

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
    if (!moveTo(from) || !x.xdotool({"mousedown", "--window", window, std::to_string(button)}))
        return false;
    for (int i = 1; i <= steps; ++i)
        if (!moveTo(from + (to - from) * (float(i) / float(steps))))
            return false;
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

Frame GameDriver::capture() const
{
    Frame f;
    TempDir tmp;
    const std::string path = tmp / "frame.png";
    const ChildResult r = runChild(kImport, {"-window", window, path}, tmp.path(), x.env(), 30);
    if (r.status != 0)
        return f;
    testing::internal::CaptureStdout();
    const std::optional<PngImage> img = decodePNG(path);
    testing::internal::GetCapturedStdout();
    if (!img)
        return f;
    f.width = img->width;
    f.height = img->height;
    f.rgb.reserve(size_t(f.width) * size_t(f.height) * 3);
    for (int y = 0; y < f.height; ++y)
        for (int xx = 0; xx < f.width; ++xx) {
            const uint8_t* p = &img->pixels[size_t(y) * img->rowBytes + size_t(xx) * size_t(img->channels)];
            f.rgb.insert(f.rgb.end(), p, p + 3);
        }
    return f;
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

std::string GameDriver::screenshot(const std::string& name) const
{
    std::filesystem::create_directories(KORV_TEST_OUTPUT);
    const std::string path = std::string(KORV_TEST_OUTPUT) + "/" + name + ".png";
    TempDir tmp;
    const ChildResult r = runChild(kImport, {"-window", window, path}, tmp.path(), x.env(), 30);
    return r.status == 0 ? path : std::string();
}

bool GameDriver::waitForOutput(const std::string& text, int timeoutSeconds)
{
    return game && game->waitForOutput(text, timeoutSeconds);
}

ChildResult GameDriver::finish(int timeoutSeconds)
{
    return game ? game->finish(timeoutSeconds) : ChildResult{};
}
