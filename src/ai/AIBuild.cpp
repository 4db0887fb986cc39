// The build queue: resources, builders, upgrades, build places and the choice of the next type.
#include "ai/AI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "ai/Captain.h"
#include "ai/Equate.h"
#include "ai/PathMap.h"
#include "ai/Publish.h"
#include "ai/TuningNames.h"
#include "engine/Analytic.h"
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

bool lists(const std::vector<int>& indices, int index)
{
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}

// A builder is free unless it channels a build or a repair with orders queued.
bool isFree(const Unit& u)
{
    Ability* channel = u.getChannel();
    if (!channel || u.getOrderSize() == 0)
        return true;
    const int type = channel->getType();
    return type != ABuild::kType && type != ARepair::kType;
}

// A builder that can build the design now: free, with a switched-on archive
// naming it and a working constructor. One that lost its archive or its
// constructors is passed over (it stays listed: repaired, it builds again).
bool freeToBuild(const Unit& u, const BluePrint* print)
{
    return AI::canStill(u, AI::Skill::Build, print) && isFree(u);
}

// The first build ability of the design whose product is `print`.
Ability* buildAbilityFor(const BluePrint& design, const BluePrint* print)
{
    for (Ability* a : design.getAbles())
        if (a->getType() == ABuild::kType && static_cast<ABuild*>(a)->getPrint() == print)
            return a;
    return nullptr;
}

} // namespace

bool AI::canStill(const Unit& u, Skill what, const BluePrint* print)
{
    const UnitStats& s = u.getStats();
    switch (what) {
    case Skill::Move: return s.speed > 0;
    case Skill::Repair: return s.repairRate > 0;
    case Skill::Build: return s.repairRate > 0 && u.canBuild(print);
    }
    return false;
}

void AI::workOnQueue()
{
    // A builder queued for the build behind it, because none could build
    // that one then (all busy, or none standing yet), is dropped once one
    // can and the builder cannot be paid for: the build it was queued for
    // would wait behind it, with its own builder idle, until the dearer
    // builder is paid for (a base costs most of what a player can hold).
    if (buildQueue.front().purpose == kBuilder && buildQueue.size() > 1) {
        const UnitMetaData& builder = race[static_cast<size_t>(buildQueue.front().type)];
        if (shortOf(builder.cCost, builder.hCost) != kNoneShort && hasFreeBuilder(buildQueue[1].type))
            buildQueue.pop_front();
    }
    const BuildOrder head = buildQueue.front();
    const UnitMetaData& entry = race[static_cast<size_t>(head.type)];
    if (!getResources(entry.cCost, entry.hCost))
        return;
    // The cooldown runs down only in ticks in which resources suffice; it
    // rests at -1 once run out, which reads the same as running on down.
    if (buildCD >= 0) {
        --buildCD;
        return;
    }
    Unit* builder = nullptr;
    if (findBuilder(builder, head.type)) {
        if (!builder)
            return;  // a builder is on its way
        // Forced: a computer player's orders never depend on the host's Shift key.
        builder->clearOrders(true);
        buildUnit(builder, entry.print, head);
        buildQueue.pop_front();
        return;
    }
    const int upgrade = findUpgrade(head.type);
    if (upgrade != 0) {
        upgradeQueue.emplace(upgrade, head.type);
        buildQueue.front() = {upgrade, head.purpose};
    }
}

int AI::shortOf(float carbon, float hydrogen) const
{
    const Player* player = getPlayer();
    const bool carbonShort = carbon + 5 > player->getCarb() - static_cast<float>(exCarb);
    const bool hydrogenShort = hydrogen + 5 > player->getHydro() - static_cast<float>(exHydro);
    return (carbonShort ? kCarbonShort : kNoneShort) | (hydrogenShort ? kHydrogenShort : kNoneShort);
}

bool AI::getResources(float carbon, float hydrogen)
{
    switch (shortOf(carbon, hydrogen)) {
    case kNoneShort: return true;
    case kCarbonShort: miner->forceHarvest(1); return false;
    case kHydrogenShort: miner->forceHarvest(2); return false;
    default: return false;
    }
}

bool AI::hasFreeBuilder(int type) const
{
    const BluePrint* wanted = race[static_cast<size_t>(type)].print;
    for (const Builder& b : builders)
        if (lists(race[static_cast<size_t>(b.type)].canBuild, type))
            if (const Unit* u = theWorld->getUnit(b.id); u && freeToBuild(*u, wanted))
                return true;
    return false;
}

bool AI::findBuilder(Unit*& out, int type)
{
    out = nullptr;
    // Two passes, so the pick allocates nothing: count the free builders
    // (dropping those that are gone), then take the drawn one.
    const BluePrint* wanted = race[static_cast<size_t>(type)].print;
    const auto able = [&](const Unit& u) { return freeToBuild(u, wanted); };
    int free = 0;
    for (size_t i = 0; i < builders.size();) {
        const Builder b = builders[i];
        if (!lists(race[static_cast<size_t>(b.type)].canBuild, type)) {
            ++i;
            continue;
        }
        const Unit* u = theWorld->getUnit(b.id);
        if (!u) {
            builders.erase(builders.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        free += able(*u) ? 1 : 0;
        ++i;
    }
    if (free > 0) {
        int pick = randomInt() % free;
        for (const Builder& b : builders) {
            if (!lists(race[static_cast<size_t>(b.type)].canBuild, type))
                continue;
            Unit* u = theWorld->getUnit(b.id);
            if (able(*u) && pick-- == 0) {
                out = u;
                break;
            }
        }
        return true;
    }
    for (const UnderConstruction& c : underCons)
        if (theWorld->getUnit(c.id) && lists(race[static_cast<size_t>(c.type)].canBuild, type))
            return true;
    return queueBuilderOf(type);
}

bool AI::queueBuilderOf(int type)
{
    // A builder queued behind the unit waiting for it would never be
    // reached: it moves to the front.
    for (auto it = buildQueue.begin(); it != buildQueue.end(); ++it)
        if (lists(race[static_cast<size_t>(it->type)].canBuild, type)) {
            if (it != buildQueue.begin() && it->type != buildQueue.front().type) {
                const BuildOrder builder = *it;
                buildQueue.erase(it);
                buildQueue.push_front(builder);
            }
            return true;
        }
    for (const auto& [from, to] : upgradeQueue)
        if (lists(race[static_cast<size_t>(to)].canBuild, type))
            return true;
    for (size_t x = 1; x < race.size(); ++x)
        if (lists(race[x].canBuild, type)) {
            buildQueue.push_front({static_cast<int>(x), kBuilder});
            return true;
        }
    return false;
}

int AI::findUpgrade(int type)
{
    for (size_t x = 1; x < race.size(); ++x)
        if (lists(race[x].canUpgrade, type))
            return static_cast<int>(x);
    std::cout << "Can't make unit? " << race[static_cast<size_t>(type)].print->getName() << std::endl;
    return 0;
}

void AI::buildUnit(Unit* builder, BluePrint* print, BuildOrder order)
{
    BluePrint* design = builder->getPrint();
    Ability* able = design ? buildAbilityFor(*design, print) : nullptr;
    bool ordered = false;
    if (able) {
        const int index = getAbilityIndex(design, able);
        if (!(builder->getStats().speed > 0)) {
            builder->addOrder(new ChannelOrder(able, index, builder->getBuildLoc()));
            ordered = true;
        } else if (Sector* s = findBuildSector(builder, order)) {
            builder->addOrder(new ChannelOrder(able, index, s->findEmptySpace(print->getRadius())));
            ordered = true;
        }
    }
    if (!ordered)
        std::cout << "couldn't build unit???" << std::endl;
    buildData.emplace(order.type, order);
    buildCD = builder->getStats().speed > 0 ? 200 : 10;
}

Sector* AI::findBuildSector(Unit* builder, BuildOrder order)
{
    Sector* s = theWorld->getSector(sectorIndex(builder->getPos()));
    const float limit = equates->eval(order.purpose == kDefence ? "defend_dence" : "build_dence");
    for (int i = 0; i < 40 && s; ++i) {
        if (static_cast<float>(s->getFreeSpace(faction)) > limit && !isUnwelcome(s->getIndex()))
            break;
        const glm::ivec3 next = theWorld->getPathMap()->findNearBuildSector(s->getIndex());
        Sector* n = theWorld->getSector(next);
        if (n && n->getFloor() > 0)
            s = n;
    }
    return s;
}

void AI::refillQueue()
{
    t1Point << "refill" << std::endl;
    // Tried in this order among equal desires.
    enum Category { kMine, kAttack, kAssist, kDefend };
    std::array<float, 4> desire{};
    desire[kMine] = equates->eval("bmine");
    desire[kDefend] = equates->eval("bdefend");
    desire[kAttack] = equates->eval("battack");
    desire[kAssist] = equates->eval("bassist");
    const float wait = equates->eval("bwait");

    // A desire that is not a number belongs to no category: it is skipped.
    std::array<float, 4> sorted{};
    int count = 0;
    for (float d : desire)
        if (!std::isnan(d))
            sorted[static_cast<size_t>(count++)] = d;
    for (int i = 1; i < count; ++i)  // ascending; four at most
        for (int j = i; j > 0 && sorted[size_t(j - 1)] > sorted[size_t(j)]; --j)
            std::swap(sorted[size_t(j - 1)], sorted[size_t(j)]);
    for (int k = count - 1; k >= 0; --k) {
        const float d = sorted[static_cast<size_t>(k)];
        if (d < wait)
            return;
        int category = 0;
        while (category < 4 && !(desire[static_cast<size_t>(category)] == d))
            ++category;
        if (category == 4)
            continue;
        desire[static_cast<size_t>(category)] = NAN;  // each category is tried once
        int type = 0;
        int purpose = kByStats;
        switch (category) {
        case kMine: type = findMinerType(); purpose = kMiner; break;
        case kAttack: type = findAttackType(); purpose = kAttacker; break;
        case kAssist: type = findAssistType(); purpose = kAssistant; break;
        default: type = findDefendType(); purpose = kDefence; break;
        }
        if (type != 0) {
            std::cout << "planning a " << race[static_cast<size_t>(type)].print->getName() << std::endl;
            buildQueue.push_back({type, purpose});
            return;
        }
    }
}

namespace {

// The candidate with the highest score of the query; the later one among
// equal scores; 0 when there is none. A score that is not a number never wins.
template <typename Candidate>
int chooseType(AI& ai, const char* query, Candidate candidate)
{
    int best = 0;
    float bestScore = 0;
    for (size_t i = 1; i < ai.race.size(); ++i) {
        if (!candidate(ai.race[i]))
            continue;
        ai.updateTypeVars(static_cast<int>(i));
        const float score = ai.equates->eval(query);
        if (std::isnan(score))
            continue;
        if (best == 0 || score >= bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

} // namespace

int AI::findMinerType()
{
    return chooseType(*this, "mineq", [](const UnitMetaData& m) {
        return (m.stats.cmine > 0 || m.stats.hmine > 0) && m.stats.speed > 0;
    });
}

int AI::findAttackType()
{
    const bool fly = attackersMustFly();
    return chooseType(*this, "attackq", [fly](const UnitMetaData& m) {
        return (m.stats.ldps > 0 || m.stats.hdps > 0) && m.stats.speed > 0 && !(fly && m.stats.airPower == 0);
    });
}

bool AI::attackersMustFly()
{
    if (const Captain* wave = newestWave())
        return wave->needFly();
    // Before the first wave, and after the last is spent: a tank built to
    // start one on an island would stand at home for ever, and fill every
    // wave after it.
    const glm::vec3 home = waveHome();
    if (home == glm::vec3(0.0f))
        return false;
    const glm::vec3 base = theWorld->findAITarget(home, Captain::kAttackBase, findTarget(), getPlayer());
    if (base == glm::vec3(0.0f))
        return false;
    PathMap& paths = *theWorld->getPathMap();
    const glm::ivec3 homeCell = sectorIndex(home);
    const glm::ivec3 baseCell = sectorIndex(base);
    if (!paths.getGroundPath(baseCell, homeCell).empty())
        return false;
    // A base on a ledge is in reach of guns in a sector around it: one that
    // a tank can drive to (down from its own ledge, say) will do.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const glm::ivec3 cell = baseCell + glm::ivec3(dx, dy, dz);
                if (paths.get(cell) && !paths.getGroundPath(homeCell, cell).empty())
                    return false;
            }
    return true;
}

int AI::findDefendType()
{
    return chooseType(*this, "defendq", [](const UnitMetaData& m) {
        return (m.stats.ldps > 0 || m.stats.hdps > 0) && m.stats.speed <= 0;
    });
}

int AI::findAssistType()
{
    return chooseType(*this, "assistq", [](const UnitMetaData& m) {
        return m.stats.repairRate > 0 && m.stats.speed > 0;
    });
}

void AI::updateTypeVars(int type)
{
    const UnitMetaData& m = race[static_cast<size_t>(type)];
    const BluePrint& print = *m.print;
    float lightHP = 0, heavyHP = 0;
    print.getArmor(lightHP, heavyHP);
    // In the order of kTypeVariables.
    const std::array<float, kTypeVariables.size()> vars = {
        static_cast<float>(m.tier), m.cCost, m.hCost, m.stats.cmine, m.stats.hmine,
        m.stats.ldps, m.stats.hdps, m.stats.speed / static_cast<float>(print.getNumBlocks()),
        m.stats.repairRate, static_cast<float>(print.getMaxHP()), lightHP, heavyHP,
        static_cast<float>(m.stats.airPower),
    };
    publishVars(*equates, kTypeVariables, vars);
}
