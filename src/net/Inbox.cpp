#include "net/Inbox.h"

#include <deque>
#include <map>
#include <mutex>

#include "net/NetScreens.h"

namespace {

struct Entry {
    ENetPeer* peer;
    std::unique_ptr<NetMessage> message;
    bool counted;
};

struct Queue {
    std::mutex lock;
    std::deque<Entry> entries;
    std::map<ENetPeer*, size_t> pending;   // counted entries per peer; never walked
};

// Lives for the program's life: the network thread may post during exit.
Queue& queue()
{
    static Queue* q = new Queue;
    return *q;
}

void uncount(Queue& q, ENetPeer* peer)
{
    auto it = q.pending.find(peer);
    if (it != q.pending.end() && --it->second == 0)
        q.pending.erase(it);
}

bool draining = false;   // main thread only

} // namespace

namespace inbox {

void post(ENetPeer* peer, std::unique_ptr<NetMessage> message, bool counted)
{
    if (!message)
        return;
    Queue& q = queue();
    std::lock_guard hold(q.lock);
    q.entries.push_back({peer, std::move(message), counted});
    if (counted)
        ++q.pending[peer];
}

size_t pendingFrom(ENetPeer* peer)
{
    Queue& q = queue();
    std::lock_guard hold(q.lock);
    auto it = q.pending.find(peer);
    return it == q.pending.end() ? 0 : it->second;
}

void dropFrom(ENetPeer* peer)
{
    std::deque<Entry> dropped;   // deleted outside the lock
    Queue& q = queue();
    {
        std::lock_guard hold(q.lock);
        std::deque<Entry> kept;
        for (Entry& e : q.entries)
            (e.counted && e.peer == peer ? dropped : kept).push_back(std::move(e));
        q.entries.swap(kept);
        q.pending.erase(peer);
    }
}

size_t size()
{
    Queue& q = queue();
    std::lock_guard hold(q.lock);
    return q.entries.size();
}

void clear()
{
    std::deque<Entry> dropped;
    Queue& q = queue();
    std::lock_guard hold(q.lock);
    dropped.swap(q.entries);
    q.pending.clear();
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
            if (e.counted)
                uncount(q, e.peer);
        }
        e.message->apply(e.peer);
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
