/*
 * Exercises Unit through its public calls, mostly on units built from a blueprint of structure
 * modules and placed in a small test world. Tests that touch networking install a Roles object for
 * the process role and read what it captured: records whose leading type byte is 8 report
 * structure changes. Random slot choices are checked by reseeding the shared generator and
 * replaying its draws. Positions are checked against glm matrices or worked trigonometry. Shared
 * globals such as the id counter and the shift flag are read or reset inside each test that
 * depends on them.
 */
#include "units/Unit.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Random.h"
#include "hud/GameInput.h"
#include "support/UnitWorld.h"
#include "units/Order.h"
#include "units/Structure.h"
#include "world/Effect.h"

namespace {

// Builds n kind-1 modules in a row along x, cells (0,0,0) to (n-1,0,0), as raw pointers for
// makePrint.
std::vector<Module*> structures(int n)
{
    std::vector<Module*> mods;
    for (int x = 0; x < n; ++x)
        mods.push_back(int2Mod(1, x, 0, 0));
    return mods;
}

// Keeps the list order, so comparisons check the order addMod leaves and not only the set of
// cells.
std::vector<glm::vec3> cells(const Unit& u)
{
    std::vector<glm::vec3> out;
    for (const Module* m : u.getBlocks())
        out.push_back(m->getPos());
    return out;
}

}

TEST(Unit, Construction)
{
    // Ids come from the shared counter, so the test reads its current value instead of assuming a
    // fresh start; each construction takes the next id.
    const int first = idGen.load();
    Unit a(3);
    Unit b(0);
    EXPECT_EQ(a.getUUID(), first);
    EXPECT_EQ(b.getUUID(), first + 1);
    EXPECT_TRUE(a.isAlive());
    EXPECT_TRUE(a.isMoved());
    EXPECT_TRUE(a.isUnsettled());
    EXPECT_EQ(a.getRadius(), 2.0f);
    EXPECT_EQ(a.getFaction(), 3);
    EXPECT_EQ(a.getNumBlocks(), 0);
    EXPECT_EQ(a.findMod(0), nullptr);
    EXPECT_EQ(a.getFrontOrderType(), 0);

    // A blueprint with no modules yields a unit that is not alive, like one whose last module was
    // removed.
    auto empty = makePrint("Empty", {});
    std::unique_ptr<Unit> dead(empty->buildUnit(1, true));
    EXPECT_FALSE(dead->isAlive());
}

// addMod and removeMod in each process role: the list changes only outside
// a client; a host broadcasts one structure record per change, none when
// the last module goes.
TEST(Unit, ModuleListByRole)
{
    for (Roles::Role role : {Roles::Single, Roles::Host, Roles::Client}) {
        SCOPED_TRACE(role);
        UnitWorld w(1, 1, 1);
        Roles roles(role);
        auto print = makePrint("Two", structures(2));
        Unit* u = w.place(*print, 1, {8, 8, 8});
        // On a client, addMod and removeMod leave the list alone; in the single and host roles
        // they apply.
        const bool changes = role != Roles::Client;

        Module* extra = int2Mod(1, 5, 5, 5);
        u->addMod(extra);
        EXPECT_EQ(u->getNumBlocks(), changes ? 3 : 2);
        if (!changes)
            delete extra;   // not taken
        EXPECT_EQ(roles.count(8), role == Roles::Host ? 1 : 0);

        u->removeMod({0, 0, 0}, 2, true);
        u->removeMod({9, 9, 9}, 2, true);  // no module there: a host still tells
        // With false as the last argument this removal sends nothing, so of the three removals
        // only the two passing true add records, taking a host's count from 1 to 3.
        u->removeMod({1, 0, 0}, 0, false);
        EXPECT_EQ(u->getNumBlocks(), changes ? 1 : 2);
        EXPECT_EQ(roles.count(8), role == Roles::Host ? 3 : 0);
        // Only a removal that took place marks the unit under attack; the client removed nothing
        // and stays unmarked.
        EXPECT_EQ(u->isUnderAttack(), changes);

        // Single and host now hold only the added module at (5,5,5). The client still has its two
        // modules, so removing one leaves it alive.
        u->removeMod(changes ? glm::vec3(5, 5, 5) : glm::vec3(0, 0, 0), 2, true);
        EXPECT_EQ(u->isAlive(), !changes);  // the last module: dead, not broadcast
        EXPECT_EQ(roles.count(8), role == Roles::Host ? 3 : 0);
    }
}

TEST(Unit, StructureRecordCause)
{
    UnitWorld w(1, 1, 1);
    Roles roles(Roles::Host);
    auto print = makePrint("Three", structures(3));
    Unit* u = w.place(*print, 1, {8, 8, 8});
    u->removeMod({2, 0, 0}, 2, true);
    ASSERT_EQ(roles.packets.size(), 1u);
    // type, id, faction, count, two modules of 3 + 3 + 9 bytes, cause 2,
    // kind 1, cell (2, 0, 0), the closing zero.
    const std::vector<uint8_t>& p = roles.packets[0];
    ByteReader in(p);
    EXPECT_EQ(in.u8(), 8);
    EXPECT_EQ(in.i32(), u->getUUID());
    EXPECT_EQ(in.u8(), 1);
    // The count is of modules left after the removal: three built, one gone.
    EXPECT_EQ(in.i32(), 2);
    // Skips the two remaining module entries, 15 bytes each, to reach the cause byte.
    in.skip(2 * 15);
    EXPECT_EQ(in.u8(), 2);
    EXPECT_EQ(in.u8(), 1);
    EXPECT_EQ(in.u8(), 2);
    EXPECT_EQ(in.u8(), 0);
    EXPECT_EQ(in.u8(), 0);
    EXPECT_EQ(in.u8(), 0);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
}

TEST(Unit, RemovedModulesGoToTheirEffects)
{
    UnitWorld w(1, 1, 1);
    auto print = makePrint("Three", structures(3));
    Unit* u = w.place(*print, 2, {8, 8, 8});
    Module* mined = u->getMod({1, 0, 0});
    ASSERT_NE(mined, nullptr);
    u->removeMod({1, 0, 0}, 1, true);   // the effect takes the module
    u->removeMod({0, 0, 0}, 2, true);   // a burst in the owner's colour; deleted
    const auto& fx = w.world.getEffects();
    ASSERT_EQ(fx.size(), 2u);
    const auto* mine = dynamic_cast<const MineEffect*>(fx.front());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->getModule(), mined);
    // The mine effect stores the module's offset from the unit's centre, not a world position.
    EXPECT_EQ(mine->getOff(), glm::vec3(1, 0, 0) - u->getCenter());
    const auto* burst = dynamic_cast<const DeathEffect*>(fx.back());
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getColor(), w.world.getPlayer(2)->color);
    // The burst sits at the removed cell's world position as getPos gives it.
    EXPECT_EQ(burst->getPos(), u->getPos(glm::vec3(0, 0, 0)));
}

TEST(Unit, FindModLooksAtTheFirstModuleOnly)
{
    auto print = makePrint("Two", structures(2));
    std::unique_ptr<Unit> u(print->buildUnit(1, true));
    u->getBlocks()[0]->setRes(0, 0);
    EXPECT_GT(u->getBlocks()[1]->getCarb(), 0);
    // findMod matches kind 0 on the first module and finds no other kind, although the second
    // module carries carbon.
    EXPECT_EQ(u->findMod(0), u->getBlocks()[0]);
    EXPECT_EQ(u->findMod(1), nullptr);
    EXPECT_EQ(u->findMod(2), nullptr);
    EXPECT_EQ(u->findMod(3), nullptr);
    u->getBlocks()[0]->setRes(1, 0);
    EXPECT_EQ(u->findMod(1), u->getBlocks()[0]);

    float c = 0, h = 0;
    u->getTotalResources(c, h);
    // The total sums every module, so the second module's carbon counts here even though findMod
    // ignored it.
    EXPECT_EQ(c, 1 + u->getBlocks()[1]->getCarb());
}

TEST(Unit, AddModDrawsItsSlot)
{
    // The first module of an empty list draws nothing; later ones take a
    // drawn slot and send the module there to the end.
    const auto run = [] {
        seedRandom(42);
        Unit u(1);
        for (int i = 0; i < 4; ++i)
            u.addMod(int2Mod(1, i, 0, 0));
        return cells(u);
    };
    seedRandom(42);
    // r1 is always 0, since anything % 1 is 0. Adding x=1 therefore moves (0,0,0) to the end and
    // gives [(1,0,0),(0,0,0)].
    const int r1 = randomInt() % 1;
    const int r2 = randomInt() % 2;
    const int r3 = randomInt() % 3;
    std::vector<glm::vec3> expected = {{0, 0, 0}};
    // Replays addMod: the k-th module after the first draws randomInt() % k, moves the module in
    // that slot to the end and takes the slot itself.
    for (auto [r, x] : {std::pair{r1, 1}, {r2, 2}, {r3, 3}}) {
        expected.push_back(expected[size_t(r)]);
        expected[size_t(r)] = glm::vec3(float(x), 0, 0);
    }
    // Both runs reseed to 42, so the draws, and with them the order, repeat exactly.
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(run(), expected);
}

TEST(Unit, ColoursComeFromTheOwnerOrTheNeutralPlayer)
{
    UnitWorld w(1, 1, 1);
    w.world.getPlayer(0)->color = glm::vec3(0.1f, 0.2f, 0.3f);
    auto print = makePrint("One", structures(1));
    const auto colour = [&](int faction) {
        std::unique_ptr<Unit> u(print->buildUnit(faction, true));
        return static_cast<const Structure*>(u->getBlocks()[0])->getColor();
    };
    // Factions 9 and -1 fall back to player 0's colour. That colour was set to a distinct value so
    // a match cannot be accidental.
    EXPECT_EQ(colour(9), colour(0));
    EXPECT_EQ(colour(-1), colour(0));
    EXPECT_NE(colour(1), colour(0));
}

TEST(Unit, CellPositionFollowsTheDrawnState)
{
    UnitWorld w(2, 1, 1);
    auto print = makePrint("Two", structures(2));
    Unit* u = w.place(*print, 1, {8, 8, 8});
    const glm::vec3 c = u->getCenter();
    EXPECT_EQ(u->getPos(c), glm::vec3(8, 8, 8));
    u->setAngle({0, 1.5707964f, 0});
    u->tick(1);  // the drawn heading moves a tenth of the way
    const glm::vec3 p = u->getPos(c + glm::vec3(1, 0, 0));
    // A tenth of the quarter turn 1.5707964 is 0.15707964. A cell one step to +x of the centre
    // turns toward -z, landing at (8 + cos a, 8, 8 - sin a).
    const float a = 0.15707964f;
    EXPECT_NEAR(p.x, 8 + std::cos(a), 1e-5);
    EXPECT_NEAR(p.z, 8 - std::sin(a), 1e-5);
}

TEST(Unit, Queue)
{
    shiftMod = false;
    Unit u(1);
    u.addOrder(new WaitOrder(1));
    u.addOrder(new WaitOrder(2));
    u.addFrontOrder(new WaitOrder(3));
    u.addNextOrder(new WaitOrder(4));
    std::vector<int> times;
    for (const Order* o : u.getOrders())
        times.push_back(static_cast<const WaitOrder*>(o)->getTime());
    EXPECT_EQ(times, std::vector<int>({3, 4, 1, 2}));
    // The unique_ptr takes the returned order, yet the queue still counts four orders afterwards,
    // and the id matches the queue's last entry.
    std::unique_ptr<Order> back(u.getBackOrder());
    EXPECT_EQ(back->getUUID(), u.getOrders().back()->getUUID());
    EXPECT_EQ(u.getFrontOrderType(), 1);

    shiftMod = true;   // Shift held: an unforced clear keeps the queue
    u.setHolding(true);
    u.clearOrders(false);
    EXPECT_EQ(u.getOrderSize(), 4);
    u.setChannel(&attackChannel);
    // A forced clear ignores Shift, empties the queue and also drops the holding flag and the
    // channel set just before.
    u.clearOrders(true);
    shiftMod = false;
    EXPECT_EQ(u.getOrderSize(), 0);
    EXPECT_FALSE(u.getHolding());
    EXPECT_EQ(u.getChannel(), nullptr);
    EXPECT_EQ(u.getFrontOrder(), nullptr);

    u.addNextOrder(new WaitOrder(5));  // an empty queue: the only order
    EXPECT_EQ(u.getOrderSize(), 1);
}

TEST(Unit, TestInvalid)
{
    UnitWorld w(1, 1, 1);
    auto print = makePrint("One", structures(1));
    Unit* placed = w.place(*print, 1, {8, 8, 8});
    EXPECT_FALSE(placed->testInvalid());
    Unit loose(1);
    // A unit never placed in a world is invalid and reports the position (-1,-1,-1).
    EXPECT_TRUE(loose.testInvalid());
    EXPECT_EQ(loose.getPos(), glm::vec3(-1));
}

// A module's place in the world is the unit's translation, turn about y and
// centring applied to its cell: the written-out sum gives what the three
// matrices give, to the last bit, at any heading.
TEST(Unit, ModulePlaceMatchesTheMatrices)
{
    auto print = makePrint("Three", structures(3));
    std::unique_ptr<Unit> u(print->buildUnit(1, true));
    for (float angle : {0.0f, 0.3f, -1.2f, 1.5707964f, 3.1415927f, 4.0f, 100.0f})
        for (glm::vec3 at : {glm::vec3(0.0f), glm::vec3(17.25f, 3.5f, -8.125f), glm::vec3(1000.1f, 40.0f, 250.7f)}) {
            u->setFudge({at, glm::vec3(0.0f, angle, 0.0f)});
            glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
            m = glm::rotate(m, angle, glm::vec3(0.0f, 1.0f, 0.0f));
            // glm applies these right to left: the cell is first centred, then turned about y,
            // then translated to the unit's place.
            m = glm::translate(m, -u->getCenter());
            for (glm::vec3 cell : {glm::vec3(0.0f), glm::vec3(2.0f, 0.0f, 0.0f), glm::vec3(1.5f, 7.0f, -3.0f)})
                EXPECT_EQ(u->getPos(cell), glm::vec3(m * glm::vec4(cell, 1.0f))) << angle << " " << cell.x;
        }
}
