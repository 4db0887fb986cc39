/*
 * Tests the unit abilities on a small world that AbilityWorld builds afresh for each test. Each
 * test acts through activate, the button or key path, or through callback, the click path that
 * takes a point and a target unit. It then reads back order queues with queueSummary, the holding
 * flag, build points and rally points. ShiftHeld sets the shift modifier for its scope, and for
 * some abilities that decides whether the new order follows the queued wait(9) or replaces it. The
 * last test swaps in client proxies and catches outgoing packets through a send tap to check their
 * byte layout.
 */
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FileSystem.h"
#include "hud/GameInput.h"
#include "units/Order.h"
#include "units/SimpleAbilities.h"
#include "support/ShiftHeld.h"
#include "support/TempDir.h"
#include "support/UnitSummary.h"
#include "support/UnitWorld.h"

namespace {

// Two mobile units of faction 1, one armed and one not, and a target of
// faction 2; each has one order queued.
struct AbilityWorld {
    AbilityWorld()
    {
        std::vector<Module*> armed = fourTracks();
        armed.push_back(new StatModule(0, 1, 0, statsOf(0, 5, 1)));
        gunPrint = makePrint("Gun", armed, {new AAttack()}, 1.0f, 1.5f);
        cartPrint = makePrint("Cart", fourTracks());
        gun = w.place(*gunPrint, 1, {8, 4, 8});
        cart = w.place(*cartPrint, 1, {8, 4, 12});
        enemy = w.place(*cartPrint, 2, {12, 4, 12});
        // The wait(9) in each mobile unit's queue is the marker the cases look for: a Shift-held
        // hold keeps it, while an unshifted hold or a ground attack drops it.
        for (Unit* u : {gun, cart})
            u->addOrder(new WaitOrder(9));
        // The enemy is left out of the selection, so it only ever appears as a target.
        selection = {gun, cart};
    }

    UnitWorld w{1, 1, 1};
    std::unique_ptr<BluePrint> gunPrint, cartPrint;
    Unit *gun, *cart, *enemy;
    std::list<Unit*> selection;
};

}

// Every case builds its own world, so orders queued in one case never reach the next. Every
// summary here ends in a rally entry.
TEST(Abilities, ActAndCallBackOnTheSelection)
{
    const glm::vec4 ground(5, 3, 6, 2);
    struct Case {
        const char* what;
        bool shift;
        std::function<void(AbilityWorld&)> use;
        std::string gun, cart;   // the queues afterwards
        // Only the gun's holding flag is compared.
        bool holding;
    } cases[] = {
        {"stop, Shift", true, [](AbilityWorld& a) { AStop().activate(a.selection); }, "rally 0 0 0", "rally 0 0 0", false},
        {"stop click", false, [](AbilityWorld& a) { AStop().callback({}, nullptr, a.selection); }, "rally 0 0 0", "rally 0 0 0", false},
        {"hold, Shift", true, [](AbilityWorld& a) { AHold().activate(a.selection); }, "wait(9) rally 0 0 0", "wait(9) rally 0 0 0", true},
        {"hold", false, [](AbilityWorld& a) { AHold().activate(a.selection); }, "rally 0 0 0", "rally 0 0 0", true},
        {"attack ground", false, [&](AbilityWorld& a) { AAttack().callback(ground, nullptr, a.selection); },
         "amove(5 3 6;1.5) rally 0 0 0", "move(5 3 6;1) rally 0 0 0", false},
        {"attack nothing", false, [](AbilityWorld& a) { AAttack().callback(glm::vec4(0), nullptr, a.selection); },
         "wait(9) rally 0 0 0", "wait(9) rally 0 0 0", false},
        {"rally on a unit", false, [](AbilityWorld& a) { ASetRally().callback(glm::vec4(1, 1, 1, 2), a.enemy, a.selection); },
         "wait(9) rally -1 0 {enemy}", "wait(9) rally -1 0 {enemy}", false},
        {"rally on the ground", false, [&](AbilityWorld& a) { ASetRally().callback(ground, nullptr, a.selection); },
         "wait(9) rally 5 4 6", "wait(9) rally 5 4 6", false},
        {"rally on nothing", false, [](AbilityWorld& a) { ASetRally().callback(glm::vec4(0), a.enemy, a.selection); },
         "wait(9) rally 0 0 0", "wait(9) rally 0 0 0", false},
    };
    for (const Case& c : cases) {
        AbilityWorld a;
        // Shift is set for this case only and is released when the iteration ends.
        ShiftHeld shift(c.shift);
        c.use(a);
        // Ids differ per world: "{enemy}" stands for the enemy's.
        const auto expected = [&](std::string q) {
            // "{enemy}" is 7 characters long, hence the 7 in replace; with an id of 42, "rally -1
            // 0 {enemy}" becomes "rally -1 0 42".
            if (const size_t at = q.find("{enemy}"); at != std::string::npos)
                q.replace(at, 7, std::to_string(a.enemy->getUUID()));
            return q;
        };
        EXPECT_EQ(queueSummary(*a.gun), expected(c.gun)) << c.what;
        EXPECT_EQ(queueSummary(*a.cart), expected(c.cart)) << c.what;
        EXPECT_EQ(a.gun->getHolding(), c.holding) << c.what;
    }
}

TEST(Abilities, TargetingAbilitiesQueueTheirChannels)
{
    AbilityWorld a;
    ShiftHeld shift(true);
    // Ability 0 of the gun's print is its AAttack. With Shift held, the channel order lands after
    // wait(9), and the summary shows only the first three components of the clicked point.
    a.gunPrint->getAbility(0)->callback(glm::vec4(1, 2, 3, 4), a.enemy, a.selection);
    const std::string id = std::to_string(a.enemy->getUUID());
    EXPECT_EQ(queueSummary(*a.gun), "wait(9) chan3(" + id + ";1 2 3) rally 0 0 0");
    a.selection = {a.cart};
    AMine mine;
    mine.callback(glm::vec4(1, 2, 3, 4), nullptr, a.selection);   // no target: nothing
    // Clearing shiftMod by hand inside ShiftHeld's scope makes the next order replace the cart's
    // wait(9). The resulting mine channel carries a zero point, even though the click was at (1,
    // 2, 3).
    shiftMod = false;
    mine.callback(glm::vec4(1, 2, 3, 4), a.enemy, a.selection);
    EXPECT_EQ(queueSummary(*a.cart), "chan2(" + id + ";0 0 0) rally 0 0 0");

    // Targeting arms the world's click; setting none disarms it.
    ARepair repair;
    // Activating a targeting ability registers it as the world's pending click callback.
    repair.activate(a.selection);
    EXPECT_EQ(a.w.world.getCallback(), &repair);
    a.w.world.setCallback(nullptr);
    EXPECT_EQ(a.w.world.getCallback(), nullptr);
}

TEST(Abilities, SetPlaceMovesOnlyTheFirstBuildPoint)
{
    AbilityWorld a;
    const glm::vec3 cartPoint = a.cart->getBuildLoc();
    ASetPlace place;
    // An all-zero point, as in the "nothing" cases above, leaves the build point where it was.
    place.callback(glm::vec4(0), nullptr, a.selection);
    EXPECT_NE(a.gun->getBuildLoc(), glm::vec3(3, 4, 5));
    place.callback(glm::vec4(3, 4, 5, 2), nullptr, a.selection);
    EXPECT_EQ(a.gun->getBuildLoc(), glm::vec3(3, 4, 5));
    // Only the first unit of the selection, the gun, takes the new point.
    EXPECT_EQ(a.cart->getBuildLoc(), cartPoint);
}

TEST(Abilities, IndicesTipsAndBackgrounds)
{
    // getPrint reads designs relative to the working directory, so the test runs from the runtime
    // directory.
    ScopedCwd run(KORV_RUNDIR);
    Player p(1, "p", false);
    BluePrint* base = p.getPrint("HR Base");
    ASSERT_GT(base->getNumBlocks(), 0);
    ABuild build(base);
    const std::string tip = build.getTip();
    EXPECT_EQ(tip, "HR Base\n" + std::to_string(base->getCarbCost()) + "C " + std::to_string(base->getHydroCost()) +
                       "H\n" + base->getDesc());
    // "HR Base" is 7 characters, so its newline sits at index 7. Searching from 8 finds the end of
    // the cost line, which pins the costs at 305 and 200.
    EXPECT_EQ(tip.substr(0, tip.find('\n', 8) + 1), "HR Base\n305C 200H\n");
    base->setDesc("changed");
    // The tip is built once, so a later change to the description does not show up in it.
    EXPECT_EQ(build.getTip(), tip);   // made once
    EXPECT_EQ(build.getBG(), "B");
    EXPECT_EQ(AUpgrade(base).getTip(), "Upgrade To HR Base");
    EXPECT_EQ(AUpgrade(base).getBG(), "U");

    BluePrint empty("Nothing");
    // A print made from a name alone gives "N" from both abilities, not the "B" and "U" seen
    // above.
    EXPECT_EQ(ABuild(&empty).getBG(), "N");
    EXPECT_EQ(AUpgrade(&empty).getBG(), "N");

    // A design's own abilities by their place; another design's is not there.
    auto first = makePrint("A", {int2Mod(1, 0, 0, 0)}, {new AStop(), new AHold()});
    auto second = makePrint("B", {int2Mod(1, 0, 0, 0)}, {new AStop()});
    // The index is the ability's place in that print's own list. An ability from another print
    // gives -1, even though it is an AStop like the one the first print has, and a null print also
    // gives -1.
    EXPECT_EQ(getAbilityIndex(first.get(), first->getAbility(1)), 1);
    EXPECT_EQ(getAbilityIndex(first.get(), second->getAbility(0)), -1);
    EXPECT_EQ(getAbilityIndex(nullptr, second->getAbility(0)), -1);
}

TEST(Abilities, ClientProxiesSendPacket12)
{
    AbilityWorld a;
    Roles client(Roles::Client);
    std::vector<std::vector<uint8_t>> sent;
    // Each outgoing packet's bytes are copied into sent instead of going out.
    setSendTap([&](const ENetPacket& p) { sent.emplace_back(p.data, p.data + p.dataLength); });
    // A little-endian field of the last packet (this machine's order).
    const auto field = [&](size_t at, auto v) {
        // if constexpr picks the vec4 branch at compile time; the second argument only supplies
        // the type, and its value is overwritten.
        if constexpr (std::is_same_v<decltype(v), glm::vec4>) {
            float f[4];
            std::memcpy(f, sent.back().data() + at, sizeof f);
            return glm::vec4(f[0], f[1], f[2], f[3]);
        } else {
            std::memcpy(&v, sent.back().data() + at, sizeof v);
            return v;
        }
    };

    // A stop sends its use at once, for the whole selection.
    std::list<Unit*> three = {a.gun, a.cart, a.enemy};
    AClient stop(2, false, "S", char(AbleType::Stop), "Gun");
    stop.activate(three);
    ASSERT_EQ(sent.size(), 1u);
    // With three units the size is 40: the ids start at byte 26 and take 3 × 4 = 12 bytes, ending
    // at 38, followed by two more bytes.
    ASSERT_EQ(sent.back().size(), 40u);
    EXPECT_EQ(sent.back()[0], 12);
    EXPECT_EQ(field(1, glm::vec4(1)), glm::vec4(0));
    EXPECT_EQ(field(17, int32_t(1)), 0);
    EXPECT_EQ(field(22, uint32_t(0)), 3u);
    EXPECT_EQ(field(26, int32_t(0)), a.gun->getUUID());
    EXPECT_EQ(sent.back()[38], 2);   // the ability index
    EXPECT_EQ(sent.back()[39], 0);
    // The proxy only sends; the gun's local queue keeps its wait(9).
    EXPECT_EQ(queueSummary(*a.gun), "wait(9) rally 0 0 0");

    // A fixed builder's build goes at once, queued, at its build point.
    auto standPrint = makePrint("Stand", {int2Mod(1, 0, 0, 0)});
    Unit* stand = a.w.place(*standPrint, 1, {4, 4, 4});
    std::list<Unit*> one = {stand};
    AClient build(1, true, "B", char(AbleType::Build), "Stand");
    for (bool shift : {false, true}) {
        ShiftHeld held(shift);
        build.activate(one);
        // ShiftHeld really sets shiftMod for the loop body.
        EXPECT_EQ(shiftMod, shift);
        EXPECT_EQ(field(1, glm::vec4(0)), glm::vec4(stand->getBuildLoc(), 1.0f));
        // Bit 0 of byte 21 is set both with and without Shift, because a fixed builder's build is
        // always queued.
        EXPECT_EQ(sent.back()[21] & 1, 1);
        EXPECT_EQ(sent.back()[sent.back().size() - 2], 1);
    }

    // A mobile builder waits for the place; the click sends it with the target.
    std::list<Unit*> gun = {a.gun};
    // The gun is mobile, so activate arms the world's click instead of sending.
    build.activate(gun);
    EXPECT_EQ(a.w.world.getCallback(), &build);
    build.callback(glm::vec4(7, 8, 9, 2), a.enemy, gun);
    EXPECT_EQ(field(1, glm::vec4(0)), glm::vec4(7, 8, 9, 2));
    EXPECT_EQ(field(17, int32_t(0)), a.enemy->getUUID());
    // The clicked build goes out with bit 0 clear.
    EXPECT_EQ(sent.back()[21] & 1, 0);

    // A rally proxy also sets the point here.
    AClient rally(3, true, "SR", char(AbleType::SetRally), "Gun");
    rally.callback(glm::vec4(7, 8, 9, 2), nullptr, gun);
    // As in the ground rally above (3 became 4), the stored y is the clicked y plus one: 8 becomes
    // 9.
    EXPECT_EQ(a.gun->getRallyPoint(), glm::vec3(7, 9, 9));
    // Five packets in all: the stop, two fixed builds, the clicked build and the rally.
    EXPECT_EQ(sent.size(), 5u);
    // The tap refers to the local vector sent, so it has to be removed before the test returns.
    setSendTap({});
}
