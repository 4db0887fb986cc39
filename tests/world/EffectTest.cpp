#include "world/Effect.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "support/UnitWorld.h"
#include "units/Order.h"

namespace {
// Tick calls until the effect reports done (at most `limit`).
int callsToEnd(Effect& e, int dt, int limit = 1000)
{
    int calls = 0;
    while (!e.isDone() && calls < limit) {
        e.tick(dt);
        ++calls;
    }
    return calls;
}

// A module that counts its deletions.
struct Counted : Module {
    explicit Counted(int* gone) : Module(0, 0, 0, 1), gone(gone) {}
    ~Counted() override { ++*gone; }
    int getType() const override { return 1; }
    Module* clone() const override { return nullptr; }
    int* gone;
};

// A miner (faction 1) working a neutral unit, and a builder beside it.
struct Channels {
    UnitWorld w{2, 1, 2};
    std::unique_ptr<BluePrint> rockPrint = makePrint("Rock", {int2Mod(5, 0, 0, 0)});
    std::unique_ptr<BluePrint> workPrint = makePrint("Worker", {int2Mod(7, 0, 0, 0), int2Mod(4, 1, 0, 0), int2Mod(11, 2, 0, 0)});
    Unit* rock = w.place(*rockPrint, 0, glm::vec3(8, 4, 8));
    Unit* worker = w.place(*workPrint, 1, glm::vec3(8, 4, 12));
    AMine mine;
    ARepair repair;
    AAttack attack;

    void channel(Ability* a, Unit* on)
    {
        worker->clearOrders(true);
        worker->addOrder(new ChannelOrder(a, on->getUUID(), on->getPos()));
        worker->setChannel(a);
    }
};
}

TEST(Effect, FixedLives)
{
    const glm::vec3 p(1.0f);
    DeathEffect small(p, p, 0.5f), big(p, p, 1.0f);
    EXPECT_EQ(callsToEnd(small, 3), 51);
    EXPECT_EQ(callsToEnd(big, 0), 101);
    EXPECT_EQ(small.getVertices().size(), 600u * 9u);

    int gone = 0;
    {
        MineEffect mined(new Counted(&gone), p, glm::vec3(0.0f), glm::vec3(0.0f));
        mined.tick(1);
        EXPECT_FLOAT_EQ(mined.getScale(), 0.99f);
        EXPECT_EQ(callsToEnd(mined, 1), 100);
        EXPECT_NEAR(mined.getScale(), -0.01f, 1e-6f);
        EXPECT_EQ(gone, 0);
    }
    EXPECT_EQ(gone, 1);

    ObstEffect fast(p, p), frozen(p, p);
    EXPECT_EQ(callsToEnd(fast, 60), 1);
    EXPECT_EQ(callsToEnd(frozen, 0, 500), 500);
    EXPECT_FALSE(frozen.isDone());

    FlameEffect jet(p, p, glm::vec3(0.0f));
    EXPECT_EQ(callsToEnd(jet, 1), 51);
    EXPECT_EQ(jet.getVertices().size(), 600u * 7u);
}

// Particle data draws from the game's generator in a fixed order: each
// effect passes over its particles' draws when made, whether or not its
// vertex data is ever made (and it is the same made early or late).
TEST(Effect, DrawsAreSeeded)
{
    seedRandom(7);
    DeathEffect a(glm::vec3(0.0f), glm::vec3(1.0f), 1.0f);
    const std::vector<float> early = a.getVertices();
    const int after = randomInt();
    seedRandom(7);
    DeathEffect b(glm::vec3(0.0f), glm::vec3(1.0f), 1.0f);
    EXPECT_EQ(randomInt(), after);
    EXPECT_EQ(b.getVertices(), early);

    struct Case {
        const char* name;
        std::function<std::unique_ptr<Effect>()> make;
        int draws;
    };
    const glm::vec3 p(1.0f);
    const std::vector<Case> cases = {
        {"death", [&] { return std::make_unique<DeathEffect>(p, p, 1.0f); }, 200 * 19},
        {"flame", [&] { return std::make_unique<FlameEffect>(p, p, p); }, 200 * 7},
        {"harvest", [&] { return std::make_unique<HarvestEffect>(1, p, 2, p, p, true); }, 200 * 16},
        {"repair", [&] { return std::make_unique<RepairEffect>(1, p, 2, p, p); }, 300 * 4},
    };
    for (const Case& c : cases) {
        seedRandom(11);
        for (int i = 0; i < c.draws; ++i)
            randomInt();
        const int expected = randomInt();
        seedRandom(11);
        const auto effect = c.make();
        EXPECT_EQ(randomInt(), expected) << c.name;
        EXPECT_FALSE(effect->getVertices().empty()) << c.name;
    }
}

TEST(Effect, HarvestBeamCoolsDown)
{
    struct Case {
        int dryAt;      // the tick that finds the source dry brings the time to this
        int coolTime;   // the last tick of that hundred
        int endTime;
    };
    for (const Case c : {Case{30, 99, 30}, Case{230, 299, 400}}) {
        SCOPED_TRACE(c.dryAt);
        Channels ch;
        ch.channel(&ch.mine, ch.rock);
        HarvestEffect beam(ch.rock->getUUID(), glm::vec3(0.0f), ch.worker->getUUID(), glm::vec3(0.0f), glm::vec3(0, 0, 1), true);
        int time = 0;
        while (time + 10 < c.dryAt) {
            beam.tick(10);
            time += 10;
            ASSERT_FALSE(beam.isDone()) << time;
        }
        Module* depot = ch.rock->getMod(glm::vec3(0.0f));
        depot->setRes(0.5f, depot->getHydro());
        beam.tick(c.dryAt - time);
        time = c.dryAt;
        while (!beam.isDone() && time < 1000) {
            beam.tick(1);
            ++time;
        }
        EXPECT_EQ(beam.getCoolTime(), c.coolTime);
        EXPECT_EQ(time, c.endTime);
    }
}

// Beams end when the acting unit's front order leaves their target; the
// repair beam at exactly full hit points; a charger's own beam has no order.
TEST(Effect, BeamsFollowTheirChannel)
{
    Channels ch;
    const int rock = ch.rock->getUUID(), worker = ch.worker->getUUID();
    const glm::vec3 o(0.0f);

    ch.channel(&ch.mine, ch.rock);
    HarvestEffect harvest(rock, o, worker, o, o, true);
    harvest.tick(1);
    EXPECT_FALSE(harvest.isDone());
    ch.worker->clearOrders(true);
    ch.worker->setChannel(&ch.mine);
    harvest.tick(1);
    EXPECT_TRUE(harvest.isDone());

    ch.channel(&ch.attack, ch.rock);
    LaserEffect laser(worker, glm::vec3(2, 0, 0), rock, o, glm::vec3(1, 0, 0));
    laser.tick(1);
    EXPECT_FALSE(laser.isDone());
    EXPECT_EQ(laser.getPoint(0), ch.worker->getPos(glm::vec3(2.5f, 0.5f, 0.5f)));
    ch.worker->clearOrders(true);
    ch.worker->setChannel(&ch.attack);
    laser.tick(1);
    EXPECT_TRUE(laser.isDone());

    // The worker's own ion beam (charger to focus) needs only the attack channel.
    IonEffect own(worker, glm::vec3(2, 0, 0), worker, o, glm::vec3(1.0f));
    own.tick(1);
    EXPECT_FALSE(own.isDone());
    EXPECT_TRUE(own.isVisible());
    IonEffect other(worker, glm::vec3(2, 0, 0), rock, o, glm::vec3(1.0f));
    other.tick(1);
    EXPECT_TRUE(other.isDone());

    ch.channel(&ch.repair, ch.rock);
    Module* depot = ch.rock->getMod(o);
    depot->setRes(depot->maxCarb() * 0.999f, depot->getHydro());
    RepairEffect fix(worker, glm::vec3(1, 0, 0), rock, o, glm::vec3(0, 1, 0));
    fix.tick(1);
    EXPECT_FALSE(fix.isDone());
    depot->fillHP();
    fix.tick(1);
    EXPECT_TRUE(fix.isDone());
}

// The ion beam's turn: none when b lies above a, half a turn about x when
// below, nothing drawn when they meet.
TEST(Effect, IonBeamMatrix)
{
    glm::mat4 m;
    const glm::vec3 a(1, 2, 3);
    ASSERT_TRUE(IonEffect::beamMatrix(a, a + glm::vec3(0, 4, 0), m));
    EXPECT_EQ(glm::vec3(m * glm::vec4(0, 1, 0, 1)), a + glm::vec3(0, 4, 0));
    ASSERT_TRUE(IonEffect::beamMatrix(a, a - glm::vec3(0, 4, 0), m));
    const glm::vec3 below = glm::vec3(m * glm::vec4(0, 1, 0, 1));
    EXPECT_NEAR(glm::distance(below, a - glm::vec3(0, 4, 0)), 0.0f, 1e-4f);
    ASSERT_TRUE(IonEffect::beamMatrix(a, a + glm::vec3(3, 0, 4), m));
    EXPECT_NEAR(glm::distance(glm::vec3(m * glm::vec4(0, 1, 0, 1)), a + glm::vec3(3, 0, 4)), 0.0f, 1e-4f);
    EXPECT_FALSE(IonEffect::beamMatrix(a, a, m));
}
