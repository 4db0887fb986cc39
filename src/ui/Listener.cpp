#include "ui/Listener.h"

Listener::Listener(int w, int h) : Component(w, h, false)
{
}

bool Listener::hitEvent(SDL_Event& e)
{
    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i](e, args[i]);
    return true;
}

void Listener::addCallback(eventCallback fn, void* arg)
{
    callbacks.push_back(fn);
    args.push_back(arg);
}
