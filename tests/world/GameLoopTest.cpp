/*
 * Tests the world loop without a window. They check the FrameClock arithmetic, World::step and its
 * ticks, run refusing a null window, when computer players tick, when a host sends resources and
 * standings, how chat lines expire, and the event queue. The event tests cover follow-ups queued
 * during a digest, events queued from another thread, module effects, and a game-over event. A
 * last test checks how quickly the dead-unit queue deletes units.
 */
#include "world/World.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AI.h"
#include "net/Packet.h"
#include "support/WorldBuild.h"
#include "units/Module.h"
#include "units/Structure.h"
#include "units/Unit.h"
#include "world/Effect.h"
#include "world/Event.h"

namespace {

// Records its number when digested; optionally queues a follow-up.
class Note : public Event {
public:
    // Holds a reference to log, so the log must outlive every Note. A follow-up is queued through
    // theWorld with no follow-up of its own.
    Note(std::vector<int>& log, int n, int next = -1) : log(log), n(n), next(next) {}
    void digest() override
    {
        log.push_back(n);
        if (next >= 0)
            theWorld->addEvent(new Note(log, next));
    }

private:
    std::vector<int>& log;
    int n, next;
};

}

TEST(GameClock, BackwardsPausedAndNetworked)
{
    // 140 ms from 1000 to 1140 gives 10 ticks, one tick per 14 ms; camera ticks match the world
    // ticks here.
    FrameClock c = FrameClock::startAt(1000);
    c = tickClock(c, 1140, true);
    EXPECT_EQ(c.time, 10u);
    EXPECT_EQ(c.deltaTime, 10);
    EXPECT_EQ(c.cameraTicks, 10);

    // A clock that goes back gives no ticks, never negative ones.
    FrameClock back = tickClock(c, 1100, true);
    EXPECT_EQ(back.deltaTime, 0);

    // Paused: the world clock stands, the camera moves by 1 a frame.
    for (uint32_t now : {1500u, 2000u, 2600u}) {
        c = tickClock(c, now, clockAdvances(false, true, 0));
        EXPECT_EQ(c.time, 10u);
        EXPECT_EQ(c.deltaTime, 0);
        EXPECT_EQ(c.cameraTicks, 1);
    }
    // Unpaused it continues from where it stood.
    c = tickClock(c, 2740, clockAdvances(false, false, 0));
    EXPECT_EQ(c.time, 20u);
    EXPECT_EQ(c.deltaTime, 10);

    // Hosting or joined, pause and the menu are ignored.
    EXPECT_TRUE(clockAdvances(true, true, 1));
    EXPECT_FALSE(clockAdvances(false, false, 1));
    // The clock wraps in unsigned arithmetic.
    FrameClock wrap = FrameClock::startAt(0xFFFFFF00u);
    // 0x100 - 0xFFFFFF00 wraps to 512 ms, and 512 / 14 = 36 ticks.
    wrap = tickClock(wrap, 0x00000100u, true);
    EXPECT_EQ(wrap.time, 512u / 14u);
}

TEST(GameLoop, HeadlessTimeAdvancesByTheTicksHandedIn)
{
    RunningWorld r;
    // Time is the sum of the steps (3 + 0 + 7 = 10), while deltaTime keeps only the last step's 7.
    for (int dt : {3, 0, 7})
        r.world.step(dt);
    EXPECT_EQ(r.world.getTime(), 10u);
    EXPECT_EQ(r.world.getDeltaTime(), 7);
}

TEST(GameLoop, RunWithoutAWindowRefuses)
{
    RunningWorld r;
    r.world.step(3);
    // run(nullptr) writes its refusal to stderr, which is captured here, and leaves time at 3.
    testing::internal::CaptureStderr();
    r.world.run(nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("needs a window"), std::string::npos) << err;
    EXPECT_EQ(r.world.getTime(), 3u) << "nothing ran";
}

TEST(GameLoop, ComputerPlayersTickWhileTheyHaveUnitsAndNeverOnAClient)
{
    RunningWorld r;
    for (int i = 0; i < 2; ++i) {
        Player p(r.world.playerCount(), "AI", false);
        p.ai = std::make_shared<AI>();
        r.world.addPlayer(p);
    }
    AI& busy = *r.world.getPlayer(1)->ai;
    AI& idle = *r.world.getPlayer(2)->ai;
    busy.init(nullptr, 1);
    idle.init(nullptr, 2);
    // A player with no units left gets no AI tick.
    r.world.getPlayer(2)->units = 0;
    r.world.step(1);
    EXPECT_EQ(busy.time, 1);
    EXPECT_EQ(idle.time, 0);
    // A non-null clientPeer puts the world in client mode, where no AI ticks; the pointer is only
    // compared, never used.
    ENetPeer* const peer = reinterpret_cast<ENetPeer*>(&busy);   // never used: clients send nothing here
    clientPeer = peer;
    r.world.step(1);
    // Cleared before the checks, so later tests do not run as a client.
    clientPeer = nullptr;
    EXPECT_EQ(busy.time, 1);
}

// A host tells its remote player its resources (14) and everybody the
// standings (23) in each frame that passes a multiple of 70 ticks, however
// many ticks the frame steps, and in no other frame.
TEST(GameLoop, AHostTellsResourcesAndStandingsInEachFramePastSeventyTicks)
{
    RunningWorld r;
    r.addPlayers(2);
    // A remote player's connection the network never made: its sends are
    // seen by the tap and dropped.
    r.world.getPlayer(2)->peer = PeerLink{reinterpret_cast<ENetPeer*>(&r), 1};
    ASSERT_EQ(enet_initialize(), 0);
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(host, nullptr);
    // A non-null server makes the world act as the host; the taps record each packet's first byte
    // and the world time when it was sent.
    server = host;
    std::vector<std::pair<int, uint32_t>> told;   // packet type, world time
    const auto tell = [&](const ENetPacket& p) { told.emplace_back(p.data[0], r.world.getTime()); };
    setSendTap(tell);
    setBroadcastTap(tell);
    // Frames of 3, 30, 40, 70, 0, 137 and 5 ticks: times 3, 33, 73, 143,
    // 143, 280, 285.
    for (int ticks : {3, 30, 40, 70, 0, 137, 5})
        r.world.step(ticks);
    // Taps and server are cleared before the host is destroyed, so later tests send through
    // neither.
    setSendTap(nullptr);
    setBroadcastTap(nullptr);
    server = nullptr;
    enet_host_destroy(host);
    enet_deinitialize();
    const std::vector<std::pair<int, uint32_t>> expected = {{14, 73}, {23, 73}, {14, 143}, {23, 143},
                                                             {14, 280}, {23, 280}};
    EXPECT_EQ(told, expected);
}

TEST(GameLoop, SixChatLinesExpireOneAFrameOldestFirst)
{
    // 100-tick frames test the timing; 5000-tick frames test that a long frame still removes only
    // one line.
    for (int dt : {100, 5000}) {
        RunningWorld r;
        for (int i = 0; i < 6; ++i)
            r.world.showChat("line " + std::to_string(i));
        int ticksSinceExpiry = 0;
        size_t shown = 6;
        while (shown > 0) {
            // back() is the oldest line shown; the lines are expected to leave in the order they
            // were added.
            const std::string oldest = r.world.getChatView().back();
            r.world.step(dt);
            ticksSinceExpiry += dt;
            const size_t now = r.world.getChatView().size();
            ASSERT_GE(now + 1, shown) << "at most one line a frame";
            if (now < shown) {
                // A line leaves only after more than 700 ticks since the last removal; with
                // 100-tick frames that means every 8 frames.
                EXPECT_GT(ticksSinceExpiry, 700);
                EXPECT_EQ(oldest, "line " + std::to_string(6 - shown));
                ticksSinceExpiry = 0;
            } else {
                EXPECT_LE(ticksSinceExpiry, 700);
            }
            shown = now;
        }
        // Once the view is empty the chat timer rests at 0.
        EXPECT_EQ(r.world.getChatTimer(), 0) << "no lines, no counting";
    }
}

TEST(WorldEvents, ADigestMayQueueMoreDigestedInTheSameCall)
{
    RunningWorld r;
    std::vector<int> log;
    // Note 1 queues Note 3 during its digest. The same call handles it after Note 2, so the log
    // reads 1, 2, 3 and the queue ends empty.
    r.world.addEvent(new Note(log, 1, 3));
    r.world.addEvent(new Note(log, 2));
    r.world.digestEvents();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.world.pendingEvents(), 0u);
}

TEST(WorldEvents, ModuleEffectsByCauseAndKind)
{
    struct Case {
        uint8_t cause, kind;
        int deaths, mines;
    };
    // Each case gives (cause, kind, expected deaths, expected mines) per event; two events are
    // added, so the counts are doubled.
    for (const Case c : {Case{2, 1, 1, 0}, Case{1, 5, 0, 1}, Case{0, 1, 0, 0}, Case{2, 20, 0, 0}, Case{1, 20, 0, 0}}) {
        RunningWorld r;
        CauseData d{c.cause, c.kind, glm::vec3(1, 2, 3), glm::vec3(0), glm::vec3(0)};
        r.world.addEvent(new MDEEvent(d, 1));
        // A faction no player holds: the neutral colours.
        r.world.addEvent(new MDEEvent(d, 9));
        r.world.digestEvents();
        int deaths = 0, mines = 0;
        for (Effect* e : r.world.getEffects()) {
            deaths += dynamic_cast<DeathEffect*>(e) != nullptr;
            if (auto* m = dynamic_cast<MineEffect*>(e)) {
                ++mines;
                const auto* depot = dynamic_cast<const Structure*>(m->getModule());
                ASSERT_NE(depot, nullptr);
                // Each mine effect's module is a Structure with detail type, side and rotation all
                // 0.
                EXPECT_EQ(glm::ivec3(depot->getDetailType(), depot->getSide(), depot->getRot()), glm::ivec3(0));
            }
        }
        EXPECT_EQ(deaths, 2 * c.deaths) << int(c.cause) << " " << int(c.kind);
        EXPECT_EQ(mines, 2 * c.mines) << int(c.cause) << " " << int(c.kind);
    }
}

TEST(WorldEvents, GameOverEndsTheFrameAndUndigestedEventsFreeWhatTheyOwn)
{
    RunningWorld r;
    r.world.addEvent(new GOEvent);
    // A queued GOEvent does nothing until a step digests it.
    EXPECT_FALSE(r.world.hasQuit());
    r.world.step(1);
    EXPECT_TRUE(r.world.hasQuit());
    // Left in the queue, these free their modules with the world (ASan checks).
    const std::vector<Module*> doomed{int2Mod(1, 0, 0, 0), int2Mod(5, 1, 0, 0), nullptr};
    r.world.addEvent(new MDEvent(doomed));
    r.world.addEvent(new MDEEvent(CauseData{1, 5}, 1));
}

TEST(WorldEvents, AnotherThreadQueuesWhileTheMainThreadDigests)
{
    RunningWorld r;
    constexpr int kEvents = 10000;
    std::vector<int> log;
    // Digest runs on this thread only, so log is written from one thread; the producer only
    // creates Notes.
    log.reserve(kEvents);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kEvents; ++i)
            r.world.addEvent(new Note(log, i));
        done = true;
    });
    // Keeps digesting until the producer is done and the queue is empty; the digest after join
    // catches anything left over.
    while (!done || r.world.pendingEvents() > 0)
        r.world.digestEvents();
    producer.join();
    r.world.digestEvents();
    ASSERT_EQ(log.size(), size_t(kEvents));
    // Every event arrives exactly once and in the order it was queued.
    for (int i = 0; i < kEvents; ++i)
        ASSERT_EQ(log[size_t(i)], i);
}

TEST(DeathQueue, FourUnitsQueuedInOneFrameGoSixCallsApart)
{
    RunningWorld r;
    for (int i = 0; i < 4; ++i)
        r.world.queueDeadUnit(new Unit(1));
    std::vector<int> deletedAt;
    size_t left = 4;
    for (int call = 1; call <= 30; ++call) {
        r.world.tickDeathQueue();
        if (r.world.getDeadUnits().size() < left) {
            deletedAt.push_back(call);
            left = r.world.getDeadUnits().size();
        }
    }
    // Four units queued together are deleted one every six calls, at calls 6, 12, 18 and 24; 30
    // calls leave room for all four.
    EXPECT_EQ(deletedAt, (std::vector<int>{6, 12, 18, 24}));
}
