/*
 * Tests World::generate on custom worlds built from Map data. A saved platform layout, written
 * with Map::write and read back, must reproduce the terrain, path links and Precursor positions of
 * world type 1 under the same seed. The palette cases check how generate and setMap change the
 * global defaultPallet, and the shipped map files must place one Precursor per player plus further
 * units. PlayersWorld adds players with start positions 1 to n, and it compares worlds by
 * flattening their blocks and path links into lists of ints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/PathMap.h"
#include "engine/ByteStream.h"
#include "engine/Random.h"
#include "support/WorldBuild.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/LayoutGen.h"
#include "world/Map.h"
#include "world/Pallet.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

// A world with players of start positions 1..n whose neutral designs come
// from the assembled runtime folder.
struct PlayersWorld : RunningWorld {
    PlayersWorld(glm::ivec3 size, int players) : RunningWorld(size.x, size.y, size.z)
    {
        // Player 0's designs come from the runtime folder's Blueprints directory.
        world.getPlayer(0)->setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
        for (int i = 1; i <= players; ++i) {
            Player p(i, "p" + std::to_string(i), false);
            p.startPos = i;
            world.addPlayer(p);
        }
    }
    // The type follows the tests here: 1 builds the platform world, 0 a custom one from the map,
    // and -1 the test battle. Its stdout is captured and dropped.
    void generate(int type)
    {
        testing::internal::CaptureStdout();
        world.generate(true, 0, type);
        testing::internal::GetCapturedStdout();
    }
    // Every block and path link, cell by cell.
    std::vector<int> terrain() const
    {
        std::vector<int> out;
        for (int x = 0; x < world.getWidth(); ++x)
            for (int y = 0; y < world.getHeight(); ++y)
                for (int z = 0; z < world.getDepth(); ++z) {
                    world.getSector(x, y, z)->getBlocks()->forEach([&](const Block& b) {
                        out.insert(out.end(), {b.type, b.pos[0], b.pos[1], b.pos[2]});
                    });
                    const PathNode* n = world.getPathMap()->get(x, y, z);
                    for (const auto* list : {&n->ground, &n->air}) {
                        // A -1 opens each ground and air link list, so lists of different lengths
                        // cannot line up by accident when two worlds are compared.
                        out.push_back(-1);
                        for (const PathNode* to : *list)
                            out.insert(out.end(), {to->pos.x, to->pos.y, to->pos.z});
                    }
                }
        return out;
    }
    std::vector<std::pair<std::string, glm::vec3>> units() const
    {
        std::vector<std::pair<std::string, glm::vec3>> out;
        // The order follows the world's unit container, and precursors() comparisons rely on that
        // order being the same for equal worlds.
        for (const auto& [id, u] : world.getUnits())
            out.push_back({u->getPrint()->getName(), u->getPos()});
        return out;
    }
    std::vector<glm::vec3> precursors() const
    {
        std::vector<glm::vec3> out;
        for (const auto& [name, pos] : units())
            if (name == "Precursor")
                out.push_back(pos);
        return out;
    }
};

std::vector<uint8_t> paletteBytes(const Pallet& p)
{
    ByteWriter out;
    p.write(out);
    return out.data();
}

Pallet twoColours()
{
    Pallet p;
    p.addColor(glm::vec3(1, 0, 0));
    p.addColor(glm::vec3(0, 1, 0));
    return p;
}

} // namespace

TEST(CustomWorld, SavedPlatformLayoutBuildsThePlatformWorld)
{
    const glm::ivec3 size(7, 4, 7);
    const uint32_t seed = 4242;
    PlayersWorld plat(size, 3);
    // Both worlds are seeded the same before generating, so genPlat1 and generate(1) draw the same
    // random numbers.
    seedRandom(seed);
    plat.generate(1);

    seedRandom(seed);
    Map saved(1, 1, 1);
    testing::internal::CaptureStdout();
    saved.setProto(std::unique_ptr<ProtoWorld>(genPlat1(size.x, size.y, size.z, 3)));
    testing::internal::GetCapturedStdout();
    // Print index -1 and an index one past the last print both lie outside the design list, so
    // neither places a unit.
    saved.units.push_back(glm::ivec4(40, 20, 40, -1));
    saved.units.push_back(glm::ivec4(40, 20, 40, saved.getUnitPrintCount()));
    ByteWriter out;
    ASSERT_TRUE(saved.write(out));
    testing::internal::CaptureStdout();
    auto* map = new Map(out.data(), false, "platform.kmap");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(map->isGood());
    ASSERT_EQ(map->getMaxPlayers(), 3);

    PlayersWorld custom(size, 3);
    custom.world.setMap(map);
    custom.generate(0);
    EXPECT_EQ(custom.terrain(), plat.terrain());
    EXPECT_EQ(custom.precursors(), plat.precursors());
    EXPECT_EQ(custom.precursors().size(), 3u);
    // The two units outside the palette placed nothing.
    EXPECT_EQ(custom.units().size(), 3u);
}

TEST(CustomWorld, PaletteFollowsTheWorldType)
{
    // The palette is global, so it is saved here and restored at the end.
    const Pallet before = defaultPallet;
    {
        // Custom without a map: no terrain, the palette as it was.
        PlayersWorld w(glm::ivec3(7, 4, 7), 0);
        defaultPallet = twoColours();
        w.generate(0);
        // A freshly built world of the same size serves as the terrain with nothing generated.
        EXPECT_EQ(w.terrain(), PlayersWorld(glm::ivec3(7, 4, 7), 0).terrain());
        EXPECT_EQ(paletteBytes(defaultPallet), paletteBytes(twoColours()));
    }
    {
        // The test battle builds its floor and then resets the palette.
        PlayersWorld w(glm::ivec3(7, 4, 7), 0);
        defaultPallet = twoColours();
        w.generate(-1);
        EXPECT_NE(w.world.getSector(0, 0, 0)->getBlocks()->get(3, 0, 3), nullptr);
        EXPECT_EQ(paletteBytes(defaultPallet), paletteBytes(Pallet(nullptr)));
    }
    {
        // A map hands its palette over.
        PlayersWorld w(glm::ivec3(7, 4, 7), 0);
        auto* map = new Map(1, 1, 1);
        map->colors = twoColours();
        w.world.setMap(map);
        // setMap alone installs the map's colours as the global palette.
        EXPECT_EQ(paletteBytes(defaultPallet), paletteBytes(twoColours()));
        EXPECT_EQ(w.world.getMap(), map);
    }
    defaultPallet = before;
}

TEST(CustomWorld, ShippedMapsGenerateWithTheirPlayers)
{
    for (const auto& [file, players] : {std::pair<const char*, int>{"Duel.kmap", 2}, {"Crossroads.kmap", 4}}) {
        SCOPED_TRACE(file);
        testing::internal::CaptureStdout();
        auto* map = new Map(std::string(KORV_RUNDIR) + "/Maps/" + file, false);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(map->isGood());
        EXPECT_EQ(map->getMaxPlayers(), players);
        const ProtoWorld* pro = map->getProto();
        PlayersWorld w(glm::ivec3(int(pro->width), int(pro->height), int(pro->depth)), players);
        w.world.setMap(map);
        seedRandom(7);
        w.generate(0);
        const std::vector<glm::vec3> pre = w.precursors();
        ASSERT_EQ(pre.size(), size_t(players));
        for (const glm::vec3& p : pre)
            EXPECT_NE(w.world.sectorAt(p), nullptr);
        EXPECT_GT(w.units().size(), pre.size()) << "resources";
        // Each map's setMap replaced the global palette, so it is reset before the next map.
        defaultPallet = Pallet(nullptr);
    }
}
