#include <algorithm>
#include <memory>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "units/Order.h"
#include "units/Structure.h"
#include "support/UnitSummary.h"
#include "support/UnitWorld.h"

namespace {

UnitStats rates(float speed, float repairRate, float cmine, float hmine)
{
    UnitStats s;
    s.speed = speed;
    s.repairRate = repairRate;
    s.cmine = cmine;
    s.hmine = hmine;
    return s;
}

// A design of one statistics module and a construct (for the repair beam),
// mobile when `speed` is set.
std::unique_ptr<BluePrint> worker(const std::string& name, UnitStats s, std::vector<Ability*> ables)
{
    return makePrint(name, {new StatModule(0, 0, 0, s), int2Mod(int(ModKind::Construct), 1, 0, 0)}, ables);
}

// A neutral pile of full depots, carbon ones at the listed cells and then
// hydrogen ones, in that order in the unit's list.
Unit* pile(UnitWorld& w, std::vector<std::unique_ptr<BluePrint>>& keep, glm::vec3 at,
           std::vector<glm::ivec3> carbon, std::vector<glm::ivec3> hydrogen)
{
    std::vector<Module*> mods;
    for (glm::ivec3 c : carbon)
        mods.push_back(int2Mod(int(ModKind::CDepot), c.x, c.y, c.z));
    for (glm::ivec3 c : hydrogen)
        mods.push_back(int2Mod(int(ModKind::HDepot), c.x, c.y, c.z));
    keep.push_back(makePrint("Pile", mods));
    return w.place(*keep.back(), 0, at);
}

struct ChannelWorld {
    ChannelWorld()
    {
        w.world.getPlayer(1)->setResource(1000, 1000);
        fixerPrint = worker("Fixer", rates(1, 2, 0, 0), {new ARepair()});
        towerPrint = worker("Tower", rates(0, 2, 0, 0), {new ARepair()});
        cminerPrint = worker("CMiner", rates(1, 0, 5, 0), {new AMine()});
        boxPrint = makePrint("Box", {int2Mod(1, 1, 0, 0), int2Mod(1, 1, 1, 0), int2Mod(1, 1, 2, 0)});
    }

    // Ticks the unit's front channel order (without the rest of the unit's
    // tick) until the channel ends or n ticks pass; the ticks it ran.
    static int channelFor(Unit* u, int n, int dt = 1)
    {
        for (int i = 1; i <= n; ++i) {
            Order* front = const_cast<Order*>(u->peekFrontOrder());
            if (!front || front->getType() != int(OrderType::Channel))
                return i - 1;
            if (front->tick(dt, u)) {
                RecycledList<Order*>& q = const_cast<RecycledList<Order*>&>(u->getOrders());
                if (!q.empty() && q.front() == front) {
                    delete front;
                    q.erase(q.begin());
                }
                return i;
            }
        }
        return n;
    }

    UnitWorld w{2, 1, 2};
    std::unique_ptr<BluePrint> fixerPrint, towerPrint, cminerPrint, boxPrint;
    std::vector<std::unique_ptr<BluePrint>> piles;
};

}

TEST(Channels, RepairOfACompleteUnitEndsAtOnce)
{
    ChannelWorld cw;
    Roles host(Roles::Host);
    Unit* fixer = cw.w.place(*cw.fixerPrint, 1, {8, 4, 8});
    Unit* cart = cw.w.place(*cw.fixerPrint, 1, {10, 4, 8});
    cart->setRally({20, 4, 20});
    fixer->addOrder(new ChannelOrder(cw.fixerPrint->getAbility(0), cart->getUUID(), {}));
    EXPECT_EQ(ChannelWorld::channelFor(fixer, 5), 1);
    EXPECT_EQ(fixer->getOrderSize(), 0);
    // The finished unit goes to its rally point and forgets it.
    EXPECT_EQ(queueSummary(*cart), "move(20 4 20;0.1) rally 0 0 0");
    ASSERT_FALSE(host.packets.empty());
    EXPECT_EQ(host.packets.back()[0], 8);
}

TEST(Channels, RepairBuildsASiteModuleByModule)
{
    ChannelWorld cw;
    Unit* fixer = cw.w.place(*cw.fixerPrint, 1, {8, 4, 8});
    Unit* site = cw.boxPrint->buildUnit(1, false);
    site->setPos({10, 4, 8});
    cw.w.world.placeUnit(site);
    Player& p = *cw.w.world.getPlayer(1);
    auto* order = new ChannelOrder(cw.fixerPrint->getAbility(0), site->getUUID(), {});
    fixer->addOrder(order);

    // One beam per module being filled, none while the clock stands.
    const size_t effects = cw.w.world.getEffects().size();
    ChannelWorld::channelFor(fixer, 1, 0);
    EXPECT_EQ(cw.w.world.getEffects().size(), effects);
    EXPECT_EQ(fixer->getOrderSize(), 1);
    ChannelWorld::channelFor(fixer, 1);
    EXPECT_EQ(cw.w.world.getEffects().size(), effects + 1);
    ChannelWorld::channelFor(fixer, 1);
    EXPECT_EQ(cw.w.world.getEffects().size(), effects + 1);

    ChannelWorld::channelFor(fixer, 1000);
    EXPECT_EQ(fixer->getOrderSize(), 0);
    EXPECT_EQ(site->getNumBlocks(), 3);
    for (const Module* m : site->getBlocks())
        EXPECT_TRUE(m->isOn());
    EXPECT_EQ(cw.w.world.getEffects().size(), effects + 3);
    float hp = 0, carbon = 0, hydrogen = 0;
    for (const Module* m : site->getBlocks()) {
        hp += m->maxHP();
        carbon += m->maxCarb();
        hydrogen += m->maxHydro();
    }
    EXPECT_NEAR(site->getStats().hp, hp, 1e-3f);
    EXPECT_NEAR(1000 - p.getCarb(), carbon, 1e-3f);
    EXPECT_NEAR(1000 - p.getHydro(), hydrogen, 1e-3f);
}

// A repairer without a working constructor (repair rate 0) ends its channel
// at once, whether its target lacks a module or is complete; a frame of no
// ticks with a working one pours nothing and goes on.
TEST(Channels, RepairWithoutAConstructorEnds)
{
    ChannelWorld cw;
    auto brokenPrint = makePrint("Broken", {new StatModule(0, 0, 0, rates(1, 0, 0, 0))}, {new ARepair()});
    Unit* broken = cw.w.place(*brokenPrint, 1, {8, 4, 8});
    Unit* site = cw.boxPrint->buildUnit(1, false);
    site->setPos({10, 4, 8});
    cw.w.world.placeUnit(site);
    Unit* whole = cw.w.place(*cw.boxPrint, 1, {8, 4, 10});
    for (Unit* target : {site, whole}) {
        broken->addOrder(new ChannelOrder(brokenPrint->getAbility(0), target->getUUID(), {}));
        EXPECT_EQ(ChannelWorld::channelFor(broken, 5), 1);
        EXPECT_EQ(broken->getOrderSize(), 0);
    }
    EXPECT_EQ(site->getNumBlocks(), 1);

    Unit* fixer = cw.w.place(*cw.fixerPrint, 1, {12, 4, 8});
    fixer->addOrder(new ChannelOrder(cw.fixerPrint->getAbility(0), site->getUUID(), {}));
    EXPECT_EQ(ChannelWorld::channelFor(fixer, 5, 0), 5);
    EXPECT_EQ(fixer->getOrderSize(), 1);
    EXPECT_EQ(site->getStats().hp, 0.0f);
}

// A build order carries an ability index where other channels name their
// target: a mobile builder never turns toward the unit whose id happens to
// equal it (the game would then hang on the ids handed out before it).
TEST(Channels, ABuildOrderFacesNoUnitItsIndexNames)
{
    ChannelWorld cw;
    auto builderPrint = worker("Builder", rates(1, 2, 0, 0), {new ABuild(cw.boxPrint.get()), new ARepair()});
    Unit* builder = cw.w.place(*builderPrint, 1, {8, 4, 8});
    Unit* other = cw.w.place(*cw.boxPrint, 1, {8, 4, 20});
    for (int able : {0, 1}) {
        builder->setAngle(glm::vec3(0.0f));
        builder->clearOrders(true);
        // The place lies out of reach: the build walks there first.
        builder->addOrder(new ChannelOrder(builderPrint->getAbility(able), other->getUUID(), {28, 4, 8}));
        ChannelWorld::channelFor(builder, 1);
        if (able == 0)
            EXPECT_EQ(builder->getAngle(), glm::vec3(0.0f)) << "a build order";
        else
            EXPECT_NE(builder->getAngle(), glm::vec3(0.0f)) << "a repair faces its target";
    }
}

TEST(Channels, Reach)
{
    struct Case {
        const char* what;
        bool mobile;
        float gap;          // beyond target radius + 4 + own radius
        std::string queue;  // "{id}" stands for the target's id
    } cases[] = {
        {"fixed, out of reach", false, 0.5f, "rally 0 0 0"},
        {"fixed, in reach", false, -0.5f, "chan1({id};0 0 0) rally 0 0 0"},
        {"mobile, out of reach", true, 0.5f, "prox({id};7) chan1({id};0 0 0) rally 0 0 0"},
    };
    for (const Case& c : cases) {
        ChannelWorld cw;
        Unit* u = cw.w.place(c.mobile ? *cw.fixerPrint : *cw.towerPrint, 1, {4, 4, 8});
        Unit* site = cw.boxPrint->buildUnit(1, false);
        site->setPos(u->getPos() + glm::vec3(site->getRadius() + 4 + u->getRadius() + c.gap, 0, 0));
        cw.w.world.placeUnit(site);
        u->addOrder(new ChannelOrder(cw.fixerPrint->getAbility(0), site->getUUID(), {}));
        ChannelWorld::channelFor(u, 1);
        std::string queue = c.queue;
        for (size_t at; (at = queue.find("{id}")) != std::string::npos;)
            queue.replace(at, 4, std::to_string(site->getUUID()));
        EXPECT_EQ(queueSummary(*u), queue) << c.what;
    }
}

TEST(Channels, HarvestEndsMovesOnAndRetargets)
{
    ChannelWorld cw;
    Player& p = *cw.w.world.getPlayer(1);
    Unit* miner = cw.w.place(*cw.cminerPrint, 1, {8, 4, 8});
    AMine* mine = static_cast<AMine*>(cw.cminerPrint->getAbility(0));

    // Naming itself ends at once.
    miner->addOrder(new ChannelOrder(mine, miner->getUUID(), {}));
    EXPECT_EQ(ChannelWorld::channelFor(miner, 3), 1);

    // A carbon miner on a hydrogen depot moves to the first module, which
    // holds carbon.
    Unit* mixed = pile(cw.w, cw.piles, {10, 4, 8}, {{0, 0, 0}}, {{1, 0, 0}});
    auto* order = new ChannelOrder(mine, mixed->getUUID(), {});
    miner->addOrder(order);
    order->setSubLoc({1, 0, 0});
    const float carbon = p.getCarb();
    ChannelWorld::channelFor(miner, 1);
    EXPECT_EQ(order->getSubLoc(), glm::vec3(0, 0, 0));
    EXPECT_GT(p.getCarb(), carbon);
    EXPECT_EQ(mixed->getBlocks()[0]->getType(), int(ModKind::CDepot));

    // Mined out, the depot leaves as mined (its effect takes it); with only
    // hydrogen left and no other carbon around the harvest ends.
    const size_t effects = cw.w.world.getEffects().size();
    ChannelWorld::channelFor(miner, 500);
    EXPECT_EQ(miner->getOrderSize(), 0);
    ASSERT_EQ(mixed->getNumBlocks(), 1);
    EXPECT_EQ(mixed->getBlocks()[0]->getType(), int(ModKind::HDepot));
    EXPECT_GT(cw.w.world.getEffects().size(), effects);

    // A carbon miner on a pile whose first module holds no carbon looks for
    // a pile whose first module does.
    Unit* carbonPile = pile(cw.w, cw.piles, {14, 4, 8}, {{0, 0, 0}}, {});
    auto* switching = new ChannelOrder(mine, mixed->getUUID(), {});
    miner->addOrder(switching);
    ChannelWorld::channelFor(miner, 1);
    EXPECT_EQ(switching->getTarget(), carbonPile->getUUID());
    miner->clearOrders(true);

    // A gone target: with nothing queued behind, the nearest neutral unit.
    auto* lost = new ChannelOrder(mine, 99999, {});
    miner->addOrder(lost);
    ChannelWorld::channelFor(miner, 1);
    EXPECT_EQ(lost->getTarget(), mixed->getUUID());

    // With another order behind it, a gone target ends the harvest.
    miner->clearOrders(true);
    miner->addOrder(new ChannelOrder(mine, 99999, {}));
    miner->addOrder(new WaitOrder(5));
    EXPECT_EQ(ChannelWorld::channelFor(miner, 3), 1);
    EXPECT_EQ(queueSummary(*miner), "wait(5) rally 0 0 0");
}

TEST(Channels, AttackEndsOrChases)
{
    struct Case {
        const char* what;
        UnitStats stats;
        bool holding;
        std::string queue;   // "{id}" the target's id, "{d}" the chase distance
    } cases[] = {
        {"no light damage", [] { UnitStats s = statsOf(1, 5, 0); s.hdps = 3; return s; }(), false, "rally 0 0 0"},
        {"holding", statsOf(1, 5, 1), true, "rally 0 0 0"},
        {"fixed", statsOf(0, 5, 1), false, "rally 0 0 0"},
        {"range 1 chases to 0.4", statsOf(1, 1, 1), false, "prox({id};{d}) chan3({id};1 0 0) rally 0 0 0"},
        {"range 5 chases to 4", statsOf(1, 5, 1), false, "prox({id};{d}) chan3({id};1 0 0) rally 0 0 0"},
    };
    for (const Case& c : cases) {
        ChannelWorld cw;
        auto print = makePrint("Gun", {new StatModule(0, 0, 0, c.stats)}, {new AAttack()});
        Unit* gun = cw.w.place(*print, 1, {4, 4, 8});
        Unit* enemy = cw.w.place(*cw.boxPrint, 2, {28, 4, 8});
        gun->addOrder(new ChannelOrder(print->getAbility(0), enemy->getUUID(), {5, 5, 5}));
        gun->setHolding(c.holding);
        ChannelWorld::channelFor(gun, 1);
        std::string queue = c.queue;
        const float d = gun->getRadius() + enemy->getRadius() + std::max(0.4f, c.stats.maxRange - 1);
        std::ostringstream dist;
        dist << d;
        for (auto [key, value] : {std::pair<std::string, std::string>("{id}", std::to_string(enemy->getUUID())),
                                  std::pair<std::string, std::string>("{d}", dist.str())})
            for (size_t at; (at = queue.find(key)) != std::string::npos;)
                queue.replace(at, key.size(), value);
        EXPECT_EQ(queueSummary(*gun), queue) << c.what;
    }
}

TEST(Channels, HarvestGivesUpATargetItNeverReaches)
{
    ChannelWorld cw;
    Unit* miner = cw.w.place(*cw.cminerPrint, 1, {4, 4, 4});
    Unit* depot = pile(cw.w, cw.piles, {26, 4, 26}, {{0, 0, 0}}, {});
    auto* order = new ChannelOrder(cw.cminerPrint->getAbility(0), depot->getUUID(), {});
    miner->addOrder(order);
    // Each walk toward the depot ends where the miner stands: a wall or
    // another unit in its way.
    const auto walkEndsShort = [&] {
        RecycledList<Order*>& q = const_cast<RecycledList<Order*>&>(miner->getOrders());
        while (!q.empty() && q.front() != order) {
            delete q.front();
            q.erase(q.begin());
        }
    };
    const auto approachTimes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ChannelWorld::channelFor(miner, 1);
            ASSERT_EQ(miner->peekFrontOrder()->getType(), int(OrderType::ProxMove)) << "approach " << i;
            walkEndsShort();
        }
    };
    approachTimes(AMine::kApproaches - 1);

    // Within reach once, the count starts again.
    const glm::vec3 from = miner->getPos();
    miner->setPos(depot->getPos() - glm::vec3(miner->getRadius() + depot->getRadius() + 1, 0, 0));
    ChannelWorld::channelFor(miner, 1);
    EXPECT_EQ(miner->peekFrontOrder(), order) << "harvests";
    miner->setPos(from);
    approachTimes(AMine::kApproaches);

    // After as many walks that never got there the harvest ends.
    ChannelWorld::channelFor(miner, 1);
    EXPECT_EQ(queueSummary(*miner), "rally 0 0 0");
}
