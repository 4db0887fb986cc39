// The players' summed statistics and the answers the computer players ask of the world.
#include <algorithm>
#include <array>

#include "ai/WorldData.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

void World::updatePlayerStats()
{
    for (size_t x = 1; x < factions.size(); ++x) {
        PlayerStats& s = factions[x].stats;
        s.ldps = s.hdps = s.hp = s.lhp = s.hhp = s.crate = s.hrate = s.brate = 0;
    }
    for (const auto& [id, u] : unitLookup) {
        const int f = u->getFaction();
        if (f <= 0 || f >= int(factions.size()))
            continue;
        PlayerStats& s = factions[size_t(f)].stats;
        const UnitStats st = u->getStats();
        float light = 0, heavy = 0;
        if (const BluePrint* b = u->getPrint())
            b->getArmor(light, heavy);
        s.ldps += st.ldps;
        s.hdps += st.hdps;
        s.hp += st.hp;
        s.lhp += light;
        s.hhp += heavy;
        s.crate += st.cmine;
        s.hrate += st.hmine;
        s.brate += st.repairRate;
    }
}

namespace {

// A player's six figures a computer player weighs, added into (or, from
// zero, copied to) the matching fields of a record.
void addFigures(const PlayerStats& s, float& ldps, float& hdps, float& hp, float& build, float& carbon, float& hydrogen)
{
    ldps += s.ldps;
    hdps += s.hdps;
    hp += s.hp;
    build += s.brate;
    carbon += s.crate;
    hydrogen += s.hrate;
}

}

void World::updateAIData(WorldData& data, int f, int c)
{
    const Player* me = getPlayer(f);
    if (!me)
        return;
    int enemyUnits = 0, allUnits = 0, fallen = 0;
    for (size_t x = 1; x < factions.size(); ++x) {
        const Player& p = factions[x];
        if (!me->isAlly(int(x))) {
            addFigures(p.stats, data.aeldps, data.aehdps, data.aehp, data.aebr, data.aecm, data.aehm);
            enemyUnits += p.units;
            fallen += p.units <= 0;
        }
        allUnits += p.units;
    }
    data.celdps = data.cehdps = data.cehp = data.cebr = data.cecm = data.cehm = 0;
    if (const Player* chosen = getPlayer(c)) {
        addFigures(chosen->stats, data.celdps, data.cehdps, data.cehp, data.cebr, data.cecm, data.cehm);
        data.ceuc = chosen->units;
    }
    data.myldps = data.myhdps = data.myhp = data.mybr = data.mycm = data.myhm = 0;
    addFigures(me->stats, data.myldps, data.myhdps, data.myhp, data.mybr, data.mycm, data.myhm);
    // The neutral faction counts; an enemy that has lost its last unit
    // does not: a tuning file plays against the enemies still in play.
    // Counted, a fallen player kept the last two of four playing on as in
    // a free-for-all (the shipped "standard" answers only attacks near home
    // and aims at the weakest then), and such games ended later, or not at
    // all within their limit.
    data.enemies = int(factions.size()) - me->allyCount() - fallen;
    data.allies = me->allyCount() - 1;
    data.myuc = me->units;
    data.aeuc = enemyUnits;
    data.auc = allUnits;
}

Unit* World::findClosestMine(glm::vec3 p, int f)
{
    std::array<Unit*, 1> nearest{};
    return findClosestMines(p, f, nearest) > 0 ? nearest[0] : nullptr;
}

int World::findClosestMines(glm::vec3 p, int f, std::span<Unit*> out)
{
    // The squared distances of the kept mines, beside them.
    constexpr size_t kMost = 16;
    std::array<float, kMost> dists{};
    const size_t cap = std::min(out.size(), kMost);
    size_t count = 0;
    for (const auto& [id, u] : unitLookup) {
        // A mine emptied this frame is still registered until the world
        // takes it off: dead, it offers nothing of any kind.
        if (u->getFaction() != 0 || !u->isAlive())
            continue;
        const Module* m = u->findMod(0);
        const int kind = m ? m->getType() : -1;
        if ((f == 1 && kind != int(ModKind::CDepot)) || (f == 2 && kind != int(ModKind::HDepot)))
            continue;
        glm::vec3 d = u->getPos() - p;
        d.y *= 2;
        const float dd = glm::dot(d, d);
        if (!(dd < 16000))
            continue;
        // After the equals already kept: those come first in id order.
        size_t at = count;
        while (at > 0 && dd < dists[at - 1])
            --at;
        if (at >= cap)
            continue;
        const size_t last = std::min(count, cap - 1);
        for (size_t i = last; i > at; --i) {
            dists[i] = dists[i - 1];
            out[i] = out[i - 1];
        }
        dists[at] = dd;
        out[at] = u;
        count = std::min(count + 1, cap);
    }
    return static_cast<int>(count);
}

glm::vec3 World::findAITarget(glm::vec3 p, int o, int f, Player* a)
{
    const auto cellCentre = [](int x, int y, int z) { return 16.0f * glm::vec3(x, y, z) + glm::vec3(8.0f); };
    switch (o) {
    case 2: {
        float best = 1000000;
        glm::vec3 result(0.0f);
        for (const auto& [id, u] : unitLookup) {
            const int uf = u->getFaction();
            if (uf == 0 || (a && a->isAlly(uf)))
                continue;
            const glm::vec3 d = u->getPos() - p;
            const float dd = glm::dot(d, d);
            if (dd < best) {
                best = dd;
                result = u->getPos();
            }
        }
        return result;
    }
    case 4:
    case 9: {
        float best = o == 4 ? 100000.0f : 0.0f;
        glm::vec3 result(8.0f);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                for (int z = 0; z < depth; ++z) {
                    const Sector* s = getSector(x, y, z);
                    if (!s)
                        continue;
                    const float w = s->getAIWeight(f);
                    if (o == 4 ? (w != 0 && w < best) : (w > best)) {
                        best = w;
                        result = cellCentre(x, y, z);
                    }
                }
        return result;
    }
    case 8: {
        float best = -100000;
        glm::vec3 result(0.0f);
        for (const auto& [id, u] : unitLookup) {
            if (u->getFaction() != f)
                continue;
            const UnitStats st = u->getStats();
            const float score = st.repairRate - 10 * st.speed;
            if (score > best) {
                best = score;
                result = u->getPos();
            }
        }
        return result;
    }
    default:
        for (const auto& [id, u] : unitLookup)
            if (u->getFaction() == f)
                return u->getPos();
        return glm::vec3(0.0f);
    }
}
