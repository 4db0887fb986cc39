// A group's state machine: mining, gathering, defending, assisting, attacking.
#include "ai/Captain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

#include "ai/AI.h"
#include "ai/AnswerInt.h"
#include "ai/Equate.h"
#include "ai/PathMap.h"
#include "ai/Publish.h"
#include "ai/TuningNames.h"
#include "engine/Random.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/GridIndex.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

float distance(const Unit& u, glm::vec3 p)
{
    return glm::length(u.getPos() - p);
}

// Attack-moves along the way points to the point, and to the point itself
// when a sector route exists. A place (a sector centre, not a unit's
// position) is gone to where the unit stands in that sector, on its floor.
// One with no gun left moves there plainly: its attack-move would end at
// once and leave it where it is; so does one told to pass fights by. False
// when no order was given: the unit has no way there.
bool attackMoveTo(Unit& u, glm::vec3 point, bool place, bool passBy = false)
{
    bool can = false;
    const float height = u.getPrint() ? u.getPrint()->getHeight() : 0.0f;
    if (place)
        point = PathMap::standPoint(point, height);
    const std::vector<glm::vec3>& path =
        theWorld->getPathMap()->getRealPath(u.getPos(), point, u.canFly(), height, &can);
    const bool armed = !passBy && (u.getStats().ldps > 0 || u.getStats().hdps > 0);
    const auto order = [armed](glm::vec3 to, float prox) -> Order* {
        return armed ? new AttackMoveOrder(to, prox) : new MoveOrder(to, prox);
    };
    for (const glm::vec3& p : path)
        u.addOrder(order(p, u.getRadius()));
    if (can)
        u.addOrder(order(point, 0.1f));
    return can || !path.empty();
}

// A unit with a working constructor mends itself: the modules it lost grow
// back. False when it cannot.
bool mendSelf(Unit& u)
{
    if (!(u.getStats().repairRate > 0) || !u.getPrint())
        return false;
    Ability* repair = u.getPrint()->findAbility(ARepair::kType, 1, false);
    if (!repair)
        return false;
    u.addOrder(new ChannelOrder(repair, u.getUUID(), glm::vec3(0.0f)));
    return true;
}

// Whether the unit, idle, stands above or below the point within a
// sector's breadth: on the rim of the pit a target lies in, or under the
// ledge it stands on. The point is where the target was when the wave
// looked last; the unit has come as near as its way there leads.
bool overTarget(const Unit& u, glm::vec3 point)
{
    const glm::vec3 d = u.getPos() - point;
    return d.x * d.x + d.z * d.z < 16.0f * 16.0f;
}

// Whether the unit has a way to the nearest enemy unit, as a wave's unit
// looks for one when it has none to its wave's target.
bool wayToEnemy(const Unit& u, Player* player)
{
    const glm::vec3 nearest = theWorld->findAITarget(u.getPos(), Captain::kAttackNearest, 0, player);
    if (nearest == glm::vec3(0.0f))
        return false;
    bool can = false;
    const std::vector<glm::vec3>& path = theWorld->getPathMap()->getRealPath(
        u.getPos(), nearest, u.canFly(), u.getPrint() ? u.getPrint()->getHeight() : 0.0f, &can);
    return can || !path.empty();
}

bool isChannelling(const Unit& u, int type)
{
    return u.getChannel() && u.getChannel()->getType() == type;
}

// The mine a miner's harvest names: its last order when that is a harvest
// of a neutral unit (the walks toward the mine go in front of it); null for
// none, or when the mine is gone.
const Unit* harvestTarget(const Unit& u)
{
    const auto& orders = u.getOrders();
    if (orders.empty() || orders.back()->getType() != int(OrderType::Channel))
        return nullptr;
    const auto* harvest = static_cast<const ChannelOrder*>(orders.back());
    if (!harvest->getAble() || harvest->getAble()->getType() != AMine::kType)
        return nullptr;
    const Unit* mine = theWorld->getUnit(harvest->getTarget());
    return mine && mine->getFaction() == 0 ? mine : nullptr;
}

// Whether the faction's units in the sector all drive through it (there is
// at least one, and none stands there), so that none is there by the time
// a wave sent for them arrives.
bool onlyPassing(const Sector* s, int f)
{
    if (!s)
        return false;
    bool any = false;
    for (const Unit* v : s->getUnitList()) {
        if (v->getFaction() != f)
            continue;
        const Order* o = v->peekFrontOrder();
        const bool drives = v->getStats().speed > 0 && o &&
                            (o->getType() == int(OrderType::Move) || o->getType() == int(OrderType::AttackMove) ||
                             o->getType() == int(OrderType::ProxMove));
        if (!drives)
            return false;
        any = true;
    }
    return any;
}

} // namespace

Captain::Captain(AI* owner, int objective, int size, glm::vec3 home) : Captain(owner)
{
    this->objective = kGather;
    nextObj = objective;
    grewAt = ai->time;
    sent = false;
    wasFull = false;
    findPlayerTarget();
    waveSize = size;
    // A few more than the wave's size: broken units join it too.
    const size_t room = static_cast<size_t>(std::clamp(size, 1, kWaveRoom)) + 1;
    takeRoom(units, room);
    takeRoom(headway, room);
    rally(home);
}

void Captain::rally(glm::vec3 home)
{
    targetPoint = theWorld->findAITarget(home, nextObj, playerTarget, ai->getPlayer());

    // The route lists the home cell first and the target's last.
    PathMap* paths = theWorld->getPathMap();
    const glm::ivec3 targetCell = sectorIndex(targetPoint);
    const glm::ivec3 homeCell = sectorIndex(home);
    // The path map's own result list, read before its next search.
    const std::vector<glm::ivec3>* found = &paths->getGroundPath(targetCell, homeCell);
    canFly = found->empty();
    if (canFly)
        found = &paths->getAirPath(targetCell, homeCell);
    const std::vector<glm::ivec3>& route = *found;
    const std::array<float, 1> object = {static_cast<float>(nextObj)};
    publishVars(*ai->equates, kRallyVariables, object);
    const int r = answerToInt(ai->equates->eval("rally_dist"));
    // The wave gathers at least kRallyShort sectors short of its target,
    // at home when the target is nearer: gathering beside the target (or in
    // its sector, on a short way), its units would fight the enemy's base one
    // at a time as they came, and the wave would never fill. With no route
    // at all the wave gathers at home.
    const int last = std::max(0, static_cast<int>(route.size()) - 1 - kRallyShort);
    if (route.empty())
        targetPoint = sectorCentre(homeCell);
    else
        targetPoint = sectorCentre(route[static_cast<size_t>(std::clamp(r, 0, last))]);
    targetIsPlace = true;
    rallyPoint = targetPoint;
    homePoint = home;
    answerReach = 16.0f * static_cast<float>(answerToInt(ai->equates->eval("answer_reach")));
}

void Captain::tick(int /*dt*/)
{
    if (resTimer > 0)
        resTimer -= 1;
    againstSeveral = waveSize > 0 && severalEnemies();
    if (waveSize > 0 && !wasFull && ai->time - grewAt >= kStaleTicks)
        wasFull = std::any_of(units.begin(), units.end(), [](int id) {
            const Unit* u = theWorld->getUnit(id);
            return u && canFight(*u);
        });
    // Visits the group's units in list order, dropping those that are gone;
    // the step (given the unit, and its headway when it takes one) says
    // whether the unit stays, leaves the group, or whether the visit ends
    // here.
    enum Visit { kKeep, kLeave, kStop };
    const auto visit = [this](auto&& step) {
        for (size_t i = 0; i < units.size();) {
            Unit* u = theWorld->getUnit(units[i]);
            if (u && waveSize > 0)
                unstick(*u, i);
            Visit v = kLeave;
            if constexpr (std::is_invocable_v<decltype(step), Unit&, Headway&>)
                v = u ? step(*u, headway[i]) : kLeave;
            else
                v = u ? step(*u) : kLeave;
            if (v == kStop)
                return;
            if (v == kLeave)
                removeAt(i);
            else
                ++i;
        }
    };

    switch (objective) {
    case kMine:
        visit([this](Unit& u, Headway& h) {
            // The resource the player is short of, unless the miner cannot take it.
            const auto wanted = [this](const Unit& m) {
                const Player* p = ai->getPlayer();
                int kind = 0;
                if (p->getCarb() < 1.5f * p->getHydro())
                    kind = 1;
                else if (p->getHydro() < 1.5f * p->getCarb())
                    kind = 2;
                if (m.getStats().cmine <= 0)
                    kind = 2;
                if (m.getStats().hmine <= 0)
                    kind = 1;
                return kind;
            };
            // The mine its harvest names, which the harvest may change by
            // itself when its own runs dry. Only where the miner stands
            // tells whether it got there: the walk in front of the harvest
            // gives up on its own, and the unit's channel still names the
            // harvest then from its last tick.
            if (const Unit* mine = harvestTarget(u)) {
                h.mine = mine->getUUID();
                if (distance(u, mine->getPos()) <= u.getRadius() + mine->getRadius() + AMine::kReach) {
                    h.givenUp.fill(0);
                } else if (std::find(h.givenUp.begin(), h.givenUp.end(), h.mine) != h.givenUp.end()) {
                    // The harvest turned to a mine the miner gave up on:
                    // another one, or, with all given up on, all again.
                    if (!sendToMine(u, wanted(u), h))
                        h.givenUp.fill(0);
                }
            }
            if (u.getOrderSize() == 0 && !u.isUnderAttack() && u.getStats().speed > 0) {
                // Idle away from the mine it was sent to, which is still
                // there: it gave up on the way.
                const Unit* last = h.mine ? theWorld->getUnit(h.mine) : nullptr;
                if (last && distance(u, last->getPos()) > u.getRadius() + last->getRadius() + AMine::kReach + 1) {
                    std::rotate(h.givenUp.rbegin(), h.givenUp.rbegin() + 1, h.givenUp.rend());
                    h.givenUp[0] = h.mine;
                }
                h.mine = 0;
                // With every mine around given up on it tries them all again.
                if (!sendToMine(u, wanted(u), h) && h.givenUp[0] != 0)
                    h.givenUp.fill(0);
                return kKeep;
            }
            if (u.isUnderAttack()) {
                u.clearOrders(true);
                ai->addDefender(&u);
                return kLeave;
            }
            return kKeep;
        });
        break;

    case kGather: {
        // A target player that is gone leaves the wave gathering on the way
        // to nobody: it turns to another and gathers on the way there.
        if (turnFromGone())
            rally(homePoint);
        // A wave fills with the units it holds that can fight, those mended
        // while it waits as well: counted only as they join, a wave that took
        // its broken home to be mended would hold its size in fighters and
        // wait on for one more to join.
        if (!wasFull && fighters() >= waveSize)
            wasFull = true;
        // One that lost its guns mends itself where it can.
        visit([this](Unit& u) {
            if (u.getOrderSize() == 0 && !canFight(u) && mendSelf(u))
                return kKeep;
            if (u.getOrderSize() == 0 && distance(u, targetPoint) > 16)
                attackMoveTo(u, targetPoint, targetIsPlace);
            return kKeep;
        });
        if (wasFull)
            askToGo();
        break;
    }

    case kDefend:
        visit([this](Unit& u) {
            if (u.getOrderSize() != 0)
                return kKeep;
            if (Sector* s = theWorld->getSector(sectorIndex(u.getPos())))
                s->testAttack(&u, 2, true);
            if (u.getOrderSize() != 0)
                return kKeep;
            // One that came home for want of any way to the enemy stays
            // until a way opens, looked for now and then: handed back at
            // once, it would form a wave that sets out, finds no way and
            // sends it home again, a wave every other tick for good.
            if (isCutOff(u.getUUID()) && (ai->time % AI::kHelperPeriod != 0 || !wayToEnemy(u, ai->getPlayer())))
                return kKeep;
            ai->reassignUnit(&u);
            return kLeave;
        });
        break;

    case kAssist:
        visit([this](Unit& u) {
            // One that can no longer drive or repair is let go, so that the
            // assistants counted are those that help.
            if (!AI::canAssist(u))
                return kLeave;
            if (u.getOrderSize() != 0) {
                const Order* last = u.getOrders().back();
                if (last->getType() == int(OrderType::Channel)) {
                    const auto* order = static_cast<const ChannelOrder*>(last);
                    if (order->getAble() && order->getAble()->getType() == ARepair::kType &&
                        !theWorld->getUnit(order->getTarget()))
                        u.clearOrders(true);
                }
                return kKeep;
            }
            const int id = ai->getUnitInNeed();
            if (id == 0)
                return kKeep;
            const Unit* needy = theWorld->getUnit(id);
            if (!needy || !needy->getPrint() ||
                needy->getStats().hp >= static_cast<float>(needy->getPrint()->getMaxHP()) - 1) {
                ai->removeNeed(id);
            } else if (u.getPrint() && AI::canReach(u, *needy)) {
                // One it has no way to stays in need for another.
                if (Ability* repair = u.getPrint()->findAbility(ARepair::kType, 1, false))
                    u.addNextOrder(new ChannelOrder(repair, id, glm::vec3(0.0f)));
            }
            return kKeep;
        });
        break;

    case kAnswerAttack:
        // A full wave asks to set out while it answers too: one called out
        // again and again would otherwise never leave.
        if (wasFull && askToGo())
            break;
        visit([this](Unit& u) {
            if (u.getOrderSize() != 0 || !(u.getStats().speed > 0))
                return kKeep;
            if (distance(u, targetPoint) < 10) {
                gatherAgain(targetPoint);
                return kStop;
            }
            if (attackMoveTo(u, targetPoint, false))
                return kKeep;
            // The attacker is out of reach (across water, say): the wave
            // gathers again instead of answering for ever.
            gatherAgain(u.getPos());
            return kStop;
        });
        break;

    case kAttackNearest:
    case kAttackWeakest:
    case kAttackFirst:
    case kAttackBase:
    case kAttackStrongest: {
        // On the way to the staging point its units go there; once every
        // one that can fight has arrived, or the first have waited long
        // enough, the attack goes on.
        if (stagePoint != glm::vec3(0.0f)) {
            // Against several enemies the way there crosses the places where
            // the others' waves fight one another (the middle of the world,
            // which every way crosses): attack-moving, the wave is drawn into
            // each of those fights and worn down before it reaches its
            // target. It moves on plainly and fights once it has regrouped.
            bool gathered = true;
            visit([this, &gathered](Unit& u) {
                // Only those that can fight and take the wave's way are
                // waited for: not a tank in a wave of fliers, nor one with
                // no way there.
                if (!canFight(u) || (canFly && !u.canFly()) || distance(u, stagePoint) <= 20)
                    return kKeep;
                if (u.getOrderSize() == 0 && !attackMoveTo(u, stagePoint, true, againstSeveral))
                    return kKeep;
                gathered = false;
                return kKeep;
            });
            if (!gathered && ai->time - stagedAt < kStageTicks)
                break;
            stagePoint = glm::vec3(0.0f);
        }
        // A wave worn down below a quarter of the strength it set out with
        // goes home to the wave gathering there: its last few would only
        // feed the enemy one at a time, and together with the next they
        // count. (Against its size instead, one sent short, as a player
        // that can build no more sends what it has, would come straight
        // back, and set out again, for ever.)
        if (wornDown() && ai->newestWave() && !ai->newestWave()->wasSent()) {
            visit([this](Unit& u) {
                u.clearOrders(true);
                ai->addAssualt(&u);
                return kLeave;
            });
            break;
        }
        // A target player that is gone leaves the wave on its way to where
        // its last unit died: it turns to another at once, its units with
        // it, instead of walking there first.
        if (turnFromGone()) {
            targetPoint = glm::vec3(0.0f);
            stagePoint = glm::vec3(0.0f);
            for (int id : units)
                if (Unit* u = theWorld->getUnit(id))
                    u->clearOrders(true);
        }
        if (targetPoint == glm::vec3(0.0f))
            targetPoint = findTarget(glm::vec3(0.0f));
        targetIsPlace = objective == kAttackWeakest || objective == kAttackStrongest;
        // Against several enemies, a wave sent for one player fights that
        // one: the others' waves come for it too (the weakest draws them
        // all), and fighting each other at its base they leave it standing.
        // Those that attack the nearest enemy, whoever it is, do not.
        const bool focus = againstSeveral && objective != kAttackNearest;
        const bool freeForAll = ai->freeForAll();
        visit([this, focus, freeForAll](Unit& u) {
            if (focus && keepToTarget(u))
                return kKeep;
            if (u.getOrderSize() != 0)
                return kKeep;
            // One that lost its guns or its drive mends itself where it
            // can; one that cannot, and can still drive, goes home to the
            // wave gathering there, where menders find it.
            if (!canFight(u)) {
                if (mendSelf(u) || !(u.getStats().speed > 0))
                    return kKeep;
                ai->addAssualt(&u);
                return kLeave;
            }
            // In a game of more than two one idle over or under where its
            // target was has come as near as its way leads: waves aimed at
            // a point in a pit from its rim, 17 blocks off, for 8,000 ticks.
            if (distance(u, targetPoint) < 16 || (!targetIsPlace && freeForAll && overTarget(u, targetPoint)))
                retarget(u);
            if (attackMoveTo(u, targetPoint, targetIsPlace, focus))
                return kKeep;
            // With no way to the wave's target (a base down a shaft that
            // nothing climbs out of, nor flies into), the nearest enemy it
            // can reach.
            const glm::vec3 nearest = theWorld->findAITarget(u.getPos(), kAttackNearest, playerTarget, ai->getPlayer());
            if (nearest != glm::vec3(0.0f) && attackMoveTo(u, nearest, false))
                return kKeep;
            // One with no way to the target (a tank on another island)
            // defends home instead of holding the wave for ever.
            ai->addDefender(&u, true);
            return kLeave;
        });
        break;
    }

    default:
        break;
    }
}

bool Captain::keepToTarget(Unit& u)
{
    if (!canFight(u) || !u.getPrint())
        return false;
    // A fight with another player's unit is left (one taken up while the
    // unit stood idle for a moment, or one it was in when the wave set out).
    for (const Order* o : u.getOrders())
        if (o->getType() == int(OrderType::Channel)) {
            const auto* channel = static_cast<const ChannelOrder*>(o);
            const Unit* foe = channel->getAble() && channel->getAble()->getType() == AAttack::kType
                                  ? theWorld->getUnit(channel->getTarget()) : nullptr;
            if (foe && foe->getFaction() != playerTarget && foe->getFaction() != 0 &&
                !ai->getPlayer()->isAlly(foe->getFaction()))
                u.clearOrders(true);
            break;
        }
    // One on its way looks about now and then, by its place in the wave
    // (ids are no measure: a game played again in the same process numbers
    // its units on from the last); one idle at once.
    const auto at = std::find(units.begin(), units.end(), u.getUUID());
    const size_t index = static_cast<size_t>(at - units.begin());
    if (u.getOrderSize() != 0) {
        const Order* front = u.peekFrontOrder();
        if (front->getType() != int(OrderType::Move) || (index + static_cast<size_t>(ai->time)) % kLookAbout != 0)
            return false;
    }
    // The nearest unit of the target player within reach, which it attacks;
    // not one it let go of lately (out of its guns' reach from anywhere it
    // gets to).
    const Headway* h = at != units.end() ? &headway[index] : nullptr;
    Unit* nearest = nullptr;
    float best = kEngage * kEngage;
    for (const auto& [id, v] : theWorld->getUnits()) {
        if (v->getFaction() != playerTarget || (h && id == h->shunned && ai->time - h->shunnedAt < kShunTicks))
            continue;
        const glm::vec3 d = v->getPos() - u.getPos();
        const float dd = glm::dot(d, d);
        if (dd < best) {
            best = dd;
            nearest = v;
        }
    }
    Ability* attack = nearest ? u.getPrint()->findAbility(AAttack::kType, 1, false) : nullptr;
    if (!attack)
        return false;
    u.clearOrders(true);
    u.addOrder(new ChannelOrder(attack, nearest->getUUID(), glm::vec3(0.0f)));
    return true;
}

void Captain::retarget(const Unit& u)
{
    // A wave sent for the weakest place, where it found only units driving
    // through, has found them gone. Sent on to more units on the move (lone
    // menders on their rounds, broken units driving home), it would follow
    // one after another across the world and find each gone in turn, while
    // the base they come from stands and builds anew: it turns on that base
    // instead.
    const bool weakest = objective == kAttackWeakest;
    const Sector* there = weakest ? theWorld->getSector(sectorIndex(targetPoint)) : nullptr;
    const bool missed = there && chasesPassers && there->getAIWeight(playerTarget) == 0.0f;
    targetPoint = findTarget(u.getPos());
    if (!weakest)
        return;
    chasesPassers = onlyPassing(theWorld->getSector(sectorIndex(targetPoint)), playerTarget);
    if (missed && chasesPassers) {
        objective = kAttackBase;
        targetIsPlace = false;
        targetPoint = findTarget(u.getPos());
    }
}

void Captain::gatherAgain(glm::vec3 where)
{
    objective = kGather;
    // A wave that answers only near home goes back to its rally point;
    // one that answers anywhere gathers where it answered.
    if (answerReach > 0) {
        targetPoint = rallyPoint;
        targetIsPlace = true;
    } else {
        targetPoint = where;
    }
}

bool Captain::dropHopelessChase(Unit& u, Headway& h)
{
    // The attack's order: a chase puts its move before it.
    const ChannelOrder* order = nullptr;
    for (const Order* o : u.getOrders())
        if (o->getType() == int(OrderType::Channel)) {
            order = static_cast<const ChannelOrder*>(o);
            break;
        }
    if (!order || !order->getAble() || order->getAble()->getType() != AAttack::kType) {
        h.target = 0;
        return false;
    }
    const Unit* target = theWorld->getUnit(order->getTarget());
    if (!target) {
        h.target = 0;
        return false;
    }
    const float hp = target->getStats().hp;
    const float apart = glm::length(target->getPos() - u.getPos());
    // Out of its guns' reach the unit chases: its chase's moves stand before
    // the attack. Only coming nearer counts then: the target's wounds are
    // others' work (a tank under a ledge, chasing a base that fliers shoot
    // at above it, would hold on for good).
    const bool chasing = u.peekFrontOrder() != order;
    bool drop = order->getTarget() == h.shunned && ai->time - h.shunnedAt < kShunTicks;
    if (!drop) {
        const bool headway = chasing ? apart < h.nearest - kHeadway : hp < h.targetHP;
        if (h.target != order->getTarget() || headway) {
            h.target = order->getTarget();
            h.hurtAt = ai->time;
            h.nearest = apart;
        }
        h.targetHP = hp;
        drop = ai->time - h.hurtAt >= kChaseTicks;
    }
    if (!drop)
        return false;
    if (h.shunned != order->getTarget()) {
        h.shunned = order->getTarget();
        h.shunnedAt = ai->time;
    }
    h.target = 0;
    u.clearOrders(true);
    return true;
}

bool Captain::unstick(Unit& u, size_t index)
{
    Headway& h = headway[index];
    if (dropHopelessChase(u, h))
        return true;
    // Only one that drives somewhere can be stuck: not one that waits at
    // the rally point or works (shoots, mends) where it stands. A move that
    // makes no headway gives up after a while and the group orders it
    // again: one on its way has no orders for a moment now and then.
    const bool staging = stagePoint != glm::vec3(0.0f);
    const bool waits = (objective == kGather || objective == kAnswerAttack || staging) &&
                       distance(u, staging ? stagePoint : targetPoint) <= 16;
    const bool onItsWay = u.getOrderSize() != 0 || !waits;
    const bool driving = onItsWay && !u.getChannel();
    // A slow unit (a damaged one driving on what is left of its drive) is
    // held to the headway it can make: half of its reach in that time.
    const float reach = u.getNumBlocks() > 0 ? u.getStats().speed / float(u.getNumBlocks()) * float(kStuckTicks) : 0.0f;
    const float headwayNeeded = std::min(kHeadway, 0.5f * reach);
    if (!driving || glm::length(u.getPos() - h.pos) > headwayNeeded) {
        h.pos = u.getPos();
        h.since = ai->time;
        return false;
    }
    if (ai->time - h.since < kStuckTicks)
        return false;
    // Aside on both horizontal axes, a flier upward too (over the rim it
    // hangs under), inside the world; then the group sends it on again. A
    // flier climbs no higher than a detour above where it was going: the
    // rim lies between it and there, and one stuck again and again would
    // otherwise end at the world's ceiling. A walker is sent only where
    // ground lies under it all the way: aside off a ledge it would fall to
    // where no way leads back. With no such place among kDetourTries, its
    // orders are dropped and the group sends it on afresh.
    const PathMap* map = theWorld->getPathMap();
    const float height = u.getPrint() ? u.getPrint()->getHeight() : 0.0f;
    glm::vec3 top = 16.0f * glm::vec3(map->getWidth(), map->getHeight(), map->getDepth()) -
                    glm::vec3(1.0f, height + 1.0f, 1.0f);
    float rise = 0.0f;
    if (u.canFly()) {
        float goal = u.getPos().y;
        for (const Order* o : u.getOrders())
            if (o->getType() == int(OrderType::Move) || o->getType() == int(OrderType::AttackMove))
                goal = static_cast<const MoveOrder*>(o)->getDest().y;
        rise = std::clamp(goal + float(kDetour) - u.getPos().y, 0.0f, float(kDetour));
    }
    u.clearOrders(true);
    h.pos = u.getPos();
    h.since = ai->time;
    for (int i = 0; i < (u.canFly() ? 1 : kDetourTries); ++i) {
        const int dx = randomInt() % (2 * kDetour + 1) - kDetour;
        const int dz = randomInt() % (2 * kDetour + 1) - kDetour;
        const glm::vec3 to = glm::clamp(u.getPos() + glm::vec3(dx, rise, dz), glm::vec3(1.0f), top);
        if (u.canFly() || groundAllTheWay(u.getPos(), to, height)) {
            u.addOrder(new MoveOrder(to, u.getRadius()));
            break;
        }
    }
    return true;
}

bool Captain::groundAllTheWay(glm::vec3 from, glm::vec3 to, float height)
{
    // A block's breadth a step, at the height the walker stands at.
    const glm::vec3 way(to.x - from.x, 0.0f, to.z - from.z);
    const int steps = static_cast<int>(std::ceil(glm::length(way)));
    const float depth = World::restDepth(height);
    for (int i = 1; i <= steps; ++i)
        if (!theWorld->hasGroundBelow(from + way * (float(i) / float(steps)), depth))
            return false;
    return true;
}

bool Captain::askToGo()
{
    waveTime += 1;
    int n = 0, t = 0;
    ai->getNextWaveCounts(n, t, this);
    const std::array<float, kWaveGoVariables.size()> vars = {
        static_cast<float>(waveTime), static_cast<float>(n), static_cast<float>(t)};
    publishVars(*ai->equates, kWaveGoVariables, vars);
    if (!(ai->equates->eval("wave_go") > 0))
        return false;
    setOut();
    return true;
}

bool Captain::turnFromGone()
{
    const Player* target = theWorld->getPlayer(playerTarget);
    if (!target || target->units > 0)
        return false;
    const int gone = playerTarget;
    findPlayerTarget();
    return playerTarget != gone;
}

void Captain::setOut()
{
    objective = nextObj;
    sent = true;
    wasFull = true;
    setOutWith = fighters();
    ai->wavesSetOut += 1;
    planStage();
}

void Captain::planStage()
{
    stagePoint = glm::vec3(0.0f);
    const glm::vec3 target = theWorld->findAITarget(targetPoint, objective, playerTarget, ai->getPlayer());
    if (target == glm::vec3(0.0f))
        return;
    PathMap* paths = theWorld->getPathMap();
    const glm::ivec3 from = sectorIndex(targetPoint);
    const glm::ivec3 to = sectorIndex(target);
    // The route lists the rally point's cell first and the target's last.
    const std::vector<glm::ivec3>& route = canFly ? paths->getAirPath(to, from) : paths->getGroundPath(to, from);
    if (static_cast<int>(route.size()) <= kStageRoute)
        return;
    stagePoint = sectorCentre(route[route.size() - 1 - kStageShort]);
    stagedAt = ai->time;
    // Its units leave the rally point's reach, where a target is found.
    targetPoint = target;
}

glm::vec3 Captain::findTarget(glm::vec3 from)
{
    glm::vec3 p = theWorld->findAITarget(from, objective, playerTarget, ai->getPlayer());
    if (p == glm::vec3(0.0f)) {
        findPlayerTarget();
        p = theWorld->findAITarget(from, objective, playerTarget, ai->getPlayer());
    }
    return p;
}

void Captain::forceHarvest(int kind)
{
    if (resTimer > 0 || units.empty())
        return;
    const std::array<float, 1> num = {static_cast<float>(units.size())};
    publishVars(*ai->equates, kMinerPickVariables, num);
    // The picks are capped: a huge answer must not spin one tick for ever.
    const int cap = 4 * static_cast<int>(units.size());
    const int picks = std::min(cap, answerToInt(ai->equates->eval("fminenum") + 1.0f));
    for (int i = 0; i < picks; ++i) {
        const int pick = randomInt() % static_cast<int>(units.size());
        Unit* u = theWorld->getUnit(units[static_cast<size_t>(pick)]);
        if (!u || !isChannelling(*u, AMine::kType))
            continue;
        // With no mine of the kind in its reach the miner goes on with what
        // it harvests: stopped, it would stand idle until its group gave it
        // the same work again, only to be stopped again next tick.
        Headway& h = headway[static_cast<size_t>(pick)];
        Unit* mine = findMine(*u, kind, h.givenUp);
        if (!mine || !u->getPrint())
            continue;
        u->clearOrders(true);
        if (Ability* harvest = u->getPrint()->findAbility(AMine::kType, 1, false)) {
            u->addOrder(new ChannelOrder(harvest, mine->getUUID(), glm::vec3(0.0f)));
            resTimer = 200;
            h.mine = mine->getUUID();
        }
    }
}

bool Captain::sendToMine(Unit& u, int kind, Headway& h)
{
    Unit* mine = findMine(u, kind, h.givenUp);
    if (!mine)
        mine = findMine(u, 0, h.givenUp);
    Ability* harvest = mine && u.getPrint() ? u.getPrint()->findAbility(AMine::kType, 1, false) : nullptr;
    if (!harvest)
        return false;
    u.clearOrders(true);
    u.addOrder(new ChannelOrder(harvest, mine->getUUID(), glm::vec3(0.0f)));
    h.mine = mine->getUUID();
    return true;
}

Unit* Captain::findMine(const Unit& u, int kind, std::span<const int> skip)
{
    // The nearest, then those given up on left out.
    std::array<Unit*, 2 * kMineChoices> near{};
    int found = theWorld->findClosestMines(u.getPos(), kind, near);
    found = static_cast<int>(std::remove_if(near.begin(), near.begin() + found, [&](const Unit* m) {
                                 return std::find(skip.begin(), skip.end(), m->getUUID()) != skip.end();
                             }) - near.begin());
    found = std::min(found, kMineChoices);
    PathMap* paths = theWorld->getPathMap();
    const glm::ivec3 from = sectorIndex(u.getPos());
    if (found == 0 || !paths || !paths->get(from))
        return found > 0 ? near[0] : nullptr;
    Unit* best = nullptr;
    float bestWay = 0;
    for (int i = 0; i < found; ++i) {
        Unit* mine = near[static_cast<size_t>(i)];
        const glm::ivec3 to = sectorIndex(mine->getPos());
        const float straight = glm::length(mine->getPos() - u.getPos());
        float way = straight;
        // One within a sector's breadth is harvested from wherever the
        // miner gets nearest to it, across a ledge or a wall as well.
        if (to != from && straight > kNearMine) {
            const std::vector<glm::ivec3>& route = u.canFly() ? paths->getAirPath(from, to) : paths->getGroundPath(from, to);
            if (route.empty())
                continue;
            // A route of no more steps than the sectors lie apart is the
            // straight line's; a longer one is a detour of a sector a step.
            const glm::ivec3 apart = glm::abs(to - from);
            const int steps = static_cast<int>(route.size()) - 1;
            if (steps > apart.x + apart.y + apart.z)
                way = std::max(straight, 16.0f * static_cast<float>(steps));
        }
        // The nearest, with a straight way there: the straight line decides.
        if (i == 0 && way == straight)
            return mine;
        if (!best || way < bestWay) {
            best = mine;
            bestWay = way;
        }
    }
    return best;
}

void Captain::findPlayerTarget()
{
    int best = playerTarget;
    float bestWeight = NAN;
    for (int x = 1; x < theWorld->playerCount(); ++x) {
        const Player* p = theWorld->getPlayer(x);
        const PlayerStats& s = p->stats;
        const std::array<float, kPlayerVariables.size()> vars = {
            s.ldps, s.hdps, s.hp, s.lhp, s.hhp, s.brate, s.crate, s.hrate};
        publishVars(*ai->equates, kPlayerVariables, vars);
        const float weight = ai->getPlayer()->isAlly(x) || p->units <= 0 ? 0.0f : ai->equates->eval("player_weight");
        // The lowest index among equals; not-a-number never wins.
        if (!std::isnan(weight) && (std::isnan(bestWeight) || weight > bestWeight)) {
            best = x;
            bestWeight = weight;
        }
    }
    playerTarget = best;
}

bool Captain::severalEnemies() const
{
    return ai->severalEnemies();
}

bool Captain::canFight(const Unit& u)
{
    return u.getStats().speed > 0 && u.getStats().ldps > 0;
}

int Captain::fighters() const
{
    return static_cast<int>(std::count_if(units.begin(), units.end(), [](int id) {
        const Unit* u = theWorld ? theWorld->getUnit(id) : nullptr;
        return u && canFight(*u);
    }));
}

bool Captain::wornDown() const
{
    return 4 * fighters() < setOutWith;
}

bool Captain::answers(glm::vec3 point) const
{
    return !(answerReach > 0) || nearHome(point, answerReach);
}

bool Captain::nearHome(glm::vec3 point, float reach) const
{
    return glm::length(point - rallyPoint) <= reach || glm::length(point - homePoint) <= reach;
}

void Captain::orderDefence(glm::vec3 point)
{
    const glm::vec3 foe = theWorld->findAITarget(point, kAttackNearest, playerTarget, ai->getPlayer());
    // A walking wave answers no attack from a place it could not walk back
    // to its rally point from (a pit, a cellar entered by a drop): it would
    // gather there after, and every unit that joined it would walk down
    // after it, for good.
    if (waveSize > 0 && !canFly && foe != glm::vec3(0.0f) && !wayBack(foe))
        return;
    for (int id : units)
        if (Unit* u = theWorld->getUnit(id))
            u->clearOrders(true);
    targetPoint = foe;
    targetIsPlace = false;
    objective = kAnswerAttack;
}

bool Captain::wayBack(glm::vec3 from)
{
    const glm::ivec3 a = sectorIndex(from);
    const glm::ivec3 b = sectorIndex(rallyPoint);
    // Attacks come again and again from the same places: the last answer
    // is kept.
    if (a != wayBackFrom || b != wayBackTo) {
        PathMap* paths = theWorld->getPathMap();
        wayBackFrom = a;
        wayBackTo = b;
        wayBackFound = !paths->get(a) || !paths->getGroundPath(a, b).empty();
    }
    return wayBackFound;
}
