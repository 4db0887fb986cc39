/*
 * Unit state is built around a module list, an order queue and three network records. Modules
 * enter through addMod at random slots and leave through removeMod, which adjusts stats, plays
 * effects and may end the unit. sumStats and sumDamage rebuild stats from the modules that are on.
 * The order queue's storage is reserved ahead of use. The structure, build and position records
 * carry modules, the design summary, and pose with orders. Setters that change what a listing
 * shows call syncSpot.
 */
#include "units/Unit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>

#include <glm/gtc/matrix_transform.hpp>

#include "ai/AI.h"
#include "engine/Analytic.h"
#include "engine/ByteStream.h"
#include "engine/Random.h"
#include "hud/GameInput.h"
#include "net/Packet.h"
#include "units/Ability.h"
#include "units/Archive.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/RecordVec.h"
#include "units/SimpleAbilities.h"
#include "units/UnitRecords.h"
#include "world/Effect.h"
#include "world/Sector.h"
#include "world/World.h"

// The counter is shared by all units and atomic, so each unit gets a distinct id from 1 upward,
// even when units are made on several threads.
std::atomic<int> idGen{1};

Unit::Unit(int f) : faction(f), uuid(idGen.fetch_add(1))
{
    // Room for the usual queue, so that giving orders in a tick allocates
    // nothing; the room of units gone before serves again.
    takeRoom(orders, 4);
}

void Unit::shed()
{
    clearOrders(true);
    giveBuffer(orders);
    // The module lists hand back their storage only when empty, so no module pointer is dropped
    // here; the destructor deletes modules still listed.
    if (blocks.empty())
        giveBuffer(blocks);
    if (altBlocks.empty())
        giveBuffer(altBlocks);
}

Unit::~Unit()
{
    clearOrders(true);
    for (Module* m : blocks)
        delete m;
    // The design is deleted only when setDesign was told the unit owns it.
    if (miniPrint)
        delete print;
    uuid = -1;
    giveBuffer(orders);
    giveBuffer(blocks);
    giveBuffer(altBlocks);
}

// ---- modules ---------------------------------------------------------------

Player* Unit::owner() const
{
    return theWorld ? theWorld->playerOrNeutral(faction) : nullptr;
}

void Unit::broadcastStructure(const CauseData* cause) const
{
    ByteWriter out;
    writeSPacket(out, cause);
    broadcastPacket(makeStringPacket(8, out.data()));
}

void Unit::addMod(Module* m)
{
    if (takesRecords())
        return;
    // Example: with blocks [A, B, C] and a draw of 4, r is 1 and the list becomes [A, m, C, B].
    // Module order is therefore shuffled as modules arrive.
    growRoom(blocks, blocks.size() + 1);
    // With no modules nothing is drawn: the module becomes the only one.
    if (blocks.empty()) {
        blocks.push_back(m);
    } else {
        const size_t r = size_t(randomInt()) % blocks.size();
        blocks.push_back(blocks[r]);
        blocks[r] = m;
    }
    processMod(m);
    oldModel = true;
    // Only the server broadcasts; it sends the whole structure record with no cause.
    if (server)
        broadcastStructure(nullptr);
}

void Unit::removeMod(glm::vec3 cell, uint8_t cause, bool update)
{
    if (takesRecords())
        return;
    CauseData data;
    data.cause = cause;
    data.type = 0;
    data.pos = cell;

    const auto atCell = [cell](const Module* m) { return m->getPos() == cell; };
    // altBlocks holds the same pointer, so it is removed there before the module can be deleted
    // below. Both lists remove by swapping in the last entry, so order is not kept.
    if (auto it = std::find_if(altBlocks.begin(), altBlocks.end(), atCell); it != altBlocks.end()) {
        *it = altBlocks.back();
        altBlocks.pop_back();
    }
    if (auto it = std::find_if(blocks.begin(), blocks.end(), atCell); it != blocks.end()) {
        Module* m = *it;
        const bool gun = m->isOn() && m->isWep();
        // sumStats counts only modules that are on, so only such a module is unapplied.
        if (m->isOn())
            m->unapply(&stats);
        // Losing a module marks the unit attacked for 210, longer than the 140 a plain hit sets.
        underAttack = 210;
        // data.type stays 0 when no module is at the cell.
        data.type = static_cast<uint8_t>(m->getType());
        if (cause == 1 && theWorld) {
            // A mined module is not deleted here; it goes to a MineEffect along with the unit's
            // pose and the module's offset from the centre.
            theWorld->addEffect(new MineEffect(m, pos, angle, cell - center));
        } else {
            if (cause == 2 && theWorld) {
                const Player* p = owner();
                // A destroyed module flashes in the owner's colour, or in white without an owner.
                theWorld->addEffect(new DeathEffect(getPos(cell), p ? p->color : glm::vec3(1.0f), 1.0f));
            }
            delete m;
        }
        *it = blocks.back();
        blocks.pop_back();
        // Only a weapon that was on changes the damage totals, so only then are they summed again.
        if (gun)
            sumDamage();
        if (blocks.empty())
            alive = false;
    }
    oldModel = true;
    // A unit that lost its last module sends nothing. Passing update as false lets a caller skip
    // the broadcast.
    if (server && alive && update)
        broadcastStructure(&data);
}

void Unit::processMod(Module* m)
{
    if (m->altRender()) {
        // The alternate list gets room on first use, as much as blocks has and at least one.
        if (altBlocks.capacity() == 0)
            takeRoom(altBlocks, std::max<size_t>(blocks.capacity(), 1));
        altBlocks.push_back(m);
    }
    if (m->canColorize())
        if (Player* p = owner())
            m->colorize(*p);
}

void Unit::activateMod(Module* m)
{
    m->apply(&stats);
    if (m->isWep())
        sumDamage();
}

void Unit::sumStats()
{
    UnitStats fresh;
    // Hit points are carried over, not summed, because damage and repair change them. Every other
    // stat is rebuilt from the modules that are on.
    fresh.hp = stats.hp;
    for (Module* m : blocks)
        if (m->isOn())
            m->apply(&fresh);
    stats = fresh;
}

void Unit::sumDamage()
{
    UnitStats fresh;
    for (Module* m : blocks)
        if (m->isOn())
            m->apply(&fresh);
    // Only the two damage rates are taken; hit points and every other stat stay as they are.
    stats.ldps = fresh.ldps;
    stats.hdps = fresh.hdps;
}

Module* Unit::getMod(glm::vec3 cell) const
{
    // This is an exact float comparison against each module's stored position.
    for (Module* m : blocks)
        if (m->getPos() == cell)
            return m;
    return nullptr;
}

Module* Unit::findMod(int which) const
{
    if (blocks.empty())
        return nullptr;
    // Only the first module is looked at. 0 returns it, 1 returns it only when it holds carbon, 2
    // only when it holds hydrogen, and any other value gives null.
    Module* first = blocks.front();
    switch (which) {
    case 0: return first;
    case 1: return first->getCarb() > 0 ? first : nullptr;
    case 2: return first->getHydro() > 0 ? first : nullptr;
    default: return nullptr;
    }
}

namespace {

bool listsPrint(const RecycledList<Module*>& blocks, int kind, const BluePrint* p)
{
    // The PrintList cast is reached only after the kind matches; a module that is off lists
    // nothing.
    for (const Module* m : blocks)
        if (m->getType() == kind && m->isOn() && static_cast<const PrintList*>(m)->hasPrint(p))
            return true;
    return false;
}

}

bool Unit::canBuild(const BluePrint* p) const
{
    return listsPrint(blocks, int(ModKind::Archive), p);
}

bool Unit::canUpgrade(const BluePrint* p) const
{
    return listsPrint(blocks, int(ModKind::Upgrader), p);
}

void Unit::getTotalResources(float& carbon, float& hydrogen) const
{
    carbon = 0;
    hydrogen = 0;
    for (const Module* m : blocks) {
        carbon += m->getCarb();
        hydrogen += m->getHydro();
    }
}

void Unit::damage(float amount)
{
    stats.hp -= amount;
    underAttack = 140;
    // The AI of the player at this faction, if any, is told of the hit.
    if (Player* p = theWorld ? theWorld->getPlayer(faction) : nullptr; p && p->ai)
        p->ai->unitAttacked(this);
}

void Unit::repair(float amount)
{
    // No cap is applied here.
    stats.hp += amount;
}

// ---- queue -----------------------------------------------------------------

void Unit::addOrder(Order* o)
{
    growRoom(orders, orders.size() + 1);
    orders.push_back(o);
}

void Unit::addFrontOrder(Order* o)
{
    growRoom(orders, orders.size() + 1);
    orders.insert(orders.begin(), o);
}

void Unit::addNextOrder(Order* o)
{
    growRoom(orders, orders.size() + 1);
    // The order goes right after the front one, or becomes the only one in an empty queue.
    orders.insert(orders.empty() ? orders.end() : orders.begin() + 1, o);
}

void Unit::clearOrders(bool force)
{
    // With Shift held, an unforced clear keeps the whole queue and the holding flag.
    if (shiftMod && !force)
        return;
    holding = false;
    for (Order* o : orders)
        delete o;
    orders.clear();
    channel = nullptr;
}

Order* Unit::getFrontOrder() const
{
    // The caller gets a clone, not the queued order.
    return orders.empty() ? nullptr : orders.front()->clone();
}

Order* Unit::getBackOrder() const
{
    return orders.empty() ? nullptr : orders.back()->clone();
}

int Unit::getFrontOrderType() const
{
    return orders.empty() ? 0 : orders.front()->getType();
}

// ---- records ---------------------------------------------------------------

namespace {

// A cell coordinate as the record's byte; a coordinate that is not a cell
// (not finite, far off) is written as 0.
uint8_t cellByte(float v)
{
    const int i = gridInt(v);
    return static_cast<uint8_t>(i == kOffGrid ? 0 : i);
}

// The code a record carries for an ability: a client's proxy stands for the
// code it was made from.
uint8_t abilityCode(Ability* a)
{
    if (a->getType() == int(AbleType::Client))
        return static_cast<uint8_t>(static_cast<const AClient*>(a)->getAbleType());
    return static_cast<uint8_t>(a->getType());
}

}

void Unit::writeSPacket(ByteWriter& out, const CauseData* cause) const
{
    // Layout: id, faction byte and module count, then for each module its three cell bytes, its
    // own record, carbon, hydrogen and an on byte.
    out.i32(uuid);
    out.u8(static_cast<uint8_t>(faction));
    out.i32(static_cast<int32_t>(blocks.size()));
    for (const Module* m : blocks) {
        const glm::vec3 c = m->getPos();
        out.u8(cellByte(c.x));
        out.u8(cellByte(c.y));
        out.u8(cellByte(c.z));
        m->write(out);
        out.f32(m->getCarb());
        out.f32(m->getHydro());
        out.u8(m->isOn() ? 1 : 0);
    }
    // A trailing cause byte of 0 marks a record with no cause; otherwise the cause, the module
    // kind and three cell bytes follow.
    if (!cause) {
        out.u8(0);
        return;
    }
    out.u8(cause->cause);
    out.u8(cause->type);
    out.u8(cellByte(cause->pos.x));
    out.u8(cellByte(cause->pos.y));
    out.u8(cellByte(cause->pos.z));
}

void Unit::writeBPacket(ByteWriter& out) const
{
    out.i32(uuid);
    writeVec(out, center);
    out.f32(radius);
    if (!print) {
        // With no design, zeros stand for height, flat radius and max hit points, followed by two
        // zero bytes where the name and the ability count go.
        for (int i = 0; i < 3; ++i)
            out.f32(0.0f);
        out.u8(0);
        out.u8(0);
        return;
    }
    out.f32(print->getHeight());
    out.f32(print->getFlatRadius());
    out.f32(static_cast<float>(print->getMaxHP()));
    // The reader takes counts of 0 to 127: longer names and lists are cut.
    out.text8(print->getName(), kMaxRecordCount);
    const std::vector<Ability*>& ables = print->getAbles();
    const size_t count = std::min(ables.size(), size_t(kMaxRecordCount));
    out.u8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
        out.u8(abilityCode(ables[i]));
}

void Unit::writePPacket(ByteWriter& out) const
{
    out.i32(uuid);
    writeVec(out, angle);
    writeVec(out, pos);
    // A channel order without an ability has no record; the count is that of
    // the orders written, at most what the reader takes.
    const size_t countAt = out.size();
    // This placeholder is overwritten at countAt once the written count is known; channel orders
    // may be skipped, so orders.size() cannot be used.
    out.u8(0);
    int written = 0;
    for (const Order* o : orders) {
        if (written == kMaxRecordCount)
            break;
        if (o->getType() == int(OrderType::Channel) && !static_cast<const ChannelOrder*>(o)->getAble())
            continue;
        o->write(out);
        ++written;
    }
    out.data()[countAt] = static_cast<uint8_t>(written);
}

// ---- queries ---------------------------------------------------------------

glm::vec3 Unit::getPos(glm::vec3 cell) const
{
    // translate(pos) * rotateY(angle) * translate(-centre) applied to the
    // cell, written out: the same products and sums in the same order as
    // the matrices make them (their zero terms left out), without building
    // three matrices for every module looked at.
    const float c = std::cos(fData.angle.y);
    const float s = std::sin(fData.angle.y);
    // Example: at angle 0, c is 1, s is 0 and k is 1, so the result is cell - center + fData.pos.
    const float k = c + (1.0f - c);  // the rotation's y scale, as the matrix has it
    const glm::vec3 t(c * -center.x + s * -center.z + fData.pos.x, k * -center.y + fData.pos.y,
                      -s * -center.x + c * -center.z + fData.pos.z);
    return glm::vec3(c * cell.x + (s * cell.z + t.x), k * cell.y + t.y, -s * cell.x + (c * cell.z + t.z));
}

void Unit::setPos(glm::vec3 p)
{
    pos = p;
    // getPos reads fData.pos, so both copies change together.
    fData.pos = p;
    moved = true;
    syncSpot();
}

void Unit::setFaction(int f)
{
    faction = f;
    syncSpot();
}

void Unit::setDesign(BluePrint* b, bool owns)
{
    print = b;
    miniPrint = owns;
    syncSpot();
}

void Unit::syncSpot() const
{
    if (listing)
        listing->refreshSpot(listingSlot, *this);
}

float Unit::getHeight() const
{
    return print ? print->getHeight() : 0.0f;
}

void Unit::setRadius(float r)
{
    radius = r;
    syncSpot();
    // Any earlier build place is replaced. The default sits the design height below and 2 beyond
    // the radius on z: radius 3 and height 2 give (0, -2, 5).
    buildOffset = glm::vec3(0.0f, -getHeight(), r + 2.0f);
}

bool Unit::testInvalid()
{
    // A unit the world still finds by its id is valid. Otherwise it is reported and moved to (-1,
    // -1, -1).
    if (theWorld && theWorld->getUnit(uuid))
        return false;
    std::cout << "ERROR deleted Unit ticking" << std::endl;
    t1Point << "ERROR deleted Unit ticking";
    setPos(glm::vec3(-1.0f));
    return true;
}
