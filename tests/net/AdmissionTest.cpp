// A host's admission of what its clients send: what a connection may send
// before it joins, each player's limits and what an address keeps of them,
// what waits and who is cut off when it is too much, how long its records
// last, and how refusals are counted and told.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/Admission.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Verdict = Admission::Verdict;

struct Nothing : NetMessage {
    void apply(const PeerLink&) override {}
};

/**
 * An admission of a server role, fed by hand; its decoder takes everything
 * but type 3 and counts its calls.
 */
struct Fed {
    Fed() { a.open(); }
    // A connection's first packet finds it made.
    Verdict send(uint32_t id, uint32_t address, bool joined, const Bytes& packet, uint32_t now)
    {
        if (std::find(made.begin(), made.end(), id) == made.end()) {
            made.push_back(id);
            a.connected({PeerLink{nullptr, id}, address, joined}, now);
        }
        return admitOnly(id, address, joined, packet, now);
    }
    // The same without making the connection first: one the records do not hold.
    Verdict admitOnly(uint32_t id, uint32_t address, bool joined, const Bytes& packet, uint32_t now)
    {
        std::unique_ptr<NetMessage> m;
        std::vector<PeerLink> links;
        const Verdict v = a.admit({PeerLink{nullptr, id}, address, joined}, packet, now,
                                  [this](std::span<const uint8_t> p, std::string& fault) {
            ++decoded;
            if (p[0] == 3) {
                fault = "packet 3 is not for a host";
                return std::unique_ptr<NetMessage>();
            }
            return std::unique_ptr<NetMessage>(std::make_unique<Nothing>());
        }, m, links);
        EXPECT_EQ(m != nullptr, v == Verdict::Queue);
        cut.clear();
        for (const PeerLink& l : links)
            cut.push_back(l.id);
        return v;
    }
    // The main thread refuses a queued packet of the connection as it
    // applies it, then lets it go; whether that cut the connection off.
    bool refuseAsApplied(uint32_t id, size_t bytes, uint32_t now)
    {
        std::vector<PeerLink> links;
        a.refusedWhenApplied(id, "command packet 11 while no game runs", now, links);
        a.released(id, bytes);
        EXPECT_LE(links.size(), 1u);
        return !links.empty() && links[0].id == id;
    }
    // The connections `lateJoiners` ends at `at`.
    std::vector<uint32_t> late(uint32_t at)
    {
        std::vector<PeerLink> links;
        a.lateJoiners(at, links);
        std::vector<uint32_t> ids;
        for (const PeerLink& l : links)
            ids.push_back(l.id);
        return ids;
    }
    Admission a;
    std::vector<uint32_t> made;   // the connections `send` made
    int decoded = 0;
    std::vector<uint32_t> cut;   // the connections the last packet cut off
};

const Bytes kChat{18, 0, 0, 1, 'x', 0};
const Bytes kReady{4, 0, 1};
const Bytes kJoin{0, 'n', 0};

} // namespace

TEST(Admission, ChatAndLobbyChangesHaveABurstThenARatePerPlayer)
{
    Fed f;
    struct Step {
        uint32_t id;
        uint32_t address;
        Bytes packet;
        uint32_t at;   // ms
        Verdict verdict;
    };
    const Verdict Q = Verdict::Queue, R = Verdict::Refuse;
    std::vector<Step> steps;
    for (int i = 0; i < 5; ++i)
        steps.push_back({1, 7, kChat, 1000, Q});
    steps.push_back({1, 7, kChat, 1000, R});   // the burst is spent
    steps.push_back({1, 7, kChat, 400, R});    // an earlier reading of the clock refills nothing
    steps.push_back({2, 7, kChat, 1000, Q});   // a second player of the address has its own
    steps.push_back({3, 9, kChat, 1000, Q});
    steps.push_back({1, 7, kChat, 1499, R});
    steps.push_back({1, 7, kChat, 1500, Q});   // two a second
    for (int i = 0; i < 8; ++i)
        steps.push_back({1, 7, kReady, 1500, Q});
    steps.push_back({1, 7, Bytes{2, 0}, 1500, R});   // lobby records and readies share theirs
    steps.push_back({2, 7, Bytes{2, 0}, 1500, Q});
    steps.push_back({1, 7, kReady, 1750, Q});        // four a second
    steps.push_back({1, 7, kReady, 1750, R});
    for (const Step& s : steps)
        EXPECT_EQ(f.send(s.id, s.address, true, s.packet, s.at), s.verdict) << s.id << " at " << s.at;

    // A player who leaves leaves what it owed with its address: the next to
    // chat from there starts from it.
    f.a.closed(1, 1750);
    EXPECT_EQ(f.send(4, 7, true, kChat, 1800), Verdict::Refuse);
    EXPECT_EQ(f.send(4, 7, true, kChat, 2000), Verdict::Queue);
    EXPECT_EQ(f.send(5, 7, true, kChat, 2000), Verdict::Queue);   // nothing more was owed
    // Refilled to the burst, and no more.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.send(4, 7, true, kChat, 9000), Verdict::Queue);
    EXPECT_EQ(f.send(4, 7, true, kChat, 9000), Verdict::Refuse);
}

TEST(Admission, BeforeJoiningOnlyOneShortJoinIsTaken)
{
    Fed f;
    testing::internal::CaptureStderr();
    EXPECT_EQ(f.send(1, 7, false, kChat, 0), Verdict::Refuse);
    EXPECT_EQ(f.send(1, 7, false, Bytes{7, 1, 'x', 0}, 0), Verdict::Refuse);
    Bytes longJoin(kMaxJoinBytes + 1, 'n');
    longJoin[0] = 0;
    longJoin.back() = 0;
    EXPECT_EQ(f.send(1, 7, false, longJoin, 0), Verdict::Refuse);
    EXPECT_EQ(f.decoded, 0);   // refused before being read
    EXPECT_EQ(f.send(1, 7, false, kJoin, 0), Verdict::Queue);
    EXPECT_EQ(f.send(1, 7, false, kJoin, 0), Verdict::Refuse);   // one waits already
    f.a.released(1, kJoin.size());
    EXPECT_EQ(f.send(1, 7, false, kJoin, 0), Verdict::Queue);
    f.a.released(1, kJoin.size());
    // Joined: anything for a host, but no second join.
    EXPECT_EQ(f.send(1, 7, true, kJoin, 0), Verdict::Refuse);
    EXPECT_EQ(f.send(1, 7, true, kReady, 0), Verdict::Queue);
    testing::internal::GetCapturedStderr();
}

TEST(Admission, AFullBudgetCutsOffWhoeverHoldsTheMostOfIt)
{
    const Bytes command{11, 0};
    Bytes image(4u << 20, 0);
    image[0] = 7;
    struct Fill {
        uint32_t id;
        uint32_t address;
        const Bytes* packet;
        size_t count;
    };
    const struct {
        const char* what;
        std::vector<Fill> fill;
        Fill last;
        Verdict verdict;
        uint32_t cut;
        const char* line;
    } cases[] = {
        {"a connection's own packets", {{1, 7, &command, 1024}}, {1, 7, &command, 1}, Verdict::CutOff, 1,
         "7: more than 1024 packets waiting; disconnected"},
        {"a connection's own bytes", {{1, 7, &image, 4}}, {1, 7, &command, 1}, Verdict::CutOff, 1,
         "7: more than 16777216 bytes waiting; disconnected"},
        {"an address's packets, another holding the most",
         {{2, 7, &command, 1000}, {1, 7, &command, 1024}, {3, 7, &command, 24}}, {3, 7, &command, 1}, Verdict::Queue, 1,
         "7: more than 2048 packets waiting from one address; disconnected"},
        {"an address's packets, the sender holding the most",
         {{1, 7, &command, 1000}, {2, 7, &command, 1000}, {3, 7, &command, 48}}, {1, 7, &command, 1},
         Verdict::CutOff, 1, "7: more than 2048 packets waiting from one address; disconnected"},
        {"an address's bytes", {{1, 7, &image, 4}, {2, 7, &image, 3}, {3, 7, &image, 1}}, {3, 7, &command, 1},
         Verdict::Queue, 1, "7: more than 33554432 bytes waiting from one address; disconnected"},
        {"everybody's bytes",
         {{1, 100, &image, 4}, {2, 101, &image, 3}, {3, 102, &image, 3}, {4, 103, &image, 3}, {5, 104, &image, 3}},
         {6, 105, &command, 1}, Verdict::Queue, 1, "64: more than 67108864 bytes waiting from all clients; disconnected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fed f;
        testing::internal::CaptureStderr();
        for (const Fill& fill : c.fill)
            for (size_t i = 0; i < fill.count; ++i)
                ASSERT_EQ(f.send(fill.id, fill.address, true, *fill.packet, 0), Verdict::Queue) << fill.id << " " << i;
        const size_t before = f.a.waitingBytes();
        EXPECT_EQ(f.send(c.last.id, c.last.address, true, *c.last.packet, 0), c.verdict);
        EXPECT_EQ(f.cut, std::vector<uint32_t>{c.cut});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.line) + "\n");
        // What the connection cut off has waiting counts for nothing now, and
        // it is held to the packet, as its dropped packets leave the queue.
        size_t held = 0;
        for (const Fill& fill : c.fill)
            held += fill.id == c.cut ? fill.count * fill.packet->size() : 0;
        const size_t queued = c.verdict == Verdict::Queue ? c.last.packet->size() : 0;
        EXPECT_EQ(f.a.waitingBytes(), before - held + queued);
        f.a.released(c.cut, c.fill[0].packet->size());
        EXPECT_EQ(f.a.waitingBytes(), before - held + queued);
        EXPECT_EQ(f.send(c.cut, c.fill[0].address, true, command, 0), Verdict::Refuse);
        EXPECT_TRUE(f.cut.empty());
    }
}

// Every shared budget a packet would overflow is checked before anybody is
// cut off; the one cut off holds the most of a full budget and more than a
// fair share of it (everybody's shared out among addresses first), else the
// packet is refused and nobody is cut off.
TEST(Admission, OnlyAConnectionHoldingMoreThanAFairShareIsCutOffToMakeRoom)
{
    // A connection filled with `packets` packets of `bytes` in all: two-byte
    // commands and a design image of the rest.
    struct Fill {
        uint32_t id;
        uint32_t address;
        size_t packets;
        size_t bytes;
    };
    const size_t MiB = 1u << 20;
    std::vector<Fill> underAPlayer, evenly, roomForNothing;
    for (uint32_t id = 1; id <= 12; ++id)   // a little under the player, two on each of six addresses
        underAPlayer.push_back({id, 0x10 + (id - 1) / 2, 1, 5116000 + id * 10});
    underAPlayer.push_back({20, 0x20, 5, 5 * MiB});
    for (uint32_t id = 1; id <= 16; ++id)
        evenly.push_back({id, 0x10 + (id - 1) / 4, 1, 4 * MiB});
    for (uint32_t id = 4; id <= 6; ++id)
        roomForNothing.push_back({id, 0x10 + id, 4, 16 * MiB});
    roomForNothing.push_back({1, 7, kMaxPendingPackets, 2 * kMaxPendingPackets});
    roomForNothing.push_back({2, 7, 512, 8 * MiB});
    roomForNothing.push_back({3, 7, 512, 8 * MiB - 2 * kMaxPendingPackets});
    const struct {
        const char* what;
        const std::vector<Fill>& fill;
        Fill last;
        Verdict verdict;
        std::vector<uint32_t> cut;
    } cases[] = {
        {"attackers each under a player", underAPlayer, {13, 0x10, 1, MiB}, Verdict::Queue, {12}},
        {"everybody at a fair share", evenly, {20, 0x20, 1, 4 * MiB}, Verdict::Refuse, {}},
        {"an address's packets made room for, everybody's bytes not", roomForNothing, {3, 7, 1, 4096}, Verdict::Refuse,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fed f;
        const auto packet = [](size_t bytes, bool image) {
            Bytes b(bytes, 0);
            b[0] = image ? 7 : 11;
            return b;
        };
        const Bytes command = packet(2, false);
        testing::internal::CaptureStderr();
        for (const Fill& fill : c.fill) {
            for (size_t i = 1; i < fill.packets; ++i)
                ASSERT_EQ(f.send(fill.id, fill.address, true, command, 0), Verdict::Queue) << fill.id;
            ASSERT_EQ(f.send(fill.id, fill.address, true, packet(fill.bytes - 2 * (fill.packets - 1), true), 0),
                      Verdict::Queue) << fill.id;
        }
        const size_t before = f.a.waitingBytes();
        EXPECT_EQ(f.send(c.last.id, c.last.address, true, packet(c.last.bytes, true), 0), c.verdict);
        EXPECT_EQ(f.cut, c.cut);
        testing::internal::GetCapturedStderr();
        size_t freed = 0;
        for (const Fill& fill : c.fill)
            freed += std::count(c.cut.begin(), c.cut.end(), fill.id) ? fill.bytes : 0;
        EXPECT_EQ(f.a.waitingBytes(), before - freed + (c.verdict == Verdict::Queue ? c.last.bytes : 0));
    }
}

// On the clock the host gives it, stepped here: a connection has
// `kJoinWaitMs` to ask to join, and ENet may hold little of it before.
TEST(Admission, AConnectionHasAWhileToAskToJoinAndLittleRoomBeforeIt)
{
    Fed f;
    testing::internal::CaptureStderr();
    const auto connect = [&](uint32_t id, uint32_t at) { f.a.connected({PeerLink{nullptr, id}, 7, false}, at); };
    const auto late = [&](uint32_t at) { return f.late(at); };
    const uint32_t t = 0xFFFFFFFFu - 2000;   // the clock wraps meanwhile
    connect(1, t);
    connect(2, t);
    connect(3, t + 1000);
    EXPECT_EQ(f.send(2, 7, false, kJoin, t + kJoinWaitMs - 1), Verdict::Queue);
    EXPECT_EQ(late(t + kJoinWaitMs - 1), std::vector<uint32_t>{});
    EXPECT_EQ(late(t + kJoinWaitMs), std::vector<uint32_t>{1});
    EXPECT_EQ(late(t + kJoinWaitMs + 999), std::vector<uint32_t>{});
    EXPECT_EQ(late(t + kJoinWaitMs + 1000), std::vector<uint32_t>{3});
    EXPECT_EQ(f.send(1, 7, false, kJoin, t + kJoinWaitMs + 1000), Verdict::Refuse);   // nothing more of it
    EXPECT_EQ(late(t + 60000), std::vector<uint32_t>{});

    // What ENet holds of a connection not let in waits as its packets do,
    // until it holds no more; past a join's room it is cut off.
    const auto hold = [&](std::vector<std::pair<Admission::Sender, size_t>> held, uint32_t at) {
        std::vector<PeerLink> cut;
        f.a.strangersHold(held, at, cut);
        return cut.size();
    };
    const Admission::Sender four{PeerLink{nullptr, 4}, 7, false};
    connect(4, t + 60000);
    const size_t waiting = f.a.waitingBytes();
    EXPECT_EQ(hold({{four, 300}}, t + 60000), 0u);
    EXPECT_EQ(f.a.waitingBytes(), waiting + 300);
    EXPECT_EQ(hold({}, t + 60000), 0u);
    EXPECT_EQ(f.a.waitingBytes(), waiting);
    EXPECT_EQ(hold({{four, kMaxStrangerBytes + 1}}, t + 60000), 1u);
    EXPECT_EQ(f.a.waitingBytes(), waiting);
    EXPECT_EQ(f.send(4, 7, false, kJoin, t + 60000), Verdict::Refuse);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no join within 5 s x1"), std::string::npos) << err;
    EXPECT_NE(err.find("a packet over 16384 bytes before joining x1"), std::string::npos) << err;
}

// A stranger's time runs from its first datagram: it has a while for the
// handshake and, from the same moment, a while to ask to join.
TEST(Admission, AStrangersDeadlinesRunFromItsFirstDatagram)
{
    Fed f;
    testing::internal::CaptureStderr();
    const auto late = [&](uint32_t at) { return f.late(at); };
    const auto seen = [&](uint32_t id, uint32_t at) { f.a.handshaking({PeerLink{nullptr, id}, 7, false}, at); };
    const auto made = [&](uint32_t id, uint32_t at) { f.a.connected({PeerLink{nullptr, id}, 7, false}, at); };
    const uint32_t t = 0xFFFFFFFFu - 1000;   // the clock wraps meanwhile
    seen(1, t);
    seen(2, t);
    seen(3, t);
    made(1, t + kHandshakeWaitMs - 1);
    made(3, t + kHandshakeWaitMs - 1);
    seen(3, t + kHandshakeWaitMs - 1);   // seen again: still the same connection
    EXPECT_EQ(f.send(3, 7, false, kJoin, t + kHandshakeWaitMs - 1), Verdict::Queue);
    EXPECT_EQ(late(t + kHandshakeWaitMs - 1), std::vector<uint32_t>{});
    EXPECT_EQ(late(t + kHandshakeWaitMs), std::vector<uint32_t>{2});
    EXPECT_EQ(late(t + kJoinWaitMs - 1), std::vector<uint32_t>{});
    EXPECT_EQ(late(t + kJoinWaitMs), std::vector<uint32_t>{1});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no handshake within 2 s x1"), std::string::npos) << err;
    EXPECT_NE(err.find("no join within 5 s x1"), std::string::npos) << err;
}

// Strangers are held to a few of one address and half of a host's slots in
// all: an address at its share, or one with a stranger while all are
// taken, is not answered; a newcomer from another address is by a host
// that makes room (the oldest stranger of the address holding the most
// makes room for it), and not by one that does not. A connection that
// asked to join is a stranger no more.
TEST(Admission, StrangersHoldAFewOfAnAddressAndHalfTheSlots)
{
    struct Case {
        size_t ofAddress, ofAll;
        bool makesRoom, taken;
    };
    for (const Case& c :
         {Case{0, 0, true, true}, Case{kStrangersPerAddress - 1, kMaxStrangers - 1, true, true},
          Case{kStrangersPerAddress, 0, true, false}, Case{0, kMaxStrangers + 5, true, true},
          Case{1, kMaxStrangers, true, false}, Case{0, kMaxStrangers - 1, false, true},
          Case{0, kMaxStrangers, false, false}, Case{kStrangersPerAddress, 0, false, false}}) {
        Fed f;
        testing::internal::CaptureStderr();
        EXPECT_EQ(f.a.takesConnect(7, c.ofAddress, c.ofAll, 1000, c.makesRoom), c.taken)
            << c.ofAddress << " " << c.ofAll << " " << c.makesRoom;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("connects over") != std::string::npos, !c.taken) << err;
    }

    Fed f;
    testing::internal::CaptureStderr();
    // Two strangers from each of 64 addresses, the first of address 10 oldest.
    uint32_t id = 1;
    for (uint32_t address = 10; address < 74; ++address)
        for (uint32_t n = 0; n < 2; ++n, ++id)
            f.a.connected({PeerLink{nullptr, id}, address, false}, 1000 + id);
    // One of them asks to join: a stranger no more, so one more fits.
    EXPECT_EQ(f.send(3, 11, false, kJoin, 2000), Verdict::Queue);
    f.a.handshaking({PeerLink{nullptr, id++}, 99, false}, 2000);
    std::vector<PeerLink> ended;
    f.a.lateJoiners(2000, ended);
    EXPECT_TRUE(ended.empty());
    // The next newcomer ends the oldest of an address holding two, never the
    // newcomers holding one each.
    f.a.handshaking({PeerLink{nullptr, id++}, 98, false}, 2100);
    f.a.lateJoiners(2100, ended);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].id, 1u);
    f.a.handshaking({PeerLink{nullptr, id++}, 97, false}, 2200);
    f.a.lateJoiners(2200, ended);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1].id, 5u);   // address 12's first: address 10 holds one now, 11 one stranger
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("more than 128 connections not joined x1"), std::string::npos) << err;
}

// An admission paced in all (the program's own host's) keeps one pace of
// refusal lines in all, however many addresses send: past
// `kLinesAtOnce` at once, then one each `kLineEveryMs`, an address's line is
// folded into one line for all such addresses, at most one a second, and
// every refusal is still counted once. Connects refused are counted as
// connections, packets apart; a second game host's connections as "dup
// killed", at an address's pace.
TEST(Admission, RefusalLinesKeepOnePaceInAll)
{
    Fed f;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    constexpr uint32_t kAddresses = 300, kSeconds = 10;
    uint32_t now = 1000;
    for (uint32_t second = 0; second < kSeconds; ++second) {
        for (uint32_t address = 1; address <= kAddresses; ++address) {
            EXPECT_FALSE(f.a.takesConnect(address, kStrangersPerAddress, 0, now, true));
            f.a.refusedMade(address, "connect data not ours", now);
            f.a.duplicate(9999, now);
            now += 1000 / kAddresses;
            f.a.tellHeld(now);
        }
        now = 1000 + (second + 1) * 1000;
    }
    EXPECT_EQ(f.send(1, 5, true, Bytes{3}, now), Verdict::Refuse);
    f.a.tellHeld(now + 1000);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const auto refused = [&](const std::string& reason) {
        size_t n = 0;
        const std::string mark = reason + " x";
        for (size_t at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1))
            n += std::stoul(err.substr(at + mark.size()));
        return n;
    };
    // At once, then at the pace, and a folded line of each kind a second.
    EXPECT_LE(count(err, "\n"), kLinesAtOnce + kSeconds * (1000 / kLineEveryMs) + 2 * (kSeconds + 2)) << err;
    EXPECT_EQ(refused("connects over 4 not joined from one address"), kAddresses * kSeconds);
    EXPECT_EQ(refused("connect data not ours"), kAddresses * kSeconds);
    EXPECT_GT(count(err, " addresses: "), 0u) << err;
    EXPECT_EQ(count(err, "packets refused"), count(err, "packets refused: packet 3 is not for a host x1")) << err;
    EXPECT_EQ(count(err, "packets refused: packet 3 is not for a host x1"), 1u) << err;
    // One address: a line a second, naming how many the second held back.
    EXPECT_LE(count(out, "dup killed"), kSeconds + 1) << out;
    EXPECT_EQ(out.rfind("dup killed\n", 0), 0u) << out;
    size_t dups = 0;
    for (size_t at = out.find("dup killed"); at != std::string::npos; at = out.find("dup killed", at + 1))
        dups += out.compare(at, 12, "dup killed x") == 0 ? std::stoul(out.substr(at + 12)) : 1;
    EXPECT_EQ(dups, kAddresses * kSeconds) << out;
}

TEST(Admission, RecordsLastAsLongAsTheServerRole)
{
    Admission a;
    std::unique_ptr<NetMessage> m;
    std::vector<PeerLink> cut;
    const auto decode = [](std::span<const uint8_t>, std::string&) {
        return std::unique_ptr<NetMessage>(std::make_unique<Nothing>());
    };
    const auto send = [&](uint32_t id, const Bytes& packet) {
        a.connected({PeerLink{nullptr, id}, 7, true}, 0);
        return a.admit({PeerLink{nullptr, id}, 7, true}, packet, 0, decode, m, cut);
    };
    testing::internal::CaptureStderr();
    // Before the role: nothing is taken nor recorded.
    EXPECT_EQ(send(1, kReady), Verdict::Refuse);
    EXPECT_EQ(a.waitingBytes(), 0u);

    a.open();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(send(1, kReady), Verdict::Queue);
    // The role ends: what still arrives is refused and counts for nothing;
    // what waits counts until it leaves the queue, and no further.
    a.shut();
    EXPECT_EQ(send(1, kReady), Verdict::Refuse);
    EXPECT_EQ(send(2, kReady), Verdict::Refuse);
    EXPECT_EQ(a.waitingOf(7), std::make_pair(size_t(3), 3 * kReady.size()));
    for (int i = 0; i < 5; ++i)
        a.released(1, kReady.size());
    a.released(2, kReady.size());
    EXPECT_EQ(a.waitingOf(7), std::make_pair(size_t(0), size_t(0)));
    EXPECT_EQ(a.waitingBytes(), 0u);

    // Forgotten: a release from before changes nothing of the next role.
    a.open();
    EXPECT_EQ(send(3, kReady), Verdict::Queue);
    a.clear();
    a.released(3, kReady.size());
    a.open();
    EXPECT_EQ(send(4, kReady), Verdict::Queue);
    a.released(3, kReady.size());
    EXPECT_EQ(a.waitingOf(7), std::make_pair(size_t(1), kReady.size()));
    EXPECT_TRUE(cut.empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// However a connection ends (cut off for refused packets, a leave with a
// packet still waiting, ended late to join), what of it still arrives (a
// join a pass had taken behind the packets that cut it off, say) is refused
// untold, and no record of it is made again: once nothing of it waits, the
// admission holds nothing of it nor of its address. A connection never made
// is refused the same way.
TEST(Admission, AConnectionEndedIsNeverTakenAgainNorRecordedAfresh)
{
    const struct {
        const char* end;
        size_t waiting;   // its packets queued when it ends
    } cases[] = {{"cut off", 0}, {"left", 1}, {"late", 0}, {"never made", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        Fed f;
        const std::string end = c.end;
        const uint32_t t = 1000;
        if (end == "cut off") {
            for (uint32_t i = 0; i < kRefusedRunPackets; ++i)
                f.send(1, 7, false, kChat, t);
            EXPECT_EQ(f.cut, std::vector<uint32_t>{1});
        } else if (end == "left") {
            EXPECT_EQ(f.send(1, 7, false, kJoin, t), Verdict::Queue);
        } else if (end == "late") {
            f.a.connected({PeerLink{nullptr, 1}, 7, false}, t);
            EXPECT_EQ(f.late(t + kJoinWaitMs), std::vector<uint32_t>{1});
        }
        if (end != "never made")
            f.a.closed(1, t);
        testing::internal::CaptureStderr();
        for (const Bytes& after : {kJoin, kChat, kJoin})
            EXPECT_EQ(f.admitOnly(1, 7, false, after, t + 1), Verdict::Refuse);
        std::vector<PeerLink> cut;
        f.a.strangersHold(std::vector<std::pair<Admission::Sender, size_t>>{{{PeerLink{nullptr, 1}, 7, false}, 100}},
                          t + 1, cut);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(f.cut.empty());
        EXPECT_TRUE(cut.empty());
        EXPECT_EQ(f.a.waitingOf(7), std::make_pair(c.waiting, c.waiting * kJoin.size()));
        for (size_t i = 0; i < c.waiting; ++i)
            f.a.released(1, kJoin.size());
        // A second on, its address is forgotten with it.
        testing::internal::CaptureStderr();
        f.a.tellHeld(t + kJoinWaitMs + 1000);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(f.a.recordsHeld(), std::make_pair(size_t(0), size_t(0)));
    }
}

TEST(Admission, RefusalsAreCountedToldOnceASecondAndASenderOfNothingElseCutOff)
{
    Fed f;
    testing::internal::CaptureStderr();
    const Bytes bad{3};
    EXPECT_EQ(f.send(1, 0x0100007f, true, bad, 1000), Verdict::Refuse);   // told at once
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(f.send(1, 0x0100007f, true, kChat, 1100), i < 5 ? Verdict::Queue : Verdict::Refuse);
    EXPECT_EQ(f.send(1, 0x0100007f, true, bad, 1200), Verdict::Refuse);
    EXPECT_EQ(f.send(1, 0x0100007f, true, bad, 2100), Verdict::Refuse);   // a second on: told
    EXPECT_EQ(f.send(1, 0x0100007f, true, bad, 2200), Verdict::Refuse);
    // The rest told once it is gone: its connection ended and the last of
    // what it sent applied.
    f.a.closed(1, 2300);
    EXPECT_EQ(f.a.waitingOf(0x0100007f).first, 5u);
    for (int i = 0; i < 5; ++i)
        f.a.released(1, kChat.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "100007f: 1 packets refused: packet 3 is not for a host x1\n"
              "100007f: 27 packets refused: chat lines over 2 a second x25, packet 3 is not for a host x2\n"
              "100007f: 1 packets refused: packet 3 is not for a host x1\n");

    // Only refused packets, many in a row or for long: cut off. A packet
    // taken between starts the count again (the second run comes once the
    // time since has made up for the first, see below).
    testing::internal::CaptureStderr();
    for (uint32_t i = 1; i < kRefusedRunPackets; ++i)
        ASSERT_EQ(f.send(2, 8, true, bad, 5000), Verdict::Refuse);
    EXPECT_EQ(f.send(2, 8, true, kReady, 5000), Verdict::Queue);
    const uint32_t later = 5000 + kRefusedRunPackets * kRefusedPaceMs;
    for (uint32_t i = 1; i < kRefusedRunPackets; ++i)
        ASSERT_EQ(f.send(2, 8, true, bad, later), Verdict::Refuse);
    EXPECT_EQ(f.send(2, 8, true, bad, later), Verdict::CutOff);
    EXPECT_EQ(f.send(2, 8, true, kReady, 5000), Verdict::Refuse);
    for (uint32_t i = 1; i < kRefusedRunMin; ++i)
        ASSERT_EQ(f.send(3, 9, false, bad, 6000 + i * 1000), Verdict::Refuse);
    EXPECT_EQ(f.send(3, 9, false, bad, 6000 + kRefusedRunMin * 1000), Verdict::CutOff);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("8: sent only refused packets (500 in a row); disconnected"), std::string::npos) << err;
    EXPECT_NE(err.find("9: sent only refused packets (20 in a row); disconnected"), std::string::npos) << err;

    // Refused for a rate, too: chat lines flat out are cut off after the
    // burst and a run; a person chatting and pressing ready faster than the
    // rates has some taken between, and never is.
    testing::internal::CaptureStderr();
    uint32_t taken = 0;
    while (f.send(4, 10, true, kChat, 9000) != Verdict::CutOff && taken < 2 * kRefusedRunPackets)
        ++taken;
    EXPECT_EQ(taken, kChatBurst + kRefusedRunPackets - 1);
    for (uint32_t at = 0; at < 600000; at += 100) {
        const Bytes& packet = at % 200 ? kReady : kChat;
        const Verdict v = f.send(5, 11, true, packet, 9000 + at);
        ASSERT_NE(v, Verdict::CutOff) << at;
        if (v == Verdict::Queue)
            f.a.released(5, packet.size());   // applied
    }
    testing::internal::GetCapturedStderr();
}

// A sender whose packets are nearly all refused is cut off though one is
// taken now and then; a person faster than the rates never is, whatever the
// mix. The refusals the main thread makes as it applies a packet (here:
// commands while no game runs, where a case says so) count the same as the
// admission's. Each sender repeats its pattern: packets at a time, then the
// clock moves on.
TEST(Admission, ASenderRefusedFasterThanAPersonIsCutOffThoughSomeAreTaken)
{
    const Bytes command{11, 0, 0, 0, 0};
    const Bytes record{2, 0};
    struct Beat {
        const Bytes* packet;
        int count;
        uint32_t after;   // ms the clock moves on afterwards
    };
    struct Case {
        const char* what;
        std::vector<Beat> pattern;
        uint32_t repeats;
        bool cutOff;
        bool noGame = false;   // every command is refused as it applies
    };
    const std::vector<Case> cases = {
        // One command taken, then 400 chat lines over the rate, again and again.
        {"a command between floods of chat", {{&command, 1, 0}, {&kChat, 400, 0}}, 20, true},
        {"the same over a second each", {{&command, 1, 0}, {&kChat, 400, 1000}}, 20, true},
        {"a taken packet in ten, a millisecond apart",
         {{&command, 1, 1}, {&kReady, 1, 1}, {&kChat, 8, 8}}, 2000, true},
        // People: a key held in a team field (each repeat a lobby record)
        // while commanding; Ready clicked fifteen times a second; chat lines
        // three a second with commands between.
        {"a held key", {{&record, 1, 40}, {&command, 1, 0}}, 15000, false},
        {"fast clicks on Ready", {{&kReady, 1, 66}}, 9000, false},
        {"fast chat and commands", {{&kChat, 1, 100}, {&command, 2, 233}}, 1800, false},
        // Every packet taken, and refused only as it applies: commands flat
        // out, at 8,000 a second, or between chat lines over the rate (those
        // alone are refused no faster than a person could be).
        {"commands flat out while no game runs", {{&command, 1, 0}}, 2000, true, true},
        {"8,000 commands a second while no game runs", {{&command, 8, 1}}, 10000, true, true},
        {"commands between chat lines over the rate while no game runs", {{&command, 1, 0}, {&kChat, 1, 20}},
         3000, true, true},
        // People: a command key held down (it repeats 25 times a second) for
        // ten minutes, and chatting while commanding, with no game running.
        {"a held command key while no game runs", {{&command, 1, 40}}, 15000, false, true},
        {"fast chat and commands while no game runs", {{&kChat, 1, 100}, {&command, 2, 233}}, 1800, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fed f;
        testing::internal::CaptureStderr();
        uint32_t now = 5000, refused = 0;
        bool cut = false;
        for (uint32_t r = 0; r < c.repeats && !cut; ++r)
            for (const Beat& b : c.pattern) {
                for (int i = 0; i < b.count && !cut; ++i) {
                    const Verdict v = f.send(1, 7, true, *b.packet, now);
                    cut = v == Verdict::CutOff;
                    refused += v == Verdict::Refuse;
                    if (v == Verdict::Queue && c.noGame && b.packet == &command) {
                        cut = f.refuseAsApplied(1, b.packet->size(), now);
                        refused += !cut;   // as above: the refusal that cuts it off is not counted
                    } else if (v == Verdict::Queue) {
                        f.a.released(1, b.packet->size());   // applied
                    }
                }
                now += b.after;
            }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(cut, c.cutOff) << refused << " refused over " << now - 5000 << " ms";
        if (c.cutOff) {
            // Past the allowance of refusals and what the time since refilled.
            EXPECT_LE(refused, kRefusedRunPackets + (now - 5000) / kRefusedPaceMs);
            EXPECT_NE(err.find("refused faster than a person could be"), std::string::npos) << err;
        }
    }
}

// The lines telling a connection made and one cut off keep the refusals'
// pace: an address that reconnects every 100 ms, each connection sending
// only refused packets, gets at most two lines of each kind a second (one,
// and one as it goes), and every connection is named in them.
TEST(Admission, ConnectionsMadeAndCutOffAreToldOnceASecondAnAddress)
{
    Fed f;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Bytes bad{3};
    constexpr uint32_t kConnections = 25;
    for (uint32_t id = 1; id <= kConnections; ++id) {
        const uint32_t at = 1000 + 100 * id;
        f.a.tellHeld(at);   // the service's pass
        f.a.connected({PeerLink{nullptr, id}, 7, false}, at);
        f.a.tellConnected(7, uint16_t(40000 + id), at);
        while (f.send(id, 7, false, bad, at) != Verdict::CutOff) {
        }
        f.a.closed(id, at);
    }
    f.a.tellHeld(1000 + 100 * kConnections + 1000);   // what the last second held back
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The connections each kind of line names, and its lines.
    const auto named = [](const std::string& text, const std::string& kind) {
        std::pair<size_t, size_t> n{0, 0};
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = text.substr(at, end - at);
            if (line.find(kind) == std::string::npos)
                continue;
            ++n.second;
            const size_t many = line.find(" x");
            n.first += line.rfind("A new client", 0) == 0 || line.find("; disconnected") != std::string::npos ? 1
                       : many != std::string::npos                                                 ? std::stoul(line.substr(many + 2))
                                                                    : std::stoul(line);
        }
        return n;
    };
    const auto made = named(out, "connected from 7");
    const auto cut = named(err, "disconnected");
    EXPECT_EQ(made.first, kConnections) << out;
    EXPECT_EQ(cut.first, kConnections) << err;
    // Three seconds begun, and what the last held back told after.
    EXPECT_LE(made.second, 7u) << out;
    EXPECT_LE(cut.second, 7u) << err;
    EXPECT_EQ(out.rfind("A new client connected from 7:40001.\n", 0), 0u) << out;
    EXPECT_NE(err.find("7: sent only refused packets (500 in a row); disconnected\n"), std::string::npos) << err;
}

// Every kind of line an address has told of it keeps one pace in all,
// however many addresses send: connections made, refused, cut off and
// refused as a second game host's, and packets refused. 2,000 addresses
// each connect once, are refused a connect and a second game host's
// connection each second, and send only refused packets until they are cut
// off. Past the pace, lines are folded into lines of many addresses, and
// not one count is lost: what is left when the role ends is told then.
// A few seconds after they went, the host remembers none of them.
TEST(Admission, EveryKindOfLineOfManyAddressesKeepsOnePaceInAllAndLosesNoCount)
{
    Fed f;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    constexpr uint32_t kAddresses = 2000;
    uint32_t now = 1000;
    for (uint32_t address = 1; address <= kAddresses; ++address) {
        f.a.connected({PeerLink{nullptr, address}, address, false}, now);
        f.a.tellConnected(address, uint16_t(address), now);
    }
    size_t packets = 0, cut = 0;
    for (uint32_t step = 0; cut < kAddresses; ++step, now += 500) {
        for (uint32_t address = 1; address <= kAddresses; ++address) {
            if (step % 2 == 0) {
                f.a.refusedMade(address, "connect data not ours", now);
                f.a.duplicate(address, now);
            }
            if (step <= kRefusedRunMs / 500) {
                const Verdict v = f.admitOnly(address, address, false, kChat, now);
                packets += v != Verdict::Queue;
                cut += v == Verdict::CutOff;
            }
        }
        f.a.tellHeld(now);
    }
    for (uint32_t address = 1; address <= kAddresses; ++address)
        f.a.closed(address, now);
    const uint32_t seconds = (now - 1000) / 1000;
    // No pass looks at more than `kAddressesAPass`: those left wait for the next.
    for (uint32_t pass = 1; pass <= 5; ++pass)
        f.a.tellHeld(now + pass * 1000);
    const auto held = f.a.recordsHeld();
    f.a.shut();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(held, std::make_pair(size_t(0), size_t(0)));
    EXPECT_EQ(cut, kAddresses);

    // Counts: "why xN" in an address's lines and in folded ones; a line
    // naming one connection made or cut off counts it alone.
    const auto counted = [](const std::string& text, const std::string& why) {
        size_t n = 0;
        for (size_t at = text.find(why + " x"); at != std::string::npos; at = text.find(why + " x", at + 1))
            n += std::stoul(text.substr(at + why.size() + 2));
        return n;
    };
    const auto lines = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const auto numberBefore = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            n += std::stoul(text.substr(text.rfind(' ', at - 1) + 1));
        return n;
    };
    EXPECT_EQ(counted(err, "connect data not ours"), kAddresses * (seconds + 1)) << err.substr(0, 3000);
    EXPECT_EQ(counted(err, "before joining"), packets) << err.substr(0, 3000);
    const std::string why = "sent only refused packets (" + std::to_string(kRefusedRunMs / 500 + 1) + " in a row)";
    EXPECT_EQ(lines(err, why + "; disconnected") + counted(err, why), kAddresses) << err.substr(0, 3000);
    EXPECT_EQ(lines(out, "A new client connected from ") + numberBefore(out, " new clients connected"), kAddresses)
        << out.substr(0, 3000);
    EXPECT_EQ(lines(out, "dup killed\n") + counted(out, "dup killed"), kAddresses * (seconds + 1))
        << out.substr(0, 3000);
    // At once, then at the pace, a folded line of each kind a second, and
    // those told as the role ended.
    const size_t all = lines(out, "\n") + lines(err, "\n");
    EXPECT_LE(all, kLinesAtOnce + (seconds + 5) * (1000 / kLineEveryMs) + 5 * (seconds + 7)) << out << err;
}

// A player who leaves owing chat lines leaves them with its address, and
// the address is remembered until they have refilled, past the second its
// lines keep it: a player joining from there two seconds on has no more
// than what two seconds gave back.
TEST(Admission, WhatAPlayerOwedKeepsItsAddressUntilItRefills)
{
    Fed f;
    testing::internal::CaptureStderr();
    for (uint32_t i = 0; i < kChatBurst; ++i)
        EXPECT_EQ(f.send(1, 7, true, kChat, 1000), Verdict::Queue);
    EXPECT_EQ(f.send(1, 7, true, kChat, 1000), Verdict::Refuse);
    for (uint32_t i = 0; i < kChatBurst; ++i)
        f.a.released(1, kChat.size());
    f.a.closed(1, 1000);
    f.a.tellHeld(2000);
    f.a.tellHeld(3000);
    EXPECT_EQ(f.a.recordsHeld().second, 1u);
    for (uint32_t i = 0; i < 2000 / kChatLineMs; ++i)
        EXPECT_EQ(f.send(2, 7, true, kChat, 3000), Verdict::Queue);
    EXPECT_EQ(f.send(2, 7, true, kChat, 3000), Verdict::Refuse);
    // Refilled and gone, it is forgotten.
    for (uint32_t i = 0; i < 2000 / kChatLineMs; ++i)
        f.a.released(2, kChat.size());
    f.a.closed(2, 3000);
    f.a.tellHeld(3000 + kChatBurst * kChatLineMs + 1000);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.a.recordsHeld(), std::make_pair(size_t(0), size_t(0)));
}
