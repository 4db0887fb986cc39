/*
 * Decodes the host's summary, structure and position records into owned records, then applies them
 * to a unit. Each decoder reads a whole record and checks it before returning it. On any failure
 * it returns nothing and writes a reason into `why`. `readRecord` then checks the id and passes
 * the result to the matching `applyRecord` overload. Applying happens only after a record passes
 * every check, so a refused record never changes the unit, although the reader has already moved
 * past it. The summary replaces the id, centre and design; the structure replaces the modules and
 * stats and may queue a damage event; the position replaces the place and the order queue.
 */
#include "units/UnitRecords.h"

#include <cmath>
#include <iostream>

#include "engine/ByteStream.h"
#include "units/RecordVec.h"
#include "units/Unit.h"
#include "world/Event.h"
#include "world/World.h"

namespace {

// A cell of the unit's grid, or false for a coordinate above 15.
bool readCell(ByteReader& in, glm::ivec3& cell)
{
    // All three bytes are read before the check, so an off-grid cell still consumes its bytes. A
    // byte cannot be negative, so only the upper bound is tested.
    cell.x = in.u8();
    cell.y = in.u8();
    cell.z = in.u8();
    return cell.x < 16 && cell.y < 16 && cell.z < 16;
}

// A faction the world holds a player for (without a world, or when the
// caller checks it later: one byte's range).
bool knownFaction(int f, bool worldCheck)
{
    // The faction is read with `i8`, so bytes above 127 arrive negative and are refused here.
    if (f < 0)
        return false;
    return worldCheck && theWorld ? theWorld->getPlayer(f) != nullptr : f <= kMaxRecordCount;
}

template <typename R>
std::optional<R> refuse(std::string& why, std::string what)
{
    // Storing the reason and returning an empty record lets each failure be a single return.
    why = std::move(what);
    return std::nullopt;
}

const char* const kCut = "cut short";

} // namespace

std::optional<SummaryRecord> decodeSummary(ByteReader& in, std::string& why)
{
    SummaryRecord r;
    r.id = in.i32();
    r.center = readVec(in);
    r.radius = in.f32();
    // `in.ok()` is checked once, after the fixed fields.
    if (!in.ok())
        return refuse<SummaryRecord>(why, kCut);
    if (!allFinite(r.center) || !std::isfinite(r.radius))
        return refuse<SummaryRecord>(why, "centre or radius not finite");
    r.print = std::make_unique<BluePrint>("");
    if (!r.print->readMini(in))
        return refuse<SummaryRecord>(why, in.ok() ? "design summary out of range" : kCut);
    return r;
}

std::optional<StructureRecord> decodeStructure(ByteReader& in, std::string& why, bool worldCheck)
{
    StructureRecord r;
    r.id = in.i32();
    r.faction = in.i8();
    const int32_t count = in.i32();
    if (!in.ok())
        return refuse<StructureRecord>(why, kCut);
    if (!knownFaction(r.faction, worldCheck))
        return refuse<StructureRecord>(why, "no player of faction " + std::to_string(r.faction));
    // The byte bound stops a huge count from reserving memory. For example, 100 bytes left allow
    // at most 7 modules, since 100 / 14 gives 7.
    if (count < 0 || count > kMaxRecordModules || size_t(count) > in.remaining() / kMinModuleEntry)
        return refuse<StructureRecord>(why, "module count " + std::to_string(count));
    r.mods.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        glm::ivec3 cell;
        const bool onGrid = readCell(in, cell);
        const uint8_t kind = in.u8();
        if (!in.ok())
            return refuse<StructureRecord>(why, kCut);
        if (!onGrid)
            return refuse<StructureRecord>(why, "module " + std::to_string(i) + " off the grid");
        // Ownership by `unique_ptr` frees the module on any later refusal.
        std::unique_ptr<Module> m(int2Mod(kind, cell.x, cell.y, cell.z));
        if (!m) {
            std::cout << "error reading s packet!" << std::endl;
            return refuse<StructureRecord>(why, "module kind " + std::to_string(kind));
        }
        const bool good = m->read(in);
        const float carbon = in.f32();
        const float hydrogen = in.f32();
        const uint8_t on = in.u8();
        // Truncation is reported before a refused module record or bad resources.
        if (!in.ok())
            return refuse<StructureRecord>(why, kCut);
        if (!good)
            return refuse<StructureRecord>(why, "module " + std::to_string(i) + " record refused");
        if (!std::isfinite(carbon) || !std::isfinite(hydrogen))
            return refuse<StructureRecord>(why, "module " + std::to_string(i) + " resources not finite");
        m->setRes(carbon, hydrogen);
        m->setOn(on != 0);
        r.mods.push_back(std::move(m));
    }
    const uint8_t cause = in.u8();
    if (!in.ok())
        return refuse<StructureRecord>(why, kCut);
    // A cause byte of 0 means no cause; any other value is followed by a type byte and a cell.
    if (cause != 0) {
        CauseData c;
        c.cause = cause;
        c.type = in.u8();
        glm::ivec3 cell;
        const bool onGrid = readCell(in, cell);
        if (!in.ok())
            return refuse<StructureRecord>(why, kCut);
        if (!onGrid)
            return refuse<StructureRecord>(why, "cause cell off the grid");
        c.pos = glm::vec3(cell);
        r.cause = c;
    }
    return r;
}

std::optional<PositionRecord> decodePosition(ByteReader& in, std::string& why)
{
    PositionRecord r;
    r.angle = readVec(in);
    r.pos = readVec(in);
    const uint8_t count = in.u8();
    if (!in.ok())
        return refuse<PositionRecord>(why, kCut);
    if (!allFinite(r.angle) || !allFinite(r.pos))
        return refuse<PositionRecord>(why, "orientation or position not finite");
    if (count > kMaxRecordCount)
        return refuse<PositionRecord>(why, "order count " + std::to_string(count));
    r.orders.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The first byte of the next order is peeked before `readOrder` consumes it. It is used
        // only to word the reason: 1 to 6 means a field was out of range, anything else an unknown
        // kind.
        const int code = in.remaining() > 0 ? in.rest()[0] : 0;
        std::unique_ptr<Order> o(readOrder(in));
        // A missing order with the stream still good means a refused value, not a short buffer.
        if (!o && !in.ok())
            return refuse<PositionRecord>(why, kCut);
        if (!o)
            return refuse<PositionRecord>(why, "order " + std::to_string(i) +
                                                   (code >= 1 && code <= kOrderKinds ? " with a field out of range"
                                                                                     : " of unknown kind"));
        r.orders.push_back(std::move(o));
    }
    return r;
}

// ---- applying to a unit ------------------------------------------------------

namespace {

// A record may give an id only to a unit the world does not hold yet: the
// world knows a unit by the id it was placed under, and a second id would
// leave it listed twice.
template <typename R>
std::string idRefusal(const Unit& u, const R& r)
{
    // Only records with an id, the summary and the structure, are checked. A unit the world does
    // not hold under its current id may take any id.
    if constexpr (requires { r.id; }) {
        if (r.id != u.getUUID() && theWorld && theWorld->getUnit(u.getUUID()) == &u)
            return "id " + std::to_string(r.id) + " is not the unit's";
    }
    return {};
}

// Decodes the whole record, then applies it; a refusal says on standard
// error which record, which unit and what was wrong.
template <typename Decode>
bool readRecord(Unit& u, const char* record, ByteReader& in, Decode decode)
{
    std::string why;
    auto r = decode(in, why);
    if (r && !(why = idRefusal(u, *r)).empty())
        r.reset();
    if (!r) {
        std::cerr << record << " record for unit " << u.getUUID() << " refused: " << why << std::endl;
        return false;
    }
    u.applyRecord(std::move(*r));
    return true;
}

}

bool Unit::readBPacket(ByteReader& in)
{
    return readRecord(*this, "summary", in, decodeSummary);
}

bool Unit::readSPacket(ByteReader& in)
{
    // The lambda fixes the call to two arguments, since `decodeStructure` has a defaulted third
    // one.
    return readRecord(*this, "structure", in, [](ByteReader& r, std::string& why) { return decodeStructure(r, why); });
}

bool Unit::readPPacket(ByteReader& in)
{
    return readRecord(*this, "position", in, decodePosition);
}

void Unit::applyRecord(SummaryRecord&& r)
{
    uuid = r.id;
    center = r.center;
    // The old design is deleted only when `miniPrint` holds, after the world is told to forget it
    // in favour of the new one.
    if (miniPrint) {
        if (theWorld)
            theWorld->forgetPrint(print, r.print.get());
        delete print;
    }
    setDesign(r.print.release(), true);
    setRadius(r.radius);
}

void Unit::applyRecord(StructureRecord&& r)
{
    // Drawing may still hold the old modules this frame: they are deleted
    // when the world digests its events.
    if (!blocks.empty()) {
        if (theWorld)
            theWorld->addEvent(new MDEvent(blocks));
        else
            for (Module* m : blocks)
                delete m;
    }
    blocks.clear();
    altBlocks.clear();
    // Stats start fresh, hit points are summed module by module, then `sumStats` finishes them.
    stats = UnitStats();
    uuid = r.id;
    setFaction(r.faction);
    blocks.reserve(r.mods.size());
    for (auto& owned : r.mods) {
        Module* m = owned.release();
        stats.hp += m->getHP();
        processMod(m);
        blocks.push_back(m);
    }
    sumStats();
    // Setting `oldModel` makes the next render rebuild the mesh.
    oldModel = true;
    if (!r.cause)
        return;
    CauseData c = *r.cause;
    const glm::vec3 cell = c.pos;
    c.rot = angle;
    // The cell sent becomes a world position for cause 2, or an offset from the centre for cause
    // 1; other causes keep the raw cell. `underAttack` is set even without a world.
    if (c.cause == 2) {
        c.pos = getPos(cell);
    } else if (c.cause == 1) {
        c.off = cell - center;
        c.pos = pos;
    }
    if (theWorld)
        theWorld->addEvent(new MDEEvent(c, faction));
    underAttack = 200;
}

void Unit::applyRecord(PositionRecord&& r)
{
    // A unit exactly at the origin counts as unplaced.
    const bool unplaced = pos == glm::vec3(0.0f);
    angle = r.angle;
    pos = r.pos;
    moved = true;
    syncSpot();
    // A new unit does not glide in from the origin.
    if (unplaced)
        fData.pos = pos;
    // The old queue is cleared before the decoded orders are handed over, and `channel` is reset
    // along with it.
    clearOrders(true);
    orders.reserve(r.orders.size());
    for (auto& o : r.orders)
        orders.push_back(o.release());
    channel = nullptr;
}
