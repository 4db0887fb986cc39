#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "world/Pallet.h"

class BluePrint;
class ByteWriter;
class ProtoWorld;

/**
 * A custom map (".kmap"): a layout with its start locations, a colour
 * palette, a unit palette of design names and the neutral units to place,
 * each a world position and an index into the unit palette. Every byte of a
 * map file comes from outside: a file that is not well formed is refused
 * whole and the map is the bad-file map (an empty 7 x 4 x 7 layout, no
 * colours, the four resource designs, `maxPlayers` 0).
 */
class Map {
public:
    // Reads the file at `path`. With `load` the unit palette's designs are
    // read from "Blueprints/<name>.print"; without, each is an empty design
    // carrying its name (all the lobby and world generation use).
    Map(const std::string& path, bool load);
    // Parses a whole map file from bytes; `source` names it in messages.
    Map(std::span<const uint8_t> bytes, bool load, const std::string& source);
    // A new map: the default palette, an empty x * y * z layout, `maxPlayers`
    // 0 and the unit palette "cloud", "mine", "big cloud", "big mine".
    Map(int x, int y, int z);
    ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Appends a design of that name to the unit palette, read from
    // "Blueprints/<name>.print" (empty when the file is missing; refused,
    // with a line, when it cannot be read, as a damaged one is). A name that
    // may not become a file name (see `isSafeName`) is refused: nothing is
    // appended or opened, and the result is false.
    bool addPrint(const std::string& name);
    // Entry i of the unit palette; null outside it.
    BluePrint* getUnitPrint(int i) const;
    int getUnitPrintCount() const { return static_cast<int>(unitPallet.size()); }
    // The number of start locations the layout had when the map was read.
    int getMaxPlayers() const { return maxPlayers; }
    // The layout, still owned by the map.
    ProtoWorld* getProto() const { return proto.get(); }
    // Takes the layout (not null), deleting the old one; `maxPlayers` stays.
    void setProto(std::unique_ptr<ProtoWorld> layout);
    // False when the file was refused and this is the bad-file map.
    bool isGood() const { return good; }

    // The file form. Only 255 unit palette entries, units and start locations
    // fit: the first 255 of each are written, what was cut is printed on
    // standard error and the result is false. Names are cut to 255 bytes.
    bool write(ByteWriter& out) const;

    // Neutral units to place: a world position in blocks and, in w, an index
    // into the unit palette (kept as read, even outside the palette).
    std::vector<glm::ivec4> units;
    Pallet colors;

private:
    bool parse(std::span<const uint8_t> bytes, bool load, std::string& why);
    void makeBad(const std::string& source, const std::string& why);

    std::vector<std::unique_ptr<BluePrint>> unitPallet;
    std::unique_ptr<ProtoWorld> proto;
    int maxPlayers = 0;
    bool good = true;
};
