#include "ui/Deferred.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "ui/Component.h"

namespace ui {

namespace {

struct Queued {
    std::shared_ptr<const bool> alive;   // the owner's
    std::function<void()> call;
};

int depth = 0;
std::vector<Queued> queue;
size_t focusLosses = 0;   // the calls at the head of `queue` handed by `laterOnFocusLoss`

void runQueued()
{
    // A callback may route events and hand on callbacks of its own: those of
    // a routing it opens run when that ends, the rest in a later round here.
    while (!queue.empty()) {
        std::vector<Queued> round;
        round.swap(queue);
        focusLosses = 0;
        for (Queued& q : round)
            if (*q.alive)
                q.call();
    }
}

} // namespace

Routing::Routing()
{
    ++depth;
}

Routing::~Routing()
{
    if (--depth == 0)
        runQueued();
}

void later(const Component& owner, std::function<void()> call)
{
    // Outside any routing there is nothing to wait for.
    Routing now;
    queue.push_back({owner.lifetime(), std::move(call)});
}

void laterOnFocusLoss(const Component& owner, std::function<void()> call)
{
    Routing now;
    queue.insert(queue.begin() + std::ptrdiff_t(focusLosses), {owner.lifetime(), std::move(call)});
    ++focusLosses;
}

} // namespace ui
