#include "net/Admission.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kTellEveryMs = 1000;
// Reasons named one by one in a line; more are counted as "other".
constexpr size_t kReasonsNamed = 8;
// What an address keeps of the allowances its players left owing: as many
// as a host has connections; beyond, the oldest (most refilled) goes.
constexpr size_t kOwedKept = 256;
// The addresses the records have room for before their table grows: a
// flood of 100,000 new addresses a second is remembered for a second or two,
// and growing the table walks it all, under the lock.
constexpr size_t kAddressesRoom = size_t(1) << 18;

// Lowers a count, never below zero.
void lower(size_t& count, size_t by)
{
    count -= std::min(count, by);
}

// Counts `times` more of the reason among those in order first met.
void tally(std::vector<std::pair<std::string, uint32_t>>& untold, const std::string& reason, uint32_t times = 1)
{
    auto it = std::find_if(untold.begin(), untold.end(), [&](const auto& r) { return r.first == reason; });
    if (it != untold.end())
        it->second += times;
    else if (untold.size() < kReasonsNamed)
        untold.emplace_back(reason, times);
    else
        untold.back().second += times;   // the last named stands for the rest
}

// The reasons with their counts, "why x2, other x1", and how many in all.
std::string listed(const std::vector<std::pair<std::string, uint32_t>>& untold, uint32_t& n)
{
    n = 0;
    std::string why;
    for (const auto& [reason, times] : untold) {
        n += times;
        why += (why.empty() ? "" : ", ") + reason + " x" + std::to_string(times);
    }
    return why;
}

std::string more(size_t limit, const char* what, const char* whose)
{
    return "more than " + std::to_string(limit) + " " + what + " waiting" + whose;
}

} // namespace

bool Admission::Bucket::take(uint32_t burst, uint32_t each, uint32_t now)
{
    if (fresh) {
        credit = burst * each;
        last = now;
        fresh = false;
    }
    // The admission's clock only goes forward; credit grows with the time since.
    credit = uint32_t(std::min<uint64_t>(uint64_t(credit) + (now - last), uint64_t(burst) * each));
    last = now;
    if (credit < each)
        return false;
    credit -= each;
    return true;
}

bool Admission::Bucket::full(uint32_t burst, uint32_t each, uint32_t now) const
{
    return fresh || uint64_t(credit) + (now - last) >= uint64_t(burst) * each;
}

bool Admission::Allowance::full(uint32_t now) const
{
    return chat.full(kChatBurst, kChatLineMs, now) && lobby.full(kLobbyBurst, kLobbyChangeMs, now);
}

uint32_t Admission::Allowance::untilFull(uint32_t now) const
{
    const auto until = [now](const Bucket& b, uint32_t burst, uint32_t each) -> uint64_t {
        const uint64_t has = uint64_t(b.credit) + (now - b.last);
        return b.fresh || has >= uint64_t(burst) * each ? 0 : uint64_t(burst) * each - has;
    };
    return uint32_t(std::max(until(chat, kChatBurst, kChatLineMs), until(lobby, kLobbyBurst, kLobbyChangeMs)));
}

uint32_t Admission::advance(uint32_t now)
{
    // Threads read SDL's clock before taking the lock, so their readings may
    // come in either order: an earlier one counts as the latest seen.
    if (!clockSet) {
        clock = now;
    } else if (int32_t(now - clock) > 0) {
        ticks += now - clock;
        clock = now;
    }
    clockSet = true;
    return clock;
}

Admission::Allowance& Admission::allowanceOf(Connection& c, Address& a)
{
    if (!c.allowed) {
        c.allowed = true;
        if (!a.owed.empty()) {
            c.allowance = a.owed.front();
            a.owed.erase(a.owed.begin());
        }
    }
    return c.allowance;
}

bool Admission::Lines::due(uint64_t now) const
{
    return !told || now - toldAt >= kTellEveryMs;
}

void Admission::count(uint32_t address, Address& a, Kind kind, const std::string& reason)
{
    Lines& l = a.lines[kind];
    // One told at once is not held first: most addresses of a flood have
    // nothing else to tell.
    const bool atOnce = kind != Made && l.untold.empty() && l.due(ticks);
    if (kind == Made)   // held back, they are counted, and only the last one's port is named
        l.untold.assign(1, {reason, l.untold.empty() ? 1 : l.untold[0].second + 1});
    else if (!atOnce)
        tally(l.untold, reason);
    // An address's lines of packets are told apart from its others, which
    // are told together as any of them comes.
    if (kind == Packets) {
        if (l.due(ticks))
            tellKind(address, a, kind, atOnce ? &reason : nullptr);
    } else {
        for (int k = Refused; k < kKinds; ++k)
            if (k == kind && atOnce)
                tellKind(address, a, kind, &reason);
            else if (!a.lines[k].untold.empty() && a.lines[k].due(ticks))
                tellKind(address, a, Kind(k));
    }
    schedule(address, a);
}

bool Admission::lineInAll()
{
    return linesInAll.take(kLinesAtOnce, kLineEveryMs, clock);
}

void Admission::foldIn(uint32_t address, Lines& l, Kind kind)
{
    Folded& f = folded[kind];
    if (kind == Made)   // how many, and the last one's address and port
        f.untold.assign(1, {addressName(address) + ":" + l.untold.back().first,
                            (f.untold.empty() ? 0 : f.untold[0].second) + l.untold.back().second});
    else
        for (const auto& [reason, times] : l.untold)
            tally(f.untold, reason, times);
    ++f.lines;
    l.untold.clear();
}

void Admission::tellKind(uint32_t address, Address& a, Kind kind, const std::string* one)
{
    Lines& l = a.lines[kind];
    l.toldAt = ticks;
    l.told = true;
    if (!lineInAll()) {
        if (one)
            l.untold.assign(1, {*one, 1});
        foldIn(address, l, kind);
        return;
    }
    if (one)
        l.untold.assign(1, {*one, 1});
    const std::string name = addressName(address);
    uint32_t n = 0;
    const std::string why = listed(l.untold, n);
    switch (kind) {
    case Packets:
        std::fprintf(stderr, "%s: %u packets refused: %s\n", name.c_str(), n, why.c_str());
        break;
    case Refused:
        std::fprintf(stderr, "%s: %u connections refused: %s\n", name.c_str(), n, why.c_str());
        break;
    case Cut:
        if (n == 1)
            std::fprintf(stderr, "%s: %s; disconnected\n", name.c_str(), l.untold[0].first.c_str());
        else
            std::fprintf(stderr, "%s: %u connections disconnected: %s\n", name.c_str(), n, why.c_str());
        break;
    case Made:
        // One connection: the host's usual line; more: how many, and the last one's port.
        if (n == 1)
            std::printf("A new client connected from %s:%s.\n", name.c_str(), l.untold.back().first.c_str());
        else
            std::printf("%u new clients connected from %s, the last from port %s.\n", n, name.c_str(),
                        l.untold.back().first.c_str());
        std::fflush(stdout);
        break;
    case Dups:
        if (n == 1)
            std::printf("dup killed\n");
        else
            std::printf("dup killed x%u\n", n);
        std::fflush(stdout);
        break;
    case kKinds:
        break;
    }
    l.untold.clear();
}

void Admission::tellFolded(Kind kind, bool whenever)
{
    Folded& f = folded[kind];
    if (f.untold.empty() || (!whenever && f.told && ticks - f.toldAt < kTellEveryMs))
        return;
    uint32_t n = 0;
    const std::string why = listed(f.untold, n);
    switch (kind) {
    case Packets:
        std::fprintf(stderr, "%u addresses: %u packets refused: %s\n", f.lines, n, why.c_str());
        break;
    case Refused:
        std::fprintf(stderr, "%u addresses: %u connections refused: %s\n", f.lines, n, why.c_str());
        break;
    case Cut:
        std::fprintf(stderr, "%u addresses: %u connections disconnected: %s\n", f.lines, n, why.c_str());
        break;
    case Made:
        std::printf("%u addresses: %u new clients connected, the last from %s.\n", f.lines, n,
                    f.untold[0].first.c_str());
        std::fflush(stdout);
        break;
    case Dups:
        std::printf("%u addresses: dup killed x%u\n", f.lines, n);
        std::fflush(stdout);
        break;
    case kKinds:
        break;
    }
    f.untold.clear();
    f.lines = 0;
    f.toldAt = ticks;
    f.told = true;
}

bool Admission::tellLines(uint32_t address, Address& a, bool all, bool gone)
{
    bool told = false;
    for (int k = 0; k < kKinds; ++k) {
        const Lines& l = a.lines[k];
        // What it refused of its packets is told as it goes only once none waits.
        if (l.untold.empty() || (gone && k == Packets && a.packets > 0) || !(all || l.due(ticks)))
            continue;
        tellKind(address, a, Kind(k));
        told = true;
    }
    return told;
}

void Admission::tellGone(uint32_t address, Address& a)
{
    // Once a second, whatever is left; else only what is due.
    const bool once = !a.wentBefore || ticks - a.goneAt >= kTellEveryMs;
    if (tellLines(address, a, once, true) && once) {
        a.wentBefore = true;
        a.goneAt = ticks;
    }
    schedule(address, a);
}

void Admission::tellLeft()
{
    for (auto& [address, a] : addresses)
        for (int k = 0; k < kKinds; ++k)
            if (!a.lines[k].untold.empty())
                foldIn(address, a.lines[k], Kind(k));
    for (int k = 0; k < kKinds; ++k)
        tellFolded(Kind(k), true);
}

uint64_t Admission::quietAt(Address& a) const
{
    if (a.connections > 0 || a.packets > 0)
        return kNever;
    uint64_t at = ticks;
    for (const Lines& l : a.lines) {
        if (!l.untold.empty())
            return kNever;
        if (l.told)
            at = std::max(at, l.toldAt + kTellEveryMs);
    }
    if (a.wentBefore)
        at = std::max(at, a.goneAt + kTellEveryMs);
    for (const Allowance& o : a.owed)
        at = std::max(at, ticks + o.untilFull(clock));
    return at;
}

void Admission::schedule(uint32_t address, Address& a)
{
    uint64_t at = quietAt(a);
    for (const Lines& l : a.lines)
        if (!l.untold.empty())
            at = std::min(at, l.told ? l.toldAt + kTellEveryMs : ticks);
    if (at >= a.wakeAt)
        return;
    a.wakeAt = at;
    // One due already waits in the slot of now, which each pass looks at.
    wheel[(at > ticks ? at : ticks) % kWheelMs].emplace_back(at, address);
}

void Admission::wake(uint32_t address, uint64_t at)
{
    auto it = addresses.find(address);
    if (it == addresses.end() || it->second.wakeAt != at)
        return;   // forgotten, or looked at sooner since
    Address& a = it->second;
    a.wakeAt = kNever;
    tellLines(address, a, false);
    std::erase_if(a.owed, [&](const Allowance& o) { return o.full(clock); });
    if (quietAt(a) <= ticks)
        addresses.erase(it);
    else
        schedule(address, a);
}

void Admission::tellHeld(uint32_t now)
{
    std::lock_guard hold(lock);
    if (!admitting)
        return;
    advance(now);
    // Each millisecond's slot from the first not looked at through to now
    // (every slot once, if the clock moved on further than the wheel turns).
    size_t looked = 0;
    uint64_t t = std::max(wheelNext, ticks + 1 >= kWheelMs ? ticks + 1 - kWheelMs : 0);
    for (; t <= ticks && looked < kAddressesAPass; ++t) {
        std::vector<Wake>& slot = wheel[t % kWheelMs];
        // Those of a later turn stay; what this look wakes may join the slot of now.
        turning.clear();
        std::swap(turning, slot);
        size_t i = 0;
        for (; i < turning.size() && looked < kAddressesAPass; ++i) {
            if (turning[i].first > ticks) {
                slot.push_back(turning[i]);
                continue;
            }
            ++looked;
            wake(turning[i].second, turning[i].first);
        }
        slot.insert(slot.end(), turning.begin() + long(i), turning.end());
        if (i < turning.size())
            break;
    }
    // The slot of now is looked at again by the next pass: what falls due in
    // this millisecond still goes there.
    wheelNext = std::min(t, ticks);
    for (int k = 0; k < kKinds; ++k)
        tellFolded(Kind(k), false);
}

void Admission::refuseConnection(uint32_t address, const std::string& reason)
{
    count(address, addresses[address], Refused, reason);
}

Admission::Verdict Admission::refuse(Connection& c, Address& a, const std::string& reason, uint32_t now,
                                     std::vector<PeerLink>& cut)
{
    count(c.address, a, Packets, reason);
    if (c.refusedRun++ == 0)
        c.runStart = now;
    const bool fast = outran(c, now);
    if (c.refusedRun >= kRefusedRunPackets || (c.refusedRun >= kRefusedRunMin && now - c.runStart >= kRefusedRunMs))
        return cutOff(c, "sent only refused packets (" + std::to_string(c.refusedRun) + " in a row)", cut);
    if (fast)
        return cutOff(c, fasterThanAPerson(c), cut);
    return Verdict::Refuse;
}

bool Admission::outran(Connection& c, uint32_t now)
{
    ++c.refused;
    return !c.refusals.take(kRefusedRunPackets, kRefusedPaceMs, now);
}

std::string Admission::fasterThanAPerson(const Connection& c)
{
    return "refused faster than a person could be (" + std::to_string(c.refused) + " refused)";
}

void Admission::forget(Connection& c)
{
    auto a = addresses.find(c.address);
    if (a != addresses.end()) {
        lower(a->second.packets, c.packets);
        lower(a->second.bytes, c.bytes + c.held);
        schedule(a->first, a->second);
    }
    lower(total, c.bytes + c.held);
    c.packets = 0;
    c.bytes = 0;
    c.held = 0;
}

void Admission::setHeld(Connection& c, size_t bytes)
{
    Address& a = addresses[c.address];
    lower(a.bytes, c.held);
    lower(total, c.held);
    c.held = bytes;
    a.bytes += bytes;
    total += bytes;
}

void Admission::dismiss(Connection& c, const std::string& reason, std::vector<PeerLink>& out)
{
    refuseConnection(c.address, reason);
    c.cutOff = true;
    forget(c);
    out.push_back(c.link);
}

Admission::Verdict Admission::cutOff(Connection& c, const std::string& why, std::vector<PeerLink>& cut)
{
    c.cutOff = true;
    Address& a = addresses[c.address];
    count(c.address, a, Cut, why);
    // What it has waiting is dropped by the caller: it counts for nothing now.
    forget(c);
    cut.push_back(c.link);
    return Verdict::CutOff;
}

Admission::Connection* Admission::victimOf(Connection& c, bool packets, bool sameAddress,
                                           const std::vector<Victim>& chosen)
{
    const auto share = [&](const Connection& x) { return packets ? x.packets : x.bytes + x.held; };
    const auto counted = [&](const Connection& x) {
        return !x.cutOff && std::none_of(chosen.begin(), chosen.end(), [&](const Victim& v) { return v.connection == &x; });
    };
    const size_t limit = packets ? kMaxAddressPackets : sameAddress ? kMaxAddressBytes : kMaxWaitingBytes;
    // Everybody's is shared out among addresses: the one holding the most
    // of it gives up its connection holding the most.
    uint32_t from = c.address;
    if (!sameAddress) {
        std::unordered_map<uint32_t, size_t> byAddress;
        for (const auto& [id, x] : connections)
            if (counted(x))
                byAddress[x.address] += share(x);
        size_t holders = 0;
        size_t most = 0;
        for (const auto& [address, held] : byAddress) {
            holders += held > 0;
            if (held > most || (held == most && address == c.address)) {
                most = held;
                from = address;
            }
        }
        if (most * holders <= limit)
            return nullptr;
    }
    Connection* most = nullptr;
    size_t holders = 0;
    for (auto& [id, x] : connections) {
        if (!counted(x) || x.address != from || share(x) == 0)
            continue;
        ++holders;
        // On a tie the sender, which asks for more.
        if (!most || share(x) > share(*most) || (share(x) == share(*most) && &x == &c))
            most = &x;
    }
    if (!most || (sameAddress && share(*most) * holders <= limit))
        return nullptr;
    return most;
}

Admission::Verdict Admission::makeRoom(Connection& c, Address& a, size_t bytes, std::vector<Victim>& victims,
                                       std::string& why)
{
    // The sender's own budget is its alone.
    if (c.packets >= kMaxPendingPackets) {
        why = more(kMaxPendingPackets, "packets", "");
        return Verdict::CutOff;
    }
    if (c.bytes + c.held + bytes > kMaxPendingBytes) {
        why = more(kMaxPendingBytes, "bytes", "");
        return Verdict::CutOff;
    }
    // The shared ones, each with what the connections chosen so far leave
    // of it: every one is checked before anybody is cut off.
    const struct {
        bool packets, sameAddress;
        size_t limit, used, need;
        const char *what, *whose;
    } budgets[] = {
        {true, true, kMaxAddressPackets, a.packets, 1, "packets", " from one address"},
        {false, true, kMaxAddressBytes, a.bytes, bytes, "bytes", " from one address"},
        {false, false, kMaxWaitingBytes, total, bytes, "bytes", " from all clients"},
    };
    for (const auto& b : budgets) {
        const auto left = [&] {
            size_t used = b.used;
            for (const Victim& v : victims)
                if (!b.sameAddress || v.connection->address == c.address)
                    lower(used, b.packets ? v.connection->packets : v.connection->bytes + v.connection->held);
            return used;
        };
        if (left() + b.need <= b.limit)
            continue;
        why = more(b.limit, b.what, b.whose);
        Connection* v = victimOf(c, b.packets, b.sameAddress, victims);
        if (v == &c) {
            victims.clear();
            return Verdict::CutOff;
        }
        if (v)
            victims.push_back({v, why});
        // Nobody holds more than a fair share, or the one who does frees too
        // little: the packet is refused and nobody is cut off for it.
        if (!v || left() + b.need > b.limit) {
            victims.clear();
            return Verdict::Refuse;
        }
    }
    return Verdict::Queue;
}

void Admission::restart(bool admit)
{
    std::lock_guard hold(lock);
    tellLeft();
    connections.clear();
    addresses.clear();
    addresses.reserve(kAddressesRoom);
    joinsDue.clear();
    handshakesDue.clear();
    holding.clear();
    total = 0;
    linesInAll = Bucket();
    for (std::vector<Wake>& slot : wheel)
        slot.clear();
    wheelNext = ticks;
    for (Folded& f : folded)
        f = Folded();
    clockSet = false;   // a new role may read another clock
    admitting = admit;
}

void Admission::open()
{
    restart(true);
}

void Admission::shut()
{
    std::lock_guard hold(lock);
    admitting = false;
    tellLeft();
}

void Admission::clear()
{
    restart(false);
}

Admission::Connection* Admission::find(const Sender& from)
{
    auto it = connections.find(from.link.id);
    if (it == connections.end())
        return nullptr;
    Connection& c = it->second;
    c.asked = c.asked || from.joined;
    return &c;
}

Admission::Connection& Admission::arrived(const Sender& from, uint32_t now)
{
    auto [at, made] = connections.try_emplace(from.link.id);
    Connection& c = at->second;
    if (made) {
        c.link = from.link;
        c.address = from.address;
        c.seen = now;
        ++addresses[from.address].connections;
        joinsDue.emplace_back(from.link.id, now);
    }
    c.asked = c.asked || from.joined;
    return c;
}

void Admission::handshaking(const Sender& from, uint32_t now)
{
    std::lock_guard hold(lock);
    if (!admitting)
        return;
    now = advance(now);
    if (connections.count(from.link.id) != 0)
        return;
    arrived(from, now).handshake = true;
    handshakesDue.emplace_back(from.link.id, now);
}

void Admission::connected(const Sender& from, uint32_t now)
{
    std::lock_guard hold(lock);
    if (!admitting)
        return;
    now = advance(now);
    arrived(from, now).handshake = false;
}

bool Admission::stranger(const Connection& c)
{
    return c.open && !c.cutOff && !c.asked;
}

bool Admission::takesConnect(uint32_t address, size_t ofAddress, size_t ofAll, uint32_t now, bool makesRoom)
{
    std::lock_guard hold(lock);
    if (!admitting)
        return true;
    advance(now);
    static const std::string overAddress =
        "connects over " + std::to_string(kStrangersPerAddress) + " not joined from one address";
    static const std::string overAll = "connects over " + std::to_string(kMaxStrangers) + " not joined";
    if (ofAddress >= kStrangersPerAddress)
        refuseConnection(address, overAddress);
    else if (ofAll >= kMaxStrangers && (ofAddress > 0 || !makesRoom))
        refuseConnection(address, overAll);
    else
        return true;
    return false;
}

void Admission::refusedMade(uint32_t address, const std::string& reason, uint32_t now)
{
    std::lock_guard hold(lock);
    if (!admitting) {
        std::fprintf(stderr, "%s: %s; refused\n", addressName(address).c_str(), reason.c_str());
        return;
    }
    advance(now);
    refuseConnection(address, reason);
}

void Admission::duplicate(uint32_t address, uint32_t now)
{
    std::lock_guard hold(lock);
    if (!admitting) {
        std::printf("dup killed\n");
        return;
    }
    advance(now);
    count(address, addresses[address], Dups, "dup killed");
}

void Admission::crowdOut(uint32_t now, std::vector<PeerLink>& late)
{
    crowd.clear();
    for (auto& [id, c] : connections)
        if (stranger(c))
            crowd.push_back(&c);
    if (crowd.size() <= kMaxStrangers)
        return;
    const auto older = [&](const Connection& x, const Connection& y) {
        return now - x.seen != now - y.seen ? now - x.seen > now - y.seen : x.link.id < y.link.id;
    };
    // Each address's strangers together, its oldest first.
    std::sort(crowd.begin(), crowd.end(), [&](const Connection* x, const Connection* y) {
        return x->address != y->address ? x->address < y->address : older(*x, *y);
    });
    crowdOf.clear();
    for (size_t i = 0; i < crowd.size(); ++i) {
        if (i == 0 || crowd[i]->address != crowd[i - 1]->address)
            crowdOf.push_back({i, i});
        crowdOf.back().second = i + 1;
    }
    static const std::string why = "more than " + std::to_string(kMaxStrangers) + " connections not joined";
    for (size_t excess = crowd.size() - kMaxStrangers; excess > 0; --excess) {
        // The address holding the most, of those holding as many the one whose oldest is older.
        std::pair<size_t, size_t>* most = nullptr;
        for (auto& g : crowdOf) {
            const size_t n = g.second - g.first;
            if (n == 0)
                continue;
            const size_t m = most ? most->second - most->first : 0;
            if (!most || n > m || (n == m && older(*crowd[g.first], *crowd[most->first])))
                most = &g;
        }
        dismiss(*crowd[most->first++], why, late);
    }
}

void Admission::tellConnected(uint32_t address, uint16_t port, uint32_t now)
{
    std::lock_guard hold(lock);
    if (!admitting) {
        std::printf("A new client connected from %x:%u.\n", unsigned(address), unsigned(port));
        return;
    }
    advance(now);
    count(address, addresses[address], Made, std::to_string(port));
}

Admission::Verdict Admission::admit(const Sender& from, std::span<const uint8_t> packet, uint32_t now,
                                    const Decoder& decode, std::unique_ptr<NetMessage>& message,
                                    std::vector<PeerLink>& cut)
{
    std::lock_guard hold(lock);
    if (!admitting)
        return Verdict::Refuse;   // no server role: nothing recorded, nothing told
    now = advance(now);
    // A connection ended, or cut off and on its way out, takes nothing more,
    // neither told nor recorded afresh: what of it a pass had already taken
    // when it ended is let go with it.
    Connection* known = find(from);
    if (!known || !known->open || known->cutOff)
        return Verdict::Refuse;
    Connection& c = *known;
    Address& a = addresses[c.address];
    const int type = packet.empty() ? -1 : int(packet[0]);

    // What joining needs, and nothing else before it.
    if (!from.joined) {
        if (type != 0)
            return refuse(c, a, "before joining", now, cut);
        if (c.joinWaiting)
            return refuse(c, a, "a join while one waits", now, cut);
        if (packet.size() > kMaxJoinBytes)
            return refuse(c, a, "a join over " + std::to_string(kMaxJoinBytes) + " bytes", now, cut);
    } else if (type == 0) {
        return refuse(c, a, "a second join", now, cut);
    }
    // Rates: what is over them is refused like any other packet.
    if (type == 18 && !allowanceOf(c, a).chat.take(kChatBurst, kChatLineMs, now))
        return refuse(c, a, "chat lines over " + std::to_string(1000 / kChatLineMs) + " a second", now, cut);
    if ((type == 2 || type == 4) && !allowanceOf(c, a).lobby.take(kLobbyBurst, kLobbyChangeMs, now))
        return refuse(c, a, "lobby changes over " + std::to_string(1000 / kLobbyChangeMs) + " a second", now, cut);

    std::string fault;
    message = decode(packet, fault);
    if (!message)
        return refuse(c, a, fault, now, cut);
    // Room to wait.
    std::vector<Victim> victims;
    std::string why;
    switch (makeRoom(c, a, packet.size(), victims, why)) {
    case Verdict::Refuse:
        message.reset();
        return refuse(c, a, "no room: " + why, now, cut);
    case Verdict::CutOff:
        message.reset();
        return cutOff(c, why, cut);
    case Verdict::Queue:
        break;
    }
    for (const Victim& v : victims) {
        cutOff(*v.connection, v.why, cut);
        if (!v.connection->open)
            connections.erase(v.connection->link.id);
    }
    c.refusedRun = 0;
    c.asked = c.asked || type == 0;
    c.joinWaiting = c.joinWaiting || type == 0;
    ++c.packets;
    c.bytes += packet.size();
    ++a.packets;
    a.bytes += packet.size();
    total += packet.size();
    if (tellLines(c.address, a, false))
        schedule(c.address, a);
    return Verdict::Queue;
}

void Admission::strangersHold(std::span<const std::pair<Sender, size_t>> held, uint32_t now,
                              std::vector<PeerLink>& cut)
{
    std::lock_guard hold(lock);
    if (!admitting)
        return;
    now = advance(now);
    for (uint32_t id : holding) {
        auto it = connections.find(id);
        if (it != connections.end())
            setHeld(it->second, 0);
    }
    holding.clear();
    for (const auto& [from, bytes] : held) {
        Connection* known = find(from);
        if (!known || known->cutOff || !known->open || bytes == 0)
            continue;
        Connection& c = *known;
        if (bytes > kMaxStrangerBytes) {
            dismiss(c, "a packet over " + std::to_string(kMaxStrangerBytes) + " bytes before joining", cut);
            continue;
        }
        setHeld(c, bytes);
        holding.push_back(from.link.id);
    }
}

void Admission::lateJoiners(uint32_t now, std::vector<PeerLink>& late)
{
    std::lock_guard hold(lock);
    if (!admitting)
        return;
    now = advance(now);
    static const std::string noHandshake = "no handshake within " + std::to_string(kHandshakeWaitMs / 1000) + " s";
    static const std::string noJoin = "no join within " + std::to_string(kJoinWaitMs / 1000) + " s";
    while (!handshakesDue.empty() && now - handshakesDue.front().second >= kHandshakeWaitMs) {
        auto it = connections.find(handshakesDue.front().first);
        handshakesDue.pop_front();
        if (it == connections.end())
            continue;
        Connection& c = it->second;
        if (c.handshake && !c.cutOff && c.open)
            dismiss(c, noHandshake, late);
    }
    while (!joinsDue.empty() && now - joinsDue.front().second >= kJoinWaitMs) {
        auto it = connections.find(joinsDue.front().first);
        joinsDue.pop_front();
        if (it == connections.end())
            continue;
        Connection& c = it->second;
        if (!c.asked && !c.cutOff && c.open)
            dismiss(c, noJoin, late);
    }
    crowdOut(now, late);
}

void Admission::released(uint32_t id, size_t bytes)
{
    std::lock_guard hold(lock);
    auto it = connections.find(id);
    if (it == connections.end())
        return;   // forgotten with its game
    Connection& c = it->second;
    c.joinWaiting = false;
    if (c.packets == 0)
        return;   // nothing of it counts (cut off)
    const size_t n = std::min(bytes, c.bytes);
    --c.packets;
    c.bytes -= n;
    auto a = addresses.find(c.address);
    if (a != addresses.end()) {
        lower(a->second.packets, 1);
        lower(a->second.bytes, n);
    }
    lower(total, n);
    if (!c.open && c.packets == 0) {
        // The last of its address's packets applied after its last
        // connection ended: the address is gone.
        if (a != addresses.end() && a->second.connections == 0 && a->second.packets == 0)
            tellGone(a->first, a->second);
        connections.erase(it);
    }
}

void Admission::refusedWhenApplied(uint32_t id, const std::string& reason, uint32_t now, std::vector<PeerLink>& cut)
{
    std::lock_guard hold(lock);
    now = advance(now);
    auto it = connections.find(id);
    if (it == connections.end()) {
        std::fprintf(stderr, "%s; dropped\n", reason.c_str());
        return;
    }
    Connection& c = it->second;
    if (c.cutOff)
        return;   // on its way out: neither counted nor told, as what it sends now
    count(c.address, addresses[c.address], Packets, reason);
    // A connection that has ended, or a role that admits nothing more, has
    // nobody left to cut off.
    if (admitting && c.open && outran(c, now))
        cutOff(c, fasterThanAPerson(c), cut);
}

void Admission::closed(uint32_t id, uint32_t now)
{
    std::lock_guard hold(lock);
    now = advance(now);
    auto it = connections.find(id);
    if (it == connections.end() || !it->second.open)
        return;
    Connection& c = it->second;
    setHeld(c, 0);   // ENet drops what it held of it
    const uint32_t address = c.address;
    Address& a = addresses[address];
    // What the player owed of its allowance stays with its address.
    if (c.allowed && !c.allowance.full(now)) {
        std::erase_if(a.owed, [&](const Allowance& o) { return o.full(now); });
        if (a.owed.size() >= kOwedKept)
            a.owed.erase(a.owed.begin());
        a.owed.push_back(c.allowance);
    }
    c.allowed = false;
    c.open = false;
    if (c.packets == 0)
        connections.erase(it);   // else when the last of its packets leaves the queue
    --a.connections;
    // The address's last connection ended; it is gone once the last of its
    // packets is applied, if any wait.
    if (a.connections == 0)
        tellGone(address, a);
}

std::pair<size_t, size_t> Admission::waitingOf(uint32_t address)
{
    std::lock_guard hold(lock);
    auto it = addresses.find(address);
    return it == addresses.end() ? std::pair<size_t, size_t>() : std::pair(it->second.packets, it->second.bytes);
}

size_t Admission::waitingBytes()
{
    std::lock_guard hold(lock);
    return total;
}

std::pair<size_t, size_t> Admission::recordsHeld()
{
    std::lock_guard hold(lock);
    return {connections.size(), addresses.size()};
}

Admission& admission()
{
    static Admission* a = new Admission;   // the network threads may use it during exit
    return *a;
}

std::string addressName(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", unsigned(address));
    return text;
}
