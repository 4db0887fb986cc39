// Dead units leaving the world, the victory rules and the death queue.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "engine/Sound.h"
#include "net/Packet.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

const char* World::getDeathSound()
{
    return randomInt() % 2 == 1 ? "Death2" : "Death";
}

void World::removeUnit(int uid)
{
    Unit* u = getUnit(uid);
    if (!u)
        return;
    if (takesRecords()) {
        // A client keeps the unit registered until the host announces its removal.
        selected.remove(u);
    } else {
        testVictory(u);
        // Read after the test: a player it has just defeated handed the unit to the neutral faction.
        if (Player* owner = getPlayer(u->getFaction()))
            owner->unitDied();
        testGameOver();
        buryUnit(u);
    }
    if (server)
        broadcastPacket(makeIntPacket(13, uid));
}

void World::removeNetUnit(int uid)
{
    if (Unit* u = getUnit(uid))
        buryUnit(u);
}

void World::buryUnit(Unit* u)
{
    const char* sound = getDeathSound();
    if (soundPlayer)
        soundPlayer->play(sound, u->getPos(), 1.0f);
    unitLookup.erase(u->getUUID());
    indexUnit(u->getUUID(), nullptr);
    retireUnit(u);
}

void World::testGameOver()
{
    int alive = 0;
    const std::string* team = nullptr;
    for (size_t x = 1; x < factions.size(); ++x)
        if (factions[x].units > 0) {
            ++alive;
            if (!team && !factions[x].team.empty())
                team = &factions[x].team;
        }
    bool timWin = true;
    for (size_t x = 1; x < factions.size(); ++x)
        if (factions[x].units > 0 && (factions[x].team.empty() || !team || factions[x].team != *team))
            timWin = false;
    // The players are told when the game loop ends (`closeGame`), with what
    // the rest of this frame still adds.
    if ((alive <= 1 && factions.size() > 2) || (timWin && team))
        decide();
}

void World::testVictory(Unit* u)
{
    const auto defeat = [this](size_t x) {
        factions[x].units = 0;
        for (auto& [id, v] : unitLookup)
            if (v->getFaction() == int(x))
                v->setFaction(0);
    };
    if (victoryMode == 2) {
        for (size_t x = 1; x < factions.size(); ++x)
            if (u->getPrint() && u->getPrint() == factions[x].getPrecursor()) {
                defeat(x);
                return;
            }
    } else if (victoryMode == 1) {
        // Mobile or repairing units per faction, the dying one still counted.
        able.assign(factions.size(), 0);
        for (const auto& [id, v] : unitLookup) {
            const UnitStats st = v->getStats();
            const int f = v->getFaction();
            if (f >= 0 && f < int(able.size()) && (st.speed > 0 || st.repairRate > 0))
                ++able[size_t(f)];
        }
        // A player whose first unit is still to be placed is not beaten.
        for (size_t x = 1; x < factions.size(); ++x)
            if (able[x] == 0 && factions[x].hadUnits)
                defeat(x);
    }
}

void World::tickDeathQueue()
{
    if (deathTimer < 1) {
        if (deadUnits.empty())
            return;
        delete deadUnits.front();
        deadUnits.pop_front();
        deathTimer = 5;
    } else {
        --deathTimer;
    }
}

void World::doAOE(glm::vec3 p, int fac, float radius, Damage d)
{
    const glm::ivec3 lo = sectorIndex(p - glm::vec3(radius));
    const glm::vec3 hi = (p + glm::vec3(radius)) / 16.0f;
    if (lo.x == kOffGrid || lo.y == kOffGrid || lo.z == kOffGrid || !std::isfinite(hi.x) || !std::isfinite(hi.y) ||
        !std::isfinite(hi.z))
        return;
    for (int x = std::max(lo.x, 0); float(x) <= hi.x && x < width; ++x)
        for (int y = std::max(lo.y, 0); float(y) <= hi.y && y < height; ++y)
            for (int z = std::max(lo.z, 0); float(z) <= hi.z && z < depth; ++z)
                if (Sector* s = getSector(x, y, z))
                    s->doAOE(p, fac, radius, d);
}
