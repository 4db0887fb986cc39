#pragma once

#include <vector>

#include "ui/Component.h"

// A listener's callback: a copy of the event and the argument given with it.
using eventCallback = void (*)(SDL_Event, void*);

/**
 * An invisible widget that hands every event it receives to its callbacks.
 * As a container it gets every mouse event routed to its parent, in its own
 * pixels, wherever the pointer is. It never draws and is never copied into
 * its parent's image.
 */
class Listener : public Component, public ui::Missable {
public:
    Listener(int width, int height);

    bool update() override { return false; }
    void handleEvent(SDL_Event& e) override { hitEvent(e); }
    bool isContainer() override { return true; }
    bool drawsImage() const override { return false; }
    // Calls every callback in order of addition, each with its own copy, once
    // the routing ends (none after the listener is deleted); true.
    bool hitEvent(SDL_Event& e) override;

    // The argument is stored, never owned.
    void addCallback(eventCallback fn, void* arg);

private:
    std::vector<eventCallback> callbacks;
    std::vector<void*> args;
};
