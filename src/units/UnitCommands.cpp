// The unit's commands: the right-click command, path moves and what the
// interface reads from the queue.
#include "units/Unit.h"

#include <cmath>

#include "ai/PathMap.h"
#include "engine/Random.h"
#include "engine/Sound.h"
#include "net/Packet.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/SimpleAbilities.h"
#include "world/World.h"

// The remainder of the interface's random number modulo 3 picks one of three names; a remainder of
// 0 falls to the default, "ack1".
const char* Unit::ackSnd()
{
    // Only the local player's units draw, so this draw must not touch the
    // game's sequence.
    switch (uiRandomInt() % 3) {
    case 1: return "ack2";
    case 2: return "ack4";
    default: return "ack1";
    }
}

// Only units of the local player's faction make a sound, played at the unit's position.
void Unit::playAck(const char* name, float gain) const
{
    if (faction == thisPlayer)
        playSound(name, pos, gain);
}

// The right-click command. Without a target, a zero location or a NaN x means no ground point was
// hit, so nothing happens. With a target, the first matching case wins: repair an ally, mine a
// neutral target, attack an enemy, mine an enemy, set a rally unit, then follow. When
// `takesRecords()` holds, the sound still plays but the orders stay untouched.
void Unit::tryAA(glm::vec4 loc, Unit* target, int groupSize)
{
    if (!target) {
        if (loc == glm::vec4(0.0f) || std::isnan(loc.x))
            return;
        if (faction == thisPlayer)
            playAck(ackSnd(), 2.0f);
        if (stats.speed != 0) {
            if (takesRecords())
                return;
            safeClearOrders(false);
            // The destination is raised to the cell's centre and above the ground. For example,
            // loc (10,0,4) with height 1 gives (10.5,1.5,4.5).
            orderPathMove(glm::vec3(loc) + glm::vec3(0.5f, getHeight() + 0.5f, 0.5f), int(OrderType::Move), groupSize > 1);
        } else {
            // A unit that cannot move keeps the point two units up as its rally point instead.
            rallyPoint = glm::vec3(loc) + glm::vec3(0.0f, 2.0f, 0.0f);
        }
        return;
    }

    if (faction == thisPlayer)
        playAck(ackSnd(), 2.0f);
    if (takesRecords())
        return;

    const Player* me = owner();
    const bool ally = me && me->isAlly(target->faction);
    const bool mines = stats.cmine != 0 || stats.hmine != 0;
    const auto ability = [this](AbleType t) { return print ? print->findAbility(int(t), 1, true) : nullptr; };
    const float targetMax = target->print ? float(target->print->getMaxHP()) : 0.0f;
    const int id = target->uuid;

    // The 0.1 tolerance counts a target as full when it is nearly full: with 100 maximum hit
    // points, 99.95 does not trigger a repair.
    if (ally && stats.repairRate > 0 && ability(AbleType::Repair) && target->stats.hp < targetMax - 0.1f) {
        safeClearOrders(false);
        addOrder(new ChannelOrder(ability(AbleType::Repair), id, glm::vec3(0.0f)));
    } else if (target->faction == 0 && mines && ability(AbleType::Mine)) {
        safeClearOrders(false);
        addOrder(new ChannelOrder(ability(AbleType::Mine), id, glm::vec3(0.0f)));
    } else if (!ally && ability(AbleType::Attack)) {
        safeClearOrders(false);
        addOrder(new ChannelOrder(ability(AbleType::Attack), id, glm::vec3(loc)));
    } else if (!ally && mines && ability(AbleType::Mine)) {
        safeClearOrders(false);
        addOrder(new ChannelOrder(ability(AbleType::Mine), id, glm::vec3(0.0f)));
    } else if (stats.speed <= 0 && ability(AbleType::Build)) {
        // Instead of a position, x is -1 and the target's id is in z.
        rallyPoint = glm::vec3(-1.0f, 0.0f, float(id));
    } else {
        safeClearOrders(false);
        // The queue is cleared before this check, so right-clicking a unit with itself just
        // empties its queue.
        if (target == this)
            return;
        if (me && me->doPathing)
            addOrder(new FollowOrder(id));
        else
            addOrder(new ProxMoveOrder(id, -1.0f));
    }
}

void Unit::addMoveOrder(glm::vec3 destination, int kind, bool group)
{
    // In a group move, each unit stops within its own flat radius so the group does not crowd one
    // point. Any kind other than Move or AttackMove adds nothing.
    const float prox = group && print ? print->getFlatRadius() : 0.1f;
    if (kind == int(OrderType::Move))
        addOrder(new MoveOrder(destination, prox));
    else if (kind == int(OrderType::AttackMove))
        addOrder(new AttackMoveOrder(destination, prox));
}

void Unit::orderPathMove(glm::vec3 destination, int kind, bool group)
{
    const Player* me = owner();
    PathMap* paths = theWorld ? theWorld->getPathMap() : nullptr;
    // Path points are added only for an owner that does pathing, when this is not a client peer
    // and a path map exists. The destination itself is always added last.
    if (me && me->doPathing && !clientPeer && paths) {
        // A queued path goes on from where the queue ends.
        glm::vec3 start = pos;
        if (!orders.empty()) {
            const int back = orders.back()->getType();
            if (back == int(OrderType::Move) || back == int(OrderType::AttackMove))
                start = static_cast<const MoveOrder*>(orders.back())->getDest();
        }
        for (glm::vec3 p : paths->getRealPath(start, destination, canFly(), getHeight()))
            addMoveOrder(p, kind, group);
    }
    addMoveOrder(destination, kind, group);
}

// Puts the path's points, but not the destination, ahead of the current queue. Nothing is added
// when `takesRecords()` holds or there is no path map.
void Unit::pathInFront(glm::vec3 destination)
{
    PathMap* paths = theWorld ? theWorld->getPathMap() : nullptr;
    if (takesRecords() || !paths)
        return;
    const std::vector<glm::vec3>& path = paths->getRealPath(pos, destination, canFly(), getHeight());
    // Last first, so that the first way point ends up in front.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        addFrontOrder(new MoveOrder(*it, 0.1f));
}

bool placesUnit(Ability* a)
{
    // A client ability reports its real type through `getAbleType`.
    int t = a->getType();
    if (t == int(AbleType::Client))
        t = static_cast<AClient*>(a)->getAbleType();
    return t == int(AbleType::Build) || t == int(AbleType::Upgrade);
}

namespace {

std::string firstLine(const std::string& text)
{
    // With no newline, `find` gives npos and `substr` keeps the whole text.
    return text.substr(0, text.find('\n'));
}


}

// One entry per channel order. With an ability, only Build orders count; without one, the target
// is read as an ability index of the design.
std::vector<std::string> Unit::getBuildQueue() const
{
    std::vector<std::string> out;
    for (const Order* o : orders) {
        if (o->getType() != int(OrderType::Channel))
            continue;
        const auto* c = static_cast<const ChannelOrder*>(o);
        if (Ability* a = c->getAble()) {
            if (a->getType() == int(AbleType::Build))
                out.push_back(firstLine(a->getTip()));
        } else {
            // A client's build order names its ability by index only.
            Ability* named = print ? print->getAbility(c->getTarget()) : nullptr;
            out.push_back(named ? firstLine(named->getTip()) : "???");
        }
    }
    return out;
}

// The w component marks the kind: 0 move, 1 attack-move, 2 follow, 3 proximity move, 4 channel. A
// follow or proximity target that cannot be found adds no point, and waits add nothing.
std::vector<glm::vec4> Unit::getWaypoints() const
{
    std::vector<glm::vec4> out;
    for (const Order* o : orders) {
        switch (static_cast<OrderType>(o->getType())) {
        case OrderType::Move:
            out.emplace_back(static_cast<const MoveOrder*>(o)->getDest(), 0.0f);
            break;
        case OrderType::AttackMove:
            out.emplace_back(static_cast<const MoveOrder*>(o)->getDest(), 1.0f);
            break;
        case OrderType::Follow:
            if (const Unit* t = findUnit(static_cast<const FollowOrder*>(o)->getTarget()))
                out.emplace_back(t->getPos(), 2.0f);
            break;
        case OrderType::ProxMove:
            if (const Unit* t = findUnit(static_cast<const ProxMoveOrder*>(o)->getTarget()))
                out.emplace_back(t->getPos(), 3.0f);
            break;
        case OrderType::Channel: {
            const auto* c = static_cast<const ChannelOrder*>(o);
            // Build and upgrade orders (and those read without an ability)
            // carry an ability index, never a unit.
            const bool named = c->getAble() && !placesUnit(c->getAble());
            const Unit* t = named ? findUnit(c->getTarget()) : nullptr;
            if (t)
                out.emplace_back(t->getPos(), 4.0f);
            else if (c->getLoc() != glm::vec3(0.0f))
                out.emplace_back(c->getLoc(), 4.0f);
            break;
        }
        case OrderType::Wait:
            break;
        }
    }
    return out;
}
