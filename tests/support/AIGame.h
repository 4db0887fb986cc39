#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ai/Captain.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Order.h"
#include "units/Unit.h"
#include "support/Skirmish.h"

/** One whole game between computer players: the world and who plays. */
struct AIGameSpec {
    glm::ivec3 size{12, 6, 12};
    int type = 1;
    uint32_t seed = 2026;
    std::vector<std::string> tunings;  // one tuning file per player, from player 1 on
    uint32_t limit = 100000;           // ticks played at most
    uint32_t trace = 0;                // every so many ticks a line per player on standard error; 0 for none
};

/** What a game came to, per game and per player (player 1 first). */
struct AIGameReport {
    bool ended = false;
    uint32_t ticks = 0;
    int winner = 0;                // the one player left with units; 0 while several are
    int fellOff = 0;               // players' units "A unit fell off the world..."
    int pilesFellOff = 0;          // neutral ones (scrap piles)
    int downedFellOff = 0;         // of the players', fliers that had lost every thruster
    int longestBuild = 0;          // most ticks any unit stayed under construction
    // The same counting only the ticks in which its player had more than
    // kSpare of both resources and a helper, an assistant or builder other
    // than the site with a working constructor: a site that waits while its
    // player could pour resources into it. A site whose every helper is dead
    // (and with them whatever could build another) builds itself at its own
    // rate, which no decision of the computer player can hasten.
    int longestFundedBuild = 0;
    static constexpr float kSpare = 5;
    std::vector<int> wavesFormed;
    std::vector<int> wavesSetOut;
    std::vector<int> built;
    bool scriptsFound = true;
};

// Plays the game headless, one tick a frame, until one player is left or
// the limit is reached. The computer players' chatter on standard output is
// the caller's to silence.
inline AIGameReport playAIGame(const AIGameSpec& spec)
{
    AIGameReport r;
    Skirmish s(spec.size, spec.tunings, spec.seed, spec.type);
    r.scriptsFound = !s.missing;
    const int players = int(spec.tunings.size());
    // Each unit under construction with the tick it was first seen so and
    // the ticks since in which its player had resources to spend.
    struct Site {
        uint32_t since = 0;
        int funded = 0;
    };
    std::map<int, Site> begun;
    std::vector<std::pair<int, bool>> seen;  // id, its player has resources and help
    std::vector<int> helpers;  // of one player: its assistants and builders with a working constructor
    while (!s.world.hasQuit() && r.ticks < spec.limit) {
        s.world.step(1);
        ++r.ticks;
        seen.clear();
        for (int i = 1; i <= players; ++i) {
            const Player& p = *s.world.getPlayer(i);
            const bool rich = p.getCarb() > AIGameReport::kSpare && p.getHydro() > AIGameReport::kSpare;
            const AI* ai = p.ai.get();
            if (!ai)
                continue;
            helpers.clear();
            const auto addHelper = [&](int id) {
                if (const Unit* u = s.world.getUnit(id); u && u->getStats().repairRate > 0)
                    helpers.push_back(id);
            };
            for (int id : ai->assistant->getUnits())
                addHelper(id);
            for (const AI::Builder& b : ai->builders)
                addHelper(b.id);
            for (const AI::UnderConstruction& c : ai->underCons) {
                const bool helped = std::any_of(helpers.begin(), helpers.end(), [&](int id) { return id != c.id; });
                seen.emplace_back(c.id, rich && helped);
            }
        }
        std::sort(seen.begin(), seen.end());
        const auto isSeen = [&](int id) {
            const auto it = std::lower_bound(seen.begin(), seen.end(), std::make_pair(id, false));
            return it != seen.end() && it->first == id;
        };
        for (auto it = begun.begin(); it != begun.end();)
            it = isSeen(it->first) ? std::next(it) : begun.erase(it);
        for (const auto& [id, rich] : seen) {
            Site& site = begun.emplace(id, Site{r.ticks, 0}).first->second;
            site.funded += rich ? 1 : 0;
            r.longestBuild = std::max(r.longestBuild, int(r.ticks - site.since));
            r.longestFundedBuild = std::max(r.longestFundedBuild, site.funded);
        }
        if (spec.trace && r.ticks % spec.trace == 0)
            for (int i = 1; i <= players; ++i) {
                const Player& p = *s.world.getPlayer(i);
                const AI* ai = p.ai.get();
                if (!ai)
                    continue;
                std::fprintf(stderr, "%6u p%d units %3d carb %6.0f hydro %6.0f sites %2zu queue %2zu waves", r.ticks, i, p.units,
                             p.getCarb(), p.getHydro(), ai->underCons.size(), ai->buildQueue.size());
                if (!ai->buildQueue.empty()) {
                    const UnitMetaData& m = ai->race[size_t(ai->buildQueue.front().type)];
                    std::fprintf(stderr, " head %s %.0f/%.0f cd %d ex %lld/%lld", m.print ? m.print->getName().c_str() : "?", m.cCost, m.hCost,
                                 ai->buildCD, (long long)ai->exCarb, (long long)ai->exHydro);
                }
                std::fprintf(stderr, " Q[");
                for (const auto& q : ai->buildQueue)
                    std::fprintf(stderr, "%s:%d ", ai->race[size_t(q.type)].print->getName().c_str(), q.purpose);
                std::fprintf(stderr, "] D[");
                for (const auto& [k, q] : ai->buildData)
                    std::fprintf(stderr, "%s:%d ", ai->race[size_t(q.type)].print->getName().c_str(), q.purpose);
                std::fprintf(stderr, "] U[");
                for (const auto& [k, v] : ai->upgradeQueue)
                    std::fprintf(stderr, "%d>%d ", k, v);
                std::fprintf(stderr, "]");
                for (const auto& w : ai->assault)
                    std::fprintf(stderr, " %d:%d/%d", w->getObjective(), w->size(), w->getWaveSize());
                std::fprintf(stderr, " formed %d miners %d assist %d defend %d", ai->wavesSent, ai->miner->size(), ai->assistant->size(), ai->defender->size());
                for (const AI::UnderConstruction& c : ai->underCons)
                    if (const Unit* u = s.world.getUnit(c.id))
                        std::fprintf(stderr, " [site %s at %.0f,%.0f,%.0f age %d funded %d hp %.0f/%d rep %.2f ch %d]",
                                     u->getPrint() ? u->getPrint()->getName().c_str() : "?", u->getPos().x, u->getPos().y, u->getPos().z,
                                     ai->time - c.begun, begun[c.id].funded, u->getStats().hp, u->getPrint() ? u->getPrint()->getMaxHP() : 0,
                                     u->getStats().repairRate, u->getChannel() ? u->getChannel()->getType() : -1);
                std::fprintf(stderr, "\n");
                // The helpers: assistants and builders, with what they do.
                const auto helper = [&](const char* role, int id) {
                    const Unit* u = s.world.getUnit(id);
                    if (!u)
                        return;
                    const Order* o = u->peekFrontOrder();
                    int target = -1;
                    if (o && o->getType() == int(OrderType::Channel))
                        target = static_cast<const ChannelOrder*>(o)->getTarget();
                    else if (o && o->getType() == int(OrderType::ProxMove))
                        target = static_cast<const ProxMoveOrder*>(o)->getTarget();
                    std::fprintf(stderr, " %s %d %s@%.0f,%.0f,%.0f ch%d o%d>%d n%d rep%.2f s%.2f;", role, id,
                                 u->getPrint() ? u->getPrint()->getName().c_str() : "?", u->getPos().x, u->getPos().y, u->getPos().z,
                                 u->getChannel() ? u->getChannel()->getType() : -1, o ? o->getType() : -1, target, u->getOrderSize(),
                                 u->getStats().repairRate, u->getStats().speed);
                    if (o && o->getType() == int(OrderType::Move)) {
                        const auto* m = static_cast<const MoveOrder*>(o);
                        std::fprintf(stderr, "(to %.0f,%.0f,%.0f within %.1f);", m->getDest().x, m->getDest().y, m->getDest().z, m->getProx());
                    }
                    if (const Unit* t = target > 0 ? s.world.getUnit(target) : nullptr)
                        std::fprintf(stderr, "(%s@%.0f,%.0f,%.0f hp%.0f/%d f%d);", t->getPrint() ? t->getPrint()->getName().c_str() : "?", t->getPos().x,
                                     t->getPos().y, t->getPos().z, t->getStats().hp, t->getPrint() ? t->getPrint()->getMaxHP() : 0, t->getFaction());
                };
                std::fprintf(stderr, "   helpers:");
                for (int id : ai->assistant->getUnits())
                    helper("A", id);
                for (const AI::Builder& b : ai->builders)
                    helper("B", b.id);
                std::fprintf(stderr, " needs %zu\n", ai->needsHelp.size());
                    for (const auto& w : ai->assault) {
                        const glm::vec3 t = w->getTargetPoint();
                        std::fprintf(stderr, "   wave o%d fly%d full%d sent%d t %.0f,%.0f,%.0f:", w->getObjective(), w->needFly(), w->wasFilled(), w->wasSent(), t.x, t.y, t.z);
                        for (int id : w->getUnits())
                            if (const Unit* u = s.world.getUnit(id)) {
                                const Order* o = u->peekFrontOrder();
                                glm::vec3 d(-1);
                                if (o && (o->getType() == int(OrderType::Move) || o->getType() == int(OrderType::AttackMove)))
                                    d = static_cast<const MoveOrder*>(o)->getDest();
                                std::fprintf(stderr, " %d@%.0f,%.0f,%.0f>%d:%.0f,%.0f,%.0f[%s s%.2f l%.1f r%.2f hp%.0f ch%d n%d]", id, u->getPos().x, u->getPos().y, u->getPos().z,
                                             o ? o->getType() : -1, d.x, d.y, d.z, u->getPrint() ? u->getPrint()->getName().c_str() : "?",
                                             u->getStats().speed, u->getStats().ldps, u->getStats().repairRate, u->getStats().hp, u->getChannel() ? u->getChannel()->getType() : -1, u->getOrderSize());
                                if (o && o->getType() == int(OrderType::Channel))
                                    if (const Unit* t = s.world.getUnit(static_cast<const ChannelOrder*>(o)->getTarget()))
                                        std::fprintf(stderr, "{%d f%d %s@%.0f,%.0f,%.0f hp%.0f}", t->getUUID(), t->getFaction(),
                                                     t->getPrint() ? t->getPrint()->getName().c_str() : "?", t->getPos().x, t->getPos().y, t->getPos().z, t->getStats().hp);
                            }
                        std::fprintf(stderr, "\n");
                    }
            }
    }
    if (spec.trace)
        for (const auto& [id, u] : s.world.getUnits())
            if (u->getFaction() != 0)
                std::fprintf(stderr, "end p%d id %d target %d %s at %.0f %.0f %.0f hp %.0f orders %d fly %d rep %.2f ldps %.1f speed %.2f ch %d\n",
                             u->getFaction(), u->getUUID(),
                             u->peekFrontOrder() && u->peekFrontOrder()->getType() == int(OrderType::Channel)
                                 ? static_cast<const ChannelOrder*>(u->peekFrontOrder())->getTarget() : -1, u->getPrint() ? u->getPrint()->getName().c_str() : "?", u->getPos().x, u->getPos().y,
                             u->getPos().z, u->getStats().hp, u->getOrderSize(), u->canFly() ? 1 : 0, u->getStats().repairRate,
                             u->getStats().ldps, u->getStats().speed, u->getChannel() ? u->getChannel()->getType() : -1);
    if (spec.trace)
        for (int i = 1; i <= players; ++i)
            if (const AI* ai = s.world.getPlayer(i)->ai.get())
                for (const auto& w : ai->assault) {
                    const glm::vec3 t = w->getTargetPoint();
                    std::fprintf(stderr, "end p%d wave %d target %.0f %.0f %.0f units", i, w->getObjective(), t.x, t.y, t.z);
                    for (int id : w->getUnits())
                        if (const Unit* u = s.world.getUnit(id))
                            std::fprintf(stderr, " %s@%.0f,%.0f,%.0f", u->getPrint() ? u->getPrint()->getName().c_str() : "?", u->getPos().x,
                                         u->getPos().y, u->getPos().z);
                    std::fprintf(stderr, "\n");
                }
    r.ended = s.world.hasQuit();
    r.fellOff = s.world.fellOff(false);
    r.pilesFellOff = s.world.fellOff(true);
    r.downedFellOff = s.world.fellOffDowned();
    for (int i = 1; i <= players; ++i) {
        const Player& p = *s.world.getPlayer(i);
        r.built.push_back(p.stats.built);
        r.wavesFormed.push_back(p.ai ? p.ai->wavesSent : 0);
        r.wavesSetOut.push_back(p.ai ? p.ai->wavesSetOut : 0);
        if (p.units > 0)
            r.winner = r.winner == 0 ? i : -1;
    }
    r.winner = std::max(r.winner, 0);
    return r;
}
