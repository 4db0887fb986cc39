// Opens a window and hands every event SDL delivers to the game input with a
// target that prints its calls, one line each, with the key, text and click
// events as SDL gave them. Prints "READY <X window id>" once the window is up
// and ends when the game input asks for the menu (Escape) or after 60 s.
#include <cstdio>
#include <string>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "hud/GameInput.h"
#include "hud/KeyBinding.h"
#include "hud/PointerInput.h"

namespace {

bool menuAsked = false;

// Set once the probe has printed all it reports and tears its window down.
bool tearingDown = false;
XErrorHandler sdlErrorHandler = nullptr;

// During the teardown a late request for the destroyed window (Xlib's input
// method, SDL's own clean-up) may fail with BadWindow; the default handler
// would end the process with status 1 after everything was reported. Any
// other error, or one before the teardown, goes on to SDL's handler.
int teardownErrorHandler(Display* display, XErrorEvent* error)
{
    if (tearingDown && error->error_code == BadWindow)
        return 0;
    return sdlErrorHandler ? sdlErrorHandler(display, error) : 0;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class PrintingTarget : public GameInputTarget {
public:
    void toggleMenu() override
    {
        say("toggleMenu");
        menuAsked = true;
    }
    void hudIncChat() override { say("hudIncChat"); }
    void hudChat() override { say("hudChat"); }
    void hudInput(const SDL_Event& e) override
    {
        if (e.type == SDL_TEXTINPUT)
            say(std::string("hudInput(text ") + e.text.text + ")");
    }
    void setPathing(int, bool) override {}
    void toggleUI() override {}
    void selectMask(int m) override { say("selectMask(" + std::to_string(m) + ")"); }
    void activateHotkey(int t, int i) override
    {
        say("activateHotkey(" + std::to_string(t) + "," + std::to_string(i) + ")");
    }
    void togPause() override {}
    void setCtrlGroup(int g) override { say("setCtrlGroup(" + std::to_string(g) + ")"); }
    void useCtrlGroup(int g) override { say("useCtrlGroup(" + std::to_string(g) + ")"); }
    void setCallback(Ability*) override {}
    void preSelect(glm::vec3) override {}
    bool hasPreselect() override { return true; }  // a unit under the pointer
    void setMDrag(glm::vec2, glm::vec2) override {}
    void select(glm::vec3) override { say("select"); }
    void selectType(glm::vec3, glm::vec3, glm::vec3, glm::vec3) override { say("selectType"); }
    void groupSelect(glm::vec3, glm::vec3, glm::vec3, glm::vec3) override { say("groupSelect"); }
    void sendAA(glm::vec3) override { say("sendAA"); }
    void adjustHeightOff(int) override {}
    bool tipBoxInput(const SDL_Event&) override { return false; }
    bool menuSeenAt(glm::ivec2) override { return false; }
};

// What SDL delivered, as the hand-made events of the tests give it.
void describe(const SDL_Event& e)
{
    if (e.type == SDL_KEYDOWN) {
        std::string line = std::string("key ") + SDL_GetKeyName(e.key.keysym.sym);
        if (e.key.keysym.mod & KMOD_CTRL)
            line += " ctrl";
        if (e.key.keysym.mod & KMOD_SHIFT)
            line += " shift";
        say(line);
    } else if (e.type == SDL_MOUSEBUTTONUP) {
        say("release " + std::to_string(e.button.button) + " clicks " + std::to_string(e.button.clicks));
    }
}

} // namespace

int main()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    gameOptions.setInt("XRES", 640);
    gameOptions.setInt("YRES", 480);
    readPrefs();
    SDL_Window* window = SDL_CreateWindow("input probe", 0, 0, 640, 480, SDL_WINDOW_SHOWN);
    if (!window)
        return 2;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return 3;
    mainCam.mode = 1;
    sdlErrorHandler = XSetErrorHandler(teardownErrorHandler);

    PrintingTarget target;
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    say("READY " + std::to_string(static_cast<unsigned long>(info.info.x11.window)));
    const Uint64 end = SDL_GetTicks64() + 60000;
    while (!quit && !menuAsked && SDL_GetTicks64() < end) {
        // Polled, not waited for: SDL's wait wakes itself with an event sent to
        // the window over a second connection, and one still on its way when
        // the window goes fails with BadWindow inside SDL_Quit, after Xlib's
        // default handler is back, which ends a finished run with status 1.
        if (!SDL_PollEvent(&e)) {
            SDL_Delay(5);
            continue;
        }
        describe(e);
        checkGlobalEvents(e);
        handleGameEvent(e, target, quit);
    }
    // The input context goes before its window, and the requests of both are
    // flushed while the teardown handler is in place: a late request for the
    // destroyed window must not turn a finished run into a failure.
    tearingDown = true;
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    XSync(info.info.x11.display, False);
    SDL_Quit();
    return menuAsked ? 0 : 4;
}
