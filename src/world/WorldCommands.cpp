// Commands the local player gives and the records that carry them: the
// right click, the ability keys, the waiting ability, and the two command
// events every command of a single-player game or a host goes through.
#include "world/Commands.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/ByteStream.h"
#include "engine/Cursor.h"
#include "hud/GameInput.h"
#include "net/Packet.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/World.h"

void World::setCallback(Ability* a)
{
    setCursor(a ? 1 : 0);
    callback = a;
}

void writePlaceData(ByteWriter& out, glm::vec4 loc, int target, const std::list<Unit*>& selection)
{
    out.f32(loc.x);
    out.f32(loc.y);
    out.f32(loc.z);
    out.f32(loc.w);
    out.i32(target);
    const Player* local = theWorld ? theWorld->getPlayer(thisPlayer) : nullptr;
    out.u8(uint8_t((shiftMod ? 1 : 0) | (local && local->doPathing ? 2 : 0)));
    out.u32(uint32_t(selection.size()));
    for (const Unit* u : selection)
        out.i32(u->getUUID());
}

void sendAAPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection)
{
    ByteWriter out;
    writePlaceData(out, loc, target, selection);
    sendPacket(clientPeer, makeStringPacket(11, out.data()));
}

void sendCBPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection, int ability)
{
    ByteWriter out;
    writePlaceData(out, loc, target, selection);
    out.u8(uint8_t(ability));
    sendPacket(clientPeer, makeStringPacket(12, out.data()));
}

namespace {

constexpr size_t kRecordHead = 25;   // location, target, flags, count

struct Record {
    glm::vec4 loc;
    int uid = 0;
    bool que = false;
    bool absPath = false;
    std::vector<int> sel;
    int ability = 0;
};

bool refuse(std::string& fault, const char* what)
{
    fault = std::string("command ") + what;
    return false;
}

// Reads a record and its tail: the ability's index when `withIndex`, then
// the closing zero byte, which must end the body.
bool readRecord(ByteReader& in, bool withIndex, std::string& fault, Record& r)
{
    const size_t tail = withIndex ? 2 : 1;
    if (in.remaining() < kRecordHead + tail)
        return refuse(fault, "ends inside the record");
    r.loc.x = in.f32();
    r.loc.y = in.f32();
    r.loc.z = in.f32();
    r.loc.w = in.f32();
    r.uid = in.i32();
    const uint8_t flags = in.u8();
    const uint32_t count = in.u32();
    // The ids must fill exactly the bytes before the tail; a peer's count is
    // believed only then, and only then is anything allocated.
    const size_t idBytes = in.remaining() - tail;
    if (idBytes % 4 != 0 || idBytes / 4 != count)
        return refuse(fault, "unit count does not match its bytes");
    if (!std::isfinite(r.loc.x) || !std::isfinite(r.loc.y) || !std::isfinite(r.loc.z) || !std::isfinite(r.loc.w))
        return refuse(fault, "location is not finite");
    r.que = (flags & 1) != 0;
    r.absPath = (flags & 2) != 0;
    r.sel.resize(count);
    for (int& id : r.sel)
        id = in.i32();
    if (withIndex)
        r.ability = in.u8();
    if (in.u8() != 0 || !in.ok() || !in.atEnd())
        return refuse(fault, "does not end in its zero byte");
    return true;
}

}

std::unique_ptr<AAEvent> readAAEvent(ByteReader& in, int pid, std::string& fault)
{
    Record r;
    if (!readRecord(in, false, fault, r))
        return nullptr;
    return std::make_unique<AAEvent>(r.loc, r.uid, pid, r.que, r.absPath, std::move(r.sel));
}

std::unique_ptr<CBEvent> readCBEvent(ByteReader& in, int pid, std::string& fault)
{
    Record r;
    if (!readRecord(in, true, fault, r))
        return nullptr;
    return std::make_unique<CBEvent>(r.loc, r.uid, pid, r.que, r.absPath, std::move(r.sel), r.ability);
}

std::unique_ptr<AAEvent> readCommandPacket(std::span<const uint8_t> packet, int pid, std::string& fault)
{
    if (packet.empty()) {
        fault = "empty command";
        return nullptr;
    }
    ByteReader in(packet.subspan(1));
    if (packet[0] == 11)
        return readAAEvent(in, pid, fault);
    if (packet[0] == 12)
        return readCBEvent(in, pid, fault);
    refuse(fault, "packet of another type");
    return nullptr;
}

std::unique_ptr<AAEvent> readCommandPacket(std::span<const uint8_t> packet, int pid, const char* from)
{
    std::string fault;
    auto e = readCommandPacket(packet, pid, fault);
    if (!e && !packet.empty())
        std::cerr << from << ": " << fault << "; refused" << std::endl;
    return e;
}

namespace {

// Queues the command a local click gave, through the same record a client
// sends: written, then read back for the local player.
void queueLocal(int type, glm::vec4 loc, int target, const std::list<Unit*>& selection, int ability)
{
    ByteWriter out;
    out.u8(uint8_t(type));
    writePlaceData(out, loc, target, selection);
    if (type == 12)
        out.u8(uint8_t(ability));
    out.u8(0);
    if (auto e = readCommandPacket(out.data(), thisPlayer, "local player"))
        theWorld->addEvent(e.release());
}

// Restores Shift on leaving a digest.
struct ShiftAs {
    explicit ShiftAs(bool que) : saved(shiftMod) { shiftMod = que; }
    ~ShiftAs() { shiftMod = saved; }
    ShiftAs(const ShiftAs&) = delete;
    ShiftAs& operator=(const ShiftAs&) = delete;
    bool saved;
};

}

bool AAEvent::senderIsPlayer() const
{
    return pid > 0 && theWorld->getPlayer(pid) != nullptr;
}

void AAEvent::digest()
{
    if (!senderIsPlayer())
        return;
    Unit* target = uid != 0 ? theWorld->getUnit(uid) : nullptr;
    ShiftAs shift(que);
    theWorld->setPathing(pid, absPath);
    const int n = int(sel.size());
    for (int id : sel) {
        Unit* u = theWorld->getUnit(id);
        if (u && u->getFaction() == pid)
            u->tryAA(loc, target, n);
    }
}

void CBEvent::digest()
{
    if (!senderIsPlayer() || sel.empty())
        return;
    // The ability comes from the sender's own unit, so no one uses another
    // player's design.
    const Unit* first = theWorld->getUnit(sel.front());
    if (!first || first->getFaction() != pid || !first->getPrint())
        return;
    Ability* a = first->getPrint()->getAbility(ability);
    if (!a)
        return;
    ShiftAs shift(que);
    Unit* target = uid != 0 ? theWorld->getUnit(uid) : nullptr;
    // A unit whose design has no such ability sits this one out.
    std::list<Unit*> units;
    for (int id : sel)
        if (Unit* u = theWorld->getUnit(id); u && u->getFaction() == pid && likeAbility(u->getPrint(), a))
            units.push_back(u);
    a->callback(loc, target, units);
}

std::list<Unit*> World::ownSelection() const
{
    std::list<Unit*> own;
    for (Unit* u : selected)
        if (u->getFaction() == thisPlayer)
            own.push_back(u);
    return own;
}

void World::sendAA(glm::vec3 d)
{
    if (thisPlayer == 0)
        return;
    if (callback) {
        setCallback(nullptr);
        return;
    }
    const Pick hit = pickAlong(d);
    glm::vec4 loc(0.0f);
    if (!hit.unit && hit.ground != glm::vec4(0.0f)) {
        const Player* local = getPlayer(thisPlayer);
        const bool flyer = std::any_of(selected.begin(), selected.end(), [](const Unit* u) { return u->canFly(); });
        loc = hit.ground;
        if (flyer || (local && !local->doPathing))
            loc += faceOffset(hit.ground, heightOffset);
    }
    const int target = hit.unit ? hit.unit->getUUID() : 0;
    if (clientPeer) {
        sendAAPacket(loc, target, selected);
        // The host orders the units; here they only answer.
        const int n = int(selected.size());
        for (Unit* u : ownSelection())
            u->tryAA(loc, hit.unit, n);
        return;
    }
    queueLocal(11, loc, target, selected, 0);
}

void World::activateHotkey(int type, int index)
{
    if (selected.empty() || selected.front()->getFaction() != thisPlayer)
        return;
    const BluePrint* b = selected.front()->getPrint();
    Ability* a = b ? b->findAbility(type, index, true) : nullptr;
    if (!a)
        return;
    activateCard(a);
}

std::list<Unit*> World::abilityDesignFirst(const Ability* a, const std::list<Unit*>& units) const
{
    const BluePrint* design = getAbilityIndex(cardPrint, a) >= 0 ? cardPrint : nullptr;
    for (auto u = units.begin(); !design && u != units.end(); ++u)
        if (getAbilityIndex((*u)->getPrint(), a) >= 0)
            design = (*u)->getPrint();
    std::list<Unit*> ordered = units;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [design](const Unit* u) { return design && u->getPrint() == design; });
    return ordered;
}

void World::activateCard(Ability* a)
{
    if (!a)
        return;
    // A Shift selection may hold other players' units: they are not commanded.
    std::list<Unit*> own = abilityDesignFirst(a, ownSelection());
    a->activate(own);
}

void World::adjustHeightOff(int steps)
{
    heightOffset = float(std::clamp(double(heightOffset) + double(steps) / 2.0, 0.0, 128.0));
}

// The target click of `select`: a client's placeholder ability sends it to
// the host itself; otherwise it goes through the command record. Either way
// the record lists the waiting ability's design first, and its index is the
// ability's in that design (the card may show another design than the first
// selected unit's).
void World::targetClick(glm::vec4 loc, Unit* target)
{
    std::list<Unit*> named = abilityDesignFirst(callback, selected);
    if (clientPeer) {
        callback->callback(loc, target, named);
        return;
    }
    const int index = named.empty() ? -1 : getAbilityIndex(named.front()->getPrint(), callback);
    if (index >= 0 && index < 256)
        queueLocal(12, loc, target ? target->getUUID() : 0, named, index);
}
