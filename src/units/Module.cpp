/*
 * Gives modules their shared behaviour: names from localised keys, costs scaled by size level, and
 * hit points kept in step with the carbon and hydrogen they hold. Repair pours player resources
 * in, extraction moves them out to the player, and damage spills them into the sector. Each of
 * these recomputes the hit points and reports the change to the unit. `readModuleRecord` reads the
 * kind byte, makes the module with `int2Mod` and lets its `read` take the rest.
 */
#include "units/Module.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/Local.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"

namespace {

// Name keys by kind code; the description key adds "D".
constexpr const char* kNameKeys[kModuleKinds + 1] = {
    "", "MLA", "MMG", "MBA", "MUC", "MCD", "MHD", "MCM", "MHM", "MWB", "MMF",
    "MWL", "MWI", "MWC", "MHA", "MWG", "MWF", "MWM", "MWW", "MBU",
};

}

Module::Module(int x, int y, int z, int s)
    : size(static_cast<uint8_t>(s)), pos(float(x), float(y), float(z))
{
}

Module::~Module() = default;

glm::vec4 Module::getRenderData(Unit*, int)
{
    return glm::vec4(hp / maxHP(), 0.0f, 0.0f, 0.0f);
}

const char* moduleNameKey(int kind)
{
    // Index 0 of the key table is empty so that kind codes index it directly; out-of-range codes
    // never reach the table.
    return kind >= 1 && kind <= kModuleKinds ? kNameKeys[kind] : "";
}

const char* Module::getNameKey() const
{
    return moduleNameKey(getType());
}

std::string Module::getName() const
{
    return getLocalText(getNameKey());
}

std::string Module::getDescript() const
{
    return getLocalText(std::string(getNameKey()) + "D");
}

double Module::levelFactor() const
{
    // Size 1 gives 1 and size 3 gives 4, so a full size-3 module holds 40 carbon and 40 hydrogen.
    return std::ldexp(1.0, int(size) - 1);
}

float Module::maxCarb() const
{
    return float(10.0 * levelFactor());
}

float Module::maxHydro() const
{
    return float(10.0 * levelFactor());
}

void Module::write(ByteWriter& out) const
{
    out.u8(static_cast<uint8_t>(getType()));
    out.u8(size);
    writePayload(out);
}

bool Module::read(ByteReader& in)
{
    // The caller has already taken the kind byte, so the record starts here at the size.
    const uint8_t s = in.u8();
    if (!in.ok())
        return false;
    // The payload is read whatever the size: a refused record is still
    // passed over whole, so the next one starts where it should.
    const bool allowed = sizeAllowed(s);
    if (allowed)
        size = s;
    return readPayload(in) && in.ok() && allowed;
}

bool Module::damage(float light, float heavy, Sector* sector, Unit* unit)
{
    return damage(std::max(light, heavy), sector, unit);
}

float Module::hpFromRes() const
{
    const float full = maxCarb() + maxHydro();
    // The negated test also catches a zero or NaN total, so there is never a division by it.
    if (!(full > 0.0f))
        return 0.0f;
    // With maxHP 5, a full cost of 20 and 10 held, the hit points are 2.5.
    return maxHP() * ((carb + hydro) / full);
}

void Module::fillHP()
{
    hp = maxHP();
    carb = maxCarb();
    hydro = maxHydro();
}

void Module::setRes(float c, float h)
{
    carb = c;
    hydro = h;
    hp = hpFromRes();
}

float Module::repair(float budget, Player& player, Unit* unit)
{
    if (hp == maxHP())
        return budget;
    const float missingC = maxCarb() - carb;
    const float missingH = maxHydro() - hydro;
    // Hit points are short while no resource is missing, so they are restored at no charge.
    if (missingC + missingH == 0.0f) {
        hp = maxHP();
        return budget;
    }
    // A budget of 4 with 3 carbon and 1 hydrogen missing splits into 3 and 1. A budget of 10 gives
    // shares of 7.5 and 2.5, both above what is missing, so each store is filled and charged only
    // the missing amount.
    float shareC = budget * missingC / (missingC + missingH);
    float shareH = budget * missingH / (missingC + missingH);
    if (shareC > player.getCarb())
        shareC = 0;
    if (shareH > player.getHydro())
        shareH = 0;
    if (shareC > missingC) {
        shareC = 0;
        carb = maxCarb();
        player.useResource(missingC, 0);
    }
    if (shareH > missingH) {
        shareH = 0;
        hydro = maxHydro();
        player.useResource(0, missingH);
    }
    carb += shareC;
    hydro += shareH;
    const float newHP = hpFromRes();
    // The unit is told the change before `hp` takes its new value, because the difference needs
    // the old one.
    if (unit)
        unit->repair(newHP - hp);
    hp = newHP;
    player.useResource(shareC, shareH);
    return 0;
}

bool Module::extract(float amount, float& held, bool carbon, Player& player, Unit* unit)
{
    // Holding 3 and asked for 5, the player gets 3 and the store drops to 0.
    const float taken = amount > held ? held : amount;
    held = amount > held ? 0.0f : held - amount;
    if (carbon)
        player.addResource(taken, 0);
    else
        player.addResource(0, taken);
    const float newHP = hpFromRes();
    if (unit)
        unit->damage(hp - newHP);
    hp = newHP;
    return newHP <= 0;
}

bool Module::extractC(float amount, Player& player, Unit* unit)
{
    return extract(amount, carb, true, player, unit);
}

bool Module::extractH(float amount, Player& player, Unit* unit)
{
    return extract(amount, hydro, false, player, unit);
}

bool Module::damage(float amount, Sector* sector, Unit* unit)
{
    // The unit loses no more than the module's remaining hit points.
    if (unit)
        unit->damage(std::min(amount, hp));
    hp -= amount;
    if (hp <= 0) {
        if (sector)
            sector->addRes(carb, hydro);
        return true;
    }
    // A module that survives keeps resources in proportion to its hit points. With maxHP 5, a full
    // cost of 10 each and 10 of each held, a hit of 2 leaves 3 hit points and 6 of each, and
    // spills 4 of each.
    const float fraction = hp / maxHP();
    const float newC = maxCarb() * fraction;
    const float newH = maxHydro() * fraction;
    if (sector)
        sector->addRes(carb - newC, hydro - newH);
    carb = newC;
    hydro = newH;
    return false;
}

Module* readModuleRecord(ByteReader& in, int x, int y, int z, const std::string& source, RecordStatus* status)
{
    RecordStatus ignored;
    RecordStatus& result = status ? *status : ignored;
    const int8_t kind = in.i8();
    if (!in.ok()) {
        std::cerr << source << ": ends before a module's kind; skipped\n";
        result = RecordStatus::CutShort;
        return nullptr;
    }
    Module* m = int2Mod(kind, x, y, z);
    if (!m) {
        std::cout << "Loaded bad mod: " << int(kind) << '\n';
        result = RecordStatus::UnknownKind;
        return nullptr;
    }
    const size_t at = in.pos();
    if (!m->read(in)) {
        std::cerr << source << ": module record of kind " << int(kind) << " at byte " << at
                  << (in.ok() ? " has a bad size or payload" : " is cut short") << "; skipped\n";
        // If the stream is still in good order, the record was read whole but refused; otherwise
        // the stream ran out inside it.
        result = in.ok() ? RecordStatus::Skipped : RecordStatus::CutShort;
        delete m;
        return nullptr;
    }
    result = RecordStatus::Read;
    return m;
}
