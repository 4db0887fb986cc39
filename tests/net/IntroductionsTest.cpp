// An online host's table of the players the lobby server introduced to it:
// how long an introduction lets its player in, what gives way when the table
// is full, and how those over leave. (Its dials are driven through the
// host's own service, in OnlineDialsTest.)
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "net/Introductions.h"

namespace {

/** Introductions fed by hand as an online host's service takes them, none of them dialled. */
struct Table {
    void introduce(uint32_t host, uint16_t port, uint32_t now)
    {
        std::vector<ENetPeer*> ended;
        t.introduce(at(host, port), now, ended);
        EXPECT_TRUE(ended.empty());
    }
    // The ports from `first` to `last` of the address introduced at `now`.
    void introduce(uint32_t host, uint32_t first, uint32_t last, uint32_t now)
    {
        for (uint32_t p = first; p <= last; ++p)
            introduce(host, uint16_t(p), now);
    }
    bool expects(uint32_t host, uint16_t port, uint32_t now) const { return t.expects(at(host, port), now); }
    // How many of the ports from `first` to `last` of the address are let in at `now`.
    uint32_t expected(uint32_t host, uint32_t first, uint32_t last, uint32_t now) const
    {
        uint32_t n = 0;
        for (uint32_t p = first; p <= last; ++p)
            n += expects(host, uint16_t(p), now);
        return n;
    }
    void expire(uint32_t now)
    {
        std::vector<ENetPeer*> late;
        t.expire(now, late);
        EXPECT_TRUE(late.empty());
    }
    static ENetAddress at(uint32_t host, uint16_t port)
    {
        ENetAddress a{};
        a.host = host;
        a.port = port;
        return a;
    }
    Introductions t;
};

// The lives run across the clock's wrap.
constexpr uint32_t kStart = 0xFFFFFFFFu - 3000;
constexpr uint32_t kLife = kIntroductionLastsMs;

} // namespace

TEST(Introductions, AnIntroductionLetsItsPlayerInForItsLifeFromItsLatest)
{
    Table s;
    s.introduce(1, 100, kStart);
    EXPECT_TRUE(s.expects(1, 100, kStart + kLife - 1));
    EXPECT_FALSE(s.expects(1, 101, kStart));
    EXPECT_FALSE(s.expects(2, 100, kStart));
    // Introduced again, it lasts from then.
    s.introduce(1, 100, kStart + 3000);
    EXPECT_TRUE(s.expects(1, 100, kStart + 3000 + kLife - 1));
    EXPECT_FALSE(s.expects(1, 100, kStart + 3000 + kLife));
    // Over, it is forgotten.
    s.expire(kStart + 3000 + kLife - 1);
    EXPECT_EQ(s.t.held(), 1u);
    s.expire(kStart + 3000 + kLife);
    EXPECT_EQ(s.t.held(), 0u);
    EXPECT_TRUE(s.t.empty());
}

// Full, the table gives up what is over first, then the oldest of the address
// holding the most: a flood from a few addresses, of as many ports as they
// have, pushes out its own, and a player introduced once stays for its life.
// Only more addresses than the table holds, each introduced within one life,
// push out the one introduced longest ago.
TEST(Introductions, AFullTableGivesUpWhatIsOverThenTheOldestOfTheAddressHoldingTheMost)
{
    constexpr uint32_t kPlayer = 9;
    constexpr uint32_t kFirst = 40000;                           // ports of the first address
    constexpr uint32_t kSecond = kMostIntroduced - 1 - kFirst;   // of the second, filling the table
    static_assert(kSecond < kFirst && kSecond <= 65535);
    {
        Table s;
        s.introduce(kPlayer, 7000, kStart);
        s.introduce(1, 1, kFirst, kStart + 1);
        s.introduce(2, 1, kSecond, kStart + 2);
        ASSERT_EQ(s.t.held(), kMostIntroduced);
        // A third address: the first's oldest ports give way while it holds the most.
        constexpr uint32_t kThird = 10000;
        static_assert(kFirst - kThird > kSecond);
        s.introduce(3, 1, kThird, kStart + 3);
        EXPECT_EQ(s.t.held(), kMostIntroduced);
        const uint32_t now = kStart + kLife - 1;
        EXPECT_TRUE(s.expects(kPlayer, 7000, now));
        EXPECT_EQ(s.expected(1, 1, kThird, now), 0u);
        EXPECT_EQ(s.expected(1, kThird + 1, kFirst, now), kFirst - kThird);
        EXPECT_EQ(s.expected(2, 1, kSecond, now), kSecond);
        EXPECT_EQ(s.expected(3, 1, kThird, now), kThird);
        // Then the two hold as many and give way in turn.
        const uint32_t even = kFirst - kThird - kSecond;
        s.introduce(4, 1, even + 2, kStart + 4);
        EXPECT_EQ(s.expected(1, 1, kFirst, now), kSecond - 1);
        EXPECT_EQ(s.expected(2, 1, kSecond, now), kSecond - 1);
        EXPECT_TRUE(s.expects(kPlayer, 7000, now));
    }
    {
        // The first address's introductions over, the second's not: a
        // newcomer takes the place of one over, though the second holds more.
        Table s;
        s.introduce(1, 1, kSecond, kStart);
        s.introduce(2, 1, kFirst + 1, kStart + 3000);
        ASSERT_EQ(s.t.held(), kMostIntroduced);
        s.introduce(3, 1, 1000, kStart + kLife);
        EXPECT_EQ(s.expected(2, 1, kFirst + 1, kStart + kLife), kFirst + 1);
        EXPECT_EQ(s.expected(3, 1, 1000, kStart + kLife), 1000u);
        // What is over leaves a pass at a time.
        s.expire(kStart + kLife);
        EXPECT_EQ(s.t.held(), kMostIntroduced - kExpiredAPass);
    }
    {
        // As many addresses as the table holds, one port each: the one
        // introduced longest ago goes; one introduced again since stays.
        Table s;
        s.introduce(kPlayer, 7000, kStart);
        s.introduce(kPlayer + 1, 7000, kStart);
        for (uint32_t a = 100; a < 100 + kMostIntroduced - 2; ++a)
            s.introduce(a, 5, kStart + 1);
        s.introduce(kPlayer, 7000, kStart + 2);
        s.introduce(99, 5, kStart + 3);
        EXPECT_TRUE(s.expects(kPlayer, 7000, kStart + 3));
        EXPECT_FALSE(s.expects(kPlayer + 1, 7000, kStart + 3));
        EXPECT_TRUE(s.expects(99, 5, kStart + 3));
    }
}
