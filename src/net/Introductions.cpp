/*
 * Keeps a bounded table of introduced address-and-port entries, found through two open-addressed
 * slot arrays and linked into three kinds of index rings, plus a short list of the host's own
 * dials. `introduce` calls `hold`, which refreshes or adds an entry; a full table first runs
 * `makeRoom`, which calls `drop`, which updates the address's holding-count ring through `moved`
 * and backward-shifts the slot arrays. Storage is opened lazily by the first `hold` and released
 * by `clear`, so the next `hold` reopens it with a fresh key. Dials are pruned through `pending`,
 * and `sent` decides which of them may give up its place.
 */
#include "net/Introductions.h"

#include <algorithm>
#include <random>

#include "net/Admission.h"

namespace {

// Marks an empty slot, an empty ring, a free chain's end and an entry with no address.
constexpr uint32_t kNone = ~uint32_t(0);
// Index slots for each kind of record: at most half of them taken.
constexpr size_t kSlots = 2 * kMostIntroduced;
// Slot indices wrap with `& kMask` instead of `%`, which needs a power of two: 2 × 65536 = 131072
// slots, 131071 as the mask.
static_assert((kSlots & (kSlots - 1)) == 0);
constexpr size_t kMask = kSlots - 1;

// Rings of records linked by index through the two members: `head` is the
// first (the oldest), and a record appended goes last, before it.
template <typename T>
void append(std::vector<T>& v, uint32_t T::*before, uint32_t T::*after, uint32_t& head, uint32_t i)
{
    // A ring's only record links to itself both ways.
    if (head == kNone) {
        v[i].*before = v[i].*after = i;
        head = i;
        return;
    }
    // Example: ring 3⇄5 with head 3, appending 7 gives 7.before=5, 7.after=3, 5.after=7,
    // 3.before=7, so 7 becomes the last.
    const uint32_t last = v[head].*before;
    v[i].*before = last;
    v[i].*after = head;
    v[last].*after = i;
    v[head].*before = i;
}

template <typename T>
void unlink(std::vector<T>& v, uint32_t T::*before, uint32_t T::*after, uint32_t& head, uint32_t i)
{
    // The record's own links are left stale; callers either relink it at once or chain it as free.
    if (v[i].*after == i) {
        head = kNone;
        return;
    }
    v[v[i].*before].*after = v[i].*after;
    v[v[i].*after].*before = v[i].*before;
    if (head == i)
        head = v[i].*after;
}

template <typename T>
void toLast(std::vector<T>& v, uint32_t T::*before, uint32_t T::*after, uint32_t& head, uint32_t i)
{
    unlink(v, before, after, head, i);
    append(v, before, after, head, i);
}

// A hash in which every bit of the key counts.
uint64_t mixed(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

} // namespace

template <typename Match>
size_t Introductions::Slots::find(uint64_t hash, Match match) const
{
    // Linear probing always ends, since at most half the slots hold records; the stored low hash
    // half is compared before `match` is called.
    for (size_t at = hash & kMask;; at = (at + 1) & kMask) {
        const Slot& s = slots[at];
        if (s.record == kNone || (s.hash == uint32_t(hash) && match(s.record)))
            return at;
    }
}

void Introductions::Slots::erase(size_t at)
{
    // Each record probed past the hole moves into it, unless the hole lies
    // before the record's own first slot.
    size_t hole = at;
    for (size_t i = (at + 1) & kMask; slots[i].record != kNone; i = (i + 1) & kMask) {
        const size_t home = slots[i].hash & kMask;
        // A move is allowed only when the hole lies on the record's probe path. Example, mask 7:
        // hole 2, record at 4 with home 3 gives 1 < 2, so it stays; with home 1 it gives 3 ≥ 2 and
        // it moves.
        if (((i - home) & kMask) >= ((i - hole) & kMask)) {
            slots[hole] = slots[i];
            hole = i;
        }
    }
    slots[hole] = Slot();
}

void Introductions::open()
{
    // The hashes' secret: a flood chooses its ports, never where they fall.
    std::random_device random;
    // Draws two 32-bit halves from `random_device` into one 64-bit key.
    key = uint64_t(random()) << 32 | random();
    entries.reserve(kMostIntroduced);
    addresses.reserve(kMostIntroduced);
    entryOf.slots.assign(kSlots, {});
    addressOf.slots.assign(kSlots, {});
    // Indexed by held count 0 to `kMostIntroduced`; count 0 stays unused, since an address holding
    // none is in no ring.
    holding.assign(kMostIntroduced + 1, kNone);
}

void Introductions::clear()
{
    // Assigning `{}` frees the memory; the empty slot arrays make `find` return `kNone` and the
    // next `hold` call `open`.
    entries = {};
    addresses = {};
    entryOf.slots = {};
    addressOf.slots = {};
    holding = {};
    most = 0;
    oldest = freeEntry = freeAddress = kNone;
    count = 0;
    dials.clear();
}

uint64_t Introductions::hashOf(uint32_t host, uint16_t port) const
{
    return mixed(key ^ (uint64_t(host) << 16 | port));
}

uint64_t Introductions::hashOf(uint32_t host) const
{
    // Bit 48 keeps the address-only key apart from every host-and-port key, which never sets it,
    // before mixing.
    return mixed(key ^ (uint64_t(host) << 16 | uint64_t(1) << 48));
}

uint32_t Introductions::find(const ENetAddress& a) const
{
    if (entryOf.slots.empty())
        return kNone;
    return entryOf.slots[entryOf.find(hashOf(a.host, a.port), [&](uint32_t i) {
        return entries[i].host == a.host && entries[i].port == a.port;
    })].record;
}

void Introductions::moved(uint32_t address, uint32_t from)
{
    const uint32_t now = addresses[address].held;
    unlink(addresses, &Address::before, &Address::after, holding[from], address);
    if (now > 0)
        append(addresses, &Address::before, &Address::after, holding[now], address);
    if (now > most)
        most = now;
    // `most` only falls here when the top count's ring empties.
    while (most > 0 && holding[most] == kNone)
        --most;
}

void Introductions::drop(uint32_t i)
{
    Entry& e = entries[i];
    Address& a = addresses[e.address];
    const uint64_t hash = hashOf(e.host, e.port);
    const uint64_t addressHash = hashOf(a.host);
    // Their slots are fetched while the rings change.
    __builtin_prefetch(&entryOf.slots[hash & kMask]);
    __builtin_prefetch(&addressOf.slots[addressHash & kMask]);
    unlink(entries, &Entry::older, &Entry::newer, oldest, i);
    unlink(entries, &Entry::before, &Entry::after, a.oldest, i);
    --a.held;
    // It left the ring for the count it held before the decrement.
    moved(e.address, a.held + 1);
    // Matching by index works because the entry's key still selects its home slot.
    entryOf.erase(entryOf.find(hash, [&](uint32_t r) { return r == i; }));
    if (a.held == 0) {
        addressOf.erase(addressOf.find(addressHash, [&](uint32_t r) { return r == e.address; }));
        // A freed address is chained through `after`, and a freed entry through `newer`.
        a.after = freeAddress;
        freeAddress = e.address;
    }
    e.newer = freeEntry;
    freeEntry = i;
    --count;
}

void Introductions::makeRoom(uint32_t now)
{
    if (count < kMostIntroduced)
        return;
    // Example: full, the oldest introduced at 1000 and now 4000 gives 3000 < 5000, so the entry
    // dropped is the oldest of the least lately introduced address among those holding `most`.
    if (now - entries[oldest].since >= kIntroductionLastsMs)
        drop(oldest);
    else
        drop(addresses[holding[most]].oldest);
}

void Introductions::hold(const ENetAddress& to, uint32_t now)
{
    if (entryOf.slots.empty())
        open();
    const uint64_t hash = hashOf(to.host, to.port);
    const uint64_t addressHash = hashOf(to.host);
    // Both slots are fetched at once, the address's while the entry's is looked at.
    __builtin_prefetch(&entryOf.slots[hash & kMask]);
    __builtin_prefetch(&addressOf.slots[addressHash & kMask]);
    const auto match = [&](uint32_t i) { return entries[i].host == to.host && entries[i].port == to.port; };
    size_t at = entryOf.find(hash, match);
    // Its held count is unchanged, so the address only moves last within its own holding ring.
    if (uint32_t i = entryOf.slots[at].record; i != kNone) {
        // Introduced again: the newest of all, and of its address's.
        Entry& e = entries[i];
        e.since = now;
        toLast(entries, &Entry::older, &Entry::newer, oldest, i);
        toLast(entries, &Entry::before, &Entry::after, addresses[e.address].oldest, i);
        toLast(addresses, &Address::before, &Address::after, holding[addresses[e.address].held], e.address);
        return;
    }
    if (count >= kMostIntroduced) {
        makeRoom(now);
        // `drop` may shift records into `at` or free the slot; the address slot is looked up only
        // afterwards for the same reason.
        at = entryOf.find(hash, match);   // the slots have shifted
    }
    uint32_t i = freeEntry;
    if (i != kNone) {
        freeEntry = entries[i].newer;
    } else {
        i = uint32_t(entries.size());
        entries.emplace_back();
    }
    entryOf.slots[at] = {i, uint32_t(hash)};
    ++count;

    const size_t where = addressOf.find(addressHash, [&](uint32_t r) { return addresses[r].host == to.host; });
    uint32_t a = addressOf.slots[where].record;
    // A reused address is reset, clearing its stale links; an existing one leaves its current
    // count's ring before `held` grows.
    if (a == kNone) {
        a = freeAddress;
        if (a != kNone) {
            freeAddress = addresses[a].after;
            addresses[a] = Address();
        } else {
            a = uint32_t(addresses.size());
            addresses.emplace_back();
        }
        addresses[a].host = to.host;
        addressOf.slots[where] = {a, uint32_t(addressHash)};
    } else {
        unlink(addresses, &Address::before, &Address::after, holding[addresses[a].held], a);
    }
    Entry& e = entries[i];
    e.host = to.host;
    e.port = to.port;
    e.since = now;
    e.address = a;
    append(entries, &Entry::older, &Entry::newer, oldest, i);
    Address& rec = addresses[a];
    append(entries, &Entry::before, &Entry::after, rec.oldest, i);
    ++rec.held;
    append(addresses, &Address::before, &Address::after, holding[rec.held], a);
    most = std::max(most, rec.held);
}

bool Introductions::same(const ENetAddress& a, const ENetAddress& b)
{
    return a.host == b.host && a.port == b.port;
}

bool Introductions::pending(const Dial& d)
{
    // A dial answered is the connection's now (or ended); a slot ENet gave
    // to another connection since has another connect id.
    return d.peer->connectID == d.connectID && d.peer->state == ENET_PEER_STATE_CONNECTING;
}

bool Introductions::sent(Dial& d)
{
    // ENet keeps a reliable command it has put in a datagram among those
    // sent, until it is acknowledged or put back to be sent again.
    d.sent = d.sent || !enet_list_empty(&d.peer->sentReliableCommands);
    // The flag stays true once seen, even after acknowledgement empties the list.
    return d.sent;
}

bool Introductions::introduce(const ENetAddress& to, uint32_t now, std::vector<ENetPeer*>& ended)
{
    hold(to, now);
    // Dials answered, ended or whose ENet slot was reused are forgotten silently.
    std::erase_if(dials, [](const Dial& d) { return !pending(d); });
    if (std::any_of(dials.begin(), dials.end(), [&](const Dial& d) { return same(d.address, to); }))
        return false;
    if (dials.size() < kMostDials)
        return true;
    // The oldest sent of the address holding the most sent.
    size_t out = dials.size();
    size_t outHeld = 0;
    for (size_t i = 0; i < dials.size(); ++i) {
        if (!sent(dials[i]))
            continue;
        const size_t held = size_t(std::count_if(dials.begin(), dials.end(), [&](Dial& d) {
            return d.address.host == dials[i].address.host && sent(d);
        }));
        // The signed difference orders times across the 32-bit clock's wrap: 0xFFFFFFF0 minus 0x10
        // gives -32, so the first is older.
        if (out == dials.size() || held > outHeld ||
            (held == outHeld && int32_t(dials[i].since - dials[out].since) < 0)) {
            out = i;
            outHeld = held;
        }
    }
    // No dial has been sent, so none may be ended and the newest is not dialled.
    if (out == dials.size())
        return false;
    ended.push_back(dials[out].peer);
    dials.erase(dials.begin() + long(out));
    return true;
}

void Introductions::dialled(const ENetAddress& to, ENetPeer* dial, uint32_t now)
{
    Dial d;
    d.address = to;
    d.peer = dial;
    // Kept so `pending` can tell the dial's own connection from a later one given the same peer
    // slot.
    d.connectID = dial->connectID;
    d.since = now;
    sent(d);
    dials.push_back(d);
}

bool Introductions::expects(const ENetAddress& from, uint32_t now) const
{
    const uint32_t i = find(from);
    // The unsigned subtraction stays correct across the clock's wrap.
    return i != kNone && now - entries[i].since < kIntroductionLastsMs;
}

ENetPeer* Introductions::answered(const ENetAddress& from)
{
    // A sent dial is left to `expire`, since the remote may hold its half.
    for (auto it = dials.begin(); it != dials.end(); ++it)
        if (same(it->address, from) && pending(*it) && !sent(*it)) {
            ENetPeer* dial = it->peer;
            dials.erase(it);
            return dial;
        }
    return nullptr;
}

void Introductions::expire(uint32_t now, std::vector<ENetPeer*>& late)
{
    std::erase_if(dials, [&](const Dial& d) {
        if (!pending(d))
            return true;
        if (now - d.since < kHandshakeWaitMs)
            return false;
        late.push_back(d.peer);
        return true;
    });
    // The global ring runs oldest `since` first, because refreshes move entries last, so the loop
    // stops at the first entry still live.
    for (size_t n = 0; n < kExpiredAPass && oldest != kNone && now - entries[oldest].since >= kIntroductionLastsMs; ++n)
        drop(oldest);
}
