#pragma once

#include <functional>

class Component;

namespace ui {

/**
 * The toolkit's one rule for callbacks: no callback runs while an event is
 * being routed. A widget hands its callback to `later`, and the callbacks
 * run in the order they were handed once the outermost `Routing` ends. One
 * whose widget was deleted before its turn is dropped. So a callback may
 * delete its own widget, a container around it or the whole screen: no
 * router or widget touches anything after calling back, because nothing
 * calls back while they run.
 *
 * Every container's routing and every widget operation that calls back
 * (event handling, a focus change that calls back, an explicit call) holds
 * a `Routing` for its whole body; called from outside any routing, such an
 * operation therefore calls back just before it returns. Main thread only.
 */
class Routing {
public:
    Routing();
    // The outermost one runs the callbacks handed meanwhile, and those they hand on.
    ~Routing();
    Routing(const Routing&) = delete;
    Routing& operator=(const Routing&) = delete;
};

// Queues `call` for the end of the routing under way (outside any, it runs
// at once) on behalf of `owner`: it is dropped when `owner` is deleted first.
void later(const Component& owner, std::function<void()> call);

// As `later`, for what a widget does as it loses the focus (keeping what was
// typed into it): such calls run before every call `later` queued in the same
// routing, in the order they were handed. The press that takes the focus away
// acts only once the focus is gone, so whatever that press refreshes already
// holds what the player typed.
void laterOnFocusLoss(const Component& owner, std::function<void()> call);

} // namespace ui
