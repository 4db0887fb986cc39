/*
 * Tests world generation without drawing: how placePrecursors hands start locations to players,
 * what happens with unreadable start designs and observers, where resources go on islands and
 * platforms, that each type repeats exactly from its seed, and that worlds too small are refused.
 * GenWorld extends RunningWorld with players and reads back the placed units. startsAt makes a
 * ProtoWorld that carries only start locations, so placePrecursors can be tested on its own.
 * generate hashes everything a run makes, so two runs can be compared by value.
 */
#include "world/WorldGen.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/PathMap.h"
#include "engine/Random.h"
#include "support/BadFiles.h"
#include "support/TempDir.h"
#include "support/WorldBuild.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/Feature.h"
#include "world/GridIndex.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

// A running world of the size with players of the given start positions
// (faction i + 1 has startPos[i]); the neutral designs come from the
// assembled runtime folder.
struct GenWorld : RunningWorld {
    GenWorld(unsigned w, unsigned h, unsigned d, std::vector<int> startPos) : RunningWorld(w, h, d)
    {
        // Player 0 is the neutral faction whose resource designs come from the runtime folder;
        // players 1 and up follow the startPos list.
        world.getPlayer(0)->setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
        for (size_t i = 0; i < startPos.size(); ++i) {
            Player p(int(i) + 1, "p" + std::to_string(i + 1), false);
            p.startPos = startPos[i];
            world.addPlayer(p);
        }
    }

    // The units in id order as (design name, faction, position).
    struct Placed {
        std::string name;
        int faction;
        glm::vec3 pos;
    };
    std::vector<Placed> units() const
    {
        std::vector<Placed> out;
        // A unit without a design is listed under an empty name.
        for (const auto& [id, u] : world.getUnits())
            out.push_back({u->getPrint() ? u->getPrint()->getName() : "", u->getFaction(), u->getPos()});
        return out;
    }
    // Keyed by faction; if a faction has several precursors, the last one listed wins.
    std::map<int, glm::vec3> precursorOf() const
    {
        std::map<int, glm::vec3> out;
        for (const Placed& p : units())
            if (p.name == "Precursor")
                out[p.faction] = p.pos;
        return out;
    }
};

ProtoWorld* startsAt(std::vector<glm::vec3> locs)
{
    // The caller owns the result; the tests wrap it in a unique_ptr.
    auto* pro = new ProtoWorld(7, 4, 7);
    pro->startLoc = std::move(locs);
    return pro;
}

// Three start points at sector centres on the second level, in sector columns x = 0, 2 and 4.
const std::vector<glm::vec3> kLocs = {{8, 16, 8}, {40, 16, 8}, {72, 16, 8}};

float preLift()
{
    Player p(1, "x", false);
    std::unique_ptr<BluePrint> pre(BluePrint::makePre1(&p));
    // A precursor is expected to stand this far above its start location, so the tests compare
    // against loc + lift.
    return pre->getHeight() + 1.0f;
}

} // namespace

// At Begin a player's start design that cannot be read (a folder of its
// name among them) is offered as the empty design a damaged file gives: the
// precursor is placed all the same, and one line names the file.
TEST(WorldGen, AStartDesignThatCannotBeReadIsOfferedEmpty)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    for (const badfile::Case& c : badfile::kCases) {
        // Removing first keeps the previous case's file or folder from standing in the way of the
        // next one.
        std::filesystem::remove_all(dir / "Blueprints/zz.print");
        badfile::make(dir, "Blueprints/zz.print", c.kind);
        GenWorld g(7, 4, 7, {1});
        g.world.getPlayer(1)->startPrint = "zz";
        std::unique_ptr<ProtoWorld> pro(startsAt(kLocs));
        testing::internal::CaptureStderr();
        g.world.placePrecursors(pro.get());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g.precursorOf().count(1), 1u) << c.what;
        ASSERT_TRUE(g.world.getPlayer(1)->hasPrint("zz")) << c.what;
        const BluePrint* start = g.world.getPlayer(1)->getPrint("zz");
        EXPECT_EQ(start->getNumBlocks(), 0) << c.what;
        // An empty file gives an empty design that is not refused; every other bad kind is
        // refused.
        EXPECT_EQ(start->isRefused(), c.kind != badfile::Kind::Empty) << c.what;
        if (c.kind != badfile::Kind::Empty)
            EXPECT_NE(err.find(std::string("Blueprints/zz.print: ") + c.says), std::string::npos) << c.what << ": " << err;
    }
}

TEST(WorldGen, PrecursorsTakeStartsInStartPosOrder)
{
    const glm::vec3 lift(0, preLift(), 0);
    {
        GenWorld g(7, 4, 7, {2, 1, 3});
        std::unique_ptr<ProtoWorld> pro(startsAt(kLocs));
        g.world.placePrecursors(pro.get());
        // With startPos {2, 1, 3}, faction 2 (startPos 1) takes kLocs[0], faction 1 (startPos 2)
        // takes kLocs[1] and faction 3 takes kLocs[2].
        EXPECT_EQ(g.precursorOf(), (std::map<int, glm::vec3>{{1, kLocs[1] + lift}, {2, kLocs[0] + lift}, {3, kLocs[2] + lift}}));
    }
    {
        // Surplus players, last in order, get none; an observer never does here.
        GenWorld g(7, 4, 7, {3, 0, 1, 2});
        std::unique_ptr<ProtoWorld> pro(startsAt({kLocs[0], kLocs[1]}));
        g.world.placePrecursors(pro.get());
        // Faction 2 has startPos 0 and counts as an observer; factions 3 and 4 (startPos 1 and 2)
        // take the two locations, and faction 1 (startPos 3) is left over.
        EXPECT_EQ(g.precursorOf(), (std::map<int, glm::vec3>{{3, kLocs[0] + lift}, {4, kLocs[1] + lift}}));
        EXPECT_EQ(g.world.countRealPlayers(), 3);
    }
    std::set<int> firsts;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        GenWorld g(7, 4, 7, {1, 1});
        std::unique_ptr<ProtoWorld> pro(startsAt(kLocs));
        seedRandom(seed);
        // Both players share startPos 1, so the first random draw breaks the tie: an odd draw puts
        // faction 2 on kLocs[0].
        const bool odd = randomInt() & 1;
        seedRandom(seed);
        g.world.placePrecursors(pro.get());
        const int first = g.precursorOf().at(1) == kLocs[0] + lift ? 1 : 2;
        EXPECT_EQ(first, odd ? 2 : 1) << seed;
        firsts.insert(first);
    }
    // Across seeds 1 to 12, each faction must come first at least once.
    EXPECT_EQ(firsts, (std::set<int>{1, 2}));
}

TEST(WorldGen, ObserverGetsAPrecursorOnlyOnFlat)
{
    for (int type : {1, 2}) {
        // Type 1 is Platform and type 2 is Flat; faction 2 is the observer.
        GenWorld g(7, 4, 7, {1, 0});
        seedRandom(4);
        testing::internal::CaptureStdout();
        g.world.runGenerator(type);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(g.precursorOf().count(2), type == 2 ? 1u : 0u) << type;
        EXPECT_EQ(g.precursorOf().count(1), 1u) << type;
    }
}

TEST(WorldGen, EveryIslandStartHoldsAMineAndACloud)
{
    // Seed 5 draws both starts of this world onto one platform.
    for (uint32_t seed : {5u, 18u, 2026u, 31u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GenWorld g(12, 6, 12, {1, 2});
        seedRandom(seed);
        testing::internal::CaptureStdout();
        g.world.runGenerator(5);
        testing::internal::GetCapturedStdout();
        const std::map<int, glm::vec3> starts = g.precursorOf();
        ASSERT_EQ(starts.size(), 2u);
        // The two starts must lie in different sectors, meaning different islands.
        EXPECT_NE(sectorIndex(starts.at(1)), sectorIndex(starts.at(2)));
        for (const auto& [faction, at] : starts) {
            std::set<std::string> onIsland;
            for (const GenWorld::Placed& p : g.units())
                if (p.faction == 0 && sectorIndex(p.pos) == sectorIndex(at))
                    onIsland.insert(p.name);
            EXPECT_EQ(onIsland, (std::set<std::string>{"cloud", "mine"})) << "player " << faction;
        }
    }
}

TEST(WorldGen, ResourcesOnThePlatformEdgesAndColumns)
{
    GenWorld g(3, 2, 3, {});
    ProtoWorld pro(3, 2, 3);
    // One platform at sector (1, 0, 1) with meta 2 and two neighbours; the expected resources
    // stand along its edges.
    pro.set(1, 0, 1, new Flatform());
    pro.setMeta(1, 0, 1, 2);
    pro.set(2, 0, 1, new Flatform());
    pro.set(1, 0, 0, new Flatform());
    g.world.buildPlatform(&pro, false);
    const auto units = g.units();
    ASSERT_EQ(units.size(), 4u);
    const std::pair<const char*, glm::vec2> expected[] = {
        {"mine", {0, 5}}, {"cloud", {0, 10}}, {"mine", {10, 15}}, {"cloud", {5, 15}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(units[i].name, expected[i].first) << i;
        EXPECT_EQ(units[i].faction, 0);
        // The expected offsets are within the sector, and sector x = 1, z = 1 starts at world 16.
        EXPECT_EQ(glm::vec2(units[i].pos.x, units[i].pos.z), expected[i].second + glm::vec2(16, 16)) << i;
    }
    // On an empty column the resource stands on y = -1.
    Sector* empty = g.world.getSector(2, 1, 2);
    Unit* u = g.world.makeResource("big cloud");
    const float h = u->getPrint()->getHeight();
    ASSERT_GT(h, 1.0f) << "the design is read from the runtime folder";
    placeResource(u, &g.world, empty, glm::vec2(3, 4));
    // Sector (2, 1, 2) starts at (32, 16, 32); with no blocks the base is y = -1, so a design of
    // height 3.5 would stand at y = 16 + trunc(2.5) = 18.
    EXPECT_EQ(u->getPos(), glm::vec3(32 + 3, 16 + std::trunc(-1.0f + h), 32 + 4));
    // With no sector given, the resource is still added to the world, which makes five units.
    placeResource(g.world.makeResource("mine"), &g.world, nullptr, glm::vec2(3, 4));
    EXPECT_EQ(g.units().size(), 5u);
}

namespace {

uint64_t mix(uint64_t h, uint64_t v)
{
    // XORs the value in and then multiplies, so the result depends on the order values come in.
    return (h ^ v) * 1099511628211ull;
}

// Everything generation makes: every sector's blocks, every path list, the
// units in id order, and the next draw.
struct GenOutcome {
    uint64_t blocks = 1469598103934665603ull;
    uint64_t paths = 1469598103934665603ull;
    size_t blockCount = 0;
    std::vector<std::pair<std::string, glm::vec3>> units;
    // The first draw after generation, so runs that took a different number of draws differ even
    // when their worlds match.
    int nextDraw = 0;
    bool operator==(const GenOutcome&) const = default;
};

// owner keeps the GenWorld alive after the call so the caller can look up positions in it; keep is
// overwritten on each call.
GenOutcome generate(int type, glm::ivec3 size, uint32_t seed, GenWorld*& keep, std::unique_ptr<GenWorld>& owner)
{
    owner = std::make_unique<GenWorld>(size.x, size.y, size.z, std::vector<int>{1, 2, 3, 4});
    keep = owner.get();
    World& w = owner->world;
    for (int i = 1; i <= 4; ++i)
        w.getPlayer(i)->setPrecursor(BluePrint::makePre1(w.getPlayer(i)));
    seedRandom(seed);
    testing::internal::CaptureStdout();
    w.runGenerator(type);
    testing::internal::GetCapturedStdout();
    GenOutcome o;
    o.nextDraw = randomInt();
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            for (int z = 0; z < size.z; ++z) {
                w.getSector(x, y, z)->getBlocks()->forEach([&](const Block& b) {
                    // Packs the block type and its three position bytes into the low 32 bits and
                    // the sector index (x * 64 + y) * 64 + z into the high bits; sector (1, 2, 3)
                    // gives 4227.
                    o.blocks = mix(o.blocks, uint64_t(uint8_t(b.type)) | uint64_t(uint8_t(b.pos[0])) << 8
                                                 | uint64_t(uint8_t(b.pos[1])) << 16 | uint64_t(uint8_t(b.pos[2])) << 24
                                                 | uint64_t((x * 64 + y) * 64 + z) << 32);
                    ++o.blockCount;
                });
                const PathNode* n = w.getPathMap()->get(x, y, z);
                for (const auto* list : {&n->ground, &n->air}) {
                    // The marker goes before each list, so an edge that moves from ground to air
                    // changes the hash.
                    o.paths = mix(o.paths, 0xFFFF);
                    for (const PathNode* to : *list)
                        o.paths = mix(o.paths, uint64_t((to->pos.x * 64 + to->pos.y) * 64 + to->pos.z));
                }
            }
    for (const auto& p : owner->units())
        o.units.push_back({p.name, p.pos});
    return o;
}

} // namespace

TEST(WorldGen, EveryTypeRepeatsFromItsSeed)
{
    for (glm::ivec3 size : {glm::ivec3(7, 4, 7), glm::ivec3(20, 11, 20)})
        for (int type : {-1, 1, 2, 3, 4, 5, 6, 7}) {
            SCOPED_TRACE("type " + std::to_string(type) + " at " + std::to_string(size.x) + " x " + std::to_string(size.y));
            // Type -1 gets seed 99 and type 7 gets seed 107.
            const uint32_t seed = uint32_t(100 + type);
            GenWorld* g = nullptr;
            std::unique_ptr<GenWorld> first, second;
            const GenOutcome a = generate(type, size, seed, g, first);
            const GenOutcome b = generate(type, size, seed, g, second);
            EXPECT_TRUE(a == b);
            EXPECT_GT(a.blockCount, 0u);
            int precursors = 0;
            for (const auto& [name, pos] : a.units)
                if (name == "Precursor") {
                    ++precursors;
                    // Every precursor must stand inside a sector of the world it was generated in.
                    EXPECT_NE(first->world.sectorAt(pos), nullptr) << pos.x << " " << pos.y << " " << pos.z;
                }
            EXPECT_GT(precursors, 0);
            if (type != 3)   // a city may find no room for a start
                EXPECT_EQ(precursors, 4);
            EXPECT_GT(a.units.size(), size_t(precursors)) << "resources";
        }
}

TEST(WorldGen, TooSmallWorldsAreRefused)
{
    // Too narrow for any layout; one sector high for the layouts whose
    // players start on the second level or the one below the top.
    struct Case {
        int sx, sy, type;
    };
    // The first case is too narrow for a layout; the rest are one sector high for types 1, 3, 5
    // and 7.
    for (const Case c : {Case{2, 4, 1}, Case{7, 1, 1}, Case{7, 1, 3}, Case{7, 1, 5}, Case{7, 1, 7}}) {
        GenWorld g(c.sx, c.sy, 7, {1, 2});
        testing::internal::CaptureStderr();
        g.world.runGenerator(c.type);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("too small"), std::string::npos) << c.type << ": " << err;
        EXPECT_TRUE(g.world.getUnits().empty()) << c.type;
        // A refused world leaves even its first sector with no blocks.
        EXPECT_EQ(g.world.getSector(0, 0, 0)->getBlocks()->toList().size(), 0u) << c.type;
    }
}
