/*
 * Round-trips the three byte records a unit writes and reads. The summary (B) record carries the
 * design's centre, radius, height, flat radius, hit points, name and abilities. The structure (S)
 * record carries the id, faction, module list and an optional cause. The position (P) record
 * carries the id, orientation, position and order queue. Records are written through ByteWriter
 * and read back through exact-size heap copies, so a client unit is built from a host unit by
 * reading B, then S, then P. The fixture owns every design and unit it makes. The tests pin the
 * byte layouts, then check that readers refuse cut or corrupted records and leave the unit
 * unchanged. They also check that reading keeps statistics, the sector listing, world events and
 * designs consistent.
 */
#include "units/UnitRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "support/UnitWorld.h"
#include "units/Ability.h"
#include "units/SimpleAbilities.h"
#include "units/Unit.h"
#include "world/Effect.h"
#include "world/Projectile.h"
#include "world/Sector.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the B record exactly as writeBPacket emits it, with no packet type byte or terminator.
// sRecord and pRecord below do the same for the S and P records.
Bytes bRecord(const Unit& u)
{
    ByteWriter out;
    u.writeBPacket(out);
    return out.data();
}

Bytes sRecord(const Unit& u, const CauseData* cause = nullptr)
{
    ByteWriter out;
    u.writeSPacket(out, cause);
    return out.data();
}

Bytes pRecord(const Unit& u)
{
    ByteWriter out;
    u.writePPacket(out);
    return out.data();
}

// Reads exactly these bytes (a heap copy of their own size, so a read past
// the end is the sanitizer's to see).
bool readB(Unit& u, const Bytes& b)
{
    const auto copy = std::make_unique<uint8_t[]>(b.size());
    std::copy(b.begin(), b.end(), copy.get());
    ByteReader in(copy.get(), b.size());
    return u.readBPacket(in);
}

// Same exact-size copy as readB, for the structure record.
bool readS(Unit& u, const Bytes& b)
{
    const auto copy = std::make_unique<uint8_t[]>(b.size());
    std::copy(b.begin(), b.end(), copy.get());
    ByteReader in(copy.get(), b.size());
    return u.readSPacket(in);
}

// The position record with its id, as the client's dispatch reads it.
bool readP(Unit& u, const Bytes& b)
{
    const auto copy = std::make_unique<uint8_t[]>(b.size());
    std::copy(b.begin(), b.end(), copy.get());
    ByteReader in(copy.get(), b.size());
    // readPPacket expects the reader to be past the leading 32-bit id. If fewer than four bytes
    // are given, in.ok() is false and the record is refused before readPPacket runs.
    in.i32();
    return in.ok() && u.readPPacket(in);
}

void putF32(Bytes& b, size_t at, float v)
{
    // Overwrites four bytes at an offset in the host's byte order, to corrupt one field of a
    // written record. The offset plus four must lie within the buffer.
    std::memcpy(b.data() + at, &v, 4);
}

void putI32(Bytes& b, size_t at, int32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

void expectSameStats(const UnitStats& a, const UnitStats& b)
{
    // Exact equality: a client reading the records must count the same floats bit for bit, not
    // merely close ones.
    EXPECT_EQ(a.hp, b.hp);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.airPower, b.airPower);
    EXPECT_EQ(a.repairRate, b.repairRate);
    EXPECT_EQ(a.cmine, b.cmine);
    EXPECT_EQ(a.hmine, b.hmine);
    EXPECT_EQ(a.maxRange, b.maxRange);
    EXPECT_EQ(a.ldps, b.ldps);
    EXPECT_EQ(a.hdps, b.hdps);
}

// A module's own record: kind, size, detail or names.
Bytes moduleRecord(const Module& m)
{
    // Comparing these bytes covers every field the module writes, so two modules match without
    // naming each kind's fields.
    ByteWriter out;
    m.write(out);
    return out.data();
}

void expectSameModules(const Unit& a, const Unit& b)
{
    // An ASSERT here returns only from this helper. The caller goes on after a count mismatch.
    ASSERT_EQ(a.getNumBlocks(), b.getNumBlocks());
    for (int i = 0; i < a.getNumBlocks(); ++i) {
        const Module& x = *a.getBlocks()[size_t(i)];
        const Module& y = *b.getBlocks()[size_t(i)];
        EXPECT_EQ(x.getPos(), y.getPos()) << i;
        EXPECT_EQ(moduleRecord(x), moduleRecord(y)) << i;
        EXPECT_EQ(x.getCarb(), y.getCarb()) << i;
        EXPECT_EQ(x.getHydro(), y.getHydro()) << i;
        EXPECT_EQ(x.getHP(), y.getHP()) << i;
        EXPECT_EQ(x.isOn(), y.isOn()) << i;
    }
}

/** A world of the neutral player and players 1 and 2, with precursors to build from. */
class UnitRecords : public ::testing::Test {
protected:
    // A finished unit of faction 1 of the player's precursor of that choice.
    Unit* hostUnit(int choice)
    {
        // Precursor choices 0 to 5 select different built-in designs. The design is kept in prints
        // and the unit in units, so both live as long as the fixture.
        Player p(1, "a", false);
        p.precursorChoice = choice;
        prints.emplace_back(BluePrint::makePre1(&p));
        // Built for faction 1. The second argument gives a finished unit, as the comment above the
        // method says.
        Unit* u = prints.back()->buildUnit(1, true);
        units.emplace_back(u);
        return u;
    }

    Unit& newUnit(int faction = 0)
    {
        units.push_back(std::make_unique<Unit>(faction));
        return *units.back();
    }

    // A client's unit made from a host unit's three records.
    Unit& clientOf(const Unit& host)
    {
        // Reads in the order a new unit is announced: summary, structure, position. The last test
        // checks this order against broadcastNewUnit's packets.
        Unit& c = newUnit();
        EXPECT_TRUE(readB(c, bRecord(host)));
        EXPECT_TRUE(readS(c, sRecord(host)));
        EXPECT_TRUE(readP(c, pRecord(host)));
        return c;
    }

    // A one-sector world, so units, events and effects have a world to act on.
    UnitWorld w{1, 1, 1};
    std::vector<std::unique_ptr<BluePrint>> prints;
    std::vector<std::unique_ptr<Unit>> units;   // declared last: gone before the designs
};

} // namespace

TEST_F(UnitRecords, Layouts)
{
    // The expected bytes are the full S record for one switched-on module: id 7 first as four
    // little-endian bytes, then faction 2. A cause grows the record from 25 to 29 bytes, and its
    // last five bytes carry the cause's first two fields and the cell (1,2,3), one byte per
    // coordinate.
    Unit& u = newUnit(2);
    u.setUUID(7);
    Module* m = int2Mod(1, 1, 2, 3);
    m->fillHP();
    m->setOn(true);
    u.addMod(m);
    const Bytes plain = {0x07, 0, 0, 0, 0x02, 0x01, 0, 0, 0, 0x01, 0x02, 0x03, 0x01, 0x01, 0x10,
                         0x00, 0x00, 0xA0, 0x40, 0, 0, 0, 0, 0x01, 0x00};
    EXPECT_EQ(sRecord(u), plain);
    CauseData cause{2, 1, glm::vec3(1, 2, 3)};
    Bytes caused = sRecord(u, &cause);
    ASSERT_EQ(caused.size(), 29u);
    EXPECT_EQ(Bytes(caused.end() - 5, caused.end()), (Bytes{0x02, 0x01, 0x01, 0x02, 0x03}));

    // With no orders the P record is 29 bytes: id at 0, orientation at 4, position at 16, order
    // count at 28. A move order adds 17 bytes and an attack channel 18, and byte 28 then counts 2.
    EXPECT_EQ(pRecord(u).size(), 29u);
    u.addOrder(new MoveOrder(glm::vec3(1, 2, 3), 0.1f));
    EXPECT_EQ(pRecord(u).size(), 29u + 17u);
    u.addOrder(new ChannelOrder(&attackChannel, 3, glm::vec3(0.0f)));
    const Bytes p = pRecord(u);
    EXPECT_EQ(p.size(), 29u + 17u + 18u);
    EXPECT_EQ(p[28], 2);

    // The precursor's B record is 49 bytes. Its last 17 bytes hold the name with its length byte
    // (at 32), then the ability count (at 42) and the ability bytes.
    const Unit& pre = *hostUnit(0);
    const Bytes b = bRecord(pre);
    ASSERT_EQ(b.size(), 49u);
    const Bytes tail = {0x09, 'P', 'r', 'e', 'c', 'u', 'r', 's', 'o', 'r', 0x06, 0x05, 0x09, 0x01, 0x03, 0x02, 0x00};
    EXPECT_EQ(Bytes(b.end() - 17, b.end()), tail);
}

TEST_F(UnitRecords, BuiltInDesignsRoundTrip)
{
    // For every precursor, the host queues one order of each kind. This includes all three
    // standard channels and a build channel, so each order's encoding is read back once per
    // design.
    for (int choice = 0; choice < 6; ++choice) {
        SCOPED_TRACE(choice);
        Unit& host = *hostUnit(choice);
        host.setPos(glm::vec3(8.5f, 3.25f, 7.0f));
        host.setAngle(glm::vec3(0.0f, 1.5f, 0.0f));
        Ability* build = host.getPrint()->findAbility(ABuild::kType, 1, false);
        ASSERT_NE(build, nullptr);
        host.addOrder(new WaitOrder(12));
        host.addOrder(new MoveOrder(glm::vec3(1, 2, 3), 0.5f));
        host.addOrder(new ChannelOrder(&repairChannel, 44, glm::vec3(1, 0, 0)));
        host.addOrder(new ChannelOrder(&mineChannel, 45, glm::vec3(0, 1, 0)));
        host.addOrder(new ChannelOrder(&attackChannel, 46, glm::vec3(0, 0, 1)));
        host.addOrder(new ChannelOrder(build, 5, glm::vec3(4, 5, 6)));
        host.addOrder(new FollowOrder(47));
        host.addOrder(new AttackMoveOrder(glm::vec3(9, 8, 7), 0.25f));
        host.addOrder(new ProxMoveOrder(48, -2.0f));

        // The client reads the host's own records, so its uuid, faction, modules, statistics and
        // placement must all come out equal.
        const Unit& c = clientOf(host);
        EXPECT_EQ(c.getUUID(), host.getUUID());
        EXPECT_EQ(c.getFaction(), 1);
        expectSameModules(host, c);
        expectSameStats(host.getStats(), c.getStats());
        EXPECT_EQ(c.getPos(), host.getPos());
        // A unit not yet placed takes the read position as its drawn position directly.
        EXPECT_EQ(c.getFudge().pos, host.getPos());
        EXPECT_EQ(c.getAngle(), host.getAngle());
        EXPECT_EQ(c.getRadius(), host.getRadius());
        EXPECT_EQ(c.getCenter(), host.getCenter());
        EXPECT_EQ(c.getBuildOffset(), host.getBuildOffset());

        ASSERT_EQ(c.getOrderSize(), 9);
        const auto& q = c.getOrders();
        // Standard channels come back as the same shared objects. The build channel arrives with
        // no ability, since the client design holds only proxies.
        const Ability* ables[] = {&repairChannel, &mineChannel, &attackChannel, nullptr};
        for (int i = 0; i < 4; ++i) {
            auto* ch = dynamic_cast<const ChannelOrder*>(q[size_t(2 + i)]);
            ASSERT_NE(ch, nullptr);
            EXPECT_EQ(ch->getAble(), ables[i]);
            EXPECT_EQ(ch->getTarget(), static_cast<const ChannelOrder*>(host.getOrders()[size_t(2 + i)])->getTarget());
        }
        for (size_t i = 0; i < q.size(); ++i)
            EXPECT_EQ(q[i]->getType(), host.getOrders()[i]->getType()) << i;
        // Reading a queue sets no current channel.
        EXPECT_EQ(c.getChannel(), nullptr);

        const BluePrint& design = *c.getPrint();
        EXPECT_EQ(design.getName(), "Precursor");
        EXPECT_EQ(design.getHeight(), host.getPrint()->getHeight());
        EXPECT_EQ(design.getFlatRadius(), host.getPrint()->getFlatRadius());
        EXPECT_EQ(design.getMaxHP(), host.getPrint()->getMaxHP());
        const auto hostAbles = host.getPrint()->getAbles();
        const auto proxies = design.getAbles();
        ASSERT_EQ(proxies.size(), hostAbles.size());
        for (size_t i = 0; i < proxies.size(); ++i) {
            // Each client ability is an AClient proxy carrying the host ability's type and its own
            // index in the design.
            auto* proxy = dynamic_cast<AClient*>(proxies[i]);
            ASSERT_NE(proxy, nullptr) << i;
            EXPECT_EQ(proxy->getAbleType(), hostAbles[i]->getType()) << i;
            EXPECT_EQ(proxy->getOrder(), int(i));
        }
        // Written again by the client, the records are the host's.
        EXPECT_EQ(bRecord(c), bRecord(host));
        EXPECT_EQ(sRecord(c), sRecord(host));
        // The build order arrived without its ability, so it is not sent on.
        EXPECT_EQ(pRecord(c)[28], 8);
    }
}

// A unit built whole counts what its design's modules count, the damage of
// every gun among them included, and a client reading its records counts
// the same.
TEST_F(UnitRecords, AUnitBuiltWholeCountsWhatItsModulesCount)
{
    // The six precursor designs, plus a Battery of 40 modules cycling ten kinds over a 4 x 4 x 3
    // grid with sizes 1 to 5. For i = 21 that is kind index 1 (BWep), cell (1, 1, 1), size 2.
    std::vector<BluePrint*> designs;
    for (int choice = 0; choice < 6; ++choice)
        designs.push_back(hostUnit(choice)->getPrint());
    std::vector<Module*> guns;
    for (int i = 0; i < 40; ++i) {
        const int kinds[] = {int(ModKind::Mortar), int(ModKind::BWep), int(ModKind::GatWep), int(ModKind::LaserG),
                             int(ModKind::Flamer), int(ModKind::Warhead), int(ModKind::IonFocus),
                             int(ModKind::IonCharger), int(ModKind::Track), int(ModKind::CMiner)};
        Module* m = int2Mod(kinds[i % 10], i % 4, i / 4 % 4, i / 16);
        m->setSize(1 + i % 5);
        guns.push_back(m);
    }
    prints.push_back(makePrint("Battery", guns));
    designs.push_back(prints.back().get());
    ASSERT_GT(designs.back()->genStats().ldps, 0.0f);
    for (BluePrint* print : designs) {
        SCOPED_TRACE(print->getName());
        Unit* host = print->buildUnit(1, true);
        units.emplace_back(host);
        // The expected hit points are the design's generated statistics plus the hit points of
        // every module the built unit has.
        UnitStats want = print->genStats();
        for (const Module* m : host->getBlocks())
            want.hp += m->getHP();
        expectSameStats(host->getStats(), want);
        expectSameStats(clientOf(*host).getStats(), want);
    }
}

// The first S record builds the module list with no event. A second one replaces the list and
// queues one event, and the old modules stay readable until digestEvents. The unit then reports
// isOldModel.
TEST_F(UnitRecords, StructureRecordReplacesTheModuleList)
{
    Unit& host = *hostUnit(1);
    Unit& c = newUnit();
    const Bytes s = sRecord(host);
    ASSERT_TRUE(readS(c, s));
    EXPECT_EQ(w.world.pendingEvents(), 0u);
    const Module* old = c.getBlocks().front();
    const int oldType = old->getType();
    ASSERT_TRUE(readS(c, s));
    expectSameModules(host, c);
    expectSameStats(host.getStats(), c.getStats());
    EXPECT_TRUE(c.isOldModel());
    // The first list lives until the world digests the event.
    EXPECT_EQ(w.world.pendingEvents(), 1u);
    EXPECT_EQ(old->getType(), oldType);
    w.world.digestEvents();
    EXPECT_EQ(w.world.pendingEvents(), 0u);

    // A switched-off module counts in the hit points only.
    Unit& src = newUnit(2);
    Module* track = int2Mod(2, 0, 0, 0);
    track->fillHP();
    src.addMod(track);
    Unit& off = newUnit();
    ASSERT_TRUE(readS(off, sRecord(src)));
    EXPECT_GT(off.getStats().hp, 0.0f);
    EXPECT_EQ(off.getStats().hp, track->getHP());
    EXPECT_EQ(off.getStats().speed, 0.0f);
    EXPECT_FALSE(off.getBlocks().front()->isOn());
}

// The sector's entry for a listed unit follows every change of its owner
// and design. On a client a structure record hands a unit to faction 1:
// faction 1's bolts must spare it from then on, as they spare its units.
TEST_F(UnitRecords, OwnerAndDesignChangesKeepTheSectorEntryInStep)
{
    // In the client role the structure record changes the unit's owner to faction 1. After that,
    // faction 1's bolts must pass it and faction 2's must hit it.
    Roles client(Roles::Client);
    Unit& host = *hostUnit(0);
    auto other = makePrint("Wide", fourTracks(), {}, 2.0f, 3.0f);
    Unit* c = w.place(*other, 2, glm::vec3(8.0f, 8.0f, 8.0f));
    host.setUUID(c->getUUID());   // the host's unit of the client's
    // Finds the unit in its sector's list and checks that the spot at the same index carries its
    // faction, position, radius, flat radius and height.
    const auto expectInStep = [&](const char* after) {
        const Sector* s = c->getListing();
        ASSERT_NE(s, nullptr) << after;
        const auto& list = s->getUnitList();
        const size_t i = size_t(std::find(list.begin(), list.end(), c) - list.begin());
        ASSERT_LT(i, list.size()) << after;
        const UnitSpot& spot = s->getSpots()[i];
        EXPECT_EQ(spot.faction, c->getFaction()) << after;
        EXPECT_EQ(spot.pos, c->getPos()) << after;
        EXPECT_EQ(spot.radius, c->getRadius()) << after;
        EXPECT_EQ(spot.flatRadius, c->getPrint()->getFlatRadius()) << after;
        EXPECT_EQ(spot.height, c->getPrint()->getHeight()) << after;
    };
    // A bolt of the faction on the unit's first module, ticked where it stands.
    const auto boltHits = [&](int faction) {
        // A module's world position is the unit's position plus the module cell minus the unit's
        // centre. A bolt fired there and ticked once is dead if it struck.
        const glm::vec3 at = c->getPos() + c->getBlocks().front()->getPos() - c->getCenter();
        Projectile bolt(at, glm::vec3(0.0f, 8.0f, 8.0f), Damage(0.25f), 0.2f, faction, 0);
        bolt.tick(0);
        return !bolt.isAlive();
    };

    ASSERT_TRUE(readB(*c, bRecord(host)));
    expectInStep("a summary record");
    ASSERT_TRUE(readS(*c, sRecord(host)));
    ASSERT_EQ(c->getFaction(), 1);
    expectInStep("a structure record");
    const float hp = c->getStats().hp;
    EXPECT_FALSE(boltHits(1));
    EXPECT_EQ(c->getStats().hp, hp);
    EXPECT_TRUE(boltHits(2));
    EXPECT_LT(c->getStats().hp, hp);

    c->setFaction(2);
    expectInStep("setFaction");
    c->upgrade(other.get());
    expectInStep("an upgrade");
    auto tall = makePrint("Tall", fourTracks(), {}, 3.0f, 0.5f);
    c->setDesign(tall.get(), false);
    expectInStep("setDesign");
    // tall, declared after other, is destroyed first when the test ends, so the unit is pointed
    // back at other before that.
    c->setDesign(other.get(), false);
}

TEST_F(UnitRecords, StructureRecordCauses)
{
    Unit& host = *hostUnit(0);
    struct Case {
        uint8_t cause;
        size_t effects;   // after digesting
    };
    // Both cause kinds queue one event and mark the unit under attack. Each adds one effect once
    // the events are digested.
    const Case cases[] = {{2, 1}, {1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.cause));
        Unit& c = newUnit();
        c.setPos(glm::vec3(4, 5, 6));
        const size_t before = w.world.getEffects().size();
        CauseData cause{k.cause, 1, glm::vec3(3, 1, 2)};
        ASSERT_TRUE(readS(c, sRecord(host, &cause)));
        EXPECT_EQ(w.world.pendingEvents(), 1u);
        EXPECT_TRUE(c.isUnderAttack());
        w.world.digestEvents();
        EXPECT_EQ(w.world.getEffects().size(), before + k.effects);
    }
    // The first effect in the world's list, added by the cause-2 case, is expected to be a
    // DeathEffect.
    auto* burst = dynamic_cast<DeathEffect*>(w.world.getEffects().front());
    EXPECT_NE(burst, nullptr);
}

TEST_F(UnitRecords, PositionRecords)
{
    Unit& host = newUnit(1);
    host.setPos(glm::vec3(9, 9, 9));
    host.addOrder(new MoveOrder(glm::vec3(1, 1, 1), 0.1f));

    // Unplaced: the drawn position jumps there.
    Unit& fresh = newUnit();
    // An unplaced unit jumps its drawn position to the read one.
    ASSERT_TRUE(readP(fresh, pRecord(host)));
    EXPECT_EQ(fresh.getFudge().pos, glm::vec3(9, 9, 9));

    // Placed: the drawn position stays and eases toward it at the next tick.
    Unit& placed = newUnit();
    // setPos places the unit. Reading then keeps the drawn x at 5, and the next tick moves it
    // partway toward 9. Reading a queue also stops the channel.
    placed.setPos(glm::vec3(5, 9, 9));
    placed.setChannel(&attackChannel);
    ASSERT_TRUE(readP(placed, pRecord(host)));
    EXPECT_EQ(placed.getFudge().pos, glm::vec3(5, 9, 9));
    EXPECT_EQ(placed.getChannel(), nullptr);
    placed.tick(1);
    EXPECT_GT(placed.getFudge().pos.x, 5.0f);
    EXPECT_LT(placed.getFudge().pos.x, placed.getPos().x);

    // No orders: the queue empties and channelling stops.
    Unit& empty = newUnit(1);
    // A record with zero orders empties the queue and clears a channel set before the read.
    placed.setChannel(&mineChannel);
    ASSERT_TRUE(readP(placed, pRecord(empty)));
    EXPECT_EQ(placed.getOrderSize(), 0);
    EXPECT_EQ(placed.getChannel(), nullptr);
}

TEST_F(UnitRecords, SummaryRecordReplacesOnlyItsOwnDesign)
{
    Unit& host = *hostUnit(2);
    // A unit of a player's design keeps that design alive.
    Unit& own = *hostUnit(3);
    // This design belongs to a player. A summary record swaps in a client design but leaves the
    // player's design whole, at 26 blocks.
    const BluePrint* players = own.getPrint();
    ASSERT_TRUE(readB(own, bRecord(host)));
    EXPECT_NE(own.getPrint(), players);
    EXPECT_EQ(players->getNumBlocks(), 26);

    // A client design is replaced and deleted (the sanitizer sees a leak or
    // a double free).
    const BluePrint* first = own.getPrint();
    // A client design from an earlier summary record is replaced by the next one. The new one
    // carries the six abilities of precursor 4.
    ASSERT_TRUE(readB(own, bRecord(*hostUnit(4))));
    EXPECT_NE(own.getPrint(), first);
    EXPECT_EQ(own.getPrint()->getAbles().size(), 6u);
}

TEST_F(UnitRecords, BadRecordsAreRefusedWhole)
{
    Unit& host = *hostUnit(0);
    host.addOrder(new MoveOrder(glm::vec3(1, 2, 3), 0.5f));
    host.addOrder(new ChannelOrder(&attackChannel, 9, glm::vec3(0.0f)));
    CauseData cause{2, 1, glm::vec3(3, 1, 2)};
    const Bytes b = bRecord(host);
    const Bytes s = sRecord(host, &cause);
    const Bytes p = pRecord(host);

    // Digesting the events queued by clientOf makes zero pending events the baseline. Each refused
    // read must then leave the records, design, drawn position and event count unchanged.
    Unit& c = clientOf(host);
    c.setPos(glm::vec3(1, 1, 1));
    w.world.digestEvents();
    const auto snapshot = [&] {
        return std::vector<Bytes>{bRecord(c), sRecord(c), pRecord(c)};
    };
    const auto before = snapshot();
    const BluePrint* design = c.getPrint();

    enum Kind { B, S, P };
    struct Case {
        const char* what;
        Kind kind;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Every strict prefix of B and S, from empty to one byte short, must be refused. P starts at
    // four bytes, because readP refuses anything shorter before readPPacket runs.
    for (size_t n = 0; n < b.size(); ++n)
        cases.push_back({"B cut", B, Bytes(b.begin(), b.begin() + long(n))});
    for (size_t n = 0; n < s.size(); ++n)
        cases.push_back({"S cut", S, Bytes(s.begin(), s.begin() + long(n))});
    for (size_t n = 4; n < p.size(); ++n)
        cases.push_back({"P cut", P, Bytes(p.begin(), p.begin() + long(n))});
    // The first module entry starts at 9: cell, then kind.
    const auto sWith = [&](size_t at, uint8_t v) { Bytes x = s; x[at] = v; return x; };
    // The first module's cell takes bytes 9 to 11 and its kind byte 12. Kinds 0 and 20 and a
    // coordinate of 16 must be refused.
    cases.push_back({"kind 0", S, sWith(12, 0)});
    cases.push_back({"kind 20", S, sWith(12, 20)});
    cases.push_back({"cell 16", S, sWith(10, 16)});
    cases.push_back({"cause cell 16", S, sWith(s.size() - 1, 16)});
    // 0xFF as the faction byte reads as -1. Factions 0 to 2 exist in this world, so 3 is past
    // them.
    cases.push_back({"faction -1", S, sWith(4, 0xFF)});
    cases.push_back({"faction past the players", S, sWith(4, 3)});
    Bytes huge = s;
    // The module count is the i32 at offset 5. The largest i32 and 4097 must both be refused.
    putI32(huge, 5, std::numeric_limits<int32_t>::max());
    cases.push_back({"module count 2^31-1", S, huge});
    Bytes many = s;
    putI32(many, 5, 4097);
    cases.push_back({"module count 4097", S, many});
    Bytes nanCarbon = s;
    // The module's carbon float follows right after its own record, which begins with the kind at
    // 12.
    putF32(nanCarbon, 12 + moduleRecord(*host.getBlocks().front()).size(), std::nanf(""));
    cases.push_back({"NaN carbon", S, nanCarbon});
    // P: id, orientation at 4, position at 16, count at 28, first order at 29.
    Bytes badOrder = p;
    // The first order, a move, takes 17 bytes, so 29 + 17 is the kind byte of the second order.
    badOrder[29 + 17] = 7;
    cases.push_back({"order kind 7", P, badOrder});
    Bytes count128 = p;
    // 128 is one past the 127 orders the writer caps at.
    count128[28] = 128;
    cases.push_back({"order count 128", P, count128});
    Bytes nanPos = p;
    putF32(nanPos, 16, std::nanf(""));
    cases.push_back({"NaN position", P, nanPos});
    Bytes infAngle = p;
    // Offset 8 is the orientation's second float.
    putF32(infAngle, 8, std::numeric_limits<float>::infinity());
    cases.push_back({"infinite orientation", P, infAngle});
    // B: centre at 4, radius at 16, height 20, flat radius 24, hit points 28, name at 32.
    Bytes nameCount = b;
    nameCount[32] = 128;
    cases.push_back({"name length 128", B, nameCount});
    Bytes ableCount = b;
    // Name length byte at 32, plus nine name bytes, puts the precursor's ability count at 42.
    ableCount[42] = 128;
    cases.push_back({"ability count 128", B, ableCount});
    struct FloatCase {
        const char* what;
        size_t at;
        float value;
    };
    // Offset 8 is the centre's second float. 1e30 hit points lies beyond the range of an int.
    const FloatCase floats[] = {
        {"NaN centre", 8, std::nanf("")},
        {"infinite radius", 16, std::numeric_limits<float>::infinity()},
        {"NaN height", 20, std::nanf("")},
        {"NaN flat radius", 24, std::nanf("")},
        {"hit points past an int", 28, 1e30f},
    };
    for (const FloatCase& f : floats) {
        Bytes x = b;
        putF32(x, f.at, f.value);
        cases.push_back({f.what, B, x});
    }

    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.what) + " " + std::to_string(k.bytes.size()));
        const bool read = k.kind == B ? readB(c, k.bytes) : k.kind == S ? readS(c, k.bytes) : readP(c, k.bytes);
        EXPECT_FALSE(read);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(c.getPrint(), design);
        EXPECT_EQ(c.getFudge().pos, glm::vec3(1, 1, 1));
        EXPECT_EQ(w.world.pendingEvents(), 0u);
    }
}

TEST_F(UnitRecords, WriterCountsWhatItWrites)
{
    Unit& u = newUnit(1);
    for (int i = 0; i < 130; ++i)
        u.addOrder(new WaitOrder(i));
    Bytes p = pRecord(u);
    // The writer caps the queue at 127 orders of 5 bytes each, so the last one written is
    // WaitOrder(126).
    EXPECT_EQ(p[28], 127);
    EXPECT_EQ(p.size(), 29u + 127u * 5u);
    Unit& c = newUnit();
    ASSERT_TRUE(readP(c, p));
    ASSERT_EQ(c.getOrderSize(), 127);
    EXPECT_EQ(static_cast<const WaitOrder*>(c.getOrders().back())->getTime(), 126);

    Unit& v = newUnit(1);
    // A channel with no ability is not written, and the count byte covers only the wait order.
    v.addOrder(new ChannelOrder(nullptr, 3, glm::vec3(0.0f)));
    v.addOrder(new WaitOrder(4));
    p = pRecord(v);
    EXPECT_EQ(p[28], 1);
    EXPECT_EQ(p.size(), 29u + 5u);
}

TEST_F(UnitRecords, NewUnitIsAnnouncedAsSummaryStructurePosition)
{
    Unit& host = *hostUnit(5);
    host.setPos(glm::vec3(3, 4, 5));
    Roles roles(Roles::Host);
    // The host sends three packets: type 10 (summary), 8 (structure), then 9 (position). Each
    // record sits between its type byte and a closing zero.
    broadcastNewUnit(&host);
    ASSERT_EQ(roles.packets.size(), 3u);
    Unit& c = newUnit();
    const int types[] = {10, 8, 9};
    for (size_t i = 0; i < 3; ++i) {
        const Bytes& packet = roles.packets[i];
        ASSERT_EQ(packet.front(), types[i]);
        ASSERT_EQ(packet.back(), 0);
        // The record lies between the type byte and the closing zero.
        const Bytes record(packet.begin() + 1, packet.end() - 1);
        EXPECT_TRUE(i == 0 ? readB(c, record) : i == 1 ? readS(c, record) : readP(c, record));
    }
    expectSameModules(host, c);
    EXPECT_EQ(c.getFudge().pos, glm::vec3(3, 4, 5));
}
