#include "net/Admission.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kTellEveryMs = 1000;
// Reasons named one by one in a line; more are counted as "other".
constexpr size_t kReasonsNamed = 8;

} // namespace

bool Admission::Bucket::take(uint32_t burst, uint32_t each, uint32_t now)
{
    if (fresh) {
        credit = burst * each;
        last = now;
        fresh = false;
    }
    // The clock only goes forward; credit grows with the time since.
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

void Admission::note(Address& a, const std::string& reason)
{
    auto it = std::find_if(a.untold.begin(), a.untold.end(), [&](const auto& r) { return r.first == reason; });
    if (it != a.untold.end())
        ++it->second;
    else if (a.untold.size() < kReasonsNamed)
        a.untold.emplace_back(reason, 1);
    else
        ++a.untold.back().second;   // the last named stands for the rest
}

void Admission::tell(uint32_t address, Address& a, uint32_t now)
{
    uint32_t n = 0;
    std::string why;
    for (const auto& [reason, count] : a.untold) {
        n += count;
        why += (why.empty() ? "" : ", ") + reason + " x" + std::to_string(count);
    }
    std::fprintf(stderr, "%s: %u packets refused: %s\n", addressName(address).c_str(), n, why.c_str());
    a.untold.clear();
    a.toldAt = now;
    a.told = true;
}

Admission::Verdict Admission::refuse(Connection& c, Address& a, const std::string& reason, bool counts,
                                     uint32_t now)
{
    note(a, reason);
    if (!a.told || now - a.toldAt >= kTellEveryMs)
        tell(c.address, a, now);
    if (!counts)
        return Verdict::Refuse;
    if (c.refusedRun++ == 0)
        c.runStart = now;
    if (c.refusedRun >= kRefusedRunPackets || (c.refusedRun >= kRefusedRunMin && now - c.runStart >= kRefusedRunMs))
        return cutOff(c, "sent only refused packets (" + std::to_string(c.refusedRun) + " in a row)");
    return Verdict::Refuse;
}

Admission::Verdict Admission::cutOff(Connection& c, const std::string& why)
{
    c.cutOff = true;
    std::fprintf(stderr, "%s: %s; disconnected\n", addressName(c.address).c_str(), why.c_str());
    return Verdict::CutOff;
}

Admission::Verdict Admission::admit(const Sender& from, std::span<const uint8_t> packet, uint32_t now,
                                    const Decoder& decode, std::unique_ptr<NetMessage>& message)
{
    std::lock_guard hold(lock);
    auto [at, made] = connections.try_emplace(from.id);
    Connection& c = at->second;
    if (made) {
        c.address = from.address;
        ++addresses[from.address].connections;
    }
    Address& a = addresses[c.address];
    if (c.cutOff)
        return Verdict::Refuse;   // on its way out: neither taken nor told
    const int type = packet.empty() ? -1 : int(packet[0]);

    // What joining needs, and nothing else before it.
    if (!from.joined) {
        if (type != 0)
            return refuse(c, a, "before joining", true, now);
        if (c.joinWaiting)
            return refuse(c, a, "a join while one waits", true, now);
        if (packet.size() > kMaxJoinBytes)
            return refuse(c, a, "a join over " + std::to_string(kMaxJoinBytes) + " bytes", true, now);
    } else if (type == 0) {
        return refuse(c, a, "a second join", true, now);
    }
    // Rates: over them a packet is refused, but the sender is not held to
    // have sent only refused ones.
    if (type == 18 && !a.chat.take(kChatBurst, kChatLineMs, now))
        return refuse(c, a, "chat lines over " + std::to_string(1000 / kChatLineMs) + " a second", false, now);
    if ((type == 2 || type == 4) && !a.lobby.take(kLobbyBurst, kLobbyChangeMs, now))
        return refuse(c, a, "lobby changes over " + std::to_string(1000 / kLobbyChangeMs) + " a second", false,
                      now);

    // Room to wait.
    if (a.packets >= kMaxPendingPackets)
        return cutOff(c, "more than " + std::to_string(kMaxPendingPackets) + " packets waiting");
    if (a.bytes + packet.size() > kMaxPendingBytes)
        return cutOff(c, "more than " + std::to_string(kMaxPendingBytes) + " bytes waiting");
    if (total + packet.size() > kMaxWaitingBytes)
        return cutOff(c, "more than " + std::to_string(kMaxWaitingBytes) + " bytes waiting from all clients");

    std::string fault;
    message = decode(packet, fault);
    if (!message)
        return refuse(c, a, fault, true, now);
    c.refusedRun = 0;
    c.joinWaiting = c.joinWaiting || type == 0;
    ++c.waiting;
    ++a.packets;
    a.bytes += packet.size();
    total += packet.size();
    if (!a.untold.empty() && now - a.toldAt >= kTellEveryMs)
        tell(c.address, a, now);
    return Verdict::Queue;
}

void Admission::released(uint32_t id, size_t bytes)
{
    std::lock_guard hold(lock);
    auto c = connections.find(id);
    if (c == connections.end())
        return;   // forgotten with its game
    Connection& conn = c->second;
    conn.joinWaiting = false;
    --conn.waiting;
    Address& a = addresses[conn.address];
    --a.packets;
    a.bytes -= bytes;
    total -= bytes;
    if (!conn.open && conn.waiting == 0)
        connections.erase(c);
}

void Admission::closed(uint32_t id, uint32_t now)
{
    std::lock_guard hold(lock);
    auto c = connections.find(id);
    if (c == connections.end())
        return;
    const uint32_t address = c->second.address;
    c->second.open = false;
    if (c->second.waiting == 0)
        connections.erase(c);   // else when the last of its packets leaves the queue
    Address& a = addresses[address];
    --a.connections;
    if (a.connections == 0 && !a.untold.empty())
        tell(address, a, now);
    // Addresses nobody is connected from go once nothing waits of them and
    // their limits have refilled.
    for (auto it = addresses.begin(); it != addresses.end();) {
        const Address& x = it->second;
        const bool idle = x.connections == 0 && x.packets == 0 && x.chat.full(kChatBurst, kChatLineMs, now) &&
                          x.lobby.full(kLobbyBurst, kLobbyChangeMs, now);
        it = idle ? addresses.erase(it) : std::next(it);
    }
}

void Admission::clear()
{
    std::lock_guard hold(lock);
    connections.clear();
    addresses.clear();
    total = 0;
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
