// A host's admission of what its clients send: what a connection may send
// before it joins, the limits each address shares across its connections,
// what waits, and how refusals are counted and told.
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

/** An admission fed by hand; its decoder takes everything but type 3 and counts its calls. */
struct Fed {
    Verdict send(uint32_t id, uint32_t address, bool joined, const Bytes& packet, uint32_t now)
    {
        std::unique_ptr<NetMessage> m;
        const Verdict v = a.admit({id, address, joined}, packet, now, [this](std::span<const uint8_t> p, std::string& fault) {
            ++decoded;
            if (p[0] == 3) {
                fault = "packet 3 is not for a host";
                return std::unique_ptr<NetMessage>();
            }
            return std::unique_ptr<NetMessage>(std::make_unique<Nothing>());
        }, m);
        EXPECT_EQ(m != nullptr, v == Verdict::Queue);
        return v;
    }
    Admission a;
    int decoded = 0;
};

const Bytes kChat{18, 0, 0, 1, 'x', 0};
const Bytes kReady{4, 0, 1};
const Bytes kJoin{0, 'n', 0};

} // namespace

TEST(Admission, ChatAndLobbyChangesHaveABurstThenARatePerAddress)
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
    steps.push_back({2, 7, kChat, 1000, R});   // a second connection of the address shares it
    steps.push_back({3, 9, kChat, 1000, Q});   // another address has its own
    steps.push_back({1, 7, kChat, 1499, R});
    steps.push_back({2, 7, kChat, 1500, Q});   // two a second
    for (int i = 0; i < 8; ++i)
        steps.push_back({1, 7, kReady, 1500, Q});
    steps.push_back({2, 7, Bytes{2, 0}, 1500, R});   // lobby records and readies share theirs
    steps.push_back({1, 7, kReady, 1750, Q});        // four a second
    steps.push_back({1, 7, kReady, 1750, R});
    for (const Step& s : steps)
        EXPECT_EQ(f.send(s.id, s.address, true, s.packet, s.at), s.verdict) << s.id << " at " << s.at;

    // Leaving and coming back starts from what the address had left.
    f.a.closed(1, 1600);
    f.a.closed(2, 1600);
    EXPECT_EQ(f.send(4, 7, true, kChat, 1700), Verdict::Refuse);
    EXPECT_EQ(f.send(4, 7, true, kChat, 2000), Verdict::Queue);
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

TEST(Admission, WhatWaitsIsBoundedPerAddressAndInTotalAndACutOffIsFinal)
{
    Fed f;
    testing::internal::CaptureStderr();
    // Packets of one address over two connections.
    const Bytes command{11, 0};
    for (size_t i = 0; i < kMaxPendingPackets; ++i)
        ASSERT_EQ(f.send(1 + uint32_t(i % 2), 7, true, command, 0), Verdict::Queue) << i;
    EXPECT_EQ(f.send(2, 7, true, command, 0), Verdict::CutOff);
    // Once cut off nothing more of it is taken, even as the queue empties.
    for (size_t i = 0; i < kMaxPendingPackets; ++i)
        f.a.released(1 + uint32_t(i % 2), command.size());
    EXPECT_EQ(f.send(2, 7, true, command, 0), Verdict::Refuse);
    EXPECT_EQ(f.send(1, 7, true, command, 0), Verdict::Queue);
    EXPECT_EQ(f.a.waitingOf(7), std::make_pair(size_t(1), command.size()));

    // Bytes: each address up to its share, all of them up to the total.
    Bytes image(4u << 20, 0);
    image[0] = 7;
    uint32_t address = 100;
    size_t queued = 0;
    Verdict v = Verdict::Queue;
    for (uint32_t id = 10; v == Verdict::Queue; ++id, ++address) {
        for (size_t n = 0; n < kMaxPendingBytes / image.size() - 1 && v == Verdict::Queue; ++n) {
            v = f.send(id, address, true, image, 0);
            queued += v == Verdict::Queue;
        }
    }
    EXPECT_EQ(v, Verdict::CutOff);
    EXPECT_LE(f.a.waitingBytes(), kMaxWaitingBytes);
    EXPECT_EQ(queued, kMaxWaitingBytes / image.size() - 1);   // the address's command waits too
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("more than 1024 packets waiting; disconnected"), std::string::npos) << err;
    EXPECT_NE(err.find("bytes waiting from all clients; disconnected"), std::string::npos) << err;

    // An address's own share.
    Fed g;
    testing::internal::CaptureStderr();
    for (size_t n = 0; n < kMaxPendingBytes / image.size(); ++n)
        ASSERT_EQ(g.send(1, 7, true, image, 0), Verdict::Queue);
    EXPECT_EQ(g.send(2, 7, true, image, 0), Verdict::CutOff);
    EXPECT_EQ(g.send(3, 8, true, image, 0), Verdict::Queue);
    testing::internal::GetCapturedStderr();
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
    f.a.closed(1, 2300);   // the rest told as it leaves
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "100007f: 1 packets refused: packet 3 is not for a host x1\n"
              "100007f: 27 packets refused: chat lines over 2 a second x25, packet 3 is not for a host x2\n"
              "100007f: 1 packets refused: packet 3 is not for a host x1\n");

    // Only refused packets, many in a row or for long: cut off. A packet
    // taken between starts the count again; rate refusals do not count.
    testing::internal::CaptureStderr();
    for (uint32_t i = 1; i < kRefusedRunPackets; ++i)
        ASSERT_EQ(f.send(2, 8, true, bad, 5000), Verdict::Refuse);
    EXPECT_EQ(f.send(2, 8, true, kReady, 5000), Verdict::Queue);
    for (uint32_t i = 1; i < kRefusedRunPackets; ++i)
        ASSERT_EQ(f.send(2, 8, true, bad, 5000), Verdict::Refuse);
    EXPECT_EQ(f.send(2, 8, true, bad, 5000), Verdict::CutOff);
    EXPECT_EQ(f.send(2, 8, true, kReady, 5000), Verdict::Refuse);
    for (uint32_t i = 1; i < kRefusedRunMin; ++i)
        ASSERT_EQ(f.send(3, 9, false, bad, 6000 + i * 1000), Verdict::Refuse);
    EXPECT_EQ(f.send(3, 9, false, bad, 6000 + kRefusedRunMin * 1000), Verdict::CutOff);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("8: sent only refused packets (500 in a row); disconnected"), std::string::npos) << err;
    EXPECT_NE(err.find("9: sent only refused packets (20 in a row); disconnected"), std::string::npos) << err;
}
