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
// each): far more than a lobby server pacing each of its clients introduces
// within an introduction's life, however many clients ask. Full, the table
// holds about 5.5 MB.
inline constexpr size_t kMostIntroduced = size_t(1) << 16;
// How long an introduction lets its player's own connection in, from the
// latest introduction of its address and port (host clock, ms): the joiner
// dials as it is introduced too, and its connect, sent again while the
// host's dial opens the way, is made within the handshake's bound of its
// first datagram getting through.
inline constexpr uint32_t kIntroductionLastsMs = 5000;
// How many introductions over a pass of `expire` forgets at most; a full
// table forgets those over first itself.
inline constexpr size_t kExpiredAPass = 1024;

/**
 * An online host's record of the players the lobby server introduced to it
 * (packet 20), one for each address and port, and of its own dials towards
 * them: the punch-through's half that opens the way for the joiner's own
 * connection.
 *
 * An introduction lets its player's connection in for `kIntroductionLastsMs`
 * from its latest, and is forgotten once over. At most `kMostIntroduced` are
 * held: past that, those over go first, then the oldest of the address
 * holding the most (a flood from one address pushes out its own, and an
 * address introduced once goes only when every address holds one, more
 * addresses than any flood at the lobby server's pace has). What an
 * introduction costs does not grow with those held: they are found by a
 * hash of their address and port, each address's are kept together, and
 * they leave oldest first, each looked at once.
 *
 * Dials: at most one pending for an address and port (a second introduction
 * of it while its dial waits only lasts longer), at most `kMostDials` in
 * all. The caller sends each dial's connect as it makes it, so none is
 * ended before it has left: past `kMostDials`, the oldest dial already sent
 * of the address holding the most of them gives up its place to the newest
 * (its datagram has opened the way, and the player's own connection comes
 * in under its introduction); with none sent, the newest is not dialled. A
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
    // there is room for one). A dial that must end to make room for the new
    // one is appended to `ended`.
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
    // `late`, and forgets the introductions over (at most `kExpiredAPass`).
    void expire(uint32_t now, std::vector<ENetPeer*>& late);
    // Forgets everything and lets its memory go (the online game ends, or
    // begins); the caller ends the dials still pending.
    void clear();
    // How many introductions are held now, over or not.
    size_t held() const { return count; }
    bool empty() const { return count == 0 && dials.empty(); }

private:
    static constexpr uint32_t kNone = ~uint32_t(0);
    // Introductions and addresses are records of vectors, named by index and
    // linked into rings (circular lists) by index.
    struct Entry {
        uint32_t host = 0;
        uint16_t port = 0;
        uint32_t since = 0;            // the latest introduction
        uint32_t address = kNone;      // its address's record
        uint32_t older = kNone, newer = kNone;       // every entry, oldest first; the free ones chained on `newer`
        uint32_t before = kNone, after = kNone;      // its address's, oldest first
    };
    struct Address {
        uint32_t host = 0;
        uint32_t held = 0;             // its entries
        uint32_t oldest = kNone;       // the ring of its entries
        uint32_t before = kNone, after = kNone;      // the addresses holding as many, the least lately introduced first
    };
    // Record indices by a hash of their key, each with the hash's low half,
    // probed linearly, at most half full: a record is looked at only when
    // its hash matches, and one leaving shifts those probed past it back
    // without looking at theirs.
    struct Slots {
        struct Slot {
            uint32_t record = kNone;
            uint32_t hash = 0;
        };
        std::vector<Slot> slots;
        // The slot of the record of the hash that `match` takes, else the
        // empty slot where it would go.
        template <typename Match>
        size_t find(uint64_t hash, Match match) const;
        void erase(size_t at);
    };
    struct Dial {
        ENetAddress address{};
        ENetPeer* peer = nullptr;
        uint32_t connectID = 0;   // so a slot given to another is not taken for it
        uint32_t since = 0;
        bool sent = false;        // its connect has left
    };

    void open();
    uint64_t hashOf(uint32_t host, uint16_t port) const;
    uint64_t hashOf(uint32_t host) const;
    uint32_t find(const ENetAddress& a) const;
    // The introduction of the address and port at `now`, made or made the newest.
    void hold(const ENetAddress& to, uint32_t now);
    // Room for one more entry, when full: those over first, else the oldest
    // of the address holding the most.
    void makeRoom(uint32_t now);
    void drop(uint32_t entry);
    // The address's record moves from the ring of those holding `from` to
    // that of those holding its count now.
    void moved(uint32_t address, uint32_t from);
    static bool same(const ENetAddress& a, const ENetAddress& b);
    static bool pending(const Dial& d);
    static bool sent(Dial& d);

    std::vector<Entry> entries;       // at most `kMostIntroduced`
    std::vector<Address> addresses;   // as many at most
    Slots entryOf, addressOf;
    std::vector<uint32_t> holding;    // by count: the ring of the addresses holding that many
    uint32_t most = 0;                // the most an address holds
    uint32_t oldest = kNone;          // the ring of every entry
    uint32_t freeEntry = kNone, freeAddress = kNone;   // chained on `newer`, `after`
    size_t count = 0;
    uint64_t key = 0;                 // the hashes' secret, drawn as the records open
    std::vector<Dial> dials;          // at most `kMostDials`
};
