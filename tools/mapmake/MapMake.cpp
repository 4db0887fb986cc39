// mapmake: writes the shipped custom maps from the layouts drawn below, with
// the game's own map code, and the fuzz seed inputs of the map and palette
// readers.
//
//   mapmake <Maps folder>
//   mapmake --seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ByteStream.h"
#include "engine/Random.h"
#include "units/BluePrint.h"
#include "world/Feature.h"
#include "world/LayoutGen.h"
#include "world/Map.h"
#include "world/Pallet.h"
#include "world/ProtoWorld.h"

#include "WriteBytes.h"

namespace {

// A shipped map drawn as text: one block of rows per level (y), one row per
// z, one character per x.
//   .  empty            F  floor (Flatform)      B  tower (Building)
//   -  walkway along x  |  walkway along z
//   =  landing, strips along x (over a stair along x)
//   "  landing, strips along z (over a stair along z)
//   >  stair climbing toward +x     <  toward -x
//   v  stair climbing toward +z     ^  toward -z
//   1..9  a raised level that many blocks high
struct Resource {
    int x, y, z;          // world position in blocks
    const char* print;    // one of the map's unit palette names
};
struct Drawn {
    const char* file;
    std::vector<std::vector<const char*>> levels;  // [y][z] rows of x
    std::vector<glm::vec3> starts;
    std::vector<Resource> resources;
};

Feature* featureOf(char c)
{
    switch (c) {
    case 'F': return new Flatform();
    case 'B': return new Building();
    case '-': return new Path(true);
    case '|': return new Path(false);
    case '=': return new Landing(false);
    case '"': return new Landing(true);
    case '>': return new FullStair(false, true);
    case '<': return new FullStair(false, false);
    case 'v': return new FullStair(true, true);
    case '^': return new FullStair(true, false);
    default:
        if (c >= '1' && c <= '9')
            return new Level(c - '0');
        return nullptr;
    }
}

// Block position of a cell's floor centre.
glm::vec3 cellTop(int x, int y, int z) { return glm::vec3(16 * x + 8, 16 * y + 1, 16 * z + 8); }

const std::vector<Drawn>& shippedMaps()
{
    static const std::vector<Drawn> maps = {
        {"Duel.kmap",
         {{
              "FFF...FFF",
              "FF-----FF",
              "FF..>FFFF",
              "FF-----FF",
              "FFF...FFF",
          },
          {
              ".........",
              ".........",
              "....=F...",
              ".........",
              ".........",
          }},
         {cellTop(0, 0, 2), cellTop(8, 0, 2)},
         {{24, 3, 8, "mine"}, {24, 3, 72, "cloud"}, {120, 3, 8, "mine"}, {120, 3, 72, "cloud"},
          {88, 19, 40, "big mine"}}},
        {"Crossroads.kmap",
         {{
              "FF.....FF",
              "FF..|..FF",
              "...F|F...",
              "..FFBFF..",
              ".---B---.",
              "..FFBFF..",
              "...F|F...",
              "FF..|..FF",
              "FF.....FF",
          },
          {
              ".........",
              ".........",
              ".........",
              ".........",
              "....F....",
              ".........",
              ".........",
              ".........",
              ".........",
          }},
         {cellTop(0, 0, 0), cellTop(8, 0, 8), cellTop(8, 0, 0), cellTop(0, 0, 8)},
         {{24, 3, 8, "mine"}, {8, 3, 24, "cloud"}, {136, 3, 8, "mine"}, {120, 3, 24, "cloud"},
          {24, 3, 136, "mine"}, {8, 3, 120, "cloud"}, {136, 3, 136, "mine"}, {120, 3, 120, "cloud"},
          {56, 3, 56, "big mine"}, {88, 3, 88, "big cloud"}}},
    };
    return maps;
}

int paletteIndex(const Map& m, const std::string& name)
{
    for (int i = 0; i < m.getUnitPrintCount(); ++i)
        if (m.getUnitPrint(i)->getName() == name)
            return i;
    return -1;
}

// The map of a drawing; false when the drawing is malformed.
bool buildMap(const Drawn& d, std::vector<uint8_t>& bytes)
{
    const int h = int(d.levels.size());
    const int depth = int(d.levels[0].size());
    const int w = int(std::string(d.levels[0][0]).size());
    Map m(w, h, depth);
    for (int y = 0; y < h; ++y) {
        if (int(d.levels[size_t(y)].size()) != depth)
            return false;
        for (int z = 0; z < depth; ++z) {
            const std::string row = d.levels[size_t(y)][size_t(z)];
            if (int(row.size()) != w)
                return false;
            for (int x = 0; x < w; ++x)
                m.getProto()->set(x, y, z, featureOf(row[size_t(x)]));
        }
    }
    m.getProto()->startLoc = d.starts;
    for (const Resource& r : d.resources) {
        const int i = paletteIndex(m, r.print);
        if (i < 0)
            return false;
        m.units.push_back(glm::ivec4(r.x, r.y, r.z, i));
    }
    ByteWriter out;
    if (!m.write(out))
        return false;
    bytes = out.data();
    return true;
}

bool writeShipped(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const Drawn& d : shippedMaps()) {
        std::vector<uint8_t> bytes;
        if (!buildMap(d, bytes)) {
            std::cerr << "mapmake: the drawing of " << d.file << " is malformed" << std::endl;
            return false;
        }
        if (!writeBytes(folder / d.file, bytes))
            return false;
    }
    return true;
}

bool writeSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path maps = root / "MapReader";
    const std::filesystem::path palettes = root / "PaletteReader";
    std::filesystem::create_directories(maps);
    std::filesystem::create_directories(palettes);
    if (!writeShipped(maps))
        return false;
    // Each generator's layout as a map, from a fixed seed.
    const std::pair<const char*, ProtoWorld* (*)(int, int, int, int)> gens[] = {
        {"Platform", genPlat1}, {"Cellar", genPlat2}, {"Citadel", genCity},
        {"Park", genPark},      {"Island", genIsland}, {"Stair", genNWorld},
    };
    seedRandom(1);
    for (const auto& [name, gen] : gens) {
        Map m(1, 1, 1);
        m.setProto(std::unique_ptr<ProtoWorld>(gen(7, 4, 7, 4)));
        ByteWriter out;
        m.write(out);
        if (!writeBytes(maps / (std::string(name) + ".kmap"), out.data()))
            return false;
    }
    ByteWriter small;
    Map(1, 1, 1).write(small);
    ByteWriter palette;
    defaultPallet.write(palette);
    return writeBytes(maps / "new-1x1x1.kmap", small.data()) &&
           writeBytes(palettes / "default.pal", palette.data());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--seeds")
        return writeSeeds(argv[2]) ? 0 : 1;
    if (argc == 2)
        return writeShipped(argv[1]) ? 0 : 1;
    std::cerr << "usage: mapmake <Maps folder> | mapmake --seeds <folder>" << std::endl;
    return 2;
}
