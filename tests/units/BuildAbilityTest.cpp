#include <algorithm>
#include <list>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "hud/GameInput.h"
#include "units/Archive.h"
#include "units/Order.h"
#include "support/ShiftHeld.h"
#include "support/UnitSummary.h"
#include "support/UnitWorld.h"

namespace {

// A design read back from its stream, so that its extents are the stream's:
// six blocks in a row give radius 3 and height 0.5.
std::unique_ptr<BluePrint> siteDesign()
{
    std::vector<Module*> row;
    for (int x = 0; x < 6; ++x)
        row.push_back(int2Mod(1, x, 0, 0));
    auto made = makePrint("Site", row);
    auto site = std::make_unique<BluePrint>("Site");
    site->read(made->toBytes(), nullptr);
    return site;
}

Module* listing(Module* list, const std::string& name)
{
    static_cast<PrintList*>(list)->addName(name);
    return list;
}

// Builders of the site design in a 4 x 1 x 4 world: mobile ones (with and
// without repair) and fixed ones, all of radius 2.
struct BuildWorld {
    BuildWorld()
    {
        site = siteDesign();
        std::vector<Module*> mobile = fourTracks();
        mobile.push_back(new StatModule(0, 1, 0, UnitStats{}));
        mobile.push_back(listing(new Archive(0, 2, 0), "Site"));
        walkerPrint = makePrint("Walker", mobile, {new ABuild(site.get()), new ARepair()});
        loner = makePrint("Loner", {int2Mod(2, 0, 0, 0), listing(new Archive(0, 2, 0), "Site")}, {new ABuild(site.get())});
        towerPrint = makePrint("Tower", {int2Mod(1, 0, 0, 0), listing(new Archive(0, 2, 0), "Site")},
                               {new ABuild(site.get()), new ARepair()});
    }

    Unit* place(BluePrint& print, glm::vec3 at)
    {
        Unit* u = w.place(print, 1, at);
        u->setRadius(2);
        return u;
    }

    ABuild* build(BluePrint& print) { return static_cast<ABuild*>(print.getAbility(0)); }

    UnitWorld w{4, 1, 4};
    std::unique_ptr<BluePrint> site, walkerPrint, loner, towerPrint;
    const glm::vec3 at{30, 8, 30};
};

// The units of faction 1 placed after `before` (ids grow), in id order.
std::vector<Unit*> newUnits(World& world, int before)
{
    std::vector<Unit*> out;
    for (const auto& [id, u] : world.getUnits())
        if (id > before)
            out.push_back(u);
    return out;
}

}

TEST(BuildAbility, ReachPlaceAndJitter)
{
    const glm::vec3 lift(0, 1.5f, 0);   // the design's height + 1
    struct Case {
        const char* what;
        bool mobile;
        glm::vec3 raised;     // the raised place, from the builder
        bool builds;
        glm::vec3 siteFrom;   // where the site stands before the jitter, from the builder
    } cases[] = {
        {"mobile, 10 away", true, {10, 0, 0}, false, {}},
        {"mobile, 9 away", true, {0, 0, 9}, true, {0, 0, 9}},
        {"fixed, 20 away", false, {0, 0, -20}, true, {0, 0, -8}},
        {"fixed, in reach", false, {3, 0, 4}, true, {3, 0, 4}},
    };
    for (const Case& c : cases) {
        BuildWorld bw;
        Unit* builder = bw.place(c.mobile ? *bw.walkerPrint : *bw.towerPrint, bw.at);
        ABuild* build = bw.build(*builder->getPrint());
        const glm::vec3 loc = bw.at + c.raised - lift;
        auto* order = new ChannelOrder(build, 0, loc);
        builder->addOrder(order);
        const int before = builder->getUUID();
        seedRandom(21);
        const float j1 = float(randomInt() % 100) / 1000.0f;
        const float j2 = float(randomInt() % 100) / 1000.0f;
        seedRandom(21);
        const bool done = order->tick(1, builder);
        EXPECT_EQ(done, c.builds) << c.what;
        const std::vector<Unit*> made = newUnits(bw.w.world, before);
        if (!c.builds) {
            // Walk into reach: a move to the raised place less one, with
            // arrival distance 2 + 3 + 4 - 1; the build waits behind it.
            EXPECT_TRUE(made.empty()) << c.what;
            ASSERT_EQ(builder->getOrderSize(), 2) << c.what;
            const auto* move = static_cast<const MoveOrder*>(builder->getOrders()[0]);
            ASSERT_EQ(move->getType(), int(OrderType::Move));
            EXPECT_EQ(move->getDest(), loc + glm::vec3(0, 0.5f, 0));
            EXPECT_EQ(move->getProx(), 8.0f);
            EXPECT_EQ(builder->getOrders()[1], order);
            continue;
        }
        ASSERT_EQ(made.size(), 1u) << c.what;
        Unit* site = made[0];
        EXPECT_EQ(site->getPos(), bw.at + c.siteFrom + glm::vec3(j2, 0, j1)) << c.what;
        EXPECT_GE(std::min(j1, j2), 0.0f);
        EXPECT_LE(std::max(j1, j2), 0.099f);
        ASSERT_EQ(site->getNumBlocks(), 1) << c.what;
        EXPECT_EQ(site->getBlocks()[0]->getHP(), 0.0f);
        EXPECT_FALSE(site->getBlocks()[0]->isOn());
        // The construction comes next.
        ASSERT_EQ(builder->getOrderSize(), 2) << c.what;
        EXPECT_EQ(builder->getOrders()[0], order);
        const auto* next = static_cast<const ChannelOrder*>(builder->getOrders()[1]);
        EXPECT_EQ(next->getAble(), builder->getPrint()->getAbility(1));
        EXPECT_EQ(next->getTarget(), site->getUUID());
        EXPECT_EQ(bw.w.world.getPlayer(1)->stats.built, 1);
    }
}

TEST(BuildAbility, SitesWithoutRepairEmptyDesignsAndRally)
{
    BuildWorld bw;
    Roles host(Roles::Host);
    Unit* loner = bw.place(*bw.loner, bw.at);
    loner->setRally({-1, 0, 77});
    auto* order = new ChannelOrder(bw.build(*bw.loner), 0, bw.at + glm::vec3(1, 0, 0));
    loner->addOrder(order);
    EXPECT_TRUE(order->tick(1, loner));
    const std::vector<Unit*> made = newUnits(bw.w.world, loner->getUUID());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getNumBlocks(), 1);
    EXPECT_EQ(made[0]->getRallyPoint(), glm::vec3(-1, 0, 77));
    // Only the build order, which its tick reported done.
    EXPECT_EQ(loner->getOrderSize(), 1);
    // Clients learn of the site as summary, structure, position.
    ASSERT_GE(host.packets.size(), 3u);
    const size_t n = host.packets.size();
    EXPECT_EQ(std::vector<int>({host.packets[n - 3][0], host.packets[n - 2][0], host.packets[n - 1][0]}),
              std::vector<int>({10, 8, 9}));

    BluePrint empty("Empty");
    ABuild nothing(&empty);
    auto* none = new ChannelOrder(&nothing, 0, bw.at);
    loner->clearOrders(true);
    loner->addOrder(none);
    const size_t units = bw.w.world.getUnits().size();
    EXPECT_TRUE(none->tick(1, loner));
    EXPECT_EQ(bw.w.world.getUnits().size(), units);
}

TEST(BuildAbility, ActivateAndCallback)
{
    BuildWorld bw;
    Unit* tower1 = bw.place(*bw.towerPrint, {8, 8, 8});
    Unit* tower2 = bw.place(*bw.towerPrint, {40, 8, 8});
    Unit* walker = bw.place(*bw.walkerPrint, {8, 8, 40});
    tower1->addOrder(new WaitOrder(3));
    ABuild* build = bw.build(*bw.towerPrint);

    // Fixed builders of the first one's design each queue one more build.
    std::list<Unit*> towers = {tower1, tower2, walker};
    build->activate(towers);
    build->activate(towers);
    const auto point = [](Unit* u) {
        const glm::vec3 p = u->getBuildLoc();
        std::ostringstream s;
        s << "chan0(0;" << p.x << ' ' << p.y << ' ' << p.z << ") ";
        return s.str();
    };
    EXPECT_EQ(queueSummary(*tower1), "wait(3) " + point(tower1) + point(tower1) + "rally 0 0 0");
    EXPECT_EQ(queueSummary(*tower2), point(tower2) + point(tower2) + "rally 0 0 0");
    EXPECT_EQ(walker->getOrderSize(), 0);

    // A design that is not in the archive is ignored.
    BluePrint other("Other");
    ABuild foreign(&other);
    foreign.activate(towers);
    EXPECT_EQ(tower2->getOrderSize(), 2);

    // A mobile builder waits for the place; the click queues on the first unit only.
    std::list<Unit*> walkers = {walker, tower2};
    ABuild* walk = bw.build(*bw.walkerPrint);
    walk->activate(walkers);
    EXPECT_EQ(bw.w.world.getCallback(), walk);
    walk->callback(glm::vec4(0), nullptr, walkers);
    EXPECT_EQ(walker->getOrderSize(), 0);
    walk->callback(glm::vec4(5, 6, 7, 2), nullptr, walkers);
    EXPECT_EQ(queueSummary(*walker), "chan0(0;5 6 7) rally 0 0 0");
    EXPECT_EQ(tower2->getOrderSize(), 2);
}

TEST(BuildAbility, UpgradeQueuesTheSelfRepairWhateverShiftHolds)
{
    // The channel runs in the unit's tick: the keyboard there changes nothing.
    for (bool shift : {false, true}) {
        BuildWorld bw;
        auto next = makePrint("Next", {int2Mod(1, 0, 0, 0), int2Mod(1, 1, 0, 0)}, {new ARepair()});
        auto old = makePrint("Old", {int2Mod(1, 0, 0, 0), listing(new Upgrader(0, 1, 0), "Next")},
                             {new AUpgrade(next.get())});
        Unit* u = bw.place(*old, {8, 8, 8});
        Unit* other = bw.place(*bw.towerPrint, {40, 8, 8});
        std::list<Unit*> both = {u, other};
        old->getAbility(0)->activate(both);
        EXPECT_EQ(other->getOrderSize(), 0);
        ASSERT_EQ(u->getOrderSize(), 1);
        u->addOrder(new MoveOrder(glm::vec3(20, 8, 8), 1.0f));

        ShiftHeld held(shift);
        auto* order = const_cast<Order*>(u->peekFrontOrder());
        EXPECT_TRUE(order->tick(1, u));   // the order is gone by now
        EXPECT_EQ(u->getPrint(), next.get());
        EXPECT_EQ(queueSummary(*u), "chan1(" + std::to_string(u->getUUID()) + ";0 0 0) rally 0 0 0") << shift;
    }
}
