#pragma once

#include <cstdint>
#include <vector>

#include <SDL.h>

#include "engine/Vao.h"
#include "ui/Container.h"

// A handler of one user-event code.
using UserCallback = void (*)(SDL_Event&);
// Run at the start of every input pass, before the events: hands what other
// threads queued for the widgets to the main thread.
using DrainHook = void (*)();
// Asked first when Escape is pressed (not for its repeats): true when it
// took the key, which then does not end the loop.
using EscapeHook = bool (*)();

/**
 * The menu loop over a widget tree on the program window: each pass drains
 * the inbox, polls SDL's events (the program's user event goes to its handler
 * by code, every event to the root), presents the root's image and swaps.
 * Main thread only.
 */
class UI {
public:
    explicit UI(SDL_Window* window);
    // Deletes the root of that moment.
    ~UI();
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    // The previous root is neither deleted nor told. The next input pass
    // first points the new root at where the pointer is (`ui::rehover`), so
    // no widget stays lit from the last time it was shown.
    void setMainPane(Container* root)
    {
        maxPane = root;
        rehoverDue = true;
    }
    Component* getMainPane() const { return maxPane; }
    SDL_Window* getWindow() const { return window; }
    // The SDL event type whose events are dispatched by their code.
    void enableUserEvent(Uint32 type) { UserEvent = type; }
    // Stores the handler for a code of 0 or more (a later one replaces it);
    // a negative code is refused.
    void registerUserEvent(int code, UserCallback fn);
    // The table's length and the handler of a code (null outside it).
    size_t userEventCount() const { return customCall.size(); }
    UserCallback userEvent(int code) const
    {
        return code >= 0 && size_t(code) < customCall.size() ? customCall[size_t(code)] : nullptr;
    }

    // Passes until `exit` or an Escape press (unless the Escape hook takes
    // it; its key repeats do nothing) or closing the window; returns at once
    // without a root. Clears `quit` on entry.
    void run();
    // One input and one render pass, without the sleep.
    void tick();
    void exit() { quit = true; }
    bool quitting() const { return quit; }
    // Null (the default): Escape always ends the loop.
    void setEscapeHook(EscapeHook hook) { escapeHook = hook; }

    void input();
    void render();

    // The one hook every input pass starts with, null until set.
    static void setDrainHook(DrainHook hook) { drainHook = hook; }

private:
    bool quit = false;
    SDL_Window* window = nullptr;
    Component* maxPane = nullptr;
    vao::CenterSquare square;
    Uint32 UserEvent = UINT32_MAX;
    std::vector<UserCallback> customCall;
    bool rehoverDue = false;
    EscapeHook escapeHook = nullptr;

    static DrainHook drainHook;
};
