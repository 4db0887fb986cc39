#include "world/Sector.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Analytic.h"
#include "engine/Random.h"
#include "support/UnitWorld.h"
#include "units/Order.h"
#include "units/Weapon.h"
#include "world/Projectile.h"

namespace {

// The scrap piles of the world, by count of depots of each kind.
struct Piles {
    int piles = 0, carbonDepots = 0, hydrogenDepots = 0;
};

Piles countPiles(const World& world)
{
    Piles p;
    for (const auto& [id, u] : world.getUnits()) {
        if (!u->getPrint() || u->getPrint()->getName() != "Scrap Pile")
            continue;
        ++p.piles;
        EXPECT_EQ(u->getFaction(), 0);
        for (const Module* m : u->getBlocks()) {
            p.carbonDepots += m->getType() == int(ModKind::CDepot);
            p.hydrogenDepots += m->getType() == int(ModKind::HDepot);
        }
    }
    return p;
}

}

TEST(SectorTick, SpilledResourcesBecomeScrapPiles)
{
    struct Case {
        float spill;
        int piles, carbonDepots;
        float left;
    };
    for (const Case c : {Case{1500, 0, 0, 1500}, Case{1500.5f, 1, 9, 600.5f}, Case{2000, 1, 9, 1100},
                         Case{3000, 1, 9, 2100}}) {
        UnitWorld w(1, 1, 1);
        w.addFloor();
        Sector* s = w.world.getSector(0, 0, 0);
        seedRandom(3);
        s->addRes(c.spill, 0);
        EXPECT_EQ(countPiles(w.world).piles, 0) << "a spill waits for the tick";
        s->tick(&w.world, 0);
        const Piles p = countPiles(w.world);
        for (const auto& [id, u] : w.world.getUnits())
            EXPECT_EQ(u->getPos().y, 14.0f) << "14 blocks above the sector's floor";
        EXPECT_EQ(p.piles, c.piles) << c.spill;
        EXPECT_EQ(p.carbonDepots, c.carbonDepots) << c.spill;
        EXPECT_EQ(p.hydrogenDepots, 0);
        EXPECT_FLOAT_EQ(s->getCarb(), c.left) << c.spill;
        // What stays waits out the cooldown: dt 0 freezes it, 50 ticks end it.
        for (int i = 0; i < 5; ++i)
            s->tick(&w.world, 0);
        EXPECT_EQ(s->getScrapCD(), c.piles ? Sector::kScrapCooldown : 0);
        int ticks = 0;
        while (s->getCarb() == c.left && ticks < 200) {
            s->tick(&w.world, 1);
            ++ticks;
        }
        if (c.left > 1500) {
            EXPECT_EQ(ticks, 50);
            EXPECT_FLOAT_EQ(s->getCarb(), 1200);
            EXPECT_EQ(countPiles(w.world).piles, 2);
        } else {
            EXPECT_EQ(ticks, 200) << "below the threshold nothing more forms";
        }
    }
}

// A pile forms over a column with floor under it, whichever column was
// drawn; a sector with no floor under any column keeps its resources.
TEST(SectorTick, APileFormsOnlyOverFloor)
{
    for (bool floor : {true, false}) {
        UnitWorld w(1, 1, 1);
        Sector* s = w.world.getSector(0, 0, 0);
        if (floor)
            fillBlocks(*s, {5, 0, 9}, {6, 1, 10}, 1);
        seedRandom(3);
        s->addRes(2000, 0);
        s->tick(&w.world, 1);
        EXPECT_EQ(countPiles(w.world).piles, floor ? 1 : 0);
        for (const auto& [id, u] : w.world.getUnits())
            EXPECT_EQ(glm::vec2(u->getPos().x, u->getPos().z), glm::vec2(5, 9));
        EXPECT_FLOAT_EQ(s->getCarb(), floor ? 1100 : 2000);
        for (int t = 0; t < 200; ++t)
            s->tick(&w.world, 1);
        EXPECT_EQ(w.world.fellOff(true), 0) << floor;
    }
}

TEST(SectorTick, NoPilesOnAClient)
{
    UnitWorld w(1, 1, 1);
    w.addFloor();
    Roles client(Roles::Client);
    w.world.getSector(0, 0, 0)->addRes(5000, 5000);
    w.world.getSector(0, 0, 0)->tick(&w.world, 1);
    EXPECT_EQ(countPiles(w.world).piles, 0);
}

TEST(SectorTick, AreaDamageSpillsWaitForTheTick)
{
    UnitWorld w(1, 1, 1);
    w.addFloor();
    w.world.setWinMode(0);
    seedRandom(5);
    Sector* s = w.world.getSector(0, 0, 0);
    // Four piles of 900 carbon each fill the list to its capacity: a pile
    // formed inside the blast's walk would move the list under it.
    std::vector<Unit*> piles;
    for (int i = 0; i < 4; ++i) {
        float carbon = 1000, hydrogen = 0;
        piles.push_back(Unit::makeScrap(carbon, hydrogen));
        piles.back()->setPos(glm::vec3(6.0f + float(i), 2.0f, 8.0f));
        w.world.placeUnit(piles.back());
    }
    ASSERT_EQ(s->getUnitList().size(), 4u);
    // Blasts from every side, each its own walk, until the spills cross the
    // threshold inside one of them.
    for (glm::vec3 at : {glm::vec3(7.5f, 2.5f, 10.0f), glm::vec3(7.5f, 2.5f, 6.0f), glm::vec3(7.5f, 6.0f, 8.0f),
                         glm::vec3(3.0f, 2.5f, 8.0f), glm::vec3(13.0f, 2.5f, 8.0f)})
        w.world.doAOE(at, -1, 8.0f, Damage(1000.0f));
    EXPECT_GT(s->getCarb(), Sector::kScrapThreshold) << "the blast spilled the piles' carbon";
    EXPECT_EQ(s->getUnitList().size(), 4u) << "no pile formed inside the walk";
    const auto alive = std::count_if(piles.begin(), piles.end(), [](const Unit* u) { return u->isAlive(); });
    s->tick(&w.world, 1);
    EXPECT_EQ(countPiles(w.world).piles, alive + 1) << "the dead piles are gone, one new pile formed";
}

TEST(SectorTick, UnitsChangeSectorsByTruncation)
{
    struct Case {
        float x;
        int sector;   // -1: off the grid
    };
    for (const Case c : {Case{15.99f, 0}, Case{16.0f, 1}, Case{-0.5f, 0}, Case{-16.5f, -1}}) {
        UnitWorld w(2, 1, 1);
        auto print = makePrint("Block", {int2Mod(1, 0, 0, 0)});
        Unit* u = w.place(*print, 1, glm::vec3(4, 8, 8));
        const int id = u->getUUID();
        u->setPos(glm::vec3(c.x, 8, 8));
        testing::internal::CaptureStdout();
        w.world.getSector(0, 0, 0)->tick(&w.world, 0);
        const std::string out = testing::internal::GetCapturedStdout();
        for (int sx = 0; sx < 2; ++sx) {
            const auto& list = w.world.getSector(sx, 0, 0)->getUnitList();
            EXPECT_EQ(std::count(list.begin(), list.end(), u), sx == c.sector ? 1 : 0) << c.x;
        }
        EXPECT_EQ(w.world.getUnit(id) != nullptr, c.sector >= 0) << c.x;
        EXPECT_EQ(out.find("A unit fell off the world...") != std::string::npos, c.sector < 0) << c.x;
    }
}

TEST(SectorTick, DeadUnitsReportedOnceUnitsTickedAtDtZero)
{
    UnitWorld w(1, 1, 1);
    w.world.setWinMode(0);
    auto print = makePrint("Husk", {int2Mod(1, 0, 0, 0)});
    Unit* dead = w.place(*print, 1, glm::vec3(4, 8, 8));
    Unit* waiting = w.place(*print, 1, glm::vec3(10, 8, 8));
    waiting->addOrder(new WaitOrder(0));
    dead->kill();
    Sector* s = w.world.getSector(0, 0, 0);
    const std::string line = "Husk " + std::to_string(dead->getUUID()) + " died\n";
    s->tick(&w.world, 0);
    const std::string first = t1Point.str();
    EXPECT_EQ(first.substr(first.size() - line.size()), line);
    s->tick(&w.world, 0);
    EXPECT_EQ(t1Point.str().find(line), std::string::npos) << "reported once";
    EXPECT_EQ(w.world.getPlayer(1)->stats.deaths, 1);
    EXPECT_EQ(w.world.getDeadUnits().size(), 1u);
    EXPECT_EQ(s->getUnitList().size(), 1u);
    EXPECT_EQ(waiting->getOrderSize(), 0) << "ticked although dt is 0";
}

// The world passes over an idle sector's tick; whatever may wake one (a
// unit or a projectile coming, resources spilling) has it ticked in the
// next frame, and once idle again it is passed over again.
TEST(SectorTick, AnIdleSectorWakesForWhatComesIntoIt)
{
    enum Route { kSpill, kShot, kUnit };
    auto print = makePrint("Runner", fourTracks(), {}, 1.0f, 1.0f);
    for (const Route r : {kSpill, kShot, kUnit}) {
        UnitWorld w(2, 1, 2);
        w.addFloor();
        for (int i = 0; i < 3; ++i)
            w.world.step(1);
        Sector* s = w.world.getSector(1, 0, 1);
        ASSERT_TRUE(s->isIdle()) << r;
        seedRandom(3);
        Unit* u = nullptr;
        switch (r) {
        case kSpill: s->addRes(2000, 0); break;
        case kShot: w.world.placeProj(Projectile(glm::vec3(20, 8, 20), glm::vec3(30, 8, 20), Damage(1.0f), 0.5f, 1, 0)); break;
        case kUnit: u = w.place(*print, 1, glm::vec3(24, 8, 24)); break;   // in mid-air
        }
        w.world.step(1);
        switch (r) {
        case kSpill:
            EXPECT_EQ(countPiles(w.world).piles, 1);
            break;
        case kShot:
            ASSERT_EQ(s->getProjectiles().size(), 1u);
            EXPECT_NEAR(s->getProjectiles()[0].getPos().x, 20.5f, 1e-4f);
            break;
        case kUnit:
            EXPECT_LT(u->getPos().y, 8.0f) << "it falls";
            break;
        }
    }
}

// The world's note of which sectors list units, which the neighbour push
// reads in place of the sectors, follows a unit from sector to sector.
TEST(SectorTick, TheWorldKnowsWhichSectorsListUnits)
{
    UnitWorld w(2, 1, 1);
    w.addFloor();
    auto print = makePrint("Runner", fourTracks(), {}, 1.0f, 1.0f);
    Unit* u = w.place(*print, 1, glm::vec3(15.0f, 1.0f, 8));
    for (int i = 0; i < 30; ++i)
        w.world.step(0);   // settle on the floor
    const auto listing = [&] {
        return std::vector<bool>{w.world.listsUnits({-1, 0, 0}), w.world.listsUnits({0, 0, 0}),
                                 w.world.listsUnits({1, 0, 0}), w.world.listsUnits({2, 0, 0})};
    };
    EXPECT_EQ(listing(), (std::vector<bool>{false, true, false, false}));
    u->addOrder(new MoveOrder(glm::vec3(24, u->getPos().y, 8), 0.1f));
    for (int i = 0; i < 10 && sectorIndex(u->getPos()).x == 0; ++i)
        w.world.step(1);
    ASSERT_EQ(sectorIndex(u->getPos()).x, 1);
    EXPECT_EQ(listing(), (std::vector<bool>{false, false, true, false}));
}

TEST(SectorTick, AUnitEnteringALaterSectorIsTickedTwice)
{
    UnitWorld w(3, 1, 1);
    w.addFloor();
    auto print = makePrint("Runner", fourTracks(), {}, 1.0f, 1.0f);
    // One crosses forward into sector 1 (ticked later), one back into sector 1 from 2 (ticked earlier).
    Unit* forward = w.place(*print, 1, glm::vec3(15.9f, 1.0f, 8));
    Unit* back = w.place(*print, 1, glm::vec3(32.1f, 1.0f, 8));
    for (int i = 0; i < 30; ++i)
        w.world.step(0);   // settle on the floor
    forward->addOrder(new MoveOrder(glm::vec3(40, forward->getPos().y, 8), 0.1f));
    back->addOrder(new MoveOrder(glm::vec3(5, back->getPos().y, 8), 0.1f));
    const float fx = forward->getPos().x, bx = back->getPos().x;
    w.world.step(1);
    EXPECT_NEAR(forward->getPos().x - fx, 0.5f, 1e-4f);
    EXPECT_NEAR(bx - back->getPos().x, 0.25f, 1e-4f);
}

TEST(SectorTick, AttackSearchWithNoRingsStaysInItsSector)
{
    UnitWorld w(2, 1, 1);
    auto gun = makePrint("Gun", {new StatModule(0, 0, 0, statsOf(0, 40, 1))}, {new AAttack()});
    auto target = makePrint("Target", {int2Mod(1, 0, 0, 0)});
    Unit* shooter = w.place(*gun, 1, glm::vec3(14, 8, 8));
    w.place(*target, 2, glm::vec3(18, 8, 8));
    Sector* home = w.world.getSector(0, 0, 0);
    EXPECT_FALSE(home->testAttack(shooter, 0, true));
    EXPECT_EQ(shooter->getOrderSize(), 0);
    EXPECT_TRUE(home->testAttack(shooter, 1, true));
    EXPECT_EQ(shooter->getOrderSize(), 1);
}

TEST(SectorTick, AttackSearchStopsAtTheGridsEdge)
{
    // A level-33 mortar reaches 1369 blocks: 86 rings, far past this world.
    UnitWorld w(3, 2, 3);
    auto mortar = makePrint("Mortar", {new Mortar(0, 0, 0, 33)}, {new AAttack()});
    auto target = makePrint("Target", {int2Mod(1, 0, 0, 0)});
    Unit* gun = w.place(*mortar, 1, glm::vec3(4, 4, 4));
    ASSERT_EQ(gun->getStats().maxRange, 1369.0f);
    Sector* home = w.world.getSector(0, 0, 0);
    EXPECT_FALSE(home->testAttack(gun, 1 << 30, false)) << "nobody to find, and the search ends";
    gun->tick(1);
    EXPECT_EQ(gun->getOrderSize(), 0);
    // The far corner's sector is the last shell's.
    Unit* far = w.place(*target, 2, glm::vec3(44, 28, 44));
    gun->tick(1);
    ASSERT_EQ(gun->getOrderSize(), 1);
    EXPECT_EQ(gun->peekFrontOrder()->getType(), int(OrderType::Channel));
    EXPECT_EQ(static_cast<const ChannelOrder*>(gun->peekFrontOrder())->getTarget(), far->getUUID());
}

TEST(SectorTick, ThePushSeesANeighbourThatHasJustTakenItsFirstUnit)
{
    // The sectors around that list units are noted once for the units of a
    // sector; one that takes its first unit meanwhile (one just built, one
    // that crossed over) is seen by the next push, and one emptied is passed.
    UnitWorld w(2, 1, 1);
    w.addFloor();
    auto print = makePrint("Runner", fourTracks(), {}, 1.0f, 1.0f);
    Unit* u = w.place(*print, 1, glm::vec3(15.5f, 1.0f, 8));
    Sector* home = w.world.getSector(0, 0, 0);
    home->testInteract(u, 1);
    EXPECT_EQ(u->getPos(), glm::vec3(15.5f, 1.0f, 8)) << "alone";
    Unit* next = w.place(*print, 2, glm::vec3(16.5f, 1.0f, 8));
    ASSERT_EQ(next->getListing(), w.world.getSector(1, 0, 0));
    home->testInteract(u, 1);
    EXPECT_LT(u->getPos().x, 15.5f) << "pushed back by the unit next door";
    w.world.getSector(1, 0, 0)->removeUnit(next);
    const glm::vec3 before = u->getPos();
    home->testInteract(u, 1);
    EXPECT_EQ(u->getPos(), before);
    w.world.getSector(1, 0, 0)->addUnit(next);
}
