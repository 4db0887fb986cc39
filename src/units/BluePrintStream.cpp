// The ".print" stream of a design: writing, reading, the design summary of a
// new-unit record, and the precursor made from a built-in stream.
#include "units/BluePrint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <string>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "units/Ability.h"
#include "units/Archive.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/SimpleAbilities.h"

namespace {

constexpr uint8_t kHeader = '%';
constexpr size_t kMaxDescription = 255;
constexpr uint8_t kMaxSummaryCount = 127;

} // namespace

void BluePrint::write(ByteWriter& out) const
{
    out.u8(kHeader);
    out.text8(description, kMaxDescription);
    forCells(glm::ivec3(0), glm::ivec3(16), [&](glm::ivec3 cell, Module* m) {
        out.u8(static_cast<uint8_t>(cell.x));
        out.u8(static_cast<uint8_t>(cell.y));
        out.u8(static_cast<uint8_t>(cell.z));
        m->write(out);
    });
}

std::vector<uint8_t> BluePrint::toBytes() const
{
    ByteWriter out;
    write(out);
    return out.data();
}

BluePrint* BluePrint::read(std::string_view bytes, Player* player, std::string_view source)
{
    return read(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size()),
                player, source);
}

BluePrint* BluePrint::read(std::span<const uint8_t> bytes, Player* player, std::string_view source)
{
    return readStream(bytes, player, source, std::string());
}

bool BluePrint::readFrom(const std::string& path, Player* player)
{
    ReadFailure failure;
    const std::optional<std::string> bytes = readFile(path, &failure);
    if (bytes)
        read(*bytes, player, path);
    else if (!failure.missing)
        readStream({}, player, path, failure.why);
    return bytes || !failure.missing;
}

BluePrint* BluePrint::readStream(std::span<const uint8_t> bytes, Player* player, std::string_view source,
                                 std::string why)
{
    clear();
    description.clear();
    refused = false;

    // Why the stream is refused whole (from the start when the file could
    // not be read), or empty while it reads.
    ByteReader in(bytes);
    const uint8_t first = in.u8();
    if (why.empty() && in.ok()) {
        if (first == kHeader) {
            const size_t n = in.u8();
            description = in.text(n);
            if (!in.ok())
                why = "ends inside its header";
        } else if (first <= 16 || first >= 128) {
            in = ByteReader(bytes);  // headerless: the first record starts at byte 0
        }
        // Any other first byte is dropped.
    }

    glm::vec3 lo(16.0f), hi(0.0f);
    // The cells of the records read, in record order (-1: replaced by a
    // later record for the same cell), and where each cell's record stands.
    std::vector<int16_t> held;
    std::array<int32_t, 16 * 16 * 16> recordOf;
    recordOf.fill(-1);
    for (int record = 1; why.empty() && in.ok() && !in.atEnd(); ++record) {
        const int8_t x = in.i8();
        const int8_t y = in.i8();
        const int8_t z = in.i8();
        if (!in.ok()) {
            why = "ends inside record " + std::to_string(record);
            break;
        }
        // A record refused whole is passed over; one whose length cannot be
        // known, or that the stream ends inside, ends the reading: what
        // follows would be read out of step.
        RecordStatus status = RecordStatus::Read;
        Module* m = readModuleRecord(in, x, y, z, std::string(source), &status);
        if (status == RecordStatus::UnknownKind) {
            why = "record " + std::to_string(record) + " has an unknown module kind";
            break;
        }
        if (status == RecordStatus::CutShort) {
            why = "ends inside record " + std::to_string(record);
            break;
        }
        if (!m)
            continue;
        if (!onGrid(x, y, z)) {
            std::cerr << source << ": module " << record << " lies outside the grid; skipped"
                      << std::endl;
            delete m;
            continue;
        }
        // A second record for a cell replaces the first, abilities and all.
        const int cell = (x * 16 + y) * 16 + z;
        if (recordOf[size_t(cell)] >= 0)
            held[size_t(recordOf[size_t(cell)])] = -1;
        recordOf[size_t(cell)] = int32_t(held.size());
        held.push_back(int16_t(cell));
        place(m, glm::ivec3(x, y, z));
        const glm::vec3 at(x, y, z);
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
    }
    if (!why.empty()) {
        std::cerr << source << ": " << why << "; design refused" << std::endl;
        clear();
        description.clear();
        held.clear();
        lo = glm::vec3(16.0f);
        hi = glm::vec3(0.0f);
        refused = true;
    }
    refreshSums();

    ables.push_back(new AStop());
    ables.push_back(new AHold());
    // The abilities of the modules the design finally holds, in record order.
    for (int16_t cell : held)
        if (cell >= 0)
            (*blocks.get(cell / 256, (cell / 16) % 16, cell % 16))->applyAble(this, player);

    center = (lo + hi) / 2.0f + glm::vec3(0.5f);
    const glm::vec3 extent = hi - lo;
    radius = std::max({extent.x, extent.y, extent.z}) / 2.0f + 0.5f;
    height = center.y - lo.y;
    fradius = std::max(extent.x, extent.z) / 2.0f + 0.5f;

    if (genStats().speed <= 0 && findAbility(int(AbleType::Build), 1, false)) {
        ables.push_back(new ASetPlace());
        ables.push_back(new ASetRally());
    }
    loaded = true;
    return this;
}

bool BluePrint::readMini(ByteReader& in)
{
    const float h = in.f32();
    const float fr = in.f32();
    const float hp = in.f32();
    const uint8_t nameLength = in.u8();
    if (!in.ok() || nameLength > kMaxSummaryCount)
        return false;
    // Extents reach positions and the hit points an integer: finite, and
    // hit points an int can hold.
    if (!std::isfinite(h) || !std::isfinite(fr) || !(std::fabs(hp) < 2147483648.0f))
        return false;
    std::string summaryName = in.text(nameLength);
    const uint8_t count = in.u8();
    if (!in.ok() || count > kMaxSummaryCount)
        return false;
    const std::vector<uint8_t> codes = in.bytes(count);
    if (!in.ok())
        return false;
    height = h;
    fradius = fr;
    maxHP = hp;
    name = std::move(summaryName);
    for (size_t i = 0; i < codes.size(); ++i)
        ables.push_back(makeClientAbility(static_cast<int>(i), static_cast<char>(codes[i]), name));
    return true;
}

BluePrint* BluePrint::makePre1(Player* player)
{
    if (player && player->getPrecursor())
        return player->getPrecursor();
    auto* print = new BluePrint(kPrecursorName);
    print->read(builtinPrint(player ? player->precursorChoice : 0), player, "built-in design");
    if (!player)
        return print;
    // The first archive offers the player's start design; its sums are left
    // as read, so the cost still counts an archive without names.
    if (Module** slot = print->blocks.findFirst([](Module* m) { return m->getType() == int(ModKind::Archive); })) {
        auto* archive = static_cast<Archive*>(*slot);
        archive->addName(player->startPrint);
        archive->applyAble(print, player);
    }
    return print;
}
