// Whole games between computer players on generated worlds, headless: the
// shipped designs and tuning files, world generation, units and combat together.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/AIGame.h"
#include "support/Skirmish.h"

namespace {

struct Result {
    bool ended = false;
    int winner = 0;           // the one player with units left; 0 while several have
    uint32_t ticks = 0;
    int units = 0;            // registered at the end
    std::vector<int> built;   // units built by each player from 1 on
    bool operator==(const Result&) const = default;
};

void PrintTo(const Result& r, std::ostream* os)
{
    *os << (r.ended ? "ended" : "running") << " after " << r.ticks << " ticks, winner " << r.winner << ", "
        << r.units << " units, built " << testing::PrintToString(r.built);
}

// Two players of the tuning file on a 7 x 4 x 7 world of the type, stepped
// one tick a frame until the game ends or `limit` ticks have run.
Result play(uint32_t seed, int type, const std::string& tuning, uint32_t limit)
{
    testing::internal::CaptureStdout();
    Result r;
    {
        Skirmish s({7, 4, 7}, 2, tuning, seed, type);
        EXPECT_GE(s.script, 0) << tuning;
        while (!s.world.hasQuit() && r.ticks < limit) {
            s.world.step(1);
            ++r.ticks;
        }
        r.ended = s.world.hasQuit();
        r.units = int(s.world.getUnits().size());
        for (int i = 1; i <= 2; ++i) {
            const Player& p = *s.world.getPlayer(i);
            r.built.push_back(p.stats.built);
            if (p.units > 0)
                r.winner = r.winner == 0 ? i : -1;
        }
        r.winner = std::max(r.winner, 0);
    }
    testing::internal::GetCapturedStdout();
    return r;
}

} // namespace

TEST(Skirmish, TwoStandardPlayersFinishAGameAndReplayIt)
{
    // Seed 4 is one of the shorter whole games (about 38,000 ticks when
    // built without sanitizers): played twice, it stays well within the
    // test's time on a loaded machine.
    const uint32_t kLimit = 100000;  // about 23 minutes of game time
    const uint32_t kSeed = 4;
    const Result first = play(kSeed, 2, "standard", kLimit);
    EXPECT_TRUE(first.ended) << testing::PrintToString(first);
    EXPECT_NE(first.winner, 0) << testing::PrintToString(first);
    for (size_t i = 0; i < first.built.size(); ++i)
        EXPECT_GE(first.built[i], 5) << "player " << i + 1 << ": " << testing::PrintToString(first);
    const Result again = play(kSeed, 2, "standard", kLimit);
    EXPECT_EQ(again, first);
}

// One short game per world type: every player builds, no unit of a player
// falls off the world, and no unit waits under construction for long.
TEST(Skirmish, EveryWorldTypeRunsAndEveryPlayerBuilds)
{
    for (int type = 1; type <= 7; ++type) {
        AIGameSpec spec;
        spec.size = {7, 4, 7};
        spec.type = type;
        spec.seed = uint32_t(300 + type);
        spec.tunings = {"standard", "standard"};
        spec.limit = 8000;
        testing::internal::CaptureStdout();
        const AIGameReport r = playAIGame(spec);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(r.scriptsFound);
        for (size_t i = 0; i < r.built.size(); ++i)
            EXPECT_GE(r.built[i], 1) << "type " << type << " player " << i + 1;
        EXPECT_EQ(r.fellOff, 0) << "type " << type;
        EXPECT_LT(r.longestBuild, 5000) << "type " << type;
    }
}

// On a Flat world the resources beside each precursor lie inside the grid,
// and a player whose precursor is still to come is never beaten: no game
// ends at its start (seed 18 put a mine past the edge before the fix).
TEST(Skirmish, AFlatWorldNeverEndsAtItsStart)
{
    for (uint32_t seed : {18u, 2026u, 7u, 41u}) {
        testing::internal::CaptureStdout();
        Skirmish s({7, 4, 7}, 2, "standard", seed, 2);
        s.world.step(1);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(s.world.hasQuit()) << seed;
        EXPECT_EQ(s.playersLeft(), 2) << seed;
        EXPECT_EQ(s.world.fellOff(true) + s.world.fellOff(false), 0) << seed;
    }
}

// The other shipped tuning files: each attacking one, played against itself,
// builds attackers and forms a wave on both sides; the pacifist, played
// against the default, forms none over a run in which the default does. One
// test per pairing, so that they run side by side.
struct WaveCase {
    std::vector<std::string> tunings;
    std::vector<bool> waves;  // whether each player is to form a wave
};

void PrintTo(const WaveCase& c, std::ostream* os)
{
    *os << c.tunings[0] << " vs " << c.tunings[1];
}

class ShippedTuning : public testing::TestWithParam<WaveCase> {};

TEST_P(ShippedTuning, FormsWavesAndThePacifistNone)
{
    const WaveCase& c = GetParam();
    const uint32_t kLimit = 40000;
    const std::string name = c.tunings[0] + " vs " + c.tunings[1];
    testing::internal::CaptureStdout();
    Skirmish s({7, 4, 7}, c.tunings, 2026, 2);
    EXPECT_GE(s.script, 0) << name;
    std::vector<uint32_t> formed(c.tunings.size(), 0);  // tick of each player's first wave
    for (uint32_t tick = 1; tick <= kLimit && !s.world.hasQuit(); ++tick) {
        s.world.step(1);
        for (size_t i = 0; i < formed.size(); ++i)
            if (formed[i] == 0 && s.world.getPlayer(int(i) + 1)->ai->wavesSent > 0)
                formed[i] = tick;
        if (std::all_of(formed.begin(), formed.end(), [](uint32_t t) { return t > 0; }))
            break;
    }
    testing::internal::GetCapturedStdout();
    // A player conquered before its first wave formed (the other's came
    // first) shows nothing of its tuning: the other player's wave is still
    // required.
    for (size_t i = 0; i < formed.size(); ++i) {
        const bool beaten = s.world.getPlayer(int(i) + 1)->units == 0;
        if (beaten && formed[i] == 0 && c.waves[i])
            continue;
        EXPECT_EQ(formed[i] > 0, c.waves[i]) << name << ": player " << i + 1 << " first wave at " << formed[i];
    }
    EXPECT_TRUE(s.playersLeft() == 2 || std::any_of(formed.begin(), formed.end(), [](uint32_t t) { return t > 0; }))
        << name << ": a player beaten before any wave formed";
}

INSTANTIATE_TEST_SUITE_P(Skirmish, ShippedTuning,
                         testing::Values(WaveCase{{"medium", "medium"}, {true, true}},
                                         WaveCase{{"hard", "hard"}, {true, true}},
                                         WaveCase{{"adaptive", "adaptive"}, {true, true}},
                                         WaveCase{{"standard", "pacifist"}, {true, false}}),
                         [](const testing::TestParamInfo<WaveCase>& info) {
                             return info.param.tunings[0] + "_" + info.param.tunings[1];
                         });
