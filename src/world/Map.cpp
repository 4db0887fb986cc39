/*
 * A map file is read whole into bytes and then parsed in a fixed order: magic bytes, colour
 * palette, layout, unit palette names, then units. Nothing is moved into the map's members until
 * every part has read. Any failure sends the map through makeBad to the bad-file map. write emits
 * the same order, capping each count at one byte.
 */
#include "world/Map.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "units/BluePrint.h"
#include "world/ProtoWorld.h"

namespace {

// These are the first three bytes of every map file, checked first by parse and written first by
// write.
constexpr uint8_t kMagic[3] = {0x4B, 0x0D, 0x4D};
// Counts in the file are one byte.
constexpr size_t kMaxStored = 255;
const char* const kResourcePrints[] = {"cloud", "mine", "big cloud", "big mine"};

}  // namespace

Map::Map(const std::string& path, bool load)
{
    ReadFailure failure;
    const std::optional<std::string> file = readFile(path, &failure);
    // When the file cannot be read, the reason readFile gave becomes the refusal message.
    if (!file) {
        makeBad(path, failure.why);
        return;
    }
    std::string why;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file->data()), file->size());
    if (!parse(bytes, load, why))
        makeBad(path, why);
}

Map::Map(std::span<const uint8_t> bytes, bool load, const std::string& source)
{
    std::string why;
    if (!parse(bytes, load, why))
        makeBad(source, why);
}

Map::Map(int x, int y, int z) : colors(nullptr), proto(std::make_unique<ProtoWorld>(x, y, z))
{
    for (const char* name : kResourcePrints)
        addPrint(name);
}

Map::~Map() = default;

// Everything is read into locals, so a refusal partway through leaves the members untouched for
// makeBad to reset. The result is false with why filled in on each refusal.
bool Map::parse(std::span<const uint8_t> bytes, bool load, std::string& why)
{
    ByteReader in(bytes);
    const uint8_t m0 = in.u8(), m1 = in.u8(), m2 = in.u8();
    if (!in.ok() || m0 != kMagic[0] || m1 != kMagic[1] || m2 != kMagic[2]) {
        why = "not a map (its first three bytes differ)";
        return false;
    }
    Pallet palette;
    if (!palette.read(in)) {
        why = "ends inside the colour palette";
        return false;
    }
    std::unique_ptr<ProtoWorld> layout = ProtoWorld::read(in, &why);
    if (!layout)
        return false;

    const uint8_t nameCount = in.u8();
    if (!in.ok()) {
        why = "ends before the unit palette";
        return false;
    }
    std::vector<std::string> names;
    for (int i = 0; i < nameCount; ++i) {
        std::string name = in.text8();
        if (!in.ok()) {
            why = "ends inside unit palette entry " + std::to_string(i);
            return false;
        }
        // These names become "Blueprints/<name>.print".
        if (!isSafeName(name)) {
            why = "unit palette entry " + std::to_string(i) + " is not a usable design name";
            return false;
        }
        names.push_back(std::move(name));
    }

    const uint8_t unitCount = in.u8();
    if (!in.ok()) {
        why = "ends before the unit list";
        return false;
    }
    std::vector<glm::ivec4> list;
    for (int i = 0; i < unitCount; ++i) {
        glm::ivec4 u;
        u.x = in.i32();
        u.y = in.i32();
        u.z = in.i32();
        u.w = in.i32();
        if (!in.ok()) {
            why = "ends inside unit " + std::to_string(i);
            return false;
        }
        list.push_back(u);
    }

    // The whole file is well formed: take it.
    colors = palette;
    proto = std::move(layout);
    // maxPlayers comes from the start locations stored in the file, which number at most 255.
    maxPlayers = static_cast<int>(proto->startLoc.size());
    for (const std::string& name : names) {
        // The names already passed isSafeName above, so addPrint's own check does not refuse them
        // here.
        if (load)
            addPrint(name);
        else
            unitPallet.push_back(std::make_unique<BluePrint>(name));
    }
    units = std::move(list);
    return true;
}

// The bad-file map resets every member, so the same result comes from a failure in readFile or at
// any stage of parse. good becomes false, and isGood reports it.
void Map::makeBad(const std::string& source, const std::string& why)
{
    std::cerr << source << ": " << why << "; map refused" << std::endl;
    std::cout << "Error Bad Map" << std::endl;
    good = false;
    colors = Pallet();
    proto = std::make_unique<ProtoWorld>(7, 4, 7);
    maxPlayers = 0;
    units.clear();
    unitPallet.clear();
    for (const char* name : kResourcePrints)
        addPrint(name);
}

bool Map::addPrint(const std::string& name)
{
    if (!isSafeName(name)) {
        std::cerr << "Map: \"" << name << "\" is not a usable design name; not added" << std::endl;
        return false;
    }
    // The name passed isSafeName above, so this path stays under "Blueprints/".
    const std::string path = "Blueprints/" + name + ".print";
    auto print = std::make_unique<BluePrint>(name);
    // The design is appended whatever readFrom finds at the path.
    print->readFrom(path, nullptr);
    unitPallet.push_back(std::move(print));
    return true;
}

// A null layout is ignored and the old one is kept. maxPlayers is not recounted from the new
// layout's starts.
void Map::setProto(std::unique_ptr<ProtoWorld> layout)
{
    if (layout)
        proto = std::move(layout);
}

BluePrint* Map::getUnitPrint(int i) const
{
    if (i < 0 || i >= static_cast<int>(unitPallet.size()))
        return nullptr;
    return unitPallet[size_t(i)].get();
}

bool Map::write(ByteWriter& out) const
{
    for (uint8_t b : kMagic)
        out.u8(b);
    colors.write(out);
    // Writing goes on after the layout cuts its start locations, so the file stays complete, and
    // whole records the cut.
    bool whole = proto->write(out);

    // The same cap applies to the count byte and to the loop, so the count always matches the
    // names written.
    const size_t names = std::min(unitPallet.size(), kMaxStored);
    out.u8(static_cast<uint8_t>(names));
    for (size_t i = 0; i < names; ++i) {
        const std::string& name = unitPallet[i]->getName();
        if (name.size() > kMaxStored) {
            std::cerr << "Map: the design name \"" << name.substr(0, 40) << "...\" cut to 255 bytes" << std::endl;
            whole = false;
        }
        // text8 cuts each name to 255 bytes, which is why a longer name makes the result false.
        out.text8(name, kMaxStored);
    }
    if (unitPallet.size() > kMaxStored) {
        std::cerr << "Map: " << unitPallet.size() << " unit palette entries; only the first 255 written" << std::endl;
        whole = false;
    }

    // Each unit is written as four i32 values, x, y, z and the palette index w, in the order parse
    // reads them.
    const size_t count = std::min(units.size(), kMaxStored);
    out.u8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            out.i32(units[i][k]);
    if (units.size() > kMaxStored) {
        std::cerr << "Map: " << units.size() << " units; only the first 255 written" << std::endl;
        whole = false;
    }
    return whole;
}
