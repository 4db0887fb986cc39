// A unit's way from its construction to its role: the hooks, the roles, waves, help and target micro.
#include "ai/AI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <vector>

#include "ai/AnswerInt.h"
#include "ai/Captain.h"
#include "ai/Equate.h"
#include "ai/PathMap.h"
#include "ai/Publish.h"
#include "ai/TuningNames.h"
#include "engine/Random.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/GridIndex.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

// The entry of the unit in `underCons`, or its end.
std::vector<AI::UnderConstruction>::iterator findUnderCons(std::vector<AI::UnderConstruction>& list, int id)
{
    auto it = list.begin();
    while (it != list.end() && it->id != id)
        ++it;
    return it;
}

// The first entry of a multimap under the key (the oldest one), or its end.
template <class Map>
typename Map::iterator oldest(Map& map, int key)
{
    auto it = map.lower_bound(key);
    return it != map.end() && it->first == key ? it : map.end();
}

// Whether the unit has an upgrade order anywhere in its queue.
bool upgradeQueued(const Unit& u)
{
    for (const Order* o : u.getOrders())
        if (o->getType() == int(OrderType::Channel)) {
            Ability* a = static_cast<const ChannelOrder*>(o)->getAble();
            if (a && a->getType() == AUpgrade::kType)
                return true;
        }
    return false;
}

// Queues the unit's upgrade into `wanted` unless one is queued already;
// false when its design has no such upgrade.
bool queueUpgrade(Unit& u, const BluePrint* wanted)
{
    BluePrint* design = u.getPrint();
    if (!design)
        return false;
    for (Ability* a : design->getAbles())
        if (a->getType() == AUpgrade::kType && static_cast<AUpgrade*>(a)->getPrint() == wanted) {
            if (!upgradeQueued(u))
                u.addOrder(new ChannelOrder(a, getAbilityIndex(design, a), glm::vec3(0.0f)));
            return true;
        }
    return false;
}

// Whether any channel order in the unit's queue passes `test`.
template <typename Test>
bool hasChannelOrder(const Unit& u, Test test)
{
    for (const Order* o : u.getOrders())
        if (o->getType() == int(OrderType::Channel)) {
            const auto* c = static_cast<const ChannelOrder*>(o);
            if (c->getAble() && test(*c))
                return true;
        }
    return false;
}

// Whether the unit has a repair order on the target anywhere in its queue.
bool repairs(const Unit& u, int target)
{
    return hasChannelOrder(u, [target](const ChannelOrder& c) {
        return c.getTarget() == target && c.getAble()->getType() == ARepair::kType;
    });
}

} // namespace

void AI::manageConstruction()
{
    for (size_t i = 0; i < underCons.size();) {
        const UnderConstruction c = underCons[i];
        Unit* u = theWorld->getUnit(c.id);
        if (!u) {
            // Gone before it was finished: its reserve is released once.
            const UnitMetaData& m = race[static_cast<size_t>(c.type)];
            exCarb = static_cast<int64_t>(static_cast<float>(exCarb) - m.cCost);
            exHydro = static_cast<int64_t>(static_cast<float>(exHydro) - m.hCost);
            if (time - c.begun < kQuickLoss)
                siteLost(c);
            underCons.erase(underCons.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A finished unit waiting for its upgrade that took up a fight of its
        // own is needed as it is: it takes its role now. One whose order was
        // lost (a fight took its queue) is ordered again.
        if (c.upgrading) {
            if (Ability* channel = u->getChannel(); channel && channel->getType() == AAttack::kType) {
                takeRoleNow(*u);
                continue;
            }
            if (auto pending = oldest(upgradeQueue, c.type); pending != upgradeQueue.end())
                queueUpgrade(*u, race[static_cast<size_t>(pending->second)].print);
            ++i;
            continue;
        }
        // A site whose own constructor works builds itself; one without (a
        // fresh site, a scout just upgraded into a tank) needs a helper.
        // One that took up a fight of its own (its gun works before the
        // rest of it stands) leaves it unless it is shot at: half built, it
        // chases the enemy and never finishes, nor does a helper catch it.
        Ability* channel = u->getChannel();
        const bool chasing = channel && channel->getType() == AAttack::kType && !u->isUnderAttack();
        if (u->getStats().repairRate > 0) {
            // One on its way into a base's reach builds itself once there.
            if ((chasing || (!channel && !repairs(*u, c.id))) && u->getPrint())
                if (Ability* repair = u->getPrint()->findAbility(ARepair::kType, 1, false)) {
                    if (channel)
                        u->clearOrders(true);
                    u->addOrder(new ChannelOrder(repair, c.id, glm::vec3(0.0f)));
                }
            // Building itself at its own slow rate, a site under fire barely
            // grows: one that has stood long is given a helper as well.
            if (time - c.begun >= kSlowSite && time % kHelperPeriod == 0)
                sendHelper(*u, &underCons[i]);
        } else {
            if (chasing)
                u->clearOrders(true);
            needsHelp.insert(c.id);
            if (time % kHelperPeriod == 0)
                sendHelper(*u, &underCons[i]);
        }
        ++i;
    }
}

namespace {

// Whether the unit has a build or repair order anywhere in its queue.
bool tends(const Unit& u)
{
    return hasChannelOrder(u, [](const ChannelOrder& c) {
        return c.getAble()->getType() == ARepair::kType || c.getAble()->getType() == ABuild::kType;
    });
}

bool isSite(const std::vector<AI::UnderConstruction>& sites, int id)
{
    return std::any_of(sites.begin(), sites.end(), [id](const AI::UnderConstruction& s) { return s.id == id; });
}

// Whether the unit has a repair order on a unit of `sites` anywhere in its queue.
bool tendsSite(const Unit& u, const std::vector<AI::UnderConstruction>& sites)
{
    return hasChannelOrder(u, [&sites](const ChannelOrder& c) {
        return c.getAble()->getType() == ARepair::kType && isSite(sites, c.getTarget());
    });
}

// Whether the unit has work queued that a site must wait behind: a build,
// or the repair of another site.
bool holdsSiteWork(const Unit& u, const std::vector<AI::UnderConstruction>& sites, int site)
{
    return hasChannelOrder(u, [&sites, site](const ChannelOrder& c) {
        return c.getAble()->getType() == ABuild::kType ||
               (c.getAble()->getType() == ARepair::kType && c.getTarget() != site && isSite(sites, c.getTarget()));
    });
}

// Whether the unit's present order is a channel on the target: at work on
// it, not on its way there nor busy first with something else.
bool atWorkOn(const Unit& u, int target)
{
    const Order* front = u.peekFrontOrder();
    return front && front->getType() == int(OrderType::Channel) &&
           static_cast<const ChannelOrder*>(front)->getTarget() == target;
}

// How far a helper's repair reaches: both radii and four blocks between.
float repairReach(const Unit& helper, const Unit& target)
{
    return helper.getRadius() + target.getRadius() + 4;
}

// Whether a site without a working constructor is busy only with channels
// (building itself, which does nothing without a constructor, or the fights
// its gun takes up while it stands idle) rather than on its way somewhere.
bool idleSite(const Unit& u)
{
    if (u.getStats().repairRate > 0)
        return false;
    for (const Order* o : u.getOrders())
        if (o->getType() != int(OrderType::Channel))
            return false;
    return true;
}

// Whether a site stands where it is: one with a working constructor only
// builds itself; one without is an idle site.
bool standingSite(const Unit& u)
{
    if (!(u.getStats().repairRate > 0))
        return idleSite(u);
    for (const Order* o : u.getOrders())
        if (o->getType() != int(OrderType::Channel) || static_cast<const ChannelOrder*>(o)->getTarget() != u.getUUID())
            return false;
    return true;
}

} // namespace

bool AI::canReach(const Unit& helper, const Unit& target)
{
    const glm::ivec3 from = sectorIndex(helper.getPos());
    const glm::ivec3 to = sectorIndex(target.getPos());
    if (from == to)
        return true;
    PathMap* paths = theWorld->getPathMap();
    if (!paths)
        return true;
    return !(helper.canFly() ? paths->getAirPath(from, to) : paths->getGroundPath(from, to)).empty();
}

Unit* AI::nearestFixedRepairer(const Unit& u, bool idleOnly, float& dist) const
{
    Unit* best = nullptr;
    for (const Builder& b : builders) {
        Unit* h = theWorld->getUnit(b.id);
        if (!h || h == &u || !h->getPrint() || !canStill(*h, Skill::Repair) || canStill(*h, Skill::Move))
            continue;
        if (idleOnly && (h->getOrderSize() != 0 || h->getChannel()))
            continue;
        const float d = glm::length(h->getPos() - u.getPos());
        if (!best || d < dist) {
            best = h;
            dist = d;
        }
    }
    return best;
}

Unit* AI::idleFixedInReach(const Unit& site) const
{
    float dist = 0;
    Unit* h = nearestFixedRepairer(site, true, dist);
    return h && dist <= repairReach(*h, site) ? h : nullptr;
}

void AI::sendHelper(Unit& site, UnderConstruction* entry)
{
    // Among the assistants and the builders that can still repair and are
    // idle: the nearest that can drive, else a fixed one within its reach.
    // None when a helper is already on it. A site pushed out of the reach
    // of its base goes back to it instead.
    if (backToBase(site, entry))
        return;
    Unit* best = nullptr;
    float bestDist = 0;
    const auto givenUp = [&](int id) { return entry && entry->gaveUp == id; };
    const auto consider = [&](int id) {
        Unit* h = theWorld->getUnit(id);
        if (!h || h == &site || !canStill(*h, Skill::Repair) || !h->getPrint() || givenUp(id))
            return true;
        const bool drives = canStill(*h, Skill::Move);
        if (repairs(*h, site.getUUID())) {
            // One on its way that has no way there (a mender under the
            // ledge the site stands on), or that has not come in a long
            // while (stuck on the way), would be on its way for ever: the
            // site looks for another.
            const bool arrived = glm::length(h->getPos() - site.getPos()) <= h->getRadius() + site.getRadius() + 8;
            if (entry && entry->helper != id) {
                entry->helper = id;
                entry->helperSent = time;
            }
            const bool late = entry && !arrived && time - entry->helperSent > kHelperPatience;
            if (!drives) {
                // A fixed builder that has not come to the site in a long
                // while is busy with work that need not end (mending itself
                // under fire, draining a pile): unless that is a build or
                // another site, it drops the work and takes the site now.
                if (entry && time - entry->helperSent > kHelperPatience && !atWorkOn(*h, site.getUUID()) &&
                    !holdsSiteWork(*h, underCons, site.getUUID()))
                    if (Ability* repair = h->getPrint()->findAbility(ARepair::kType, 1, false)) {
                        h->clearOrders(true);
                        h->addOrder(new ChannelOrder(repair, site.getUUID(), glm::vec3(0.0f)));
                        entry->helperSent = time;
                    }
                return false;
            }
            if (canReach(*h, site) && !late)
                return false;
            h->clearOrders(true);
            if (entry)
                entry->gaveUp = id;
            return true;
        }
        if (h->getOrderSize() != 0)
            return true;
        const float dist = glm::length(h->getPos() - site.getPos());
        const bool reaches = drives ? canReach(*h, site) : dist <= repairReach(*h, site);
        if (reaches && (!best || dist < bestDist)) {
            best = h;
            bestDist = dist;
        }
        return true;
    };
    for (int id : assistant->getUnits())
        if (!consider(id)) {
            lendFixedBuilder(site, entry);
            return;
        }
    for (const Builder& b : builders)
        if (!consider(b.id)) {
            lendFixedBuilder(site, entry);
            return;
        }
    // With none idle, one busy with work that can wait leaves it: an
    // assistant mending a finished unit (a wave's tank far away can wait,
    // while a site at home holds its reserve and often the builder the next
    // build needs), or a builder that drives and is busy with something other
    // than building or repairing (a start unit mining, say). The one that
    // comes soonest goes: a slow mender across the world would leave the site
    // waiting while a builder next to it mines.
    bool interrupt = false;
    float bestTime = 0;
    const auto offer = [&](Unit* h) {
        const float eta = glm::length(h->getPos() - site.getPos()) / std::max(h->getStats().speed, 0.01f);
        if (!interrupt || eta < bestTime) {
            best = h;
            bestTime = eta;
            interrupt = true;
        }
    };
    if (!best) {
        for (int id : assistant->getUnits()) {
            Unit* h = theWorld->getUnit(id);
            if (!h || h == &site || !h->getPrint() || !canAssist(*h) || tendsSite(*h, underCons) || givenUp(id) ||
                !canReach(*h, site))
                continue;
            offer(h);
        }
        for (const Builder& b : builders) {
            Unit* h = theWorld->getUnit(b.id);
            if (!h || h == &site || !h->getPrint() || !canStill(*h, Skill::Repair) || !canStill(*h, Skill::Move))
                continue;
            if (Ability* channel = h->getChannel())
                if (channel->getType() == ABuild::kType || channel->getType() == ARepair::kType)
                    continue;
            if (tends(*h) || givenUp(b.id) || !canReach(*h, site))
                continue;  // on its way to another site: taking it would leave that one
            offer(h);
        }
    }
    if (best) {
        if (Ability* repair = best->getPrint()->findAbility(ARepair::kType, 1, false)) {
            if (interrupt)
                best->clearOrders(true);
            best->addOrder(new ChannelOrder(repair, site.getUUID(), glm::vec3(0.0f)));
            if (entry) {
                entry->helper = best->getUUID();
                entry->helperSent = time;
            }
        }
        return;
    }
    // No one can come: the nearest fixed builder that can repair takes the
    // site after its present work when the site stands within its reach;
    // otherwise a site that can drive goes to it.
    float fixedDist = 0;
    Unit* fixed = nearestFixedRepairer(site, false, fixedDist);
    if (!fixed)
        return;
    const float reach = repairReach(*fixed, site);
    if (fixedDist <= reach) {
        // It waits behind builds and other sites only: mending itself under
        // fire or draining a pile would keep the site waiting for ever.
        if (Ability* repair = fixed->getPrint()->findAbility(ARepair::kType, 1, false)) {
            if (!holdsSiteWork(*fixed, underCons, site.getUUID()))
                fixed->clearOrders(true);
            fixed->addOrder(new ChannelOrder(repair, site.getUUID(), glm::vec3(0.0f)));
            if (entry) {
                entry->helper = fixed->getUUID();
                entry->helperSent = time;
            }
        }
    } else if (canStill(site, Skill::Move) && (site.getOrderSize() == 0 || idleSite(site))) {
        // Without its constructor (a scout just upgraded into a tank) it
        // drops its channels: building itself does nothing, and a fight
        // its gun takes up from where it stands keeps it waiting there.
        driveToBase(site, *fixed);
    }
}

bool AI::backToBase(Unit& site, UnderConstruction* entry)
{
    // Units shoving past at home (a fight, a wave gathering, a builder
    // passing) push a site aside. Out of the reach of the fixed builder
    // that took it, it would wait for a helper from across the world, or
    // build itself at its own slow rate, while that builder and the ones
    // beside it stand idle a few paces away. In a game of more than two:
    // there the world is large, the menders far, and the bases crowded with
    // the waves of several players.
    if (!entry || entry->helper == 0 || !freeForAll() || !canStill(site, Skill::Move) || !standingSite(site))
        return false;
    const Unit* base = theWorld->getUnit(entry->helper);
    if (!base || base == &site || !base->getPrint() || canStill(*base, Skill::Move) || !canStill(*base, Skill::Repair))
        return false;
    const float dist = glm::length(base->getPos() - site.getPos());
    const float reach = repairReach(*base, site);
    if (dist <= reach || dist > reach + kPushedAside || !canReach(site, *base))
        return false;
    driveToBase(site, *base);
    entry->helperSent = time;
    return true;
}

void AI::driveToBase(Unit& site, const Unit& base)
{
    site.clearOrders(true);
    site.addOrder(new ProxMoveOrder(base.getUUID(), repairReach(base, site) - 1));
    site.pathInFront(base.getPos());
}

void AI::lendFixedBuilder(Unit& site, const UnderConstruction* entry)
{
    // The helper on its way may be a slow mender from across the world, or
    // one stuck short of the site; a mobile builder builds at a quarter of
    // a base's rate. A base beside the site costs no trip and, left idle,
    // often only waits for the resources the site holds.
    if (!entry || time - entry->begun < kSlowSite)
        return;
    // Only while no helper works on it, or while it is shot at: one at
    // work within reach is left to it unless the fire eats its work.
    const auto working = [&](int id) {
        const Unit* h = theWorld->getUnit(id);
        return h && h != &site && atWorkOn(*h, site.getUUID()) &&
               glm::length(h->getPos() - site.getPos()) <= repairReach(*h, site);
    };
    if (!site.isUnderAttack()) {
        for (int id : assistant->getUnits())
            if (working(id))
                return;
        for (const Builder& b : builders)
            if (working(b.id))
                return;
    }
    if (Unit* base = idleFixedInReach(site))
        if (Ability* repair = base->getPrint()->findAbility(ARepair::kType, 1, false))
            base->addOrder(new ChannelOrder(repair, site.getUUID(), glm::vec3(0.0f)));
}

void AI::mendBuilders()
{
    for (const Builder& b : builders) {
        Unit* u = theWorld->getUnit(b.id);
        if (!u || !u->getPrint() || u->getOrderSize() != 0 || u->getChannel() ||
            !(u->getStats().hp < static_cast<float>(u->getPrint()->getMaxHP()) - 1))
            continue;
        if (canStill(*u, Skill::Repair)) {
            if (Ability* repair = u->getPrint()->findAbility(ARepair::kType, 1, false))
                u->addOrder(new ChannelOrder(repair, b.id, glm::vec3(0.0f)));
        } else {
            needsHelp.insert(b.id);
            sendHelper(*u);
        }
    }
}

bool AI::minerReaches(int kind) const
{
    PathMap* paths = theWorld->getPathMap();
    for (int id : miner->getUnits()) {
        const Unit* u = theWorld->getUnit(id);
        if (!u || !canStill(*u, Skill::Move))
            continue;
        const UnitStats& s = u->getStats();
        if (!((kind != 2 && s.cmine > 0) || (kind != 1 && s.hmine > 0)))
            continue;
        if (!paths)
            return true;
        paths->flood(sectorIndex(u->getPos()), u->canFly());
        for (const auto& [mineId, m] : theWorld->getUnits()) {
            if (m->getFaction() != 0 || !paths->reached(sectorIndex(m->getPos())))
                continue;
            const Module* mod = m->findMod(0);
            const int type = mod ? mod->getType() : -1;
            if ((kind != 2 && type == int(ModKind::CDepot)) || (kind != 1 && type == int(ModKind::HDepot)))
                return true;
        }
    }
    return false;
}

bool AI::stalled() const
{
    // Building: a builder with a working constructor and the archive of
    // something it builds, or a builder under construction.
    const auto canBuildSome = [this](const Unit& u, int type) {
        for (int product : race[static_cast<size_t>(type)].canBuild)
            if (canStill(u, Skill::Build, race[static_cast<size_t>(product)].print))
                return true;
        return false;
    };
    bool builds = false;
    for (const Builder& b : builders)
        if (const Unit* u = theWorld->getUnit(b.id); u && canBuildSome(*u, b.type))
            builds = true;
    for (const UnderConstruction& c : underCons)
        if (theWorld->getUnit(c.id) && !race[static_cast<size_t>(c.type)].canBuild.empty())
            builds = true;
    if (!builds)
        return !minerReaches(0);
    if (buildQueue.empty())
        return false;
    // Short of a resource for what it waits to build, with no miner that
    // can get to a mine of it.
    const UnitMetaData& head = race[static_cast<size_t>(buildQueue.front().type)];
    const Player* player = getPlayer();
    const bool carbonShort = head.cCost + 5 > player->getCarb() - static_cast<float>(exCarb);
    const bool hydrogenShort = head.hCost + 5 > player->getHydro() - static_cast<float>(exHydro);
    return (carbonShort && !minerReaches(1)) || (hydrogenShort && !minerReaches(2));
}

void AI::allOut()
{
    // Only what can get to the enemy goes. Where the waves must fly (an
    // enemy on another island) one that cannot fly would find no way
    // there, come home to defend, be handed back to its work, and be sent
    // again at the next look, forming a wave each time that sets out with
    // it alone: it stays at its work instead.
    const bool mustFly = attackersMustFly();
    const auto goes = [mustFly](const Unit& u) { return Captain::canFight(u) && (u.canFly() || !mustFly); };
    // A site that can fight leaves its construction as it is: its player
    // will never pay for the rest of it.
    for (size_t i = 0; i < underCons.size();) {
        Unit* u = theWorld->getUnit(underCons[i].id);
        if (u && goes(*u)) {
            u->clearOrders(true);
            takeRoleNow(*u);
            continue;
        }
        ++i;
    }
    for (Captain* group : {miner.get(), defender.get()})
        for (size_t i = 0; i < group->getUnits().size();) {
            const int id = group->getUnits()[i];
            Unit* u = theWorld->getUnit(id);
            // One that came home for want of a way there stays too.
            if (!u || !goes(*u) || group->isCutOff(id)) {
                ++i;
                continue;
            }
            group->removeUnit(id);
            u->clearOrders(true);
            addAssualt(u);
        }
    for (const auto& wave : assault)
        if (!wave->wasSent() && wave->fighters() > 0)
            wave->setOut();
}

bool AI::backsWaveOut()
{
    // The wait keeps a player from throwing all it has at a passing
    // shortage. Once a wave of it is out there, what it gathers at home
    // since would only stand idle there while that wave fights alone: a
    // lone flier wearing an enemy base down, and the next two waiting at
    // the rally point for a wave of ten they can never fill.
    const auto out = [](const std::unique_ptr<Captain>& w) { return w->wasSent() && w->fighters() > 0; };
    const auto home = [](const std::unique_ptr<Captain>& w) { return !w->wasSent() && w->fighters() > 0; };
    return std::any_of(assault.begin(), assault.end(), out) && std::any_of(assault.begin(), assault.end(), home) &&
           attackersMustFly();
}

void AI::siteLost(const UnderConstruction& c)
{
    if (unwelcome.size() >= kMaxUnwelcome)
        unwelcome.erase(unwelcome.begin());
    unwelcome.push_back({c.place, time + kUnwelcomeTicks});
    // A fixed builder cannot go elsewhere: it builds on another side.
    for (const Builder& b : builders) {
        Unit* u = theWorld->getUnit(b.id);
        if (!u || canStill(*u, Skill::Move) || glm::length(u->getBuildLoc() - c.place) > kUnwelcomeRadius)
            continue;
        // A quarter turn, and more while the new build point has no ground
        // under it: at the rim of the world or of an island the site would
        // fall out of the world. With no other side on ground (a base in a
        // corner of the world beside a hole) it keeps building where it did,
        // on ground: a site there may be shot again, one over the hole falls
        // out of the world for certain. None with ground at all: the first
        // quarter.
        const auto grounded = [u](glm::vec3 offset) {
            const glm::vec3 p = u->getPos() + offset;
            return theWorld->hasGroundBelow(glm::vec3(p.x, u->getPos().y, p.z), INFINITY);
        };
        const glm::vec3 off = u->getBuildOffset();
        glm::vec3 pick(-off.z, off.y, off.x), turned = pick;
        for (int quarter = 1; quarter <= 4; ++quarter) {
            if (grounded(turned)) {
                pick = turned;
                break;
            }
            turned = glm::vec3(-turned.z, turned.y, turned.x);
        }
        u->setBuildOffset(pick);
    }
}

bool AI::isUnwelcome(glm::ivec3 sector) const
{
    for (const Unwelcome& w : unwelcome)
        if (w.until > time && sectorIndex(w.place) == sector)
            return true;
    return false;
}

void AI::pruneLists()
{
    std::erase_if(unwelcome, [this](const Unwelcome& w) { return w.until <= time; });

    // Ids of units that are gone.
    for (auto it = needsHelp.begin(); it != needsHelp.end();)
        it = theWorld->getUnit(*it) ? std::next(it) : needsHelp.erase(it);

    // Build orders no builder holds any more: a builder that died, or whose
    // order was dropped, never begins the unit its entry waits for.
    for (auto it = buildData.begin(); it != buildData.end();) {
        const int type = it->first;
        const BluePrint* print = race[static_cast<size_t>(type)].print;
        int held = 0;
        for (const Builder& b : builders)
            if (const Unit* u = theWorld->getUnit(b.id))
                for (const Order* o : u->getOrders())
                    if (o->getType() == int(OrderType::Channel)) {
                        Ability* a = static_cast<const ChannelOrder*>(o)->getAble();
                        held += a && a->getType() == ABuild::kType && static_cast<const ABuild*>(a)->getPrint() == print;
                    }
        auto end = buildData.upper_bound(type);
        // The oldest go first: a newer entry belongs to a newer order.
        for (auto n = static_cast<int>(std::distance(it, end)); n > held; --n)
            it = buildData.erase(it);
        it = end;
    }

    // Upgrades waiting for a type no one plans, orders or builds.
    for (auto it = upgradeQueue.begin(); it != upgradeQueue.end();) {
        const int type = it->first;
        int coming = static_cast<int>(buildData.count(type));
        for (const BuildOrder& o : buildQueue)
            coming += o.type == type;
        for (const UnderConstruction& c : underCons)
            coming += c.type == type;
        auto end = upgradeQueue.upper_bound(type);
        for (auto n = static_cast<int>(std::distance(it, end)); n > coming; --n)
            it = upgradeQueue.erase(it);
        it = end;
    }
}

void AI::addUnit(Unit* u)
{
    const int index = findData(u->getPrint());
    // An unplanned unit keeps its own type, so that the reserve released
    // for it is its own cost; its role comes from its statistics.
    BuildOrder order{index, kByStats};
    if (auto it = oldest(buildData, index); it != buildData.end()) {
        order = it->second;
        buildData.erase(it);
    } else {
        std::cout << "obtained unbuilt unit?" << std::endl;
    }
    underCons.push_back({u->getUUID(), order.type, order.purpose, time, u->getPos()});
    if (const BluePrint* print = u->getPrint()) {
        exCarb += print->getCarbCost();
        exHydro += print->getHydroCost();
    }
    if (equates->eval("assist_build") > 0)
        needsHelp.insert(u->getUUID());
}

void AI::finishUnit(Unit* u)
{
    auto it = findUnderCons(underCons, u->getUUID());
    if (it == underCons.end())
        return;
    const UnderConstruction c = *it;
    auto pending = oldest(upgradeQueue, c.type);
    if (pending == upgradeQueue.end()) {
        if (const BluePrint* print = u->getPrint()) {
            exCarb = std::max<int64_t>(0, exCarb - print->getCarbCost());
            exHydro = std::max<int64_t>(0, exHydro - print->getHydroCost());
        }
        underCons.erase(it);
        assignUnit(u, c.purpose);
        return;
    }
    // An upgrade of this type is pending: the unit turns into the wanted
    // type first and stays under construction meanwhile.
    if (queueUpgrade(*u, race[static_cast<size_t>(pending->second)].print)) {
        it->upgrading = true;
        needsHelp.insert(u->getUUID());
    }
}

void AI::takeRoleNow(Unit& u)
{
    auto it = findUnderCons(underCons, u.getUUID());
    if (it == underCons.end())
        return;
    const UnderConstruction c = *it;
    if (auto pending = oldest(upgradeQueue, c.type); pending != upgradeQueue.end())
        upgradeQueue.erase(pending);
    if (const BluePrint* print = u.getPrint()) {
        exCarb = std::max<int64_t>(0, exCarb - print->getCarbCost());
        exHydro = std::max<int64_t>(0, exHydro - print->getHydroCost());
    }
    underCons.erase(it);
    assignUnit(&u, c.purpose);
}

void AI::upgradeUnit(Unit* u)
{
    auto it = findUnderCons(underCons, u->getUUID());
    if (it == underCons.end())
        return;
    auto pending = oldest(upgradeQueue, it->type);
    if (pending == upgradeQueue.end())
        return;
    // The site is now the larger design: its reserve grows with it, so that
    // what is released when it finishes or is lost is what was reserved.
    const int from = it->type;
    it->type = findData(u->getPrint());
    it->upgrading = false;
    exCarb += static_cast<int64_t>(race[static_cast<size_t>(it->type)].cCost - race[static_cast<size_t>(from)].cCost);
    exHydro += static_cast<int64_t>(race[static_cast<size_t>(it->type)].hCost - race[static_cast<size_t>(from)].hCost);
    upgradeQueue.erase(pending);
}

void AI::unitAttacked(Unit* u)
{
    const int id = u->getUUID();
    needsHelp.insert(id);
    // A stalled player under attack is not left alone: its clock starts again.
    if (stalledSince >= 0)
        stalledSince = time;
    // A finished unit waiting for its upgrade that comes under fire takes
    // the role it was built for now, as it is: a player beaten at home
    // while its attackers wait to grow sends them out before it falls.
    if (auto it = findUnderCons(underCons, id); it != underCons.end() && it->upgrading) {
        u->clearOrders(true);
        takeRoleNow(*u);
    }
    bool onItsWay = false;
    for (const auto& wave : assault)
        if (wave->hasUnit(id)) {
            // A flier that lost its guns far from home is coming back to be
            // mended: it calls no one out to where it was broken. A flying
            // wave called there goes straight to the enemy's guns, gathers
            // on their doorstep and is worn down a unit or two at a time.
            if (wave->getObjective() != Captain::kGather ||
                (wave->needFly() && !Captain::canFight(*u) && !wave->nearHome(u->getPos())))
                onItsWay = true;
        }
    // A gathering wave with an answer reach answers only what is near it.
    if (!onItsWay)
        for (const auto& wave : assault)
            if (wave->getObjective() == Captain::kGather && wave->answers(u->getPos()))
                wave->orderDefence(u->getPos());
    if (Ability* channel = u->getChannel(); channel && channel->getType() == AAttack::kType)
        focusPoint = sectorIndex(u->getPos());
}

void AI::assignUnit(Unit* u, int purpose)
{
    const int id = u->getUUID();
    switch (purpose) {
    case kMiner: miner->addUnit(id); break;
    case kAttacker: addAssualt(u); break;
    case kAssistant: assistant->addUnit(id); break;
    case kBuilder:
        if (u->getStats().speed > 0 && equates->eval("build_assist") > 0)
            assistant->addUnit(id);
        break;
    case kByStats: reassignUnit(u); break;
    default: break;  // a static defence acts on its own
    }
    const int index = findData(u->getPrint());
    const UnitMetaData& m = race[static_cast<size_t>(index)];
    if (m.canBuild.empty())
        return;
    builders.push_back({id, index});
    std::cout << "builder added " << id << " " << index << std::endl;
    if (m.stats.speed > 0 || !u->getPrint())
        return;
    // A static builder places its products toward the middle of its sector;
    // standing exactly on the centre, toward +x.
    const glm::vec3 centre = sectorCentre(sectorIndex(u->getPos()));
    glm::vec3 toward = centre - u->getPos();
    toward.y = 0;
    const float length = glm::length(toward);
    toward = length > 0 ? toward / length : glm::vec3(1, 0, 0);
    glm::vec3 offset = toward * (u->getPrint()->getFlatRadius() + 2);
    offset.y = -1.5f * u->getPrint()->getHeight();
    u->setBuildOffset(offset);
}

void AI::reassignUnit(Unit* u)
{
    const UnitStats& s = race[static_cast<size_t>(findData(u->getPrint()))].stats;
    if (s.cmine != 0 && s.hmine != 0)
        miner->addUnit(u->getUUID());
    else if (s.speed != 0 && s.ldps != 0)
        addAssualt(u);
    else if (s.speed != 0 && s.repairRate != 0)
        assistant->addUnit(u->getUUID());
}

void AI::addDefender(Unit* u, bool cutOff)
{
    defender->addUnit(u->getUUID(), cutOff);
}

void AI::addAssualt(Unit* u)
{
    const Captain* newest = newestWave();
    if (!newest || newest->wasFilled()) {
        // Equal scores go to the first in this order; a score that is not a
        // number never wins.
        static constexpr std::array<std::pair<const char*, int>, 5> kObjectives = {{
            {"abase", Captain::kAttackBase},
            {"aclose", Captain::kAttackNearest},
            {"afirst", Captain::kAttackFirst},
            {"astrong", Captain::kAttackStrongest},
            {"aweak", Captain::kAttackWeakest},
        }};
        int objective = kObjectives[0].second;
        float best = NAN;
        for (const auto& [query, code] : kObjectives) {
            const float score = equates->eval(query);
            if (!std::isnan(score) && (std::isnan(best) || score > best)) {
                best = score;
                objective = code;
            }
        }
        // A size below 1 counts as 1.
        const int size = std::max(1, answerToInt(equates->eval("wave_size")));
        // A player whose builders are all gone gathers its wave on the way
        // from where the unit that starts it stands: the world's corner,
        // which nothing may reach, would keep its units roaming for good,
        // out of the others' reach too.
        assault.push_front(std::make_unique<Captain>(this, objective, size, waveHome(u->getPos())));
        wavesSent += 1;
    }
    newestWave()->addUnit(u->getUUID());
}

glm::vec3 AI::waveHome(glm::vec3 none) const
{
    glm::vec3 home = none;
    for (const Builder& b : builders) {
        if (const Unit* h = theWorld->getUnit(b.id))
            home = h->getPos();
        if (!(race[static_cast<size_t>(b.type)].stats.speed > 0))
            break;
    }
    return home;
}

int AI::getUnitInNeed()
{
    if (needsHelp.empty())
        return 0;
    auto it = needsHelp.begin();
    std::advance(it, randomInt() % static_cast<int>(needsHelp.size()));
    return *it;
}

void AI::getNextWaveCounts(int& n, int& t, const Captain* asking) const
{
    const Captain* newest = newestWave();
    if (!newest) {
        n = 0;
        t = 0;
    } else if (newest == asking) {
        n = 0;
        t = 1;
    } else {
        n = newest->size();
        t = newest->getWaveSize();
    }
}

int AI::findTarget() const
{
    const Player* me = getPlayer();
    for (int i = 1; i < theWorld->playerCount(); ++i) {
        const Player* p = theWorld->getPlayer(i);
        if (!me->isAlly(i) && p->units > 0)
            return i;
    }
    return 1;
}

namespace {

// Sorts (id, value) pairs by id. Each id is given once: after the sector
// ticks every unit is listed in one sector.
template <class T>
void sortById(std::vector<std::pair<int, T>>& pairs)
{
    std::sort(pairs.begin(), pairs.end(),
              [](const std::pair<int, T>& a, const std::pair<int, T>& b) { return a.first < b.first; });
}

template <class T>
const T* findById(const std::vector<std::pair<int, T>>& pairs, int id)
{
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), id,
                                     [](const std::pair<int, T>& p, int key) { return p.first < key; });
    return it != pairs.end() && it->first == id ? &it->second : nullptr;
}

} // namespace

void AI::doMicro()
{
    // Bits of the action flags.
    constexpr int kRepaired = 1, kAttacked = 2, kRepairing = 4, kAttacking = 8;
    std::vector<int>& ids = micro.ids;
    ids.clear();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                if (const Sector* s = theWorld->getSector(focusPoint + glm::ivec3(dx, dy, dz)))
                    s->getUnits(ids);

    auto& flags = micro.flags;
    auto& attacking = micro.attacking;   // by ascending attacker id once sorted
    flags.clear();
    attacking.clear();
    for (int id : ids) {
        const Unit* u = theWorld->getUnit(id);
        if (!u || !u->getChannel())
            continue;
        const Order* front = u->peekFrontOrder();
        if (!front || front->getType() != int(OrderType::Channel))
            continue;
        const int target = static_cast<const ChannelOrder*>(front)->getTarget();
        const int type = u->getChannel()->getType();
        if (type == AAttack::kType && u->getStats().ldps > 0) {
            flags.emplace_back(target, kAttacked);
            flags.emplace_back(id, kAttacking);
            attacking.emplace_back(id, target);
        } else if (type == ARepair::kType) {
            flags.emplace_back(target, kRepaired);
            flags.emplace_back(id, kRepairing);
        }
    }
    // One entry per id with its bits together.
    sortById(flags);
    size_t kept = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (kept > 0 && flags[kept - 1].first == flags[i].first)
            flags[kept - 1].second |= flags[i].second;
        else
            flags[kept++] = flags[i];
    }
    flags.resize(kept);
    sortById(attacking);

    auto& weights = micro.weights;
    weights.clear();
    const Player* me = getPlayer();
    for (int id : ids) {
        const Unit* u = theWorld->getUnit(id);
        if (!u || u->getFaction() == 0 || me->isAlly(u->getFaction()))
            continue;
        const UnitStats& s = u->getStats();
        float lightHP = 0, heavyHP = 0;
        int modules = 1;
        if (const BluePrint* print = u->getPrint()) {
            print->getArmor(lightHP, heavyHP);
            modules = print->getNumBlocks();
        }
        const int* bits = findById(flags, id);
        const auto flag = [&](int bit) { return bits && (*bits & bit) ? 1.0f : 0.0f; };
        // In the order of kEnemyUnitVariables.
        const std::array<float, kEnemyUnitVariables.size()> vars = {
            s.cmine, s.hmine, s.ldps, s.hdps, s.speed / static_cast<float>(modules), s.repairRate,
            s.hp, lightHP, heavyHP, static_cast<float>(s.airPower),
            flag(kAttacked), flag(kRepaired), flag(kAttacking), flag(kRepairing),
        };
        publishVars(*equates, kEnemyUnitVariables, vars);
        weights.emplace_back(id, equates->eval("retarget_weight"));
    }
    sortById(weights);

    // The heaviest enemy; the lowest id among equals; not-a-number never wins.
    int best = 0;
    float bestWeight = NAN;
    for (const auto& [id, w] : weights)
        if (!std::isnan(w) && (std::isnan(bestWeight) || w > bestWeight)) {
            best = id;
            bestWeight = w;
        }
    if (best == 0 || !(bestWeight > microThresh))
        return;
    // Against several enemies a fight often holds units of two of them: two
    // waves at the base of a third, or a wave passing another's fight. An
    // attacker turned from the player it fights to the heaviest there turns
    // on the other attacker, and the player both came for is left standing
    // while they wear each other down. Each attacker turns only to the
    // heaviest enemy of its own target's player.
    auto& heaviest = micro.heaviest;
    const bool several = severalEnemies();
    if (several) {
        heaviest.assign(static_cast<size_t>(theWorld->playerCount()), {0, NAN});
        for (const auto& [id, w] : weights) {
            const int f = theWorld->getUnit(id)->getFaction();
            auto& [heavy, weight] = heaviest[static_cast<size_t>(f)];
            if (!std::isnan(w) && (std::isnan(weight) || w > weight)) {
                heavy = id;
                weight = w;
            }
        }
    }
    for (const auto& [attackerId, target] : attacking) {
        Unit* attacker = theWorld->getUnit(attackerId);
        if (!attacker || attacker->getFaction() != faction || !attacker->getPrint())
            continue;
        const float* w = findById(weights, target);
        if (!((w ? *w : 0.0f) < microThresh))
            continue;
        int to = best;
        if (const Unit* t = several ? theWorld->getUnit(target) : nullptr; t && t->getFaction() > 0) {
            const auto& [heavy, weight] = heaviest[static_cast<size_t>(t->getFaction())];
            if (heavy == 0 || !(weight > microThresh))
                continue;
            to = heavy;
        }
        // An attacker without an attack ability of its own is left alone.
        if (Ability* attack = attacker->getPrint()->findAbility(AAttack::kType, 1, false))
            attacker->addFrontOrder(new ChannelOrder(attack, to, glm::vec3(0.0f)));
    }
}

namespace {

// The players hostile to `me`; with `withUnits` only those that still have units.
int hostilePlayers(const Player& me, bool withUnits)
{
    int enemies = 0;
    for (int x = 1; x < theWorld->playerCount(); ++x)
        enemies += !me.isAlly(x) && (!withUnits || theWorld->getPlayer(x)->units > 0);
    return enemies;
}

} // namespace

bool AI::severalEnemies() const
{
    return hostilePlayers(*getPlayer(), true) > 1;
}

bool AI::freeForAll() const
{
    return hostilePlayers(*getPlayer(), false) > 1;
}
