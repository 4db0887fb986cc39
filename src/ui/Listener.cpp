/*
 * Keeps callbacks and their arguments in matching vectors. hitEvent queues each one through
 * ui::later with the event captured by value.
 */
#include "ui/Listener.h"

#include "ui/Deferred.h"

Listener::Listener(int w, int h) : Component(w, h, false)
{
}

bool Listener::hitEvent(SDL_Event& e)
{
    ui::Routing routing;
    for (size_t i = 0; i < callbacks.size(); ++i)
        ui::later(*this, [fn = callbacks[i], copy = e, arg = args[i]] { fn(copy, arg); });
    return true;
}

void Listener::addCallback(eventCallback fn, void* arg)
{
    callbacks.push_back(fn);
    args.push_back(arg);
}
