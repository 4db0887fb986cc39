#include "net/Introductions.h"

#include <algorithm>
#include <unordered_map>

#include "net/Admission.h"

bool Introductions::same(const ENetAddress& a, const ENetAddress& b)
{
    return a.host == b.host && a.port == b.port;
}

bool Introductions::pending(const Entry& e)
{
    // A dial answered is the connection's now (or ended); a slot ENet gave
    // to another connection since has another connect id.
    return e.dial && e.dial->connectID == e.dialID && e.dial->state == ENET_PEER_STATE_CONNECTING;
}

bool Introductions::sent(const Entry& e)
{
    // ENet keeps a reliable command it has put in a datagram among those
    // sent, until it is acknowledged or put back to be sent again.
    return !enet_list_empty(&e.dial->sentReliableCommands);
}

template <typename Counted, typename When>
size_t Introductions::victim(Counted counted, When when) const
{
    std::unordered_map<uint32_t, size_t> held;
    size_t most = 0;
    for (const Entry& e : entries)
        if (counted(e))
            most = std::max(most, ++held[e.address.host]);
    size_t chosen = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!counted(e) || held[e.address.host] != most)
            continue;
        if (chosen == entries.size() || int32_t(when(e) - when(entries[chosen])) < 0)
            chosen = i;
    }
    return chosen;
}

bool Introductions::introduce(const ENetAddress& to, uint32_t now, std::vector<ENetPeer*>& ended)
{
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return same(e.address, to); });
    if (it != entries.end()) {
        it->since = now;
        if (pending(*it))
            return false;
        it->dial = nullptr;
    } else {
        if (entries.size() >= kMostIntroduced) {
            const size_t out = victim([](const Entry&) { return true; }, [](const Entry& e) { return e.since; });
            if (pending(entries[out]))
                ended.push_back(entries[out].dial);
            entries.erase(entries.begin() + long(out));
        }
        entries.push_back({to, now, nullptr, 0, 0});
    }
    if (pendingDials() >= kMostDials) {
        // Only a dial whose connect has left gives way.
        const size_t out = victim([](const Entry& e) { return pending(e) && sent(e); },
                                  [](const Entry& e) { return e.dialSince; });
        if (out == entries.size())
            return false;
        ended.push_back(entries[out].dial);
        entries[out].dial = nullptr;
    }
    return true;
}

void Introductions::dialled(const ENetAddress& to, ENetPeer* dial, uint32_t now)
{
    for (Entry& e : entries)
        if (same(e.address, to)) {
            e.dial = dial;
            e.dialID = dial->connectID;
            e.dialSince = now;
        }
}

bool Introductions::expects(const ENetAddress& from, uint32_t now) const
{
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
        return same(e.address, from) && now - e.since < kIntroductionLastsMs;
    });
}

ENetPeer* Introductions::answered(const ENetAddress& from)
{
    for (Entry& e : entries)
        if (same(e.address, from) && pending(e) && !sent(e)) {
            ENetPeer* dial = e.dial;
            e.dial = nullptr;
            return dial;
        }
    return nullptr;
}

void Introductions::expire(uint32_t now, std::vector<ENetPeer*>& late)
{
    std::erase_if(entries, [&](Entry& e) {
        if (pending(e) && now - e.dialSince >= kHandshakeWaitMs) {
            late.push_back(e.dial);
            e.dial = nullptr;
        }
        return !pending(e) && now - e.since >= kIntroductionLastsMs;
    });
}

size_t Introductions::pendingDials() const
{
    return size_t(std::count_if(entries.begin(), entries.end(), pending));
}
