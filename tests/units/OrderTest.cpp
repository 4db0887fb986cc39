/*
 * Tests Order subclasses on a one-sector UnitWorld holding three units of faction 1. It covers
 * what tick returns in edge cases, how move and escort orders step a unit, and when follow orders
 * queue a repair channel or join the target's channel. It also checks the byte records written by
 * write and read back by readOrder, the type codes accepted by genOrder, and UUID assignment and
 * cloning.
 */
#include "units/Order.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/UnitWorld.h"

namespace {

// A world with a mover (four tracks: a step of 0.25 per tick), a unit that
// cannot move, and a repairer; all of faction 1 in one sector.
struct OrderWorld {
    OrderWorld()
    {
        // The fixer's rig is four tracks plus a block at (0,1,0); it carries the ARepair ability.
        std::vector<Module*> rig = fourTracks();
        rig.push_back(int2Mod(1, 0, 1, 0));
        moverPrint = makePrint("Mover", fourTracks());
        standPrint = makePrint("Stand", {int2Mod(1, 0, 0, 0), int2Mod(1, 1, 0, 0)}, {}, 2.0f);
        repairPrint = makePrint("Fixer", rig, {new ARepair()});
        // The mover sits at (8,8,8), the stand 4 below it on z at (8,8,4), and the fixer at
        // (4,8,8).
        mover = w.place(*moverPrint, 1, {8, 8, 8});
        stand = w.place(*standPrint, 1, {8, 8, 4});
        fixer = w.place(*repairPrint, 1, {4, 8, 8});
    }

    UnitWorld w{1, 1, 1};
    std::unique_ptr<BluePrint> moverPrint, standPrint, repairPrint;
    Unit* mover;
    Unit* stand;
    Unit* fixer;
};

// Ticks the order on the unit n times; whether it was done at the last.
bool tickN(Order& o, Unit* u, int n, int dt = 1)
{
    bool done = false;
    for (int i = 0; i < n; ++i)
        done = o.tick(dt, u);
    return done;
}

}

TEST(Order, Ticks)
{
    OrderWorld ow;
    Unit* mover = ow.mover;
    const glm::vec3 at = mover->getPos();
    struct Case {
        const char* what;
        std::function<bool()> run;
        bool done;
    } cases[] = {
        {"wait 0 at dt 0", [&] { WaitOrder o(0); return o.tick(0, mover); }, true},
        {"wait 2, one tick", [&] { WaitOrder o(2); return o.tick(1, mover); }, false},
        {"move at speed 0", [&] { MoveOrder o({0, 0, 0}, 0.1f); return o.tick(1, ow.stand); }, true},
        {"prox move at speed 0", [&] { ProxMoveOrder o(mover->getUUID(), 0.1f); return o.tick(1, ow.stand); }, true},
        {"follow at speed 0", [&] { FollowOrder o(mover->getUUID()); return o.tick(1, ow.stand); }, true},
        {"no progress, 100 ticks", [&] { MoveOrder o(at, 0); return tickN(o, mover, 100); }, false},
        {"no progress, 101 ticks", [&] { MoveOrder o(at, 0); return tickN(o, mover, 101); }, true},
        {"no progress, dt 101", [&] { MoveOrder o(at, 0); return o.tick(101, mover); }, true},
        {"d 0.0995 at dt 0", [&] { MoveOrder o(at + glm::vec3(0.0995f, 0, 0), 0.1f); return o.tick(0, mover); }, true},
        {"d 0.1001 at dt 0", [&] { MoveOrder o(at + glm::vec3(0.1001f, 0, 0), 0.1f); return o.tick(0, mover); }, false},
        {"follow itself", [&] { FollowOrder o(mover->getUUID()); return o.tick(1, mover); }, true},
        {"follow no unit", [&] { FollowOrder o(-5); return o.tick(1, mover); }, true},
        {"follow another", [&] { FollowOrder o(ow.stand->getUUID()); return o.tick(1, mover); }, false},
        {"prox move, no unit", [&] { ProxMoveOrder o(-5, 1.0f); return o.tick(1, mover); }, true},
        {"escort, target there", [&] { ProxMoveOrder o(ow.stand->getUUID(), -1.0f); return tickN(o, mover, 30); }, false},
        {"attack-move unarmed", [&] { AttackMoveOrder o({0, 8, 8}, 0.1f); return o.tick(1, mover); }, true},
        {"channel, no ability", [&] { ChannelOrder o(nullptr, ow.stand->getUUID(), {}); return o.tick(1, mover); }, true},
    };
    // Each case starts from the same spot with an empty queue.
    for (const Case& c : cases) {
        mover->setPos(at);
        EXPECT_EQ(c.run(), c.done) << c.what;
        mover->clearOrders(true);
    }
}

TEST(Order, MoveSteps)
{
    OrderWorld ow;
    MoveOrder o(ow.mover->getPos() + glm::vec3(1, 0, 0), 0.1f);
    // At 0.25 per tick, dt 2 moves 0.5: from x = 8 to 8.5, with the destination set to 9.
    EXPECT_FALSE(o.tick(2, ow.mover));
    EXPECT_EQ(ow.mover->getPos(), glm::vec3(8.5f, 8, 8));
    EXPECT_EQ(ow.mover->getDest(), glm::vec3(9, 8, 8));
    EXPECT_TRUE(o.tick(2, ow.mover));  // lands on the point

    // An escort stands above its target: heights 1 + 2.
    ProxMoveOrder escort(ow.stand->getUUID(), -0.5f);
    for (int i = 0; i < 60; ++i)
        escort.tick(1, ow.mover);
    // After 60 ticks the mover rests exactly 3 above the stand; 60 × 0.25 = 15 is far more than
    // the distance to cover.
    EXPECT_EQ(ow.mover->getPos(), ow.stand->getPos() + glm::vec3(0, 3, 0));
}

TEST(Order, FollowerRepairsOnlyARealShortfall)
{
    for (float shortfall : {1.5f, 1.0f}) {
        OrderWorld ow;
        ow.stand->damage(shortfall);
        FollowOrder o(ow.stand->getUUID());
        // The fixer's queue starts with a copy of the follow order; the local o is the one ticked.
        ow.fixer->addOrder(new FollowOrder(o));
        EXPECT_FALSE(o.tick(1, ow.fixer));
        const bool repairs = shortfall > 1;
        // A shortfall of 1.5 puts a repair channel in front of the follow order, making 2 orders;
        // a shortfall of 1.0 adds nothing.
        EXPECT_EQ(ow.fixer->getOrderSize(), repairs ? 2 : 1) << shortfall;
        const auto* front = dynamic_cast<const ChannelOrder*>(ow.fixer->peekFrontOrder());
        EXPECT_EQ(front != nullptr, repairs);
        if (front) {
            EXPECT_EQ(front->getAble()->getType(), ARepair::kType);
            EXPECT_EQ(front->getTarget(), ow.stand->getUUID());
        }
    }
}

TEST(Order, FollowerJoinsTheTargetsChannel)
{
    OrderWorld ow;
    auto fixer2 = ow.w.place(*ow.repairPrint, 1, {8, 8, 12});
    Ability* repair = ow.repairPrint->findAbility(ARepair::kType, 1, false);
    auto* work = new ChannelOrder(repair, ow.stand->getUUID(), {});
    ow.fixer->addOrder(work);
    ow.fixer->setChannel(repair);
    FollowOrder follow(ow.fixer->getUUID());
    // fixer is channelling repair, so the follower takes that very order, the same UUID, as its
    // only order.
    follow.tick(1, fixer2);
    ASSERT_EQ(fixer2->getOrderSize(), 1);
    EXPECT_EQ(fixer2->peekFrontOrder()->getUUID(), work->getUUID());
}

TEST(Order, SelfChannelFacesHeadingZero)
{
    OrderWorld ow;
    ow.mover->setAngle({0, 1.0f, 0});
    ChannelOrder o(nullptr, ow.mover->getUUID(), {});
    ow.mover->setChannel(&attackChannel);
    // A channel aimed at the unit itself ends on its first tick, resets heading y to 0 and clears
    // the unit's channel.
    EXPECT_TRUE(o.tick(1, ow.mover));
    EXPECT_EQ(ow.mover->getAngle().y, 0.0f);
    EXPECT_EQ(ow.mover->getChannel(), nullptr);
}

TEST(Order, Records)
{
    // Expected record sizes in bytes, type byte included. A channel's 18 bytes are a type byte, an
    // ability code, a 4-byte target and three floats, as ChannelAbilityFromItsCode writes by hand.
    const std::vector<std::pair<std::shared_ptr<Order>, size_t>> cases = {
        {std::make_shared<WaitOrder>(7), 5},
        {std::make_shared<MoveOrder>(glm::vec3(1.5f, -2, 3), 0.25f), 17},
        {std::make_shared<ChannelOrder>(&mineChannel, 42, glm::vec3(4, 5, 6)), 18},
        {std::make_shared<FollowOrder>(77), 5},
        {std::make_shared<AttackMoveOrder>(glm::vec3(-1, 0, 9), 3.0f), 17},
        {std::make_shared<ProxMoveOrder>(12, -1.0f), 9},
    };
    for (const auto& [order, size] : cases) {
        ByteWriter out;
        order->write(out);
        EXPECT_EQ(out.size(), size) << order->getType();
        EXPECT_EQ(out.data()[0], order->getType());
        ByteReader in(out.data());
        std::unique_ptr<Order> back(readOrder(in));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(back->getType(), order->getType());
        ByteWriter again;
        back->write(again);
        // Writing the read-back order must reproduce the same bytes.
        EXPECT_EQ(again.data(), out.data());
        // Cut short anywhere: nothing.
        for (size_t n = 0; n < size; ++n) {
            // Every prefix shorter than the full record must fail to read, down to zero bytes.
            ByteReader cut(out.data().data(), n);
            EXPECT_EQ(readOrder(cut), nullptr);
        }
    }
}

TEST(Order, ChannelAbilityFromItsCode)
{
    struct Case {
        uint8_t code;
        Ability* able;
    } cases[] = {{1, &repairChannel}, {2, &mineChannel}, {3, &attackChannel}, {0, nullptr}, {8, nullptr}, {255, nullptr}};
    for (const Case& c : cases) {
        ByteWriter out;
        // Hand-built channel record: type 3, the ability code, target 5 and three floats.
        out.u8(3);
        out.u8(c.code);
        out.i32(5);
        for (int i = 0; i < 3; ++i)
            out.f32(1);
        ByteReader in(out.data());
        std::unique_ptr<Order> o(readOrder(in));
        ASSERT_NE(o, nullptr);
        // Codes 1, 2 and 3 map to the repair, mine and attack channels; 0, 8 and 255 still read as
        // a channel order, with no ability.
        EXPECT_EQ(static_cast<ChannelOrder*>(o.get())->getAble(), c.able) << int(c.code);
    }
    // An order without ability keeps its record's length and reads back without one.
    ChannelOrder none(nullptr, 3, {1, 2, 3});
    ByteWriter out;
    none.write(out);
    ByteReader in(out.data());
    std::unique_ptr<Order> back(readOrder(in));
    // With no ability, the record keeps the full 18 bytes, and its code reads back as none.
    EXPECT_EQ(out.size(), 18u);
    EXPECT_EQ(static_cast<ChannelOrder*>(back.get())->getAble(), nullptr);
}

TEST(Order, GenOrderAndIds)
{
    for (char code : {char(0), char(7), char(-3)}) {
        testing::internal::CaptureStdout();
        // Codes outside 1..6 yield null, and genOrder prints the code.
        EXPECT_EQ(genOrder(code), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid order type" + std::to_string(int(code)) + "\n");
    }
    for (char code = 1; code <= 6; ++code) {
        std::unique_ptr<Order> o(genOrder(code));
        EXPECT_EQ(o->getType(), code);
        EXPECT_GT(o->getUUID(), 0);
        std::unique_ptr<Order> c(o->clone());
        // A clone keeps the original's UUID and type.
        EXPECT_EQ(c->getUUID(), o->getUUID());
        EXPECT_EQ(c->getType(), code);
    }
    WaitOrder a(1), b(1);
    // Orders made one after another get UUIDs one apart.
    EXPECT_EQ(b.getUUID(), a.getUUID() + 1);
}
