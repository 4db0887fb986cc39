#include "net/Inbox.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "net/Admission.h"
#include "net/NetScreens.h"

namespace {

struct Entry {
    PeerLink from;
    uint32_t game = 0;
    std::unique_ptr<NetMessage> message;
    size_t counted = 0;   // the bytes of a counted entry, else 0
    bool isCounted = false;
};

struct Queue {
    std::mutex lock;
    std::deque<Entry> entries;
};

// Lives for the program's life: the network thread may post during exit.
Queue& queue()
{
    static Queue* q = new Queue;
    return *q;
}

std::atomic<uint32_t> game{1};

// A client's packet leaves the queue: the host's admission no longer counts it.
void uncount(const Entry& e)
{
    if (e.isCounted)
        admission().released(e.from.id, e.counted);
}

bool stale(const Entry& e)
{
    return e.game != 0 && e.game != game.load();
}

// Removes the entries `leave` picks (their messages deleted outside the lock).
template <typename Leave>
void removeIf(Leave leave)
{
    std::deque<Entry> dropped;
    Queue& q = queue();
    {
        std::lock_guard hold(q.lock);
        std::deque<Entry> kept;
        for (Entry& e : q.entries) {
            if (leave(e)) {
                uncount(e);
                dropped.push_back(std::move(e));
            } else {
                kept.push_back(std::move(e));
            }
        }
        q.entries.swap(kept);
    }
}

void append(Entry e)
{
    if (!e.message)
        return;
    Queue& q = queue();
    std::lock_guard hold(q.lock);
    q.entries.push_back(std::move(e));
}

bool draining = false;   // main thread only

} // namespace

namespace inbox {

void post(const PeerLink& from, uint32_t forGame, std::unique_ptr<NetMessage> message)
{
    append({from, forGame, std::move(message), 0, false});
}

void postCounted(const PeerLink& from, uint32_t forGame, std::unique_ptr<NetMessage> message, size_t bytes)
{
    append({from, forGame, std::move(message), bytes, true});
}

void dropFrom(const PeerLink& from)
{
    removeIf([&](const Entry& e) { return e.isCounted && e.from.id == from.id; });
}

size_t size()
{
    Queue& q = queue();
    std::lock_guard hold(q.lock);
    return q.entries.size();
}

void clear()
{
    removeIf([](const Entry&) { return true; });
}

uint32_t currentGame()
{
    return game.load();
}

void endGame()
{
    uint32_t next = game.load() + 1;
    if (next == 0)
        next = 1;
    game = next;
    removeIf(stale);
}

} // namespace inbox

void drainInbox()
{
    if (draining)
        return;
    draining = true;
    Queue& q = queue();
    for (;;) {
        Entry e;
        {
            std::lock_guard hold(q.lock);
            if (q.entries.empty())
                break;
            e = std::move(q.entries.front());
            q.entries.pop_front();
        }
        if (!stale(e))
            e.message->apply(e.from);
        // Counted until applied: a refusal told as it applies finds its
        // sender's address.
        uncount(e);
    }
    draining = false;
}

NetScreens& netScreens()
{
    static NetScreens screens;
    return screens;
}

void fireEvent(int code)
{
    if (netScreens().triggerEvent)
        netScreens().triggerEvent(code);
}
