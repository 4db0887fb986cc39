/*
 * Runs, copies and serializes the entries of a unit's order queue. Each tick the unit's front
 * order gets tick(dt, unit), which may steer the unit, set its channel ability or push another
 * order in front, and returns true when the order is finished. A record is a type code byte and a
 * payload: write emits both, genOrder turns the code into an order with placeholder fields, its
 * read fills them, and readOrder refuses a record that is cut short or out of range. The move
 * kinds share moveTick, whose distance and stall fields carry over between ticks.
 */
#include "units/Order.h"

#include <cmath>
#include <iostream>

#include "engine/Analytic.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/RecordVec.h"
#include "units/Unit.h"
#include "units/UnitRecords.h"
#include "world/Sector.h"
#include "world/World.h"

std::atomic<int> orderGen{1};

ARepair repairChannel;
AMine mineChannel;
AAttack attackChannel;

namespace {

// Written for a channel order that has no ability; reads back as none.
constexpr uint8_t kNoAbility = 0xFF;

// Squared distance, so callers compare it with prox * prox and take no square root.
float dist2(glm::vec3 a, glm::vec3 b)
{
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

}

// ---- wait --------------------------------------------------------------------

bool WaitOrder::tick(int dt, Unit*)
{
    // Tested first: a wait near the int range must not wrap.
    if (time <= dt) {
        // Example: 30 ticks left with dt 14 gives 16, then 2, and the third tick ends the wait at
        // 0.
        time = 0;
        return true;
    }
    time -= dt;
    return false;
}

bool WaitOrder::read(ByteReader& in)
{
    // Any int is taken here; readOrder's range test refuses a negative wait or one above
    // kMaxWaitTicks.
    time = in.i32();
    return in.ok();
}

void WaitOrder::write(ByteWriter& out) const
{
    // The code byte is the OrderType value, which genOrder maps back to the same kind.
    out.u8(uint8_t(getType()));
    out.i32(time);
}

// ---- move --------------------------------------------------------------------

bool MoveOrder::moveTick(int dt, Unit* u)
{
    // A unit that cannot move finishes any move order at once instead of stalling for 100 ticks.
    if (u->getStats().speed <= 0)
        return true;
    // A destination whose x is NaN is not steered toward.
    if (!std::isnan(dest.x)) {
        u->move(dt, dest, true);
        u->setDest(dest);
    }
    const float d = dist2(u->getPos(), dest);
    if (d < prox * prox)
        return true;
    // No progress means not nearer than last tick (dist is -1 before the first), or sitting
    // exactly on the point when prox is 0. With dt 14, eight such ticks give 112, which ends the
    // order, while seven give 98.
    if ((dist > 0 && d >= dist) || d == 0)
        fails += dt;
    dist = d;
    // The stall total is never reset, so stalls add up over the whole order.
    return fails > 100;
}

bool MoveOrder::tick(int dt, Unit* u)
{
    return moveTick(dt, u);
}

bool MoveOrder::read(ByteReader& in)
{
    dest = readVec(in);
    prox = in.f32();
    dist = -1;
    fails = 0;
    return in.ok();
}

void MoveOrder::write(ByteWriter& out) const
{
    out.u8(uint8_t(getType()));
    writeVec(out, dest);
    out.f32(prox);
}

bool AttackMoveOrder::tick(int dt, Unit* u)
{
    const UnitStats& s = u->getStats();
    // A unit with no damage of either kind has nothing to attack on the way, so the order ends.
    if (s.ldps <= 0 && s.hdps <= 0)
        return true;
    // With no world or no sector at the unit's position, the attack test is skipped and the unit
    // only moves.
    if (Sector* sector = theWorld ? theWorld->sectorAt(u->getPos()) : nullptr)
        sector->testAttack(u, 2, false);
    return moveTick(dt, u);
}

bool ProxMoveOrder::tick(int dt, Unit* u)
{
    Unit* target = findUnit(uid);
    if (!target)
        return true;
    // The destination is reset from the target each tick, so the height offset below never piles
    // up.
    dest = target->getPos();
    // Also tested for a negative prox: its square still gives a reach.
    if (dist2(u->getPos(), dest) < prox * prox)
        return true;
    if (prox >= 0)
        return moveTick(dt, u);
    // A standing escort hovers above its target.
    dest.y += target->getHeight() + u->getHeight();
    // The stall result is ignored, so a hovering escort never ends by failing to get nearer.
    moveTick(dt, u);
    return false;
}

bool ProxMoveOrder::read(ByteReader& in)
{
    uid = in.i32();
    prox = in.f32();
    dist = -1;
    fails = 0;
    return in.ok();
}

void ProxMoveOrder::write(ByteWriter& out) const
{
    out.u8(uint8_t(getType()));
    out.i32(uid);
    out.f32(prox);
}

// ---- follow ------------------------------------------------------------------

bool FollowOrder::tick(int dt, Unit* u)
{
    if (u->getStats().speed <= 0)
        return true;
    Unit* target = findUnit(uid);
    if (!target || target == u)
        return true;
    // Example: radii 2 and 3 give r = 6, so the follower moves only when farther than 6 from the
    // target.
    const float r = u->getRadius() + target->getRadius() + 1;
    if (dist2(u->getPos(), target->getPos()) > r * r)
        u->move(dt, target->getPos(), true);

    BluePrint* print = u->getPrint();
    Ability* repair = print ? print->findAbility(ARepair::kType, 1, false) : nullptr;
    // A repair order goes in front and this follow stays queued behind it. The -1 leaves a target
    // at 99.5 of 100 hp unrepaired.
    if (repair && target->getPrint() && target->getStats().hp < float(target->getPrint()->getMaxHP() - 1)) {
        u->addFrontOrder(new ChannelOrder(repair, uid, glm::vec3(0.0f)));
        return false;
    }

    // Join the target's channel when this unit's design offers the same kind
    // of ability. Only a joining follower copies the target's order.
    const Order* front = target->peekFrontOrder();
    Ability* theirs = target->getChannel();
    // The clone keeps the target order's id, its ability and its target.
    if (front && front->getType() == int(OrderType::Channel) && theirs && print && print->findAbility(theirs->getType(), 1, false))
        u->addFrontOrder(front->clone());
    return false;
}

bool FollowOrder::read(ByteReader& in)
{
    uid = in.i32();
    return in.ok();
}

void FollowOrder::write(ByteWriter& out) const
{
    out.u8(uint8_t(getType()));
    out.i32(uid);
}

// ---- channel -----------------------------------------------------------------

bool ChannelOrder::tick(int dt, Unit* u)
{
    t1Point << "Chanorder start\n";
    // A build order read from a record has no ability: test for one first.
    if (able && able->getType() == AAttack::kType && u->getChannel() != able)
        u->createChargerEffects();
    // A build or upgrade order's id is an ability index, never a unit to face.
    if (u->getStats().speed > 0 && !(able && placesUnit(able))) {
        if (Unit* target = findUnit(uid)) {
            const glm::vec3 p = u->getPos();
            const glm::vec3 t = target->getPos();
            // Turns the unit about the y axis toward the target in the x-z plane.
            u->setAngle(glm::vec3(0.0f, -std::atan2(p.z - t.z, p.x - t.x), 0.0f));
        }
    }
    u->setChannel(able);
    // The ability may clear the queue, this order included: from here on
    // only the unit is touched.
    if (Ability* a = able)
        a->channel(dt, u, this);
    t1Point << "end;\n";
    return u->getChannel() == nullptr;
}

bool ChannelOrder::read(ByteReader& in)
{
    // Any unknown byte, kNoAbility included, gives an order with no ability.
    const uint8_t type = in.u8();
    uid = in.i32();
    loc = readVec(in);
    // Neither field is in a record, so both start fresh.
    subLoc = glm::vec3(0.0f);
    approaches = 0;
    switch (type) {
    case ARepair::kType: able = &repairChannel; break;
    case AMine::kType: able = &mineChannel; break;
    case AAttack::kType: able = &attackChannel; break;
    default: able = nullptr; break;
    }
    return in.ok();
}

void ChannelOrder::write(ByteWriter& out) const
{
    out.u8(uint8_t(getType()));
    out.u8(able ? uint8_t(able->getType()) : kNoAbility);
    out.i32(uid);
    writeVec(out, loc);
}

// ---- making orders -----------------------------------------------------------

Order* genOrder(char code)
{
    switch (code) {
    case 1: return new WaitOrder(0);
    case 2: return new MoveOrder(glm::vec3(0.0f), 0.1f);
    case 3: return new ChannelOrder(nullptr, 0, glm::vec3(0.0f));
    case 4: return new FollowOrder(0);
    case 5: return new AttackMoveOrder(glm::vec3(0.0f), 0.1f);
    case 6: return new ProxMoveOrder(0, 0.0f);
    default:
        // The code prints as a signed number, so a byte of 200 shows as -56.
        std::cout << "invalid order type" << int(static_cast<signed char>(code)) << std::endl;
        return nullptr;
    }
}

namespace {

// Whether every field is one the game can run: points and distances finite,
// waits 0 to kMaxWaitTicks. An order from outside is refused otherwise.
bool inRange(const Order& o)
{
    switch (OrderType(o.getType())) {
    case OrderType::Wait: {
        const int t = static_cast<const WaitOrder&>(o).getTime();
        return t >= 0 && t <= kMaxWaitTicks;
    }
    case OrderType::Move:
    case OrderType::AttackMove: {
        const auto& m = static_cast<const MoveOrder&>(o);
        return allFinite(m.getDest()) && std::isfinite(m.getProx());
    }
    case OrderType::ProxMove: return std::isfinite(static_cast<const ProxMoveOrder&>(o).getProx());
    case OrderType::Channel: return allFinite(static_cast<const ChannelOrder&>(o).getLoc());
    case OrderType::Follow: return true;
    }
    return true;
}

} // namespace

Order* readOrder(ByteReader& in)
{
    const char code = static_cast<char>(in.u8());
    // An empty or failed stream gives null without the unknown-code message.
    if (!in.ok())
        return nullptr;
    Order* o = genOrder(code);
    // An unknown code arrives here as null and is returned as null.
    if (o && (!o->read(in) || !inRange(*o))) {
        delete o;
        return nullptr;
    }
    return o;
}
