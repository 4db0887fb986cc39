/*
 * Tests the command records that carry right-click and ability orders between seats.
 * writePlaceData builds a record, and sendAAPacket and sendCBPacket frame it as packets of type 11
 * and 12. readCommandPacket parses those packets back into AAEvent or CBEvent, and it refuses
 * malformed input whole with a message on stderr. Later cases drive World's sendAA,
 * activateHotkey, activateCard and select through a small scene, checking that events are queued
 * first and only then digested, and that only the sender's own units obey. The helpers set the
 * send tap, shiftMod, thisPlayer and the camera position, then reset them on destruction so one
 * test does not leak into the next.
 */
#include "world/Commands.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "engine/Camera.h"
#include "engine/Random.h"
#include "hud/GameInput.h"
#include "units/Order.h"
#include "units/SimpleAbilities.h"
#include "support/UnitSummary.h"
#include "support/RecordingAbility.h"
#include "support/UnitWorld.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The packets handed to `sendPacket`, as bytes, while it lives.
struct SendRecorder {
    SendRecorder()
    {
        // The lambda captures this, so a send made while the tap is set writes into this recorder;
        // the destructor clears the tap before the vector goes away.
        setSendTap([this](const ENetPacket& p) { packets.emplace_back(p.data, p.data + p.dataLength); });
    }
    ~SendRecorder() { setSendTap({}); }
    std::vector<Bytes> packets;
};

// Saves shiftMod and thisPlayer in its fields, sets the requested values, and restores the saved
// ones on destruction. The member initialisers read the globals, not the like-named parameters.
struct Held {
    Held(bool shift, int player) : shift(shiftMod), player(thisPlayer)
    {
        // In the constructor body the parameters hide the members, so these lines apply the
        // requested values, while the identical-looking lines in the destructor write back the
        // saved members.
        shiftMod = shift;
        thisPlayer = player;
    }
    ~Held()
    {
        shiftMod = shift;
        thisPlayer = player;
    }
    bool shift;
    int player;
};

/**
 * A 3 x 2 x 3 world with a floor as `theWorld`: three armed mobile units of
 * player 1 at x 10, 14, 18 on z 10, an enemy of player 2 at (30, 2, 30) and a
 * flyer of player 1; the eye high over the middle.
 */
struct CommandScene {
    CommandScene()
    {
        w.addFloor();
        // The recorder is one of the gun design's abilities, so tests can read the selection and
        // target that a SetPlace click hands to it.
        recorder = new RecordingAbility(AbleType::SetPlace);
        UnitStats fly = statsOf(0, 5, 1);
        // The flyer's stats match the gun's except for airPower; the "with a flyer" case in
        // SendAAPicksTheLocation depends on that difference.
        fly.airPower = 1;
        std::vector<Module*> gunMods = fourTracks();
        gunMods.push_back(new StatModule(0, 1, 0, statsOf(0, 5, 1)));
        gunPrint = makePrint("Gun", gunMods, {new AAttack(), new AStop(), recorder});
        std::vector<Module*> flyMods = fourTracks();
        flyMods.push_back(new StatModule(0, 1, 0, fly));
        flyPrint = makePrint("Wing", flyMods, {new AAttack()});
        for (float x : {10.0f, 14.0f, 18.0f})
            guns.push_back(w.place(*gunPrint, 1, {x, 2, 10}));
        enemy = w.place(*gunPrint, 2, {30, 2, 30});
        flyer = w.place(*flyPrint, 1, {10, 8, 30});
        mainCam.pos = -glm::vec3(24, 24, 24);
    }
    ~CommandScene() { mainCam.pos = glm::vec3(0.0f); }
    // The stored camera position is the eye negated, so this is the direction from the eye at (24,
    // 24, 24) to p. For example, the ground point (20.5, 1, 30.5) gives normalize(-3.5, -23, 6.5).
    glm::vec3 toward(glm::vec3 p) const { return glm::normalize(p + mainCam.pos); }
    // Replaces the world's selection list directly, in the given order; later tests rely on the
    // first unit naming the design.
    void select(std::list<Unit*> units) { w.world.getSelected() = std::move(units); }

    UnitWorld w{3, 2, 3};
    RecordingAbility* recorder;
    std::unique_ptr<BluePrint> gunPrint, flyPrint;
    std::vector<Unit*> guns;
    Unit* enemy;
    Unit* flyer;
};

// Unplaced units carrying the given ids, as a selection.
struct IdUnits {
    // The units are built but never placed in a world; they exist only to carry ids into
    // writePlaceData.
    explicit IdUnits(std::vector<int> ids)
    {
        for (int id : ids) {
            units.emplace_back(print->buildUnit(1, true));
            units.back()->setUUID(id);
            sel.push_back(units.back().get());
        }
    }
    // Declared before units, so it is destroyed after the units that were built from it.
    std::unique_ptr<BluePrint> print = makePrint("Id", {int2Mod(1, 0, 0, 0)});
    std::vector<std::unique_ptr<Unit>> units;
    std::list<Unit*> sel;
};

// The IdUnits temporary lives until the end of the full expression, so its selection stays valid
// for the whole write; only the record body is returned, with no type byte.
Bytes record(glm::vec4 loc, int target, std::vector<int> ids)
{
    ByteWriter out;
    writePlaceData(out, loc, target, IdUnits(std::move(ids)).sel);
    return out.data();
}

// Frames a packet the way the sends are expected to: one type byte, then the record, then the tail
// bytes.
Bytes packet(int type, const Bytes& body, std::vector<uint8_t> tail)
{
    Bytes p{uint8_t(type)};
    p.insert(p.end(), body.begin(), body.end());
    p.insert(p.end(), tail.begin(), tail.end());
    return p;
}

}

TEST(Commands, TheRecordAndItsPackets)
{
    UnitWorld w(1, 1, 1);
    // Shift held for player 1, together with path finding off on the next line, is read back below
    // as que true and absPath false.
    Held held(true, 1);
    w.world.setPathing(1, false);
    const Bytes body = record({16, 1, 8, 2}, 7, {5, 6, 9});
    const Bytes expected = {0x00, 0x00, 0x80, 0x41, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x41, 0x00,
                            0x00, 0x00, 0x40, 0x07, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x05,
                            0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00};
    EXPECT_EQ(body, expected);

    SendRecorder sent;
    const IdUnits ids({5, 6, 9});
    sendAAPacket({16, 1, 8, 2}, 7, ids.sel);
    sendCBPacket({16, 1, 8, 2}, 7, ids.sel, 4);
    ASSERT_EQ(sent.packets.size(), 2u);
    EXPECT_EQ(sent.packets[0], packet(11, expected, {0}));
    EXPECT_EQ(sent.packets[1], packet(12, expected, {4, 0}));
    // 39 is one type byte, the 37-byte record and one closing zero; type 12 puts the ability index
    // before that zero, giving 40.
    EXPECT_EQ(sent.packets[0].size(), 39u);
    EXPECT_EQ(sent.packets[1].size(), 40u);

    // Read back: every field, the pid the caller gives.
    auto aa = readCommandPacket(sent.packets[0], 2, "peer");
    ASSERT_NE(aa, nullptr);
    EXPECT_EQ(aa->loc, glm::vec4(16, 1, 8, 2));
    EXPECT_EQ(aa->uid, 7);
    // The pid is the 2 passed to readCommandPacket, not the player 1 who sent the packet.
    EXPECT_EQ(aa->pid, 2);
    EXPECT_TRUE(aa->que);
    EXPECT_FALSE(aa->absPath);
    EXPECT_EQ(aa->sel, (std::vector<int>{5, 6, 9}));
    auto cb = readCommandPacket(sent.packets[1], 2, "peer");
    ASSERT_NE(dynamic_cast<CBEvent*>(cb.get()), nullptr);
    EXPECT_EQ(static_cast<CBEvent&>(*cb).ability, 4);

    // No Shift, path finding on: flags 02.
    shiftMod = false;
    w.world.setPathing(1, true);
    // Byte 20 of the record holds the flags; this call changes only Shift and path finding.
    EXPECT_EQ(record({16, 1, 8, 2}, 7, {5, 6, 9})[20], 0x02);
}

TEST(Commands, MalformedRecordsAreRefusedWhole)
{
    UnitWorld w(1, 1, 1);
    const Bytes body = record({16, 1, 8, 2}, 7, {5, 6, 9});
    std::vector<std::pair<std::string, Bytes>> cases;
    const Bytes whole = packet(11, body, {0});
    // Every proper prefix of the packet, down to zero bytes, must be refused.
    for (size_t n = 0; n < whole.size(); ++n)
        cases.push_back({"cut to " + std::to_string(n), Bytes(whole.begin(), whole.begin() + long(n))});
    Bytes four = body;
    // Byte 21 starts the id count; claiming four ids while only three follow leaves the record
    // short.
    four[21] = 4;
    cases.push_back({"count 4 with 3 ids", packet(11, four, {0})});
    Bytes huge = body;
    std::memset(&huge[21], 0xFF, 4);
    cases.push_back({"count 0xFFFFFFFF", packet(11, huge, {0})});
    cases.push_back({"an extra byte", packet(11, body, {0, 0})});
    // Only a zero tail byte closes a type 11 packet.
    cases.push_back({"no closing zero", packet(11, body, {1})});
    // A type 12 packet needs its ability index before the closing zero, and this tail has none.
    cases.push_back({"12 without its index", packet(12, body, {0})});
    cases.push_back({"another type", packet(13, body, {0})});
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (int field = 0; field < 4; ++field)
        for (float f : bad) {
            Bytes b = body;
            // Overwrites each of the four location floats in turn, at offsets 0, 4, 8 and 12 of
            // the body.
            std::memcpy(&b[size_t(field) * 4], &f, 4);
            cases.push_back({"location field " + std::to_string(field) + " not finite", packet(11, b, {0})});
        }
    for (const auto& [what, bytes] : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(readCommandPacket(bytes, 1, "peer 3"), nullptr) << what;
        const std::string err = testing::internal::GetCapturedStderr();
        // Empty input is exempt from the prefix check; every other refusal must log a line
        // starting with the caller's peer name.
        if (!bytes.empty()) {
            EXPECT_EQ(err.rfind("peer 3: command ", 0), 0u) << what << ": " << err;
        }
    }
    // None of them queued anything.
    EXPECT_EQ(w.world.pendingEvents(), 0u);
}

TEST(Commands, RightClicksGoThroughTheRecordToTryAA)
{
    CommandScene sc;
    Held held(false, 1);
    const std::list<Unit*> three(sc.guns.begin(), sc.guns.end());
    struct Case {
        const char* what;
        glm::vec3 at;
        glm::vec4 loc;
        Unit* target;
    } cases[] = {
        {"ground", {20.5f, 1, 30.5f}, {20, 0, 30, 2}, nullptr},
        {"enemy", sc.enemy->getPos(), glm::vec4(0.0f), sc.enemy},
    };
    for (const Case& c : cases) {
        // The selection is set again on each pass because clearOrders and the digest may change
        // it.
        sc.select(three);
        // With no client role set, the click only queues one event, so no gun has orders until
        // digestEvents runs.
        sc.w.world.sendAA(sc.toward(c.at));
        EXPECT_EQ(sc.w.world.pendingEvents(), 1u) << c.what;
        // Nothing acts before the event is digested.
        EXPECT_TRUE(sc.guns[0]->getOrders().empty()) << c.what;
        sc.w.world.digestEvents();
        std::vector<std::string> viaRecord;
        for (Unit* u : sc.guns) {
            viaRecord.push_back(queueSummary(*u));
            u->clearOrders(true);
        }
        for (size_t i = 0; i < sc.guns.size(); ++i) {
            // The queue left by the digested record must match what a direct tryAA with the
            // expected location and target produces.
            sc.guns[i]->tryAA(c.loc, c.target, 3);
            EXPECT_EQ(queueSummary(*sc.guns[i]), viaRecord[i]) << c.what;
            // "rally 0 0 0" is what an empty queue summarises to, so this checks that the digest
            // ordered something.
            EXPECT_NE(viaRecord[i], "rally 0 0 0") << c.what;
            sc.guns[i]->clearOrders(true);
        }
    }

    // The game's sequence does not depend on the seat that digests.
    std::vector<int> next;
    for (int seat : {1, 0}) {
        thisPlayer = seat;
        // Reseeding before each seat means any difference in the number of random draws between
        // seats would show up in the next randomInt.
        seedRandom(21);
        AAEvent({20, 0, 30, 2}, sc.enemy->getUUID(), 1, false, true, {sc.guns[0]->getUUID()}).digest();
        next.push_back(randomInt());
        sc.guns[0]->clearOrders(true);
    }
    EXPECT_EQ(next[0], next[1]);
}

TEST(Commands, SendAAPicksTheLocation)
{
    CommandScene sc;
    // As a client, sendAA sends a packet instead of queuing an event.
    Roles client(Roles::Client);
    SendRecorder sent;
    Held held(false, 1);
    // Parses the last packet sent as pid 1 and empties the list, so each case sees only its own
    // send; it returns nullptr when nothing was sent.
    const auto lastCommand = [&]() -> std::unique_ptr<AAEvent> {
        if (sent.packets.empty())
            return nullptr;
        auto e = readCommandPacket(sent.packets.back(), 1, "test");
        sent.packets.clear();
        return e;
    };
    const glm::vec3 ground(20.5f, 1, 30.5f);
    struct Case {
        const char* what;
        std::list<Unit*> sel;
        bool pathing;
        glm::vec3 at;
        glm::vec4 loc;
        int target;
    } cases[] = {
        {"ground units, path finding", {sc.guns[0], sc.guns[1]}, true, ground, {20, 0, 30, 2}, 0},
        {"with a flyer", {sc.guns[0], sc.flyer}, true, ground, {20, 0.5f, 30, 2}, 0},
        {"path finding off", {sc.guns[0]}, false, ground, {20, 0.5f, 30, 2}, 0},
        {"an enemy", {sc.guns[0]}, true, sc.enemy->getPos(), glm::vec4(0.0f), sc.enemy->getUUID()},
        {"nothing", {sc.guns[0]}, true, {24, 100, 24}, glm::vec4(0.0f), 0},
    };
    for (const Case& c : cases) {
        sc.select(c.sel);
        sc.w.world.setPathing(1, c.pathing);
        sc.w.world.sendAA(sc.toward(c.at));
        auto e = lastCommand();
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->loc, c.loc) << c.what;
        EXPECT_EQ(e->uid, c.target) << c.what;
        EXPECT_EQ(e->sel.size(), c.sel.size()) << c.what;
    }
    // A client's units wait for the host.
    EXPECT_TRUE(sc.guns[0]->getOrders().empty());
    EXPECT_EQ(sc.w.world.pendingEvents(), 0u);

    // Armed: the click only disarms. As the neutral player: nothing at all.
    sc.w.world.setCallback(sc.recorder);
    // Nothing clears the packet list between here and the final check, so that check covers both
    // this disarming click and the neutral player's click.
    sc.w.world.sendAA(sc.toward(ground));
    EXPECT_EQ(sc.w.world.getCallback(), nullptr);
    thisPlayer = 0;
    sc.w.world.sendAA(sc.toward(ground));
    EXPECT_TRUE(sent.packets.empty());
}

TEST(Commands, DigestsCommandOnlyTheSendersUnits)
{
    CommandScene sc;
    Held held(false, 1);
    Unit* gun = sc.guns[0];
    const int own = gun->getUUID(), theirs = sc.enemy->getUUID();
    const glm::vec4 ground(20, 0, 30, 2);
    const std::string moved = "move(";
    struct Case {
        const char* what;
        std::function<Event*()> make;
        Unit* watched;
        std::string before;   // the start of its queue afterwards; empty: unchanged
    } cases[] = {
        {"another player's units", [&] { return new AAEvent(ground, 0, 1, false, true, {theirs}); }, sc.enemy, ""},
        {"own units", [&] { return new AAEvent(ground, 0, 1, false, true, {theirs, own}); }, gun, moved},
        {"unknown target", [&] { return new AAEvent(ground, 99999, 1, false, true, {own}); }, gun, moved},
        {"pid 0", [&] { return new AAEvent(ground, 0, 0, false, true, {own}); }, gun, ""},
        {"pid past the last", [&] { return new AAEvent(ground, 0, 3, false, true, {own}); }, gun, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Event> e(c.make());
        e->digest();
        const std::string q = queueSummary(*c.watched);
        if (c.before.empty())
            EXPECT_EQ(q, "rally 0 0 0") << c.what;
        else
            EXPECT_EQ(q.rfind(c.before, 0), 0u) << c.what << ": " << q;
        c.watched->clearOrders(true);
    }

    // Shift is the record's during the digest and restored after it.
    for (bool held : {true, false}) {
        shiftMod = held;
        // The wait is already queued, so the position of wait(5) shows whether the record's order
        // was queued or replaced the queue.
        gun->addOrder(new WaitOrder(5));
        // The record's Shift flag is the opposite of the held key, so restoring shiftMod
        // afterwards is observable.
        AAEvent(ground, 0, 1, !held, true, {own}).digest();
        EXPECT_EQ(shiftMod, held);
        // Queued (Shift in the record): the wait stays in front.
        EXPECT_EQ(queueSummary(*gun).rfind("wait(5)", 0) == 0, !held) << held;
        gun->clearOrders(true);
    }
    shiftMod = false;

    // Ability targets: the ability comes from the sender's own first unit.
    const int index = getAbilityIndex(sc.gunPrint.get(), sc.recorder);
    struct CBCase {
        const char* what;
        int pid;
        std::vector<int> sel;
        int ability;
        std::list<Unit*> handed;   // empty: not called
    } cbCases[] = {
        {"an enemy unit first", 1, {theirs, own}, index, {}},
        {"index 200", 1, {own}, 200, {}},
        {"mixed ids", 1, {own, theirs, sc.guns[1]->getUUID()}, index, {gun, sc.guns[1]}},
        {"pid 0", 0, {own}, index, {}},
        {"pid past the last", 3, {own}, index, {}},
        {"no ids", 1, {}, index, {}},
    };
    for (const CBCase& c : cbCases) {
        CBEvent(ground, theirs, c.pid, false, true, c.sel, c.ability).digest();
        if (c.handed.empty()) {
            EXPECT_TRUE(sc.recorder->calls.empty()) << c.what;
        } else {
            ASSERT_EQ(sc.recorder->calls.size(), 1u) << c.what;
            EXPECT_EQ(sc.recorder->calls[0].selection, c.handed) << c.what;
            // The record's target is the enemy's id, so the ability receives the enemy unit
            // itself.
            EXPECT_EQ(sc.recorder->calls[0].target, sc.enemy) << c.what;
        }
        sc.recorder->calls.clear();
    }
}

TEST(Commands, HotkeysActivateForOwnUnitsOnly)
{
    CommandScene sc;
    Held held(false, 1);
    // The enemy also gets a wait, so the stop can be seen to leave it alone.
    for (Unit* u : {sc.guns[0], sc.enemy})
        u->addOrder(new WaitOrder(5));
    // A Shift selection holding another player's unit: only the own stops.
    sc.select({sc.guns[0], sc.enemy});
    sc.w.world.activateHotkey(int(AbleType::Stop), 1);
    EXPECT_TRUE(sc.guns[0]->getOrders().empty());
    EXPECT_EQ(sc.enemy->getOrders().size(), 1u);
    // Another player's unit first, or no such ability: nothing.
    sc.guns[0]->addOrder(new WaitOrder(5));
    sc.select({sc.enemy, sc.guns[0]});
    sc.w.world.activateHotkey(int(AbleType::Stop), 1);
    sc.select({sc.guns[0]});
    // After this call and the previous one, the gun's wait must still be in place.
    sc.w.world.activateHotkey(int(AbleType::Stop), 2);
    EXPECT_EQ(sc.guns[0]->getOrders().size(), 1u);
    // The attack key arms the target click.
    sc.w.world.activateHotkey(int(AbleType::Attack), 1);
    EXPECT_NE(sc.w.world.getCallback(), nullptr);
    // Disarmed here, so the callback does not stay armed in the scene.
    sc.w.world.setCallback(nullptr);
}

TEST(Commands, TheCardsDesignNamesTheAbilityItsTargetGoesTo)
{
    CommandScene sc;
    Held held(false, 1);
    Unit* gun = sc.guns[0];
    Ability* gunAttack = sc.gunPrint->getAbility(0);
    Ability* wingAttack = sc.flyPrint->getAbility(0);
    // Returns the front order's ability and target id when that order is a ChannelOrder, and
    // (nullptr, 0) otherwise.
    const auto frontChannel = [](const Unit* u) {
        const auto* c = u->getOrders().empty() ? nullptr : dynamic_cast<const ChannelOrder*>(u->getOrders().front());
        return c ? std::pair(c->getAble(), c->getTarget()) : std::pair<Ability*, int>(nullptr, 0);
    };

    // The gun clicked first, the flyer with Shift: the card shows the Wing.
    // Its attack, armed on the card, reaches both units, each through its
    // own design's attack.
    sc.select({gun, sc.flyer});
    sc.w.world.setCC(sc.flyPrint.get());
    sc.w.world.activateCard(wingAttack);
    ASSERT_EQ(sc.w.world.getCallback(), wingAttack);
    // With an ability armed, the select click becomes a target click, so a record is queued for
    // digestion.
    sc.w.world.select(sc.toward(sc.enemy->getPos()));
    sc.w.world.digestEvents();
    EXPECT_EQ(frontChannel(sc.flyer), std::pair(wingAttack, sc.enemy->getUUID()));
    // The gun runs its own design's attack, even though the card armed the Wing's.
    EXPECT_EQ(frontChannel(gun), std::pair(gunAttack, sc.enemy->getUUID()));

    // The Gun's card with the flyer first: the Wing has no such ability, so
    // the flyer is left out.
    sc.select({sc.flyer, gun});
    sc.w.world.setCC(sc.gunPrint.get());
    sc.w.world.setCallback(sc.recorder);
    sc.w.world.select(sc.toward({20.5f, 1, 30.5f}));
    sc.w.world.digestEvents();
    ASSERT_EQ(sc.recorder->calls.size(), 1u);
    // The flyer listed first does not block the gun; only units whose design has the ability are
    // handed on.
    EXPECT_EQ(sc.recorder->calls[0].selection, std::list<Unit*>{gun});
    sc.recorder->calls.clear();

    // A client names the card's design by the unit its record lists first,
    // with the ability's index in that design.
    Roles client(Roles::Client);
    SendRecorder sent;
    auto stopFirst = makePrint("StopFirst", fourTracks(), {makeClientAbility(0, 5, "x"), makeClientAbility(1, 3, "x")});
    auto attackOnly = makePrint("AttackOnly", fourTracks(), {makeClientAbility(0, 3, "y")});
    Unit* a = sc.w.place(*stopFirst, 1, {10, 2, 20});
    Unit* b = sc.w.place(*attackOnly, 1, {14, 2, 20});
    sc.select({a, b});
    sc.w.world.setCC(attackOnly.get());
    sc.w.world.activateCard(attackOnly->getAbility(0));
    sc.w.world.select(sc.toward(sc.enemy->getPos()));
    ASSERT_EQ(sent.packets.size(), 1u);
    auto cb = readCommandPacket(sent.packets[0], 1, "test");
    ASSERT_NE(dynamic_cast<CBEvent*>(cb.get()), nullptr);
    // The record lists the card's unit b first, even though a was selected first, so the receiver
    // reads the design from b; the ability index 0 refers to attackOnly's list.
    EXPECT_EQ(cb->sel, (std::vector<int>{b->getUUID(), a->getUUID()}));
    EXPECT_EQ(static_cast<CBEvent&>(*cb).ability, 0);
}
