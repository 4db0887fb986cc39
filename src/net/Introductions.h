#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <enet/enet.h>

// How many dials of its own an online host holds pending (sent and not yet
// answered) at once, towards every player introduced to it together: a few
// players joining at the same moment, never the host's slots.
inline constexpr size_t kMostDials = 8;
// How many introductions an online host keeps at once (an address and port
// each, with its dial): the connections it takes as introduced.
inline constexpr size_t kMostIntroduced = 64;
// How long an introduction lets its player's own connection in, from the
// latest introduction of its address and port (host clock, ms): the joiner
// dials as it is introduced too, and its connect, sent again while the
// host's dial opens the way, is made within the handshake's bound of its
// first datagram getting through.
inline constexpr uint32_t kIntroductionLastsMs = 5000;

/**
 * An online host's record of the players the lobby server introduced to it
 * (packet 20), one for each address and port, and of its own dial towards
 * each: the punch-through's half that opens the way for the joiner's own
 * connection. It holds at most one pending dial for an address and port (a
 * second introduction of it while its dial waits only lasts longer), at
 * most `kMostDials` in all, and at most `kMostIntroduced` introductions;
 * past either, the oldest of the address holding the most of them gives up
 * its place to the newest (a flood from one address pushes out its own).
 * The caller sends each dial's connect as it makes it, so none is ended
 * before it has left: only a dial already sent gives way (its datagram has
 * opened the way, and the player's own connection comes in under its
 * introduction); with none sent, the newest is not dialled. A
 * dial not answered within `kHandshakeWaitMs` of when it was made is ended,
 * and so is one not sent yet whose player's own connection was made first.
 * What it gives to be ended the caller ends at once, unseen: an unanswered
 * dial has made at most half a connection at its remote, which the
 * remote's own handshake bound ends. Guarded by the caller's lock.
 */
class Introductions {
public:
    // The player at `to` was introduced at `now`: whether the host is to dial
    // it (no dial of its own towards that address and port is pending, and
    // there is room for one). Dials that must end to make room for the new
    // one are appended to `ended`.
    bool introduce(const ENetAddress& to, uint32_t now, std::vector<ENetPeer*>& ended);
    // The host's dial towards `to`, made at `now` after `introduce` said so.
    void dialled(const ENetAddress& to, ENetPeer* dial, uint32_t now);
    // Whether a connection from the address and port is introduced at `now`.
    bool expects(const ENetAddress& from, uint32_t now) const;
    // The introduced player's own connection from `from` was made: the
    // host's dial towards it, when pending and not sent yet, to end (else
    // null). A dial sent may have reached the player, which would hold its
    // half of it until its own bound if it were ended unseen here.
    ENetPeer* answered(const ENetAddress& from);
    // Appends each dial pending `kHandshakeWaitMs` or more at `now` to
    // `late`, and forgets the introductions over.
    void expire(uint32_t now, std::vector<ENetPeer*>& late);
    // Forgets everything (the online game ends, or begins); the caller ends
    // the dials still pending.
    void clear() { entries.clear(); }
    // How many dials are pending now.
    size_t pendingDials() const;
    bool empty() const { return entries.empty(); }

private:
    struct Entry {
        ENetAddress address{};
        uint32_t since = 0;         // the latest introduction
        ENetPeer* dial = nullptr;   // the host's dial towards it, while it may be pending
        uint32_t dialID = 0;        // its connect id, so a slot given to another is not taken for it
        uint32_t dialSince = 0;
    };
    static bool same(const ENetAddress& a, const ENetAddress& b);
    static bool pending(const Entry& e);
    // Whether the pending dial's connect has left.
    static bool sent(const Entry& e);
    // The index of the oldest entry (by `when`) of the address holding the
    // most of those `counted`; entries.size() when none is counted.
    template <typename Counted, typename When>
    size_t victim(Counted counted, When when) const;

    std::vector<Entry> entries;   // at most `kMostIntroduced`
};
