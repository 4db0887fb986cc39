// The ".print" stream of a design: writing, reading, the design summary of a
// new-unit record, and the precursor made from a built-in stream.
#include "units/BluePrint.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/ByteStream.h"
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
    clear();
    description.clear();

    ByteReader in(bytes);
    const uint8_t first = in.u8();
    if (in.ok()) {
        if (first == kHeader) {
            // A header cut short by the end keeps only the bytes really there.
            const size_t n = in.u8();
            description = in.text(std::min(n, in.remaining()));
        } else if (first <= 16 || first >= 128) {
            in = ByteReader(bytes);  // headerless: the first record starts at byte 0
        }
        // Any other first byte is dropped.
    }

    glm::vec3 lo(16.0f), hi(0.0f);
    ables.push_back(new AStop());
    ables.push_back(new AHold());

    std::vector<Module*> held;  // in record order
    for (int record = 1; in.ok() && !in.atEnd(); ++record) {
        const int8_t x = in.i8();
        const int8_t y = in.i8();
        const int8_t z = in.i8();
        if (!in.ok())
            break;
        // A bad kind is reported and reading goes on with the byte after it;
        // a record cut short ends the stream.
        Module* m = readModuleRecord(in, x, y, z, std::string(source));
        if (!m) {
            if (!in.ok())
                break;
            continue;
        }
        if (!onGrid(x, y, z)) {
            std::cerr << source << ": module " << record << " lies outside the grid; skipped"
                      << std::endl;
            delete m;
            continue;
        }
        // A second record for a cell replaces the first, abilities and all.
        if (Module** taken = blocks.get(x, y, z))
            std::erase(held, *taken);
        place(m, glm::ivec3(x, y, z));
        held.push_back(m);
        const glm::vec3 cell(x, y, z);
        lo = glm::min(lo, cell);
        hi = glm::max(hi, cell);
    }
    // The abilities of the modules the design finally holds, in record order.
    for (Module* kept : held)
        kept->applyAble(this, player);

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
