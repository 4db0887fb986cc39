#include "editors/MapMaker.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editors/StudioRecorders.h"
#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/Recycle.h"
#include "support/FileState.h"
#include "support/MapFiles.h"
#include "units/BluePrint.h"
#include "world/Feature.h"
#include "world/GridIndex.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"
#include "world/Sector.h"
#include "world/World.h"

namespace {

// A map maker without panels (no context) in a fresh working directory
// holding "Maps" and "Blueprints".
class MapMakerFixture : public ::testing::Test {
protected:
    MapMakerFixture() : cwd(dir.path())
    {
        dir.write("Maps/.keep", "");
        dir.write("Blueprints/.keep", "");
        maker = std::make_unique<MapMaker>();
    }

    // A Terrain-mode placement of the feature into the cell.
    void put(glm::ivec3 cell, int kind, int meta = 0)
    {
        maker->setMode(1);
        maker->meta = meta;
        maker->setFeat(kind);
        maker->prePlace = glm::vec3(cell) + glm::vec3(0.5f);
        maker->place();
    }

    // A Start- or Unit-mode click at a spot given in blocks.
    void clickAt(int mode, glm::vec3 blocks, bool left = true)
    {
        maker->placeMode = mode;
        maker->preSelect = blocks / 16.0f;
        if (left)
            maker->place();
        else
            maker->remove();
    }

    static int typeOneBlocks(const Sector* s)
    {
        int n = 0;
        s->getBlocks()->forEach([&n](Block& b) { n += b.type == 1; });
        return n;
    }

    TempDir dir;
    ScopedCwd cwd;
    ErrorSounds errors;
    std::unique_ptr<MapMaker> maker;
};

} // namespace

TEST(MapMakerFree, FeatureVariantsFromTheCounter)
{
    struct Case {
        int kind, meta;
        int face, rev, height;   // -1: not read
    };
    const Case cases[] = {
        {kFullStair, 0, 0, 0, -1}, {kFullStair, 1, 1, 0, -1}, {kFullStair, 2, 0, 1, -1},
        {kFullStair, 3, 1, 1, -1}, {kFullStair, -1, 1, 1, -1}, {kPath, 2, 0, -1, -1},
        {kPath, -1, 1, -1, -1},    {kLanding, 5, 1, -1, -1},   {kLanding, 4, 0, -1, -1},
        {kLevel, 1, -1, -1, 1},    {kLevel, 15, -1, -1, 15},   {kLevel, 16, -1, -1, 0},
        {kLevel, 17, -1, -1, 1},   {kLevel, -1, -1, -1, 0},    {kLevel, -17, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " meta " << c.meta);
        std::unique_ptr<Feature> f(int2Feature(c.kind));
        setFeatMeta(f.get(), c.meta);
        if (auto* s = dynamic_cast<FullStair*>(f.get())) {
            EXPECT_EQ(s->face, c.face == 1);
            EXPECT_EQ(s->rev, c.rev == 1);
        } else if (auto* p = dynamic_cast<Path*>(f.get())) {
            EXPECT_EQ(p->face, c.face == 1);
        } else if (auto* l = dynamic_cast<Landing*>(f.get())) {
            EXPECT_EQ(l->face, c.face == 1);
        } else {
            EXPECT_EQ(dynamic_cast<Level*>(f.get())->height, c.height);
        }
    }
    setFeatMeta(nullptr, 3);   // left alone
}

TEST(MapMakerFree, SizesAndFileNames)
{
    const std::pair<const char*, int> sizes[] = {{"", 1},  {"300", 125},         {"-5", 1},
                                                  {"12abc", 12}, {"99999999999", 125}, {"-99999999999", 1},
                                                  {"  +7", 7}, {"abc", 1}};
    for (const auto& [text, want] : sizes)
        EXPECT_EQ(parseMapSize(text), want) << text;

    EXPECT_EQ(mapFilePath("Maps", "a"), "Maps/a.kmap");
    EXPECT_EQ(mapFilePath("Maps", "a.kmap"), "Maps/a.kmap");
    EXPECT_EQ(mapFilePath("Maps", "b.kmap.old"), "Maps/b.kmap.old.kmap");   // as the map lists take it
    EXPECT_EQ(mapFilePath("Maps", "../x"), "");
    EXPECT_EQ(mapFilePath("Maps", "a/b"), "");
    for (const char* alone : {"", ".", ".."})
        EXPECT_EQ(mapFilePath("Maps", alone), "") << alone;
    EXPECT_EQ(mapFilePath("Maps", "..kmap"), "Maps/..kmap");
    EXPECT_EQ(mapFilePath("Maps", std::string(122, 'm')), "Maps/" + std::string(122, 'm') + ".kmap");
    EXPECT_EQ(mapFilePath("Maps", std::string(123, 'm')), "");   // the lobby could not choose it
}

TEST_F(MapMakerFixture, FreshEditor)
{
    EXPECT_EQ(glm::ivec3(maker->width, maker->height, maker->depth), glm::ivec3(7, 4, 7));
    EXPECT_EQ(maker->placeMode, 1);
    EXPECT_EQ(maker->curFeat, 1);
    EXPECT_EQ(maker->meta, 0);
    EXPECT_NE(maker->preMod, nullptr);   // the Flat's preview
    ASSERT_EQ(maker->curMap->getUnitPrintCount(), 4);
    const char* names[] = {"cloud", "mine", "big cloud", "big mine"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(maker->curMap->getUnitPrint(i)->getName(), names[i]);
    EXPECT_TRUE(maker->curMap->getProto()->startLoc.empty());
    EXPECT_TRUE(maker->curMap->units.empty());
    EXPECT_TRUE(maker->saveFile.empty());
    EXPECT_FALSE(maker->hasPanels());
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 7; ++z)
                ASSERT_EQ(maker->getSector(x, y, z), nullptr);

    // A Level at the counter 0 builds nothing: no preview; one step up does.
    maker->setFeat(kLevel);
    EXPECT_EQ(maker->preMod, nullptr);
    maker->changeMeta(1);
    EXPECT_NE(maker->preMod, nullptr);
}

TEST_F(MapMakerFixture, GridCells)
{
    // Cell (x, y, z) is element (y * width + x) * depth + z; outside is ignored.
    auto* s = new Sector(2, 3, 4);
    maker->setSector(2, 3, 4, s);
    EXPECT_EQ(maker->previewMods[(3 * 7 + 2) * 7 + 4], s);
    EXPECT_EQ(maker->getSector(2, 3, 4), s);
    maker->setSector(7, 0, 0, new Sector(7, 0, 0));
    maker->setSector(-1, 0, 0, new Sector(-1, 0, 0));
    EXPECT_EQ(maker->getSector(7, 0, 0), nullptr);
    EXPECT_EQ(maker->getSector(0, -1, 0), nullptr);
    maker->setSector(2, 3, 4, nullptr);
    EXPECT_EQ(maker->getSector(2, 3, 4), nullptr);
}

TEST_F(MapMakerFixture, RayMarch)
{
    const glm::vec3 down(0, -1, 0);
    const glm::vec3 top(8.5f, 40, 8.5f);

    // Over an empty map the ray straight down ends at the floor's cell.
    maker->setPrePlace(top, down);
    EXPECT_EQ(cellIndex(maker->prePlace), glm::ivec3(0, 0, 0));
    EXPECT_EQ(maker->preSelect, glm::vec3(-1));

    put({0, 0, 0}, kFlatform);
    ASSERT_NE(maker->getSector(0, 0, 0), nullptr);
    EXPECT_EQ(maker->curMap->getProto()->get(0, 0, 0)->getType(), kFlatform);

    struct Case {
        glm::vec3 origin, dir;
        glm::ivec3 cell;
        glm::vec3 select;
    };
    const Case cases[] = {
        {top, down, {0, 1, 0}, {0.5f, 0, 0.5f}},
        // Entering through the outer face straight into the filled cell.
        {{8.5f, 8.5f, -5}, {0, 0, 1}, {0, 0, 0}, {-2, -2, -2}},
    };
    for (const Case& c : cases) {
        maker->setPrePlace(c.origin, c.dir);
        EXPECT_EQ(cellIndex(maker->prePlace), c.cell);
        if (c.select.x > -2)
            EXPECT_EQ(maker->preSelect, c.select);
    }

    // A ray that never enters leaves the placement point.
    maker->prePlace = glm::vec3(3.5f, 1.5f, 2.5f);
    maker->setPrePlace(glm::vec3(-50), glm::vec3(-1, 0, 0));
    EXPECT_EQ(maker->prePlace, glm::vec3(3.5f, 1.5f, 2.5f));
    EXPECT_EQ(maker->preSelect, glm::vec3(-1));

    // Start spot and unit at the pointed block.
    maker->setPrePlace(top, down);
    maker->placeMode = 2;
    maker->place();
    ASSERT_EQ(maker->curMap->getProto()->startLoc.size(), 1u);
    EXPECT_EQ(maker->curMap->getProto()->startLoc[0], glm::vec3(8, 0, 8));
    maker->curMap->getUnitPrint(1)->setHeight(2.5f);
    maker->setMode(3);
    maker->setUnit(1);
    maker->place();
    ASSERT_EQ(maker->curMap->units.size(), 1u);
    EXPECT_EQ(maker->curMap->units[0], glm::ivec4(8, 3, 8, 1));

    // "None" empties the layout cell but its invisible sector still stops the first pass.
    put({0, 0, 0}, 0);
    EXPECT_EQ(maker->curMap->getProto()->get(0, 0, 0), nullptr);
    ASSERT_NE(maker->getSector(0, 0, 0), nullptr);
    EXPECT_EQ(maker->getSector(0, 0, 0)->getModel(), nullptr);
    maker->setPrePlace(top, down);
    EXPECT_EQ(cellIndex(maker->prePlace), glm::ivec3(0, 1, 0));
    EXPECT_EQ(maker->preSelect, glm::vec3(-1));
}

TEST_F(MapMakerFixture, TerrainClicksOutsideAndRightClick)
{
    maker->prePlace = glm::vec3(7.5f, 0.5f, 0.5f);   // x beyond the grid
    maker->place();
    EXPECT_EQ(maker->getSector(7, 0, 0), nullptr);
    put({6, 3, 6}, kBuilding);
    ASSERT_NE(maker->getSector(6, 3, 6), nullptr);
    EXPECT_NE(maker->getSector(6, 3, 6)->getModel(), nullptr);

    // Nothing pointed at: the right click changes nothing.
    maker->preSelect = glm::vec3(-1);
    maker->remove();
    EXPECT_NE(maker->getSector(6, 3, 6), nullptr);
    maker->preSelect = glm::vec3(6.2f, 3.1f, 6.9f);
    maker->remove();
    EXPECT_EQ(maker->getSector(6, 3, 6), nullptr);
    EXPECT_EQ(maker->curMap->getProto()->get(6, 3, 6), nullptr);
}

TEST_F(MapMakerFixture, Removal)
{
    for (float x : {8.0f, 10.0f, 30.0f})
        clickAt(2, glm::vec3(x, 0, 8));
    clickAt(2, glm::vec3(8, 0, 8), false);
    const std::vector<glm::vec3> left = {{30, 0, 8}, {10, 0, 8}};
    EXPECT_EQ(maker->curMap->getProto()->startLoc, left);

    // Nothing pointed at places nothing.
    clickAt(2, glm::vec3(-16));
    EXPECT_EQ(maker->curMap->getProto()->startLoc.size(), 2u);

    // Units: within twice the design's height, one a click.
    maker->curMap->getUnitPrint(0)->setHeight(2.5f);
    maker->setMode(3);
    clickAt(3, glm::vec3(20, 0, 20));   // at (20, 3, 20)
    clickAt(3, glm::vec3(20, 0, 21));   // at (20, 3, 21)
    ASSERT_EQ(maker->curMap->units.size(), 2u);
    clickAt(3, glm::vec3(20, 0, 28), false);   // 7.6 away: beyond 5
    EXPECT_EQ(maker->curMap->units.size(), 2u);
    clickAt(3, glm::vec3(20, 0, 20), false);
    ASSERT_EQ(maker->curMap->units.size(), 1u);
    EXPECT_EQ(maker->curMap->units[0], glm::ivec4(20, 3, 21, 0));
    // A unit whose palette entry is gone is passed over.
    maker->curMap->units.push_back(glm::ivec4(40, 3, 40, 9));
    clickAt(3, glm::vec3(40, 0, 40), false);
    EXPECT_EQ(maker->curMap->units.size(), 2u);
}

TEST_F(MapMakerFixture, LoadBuildsWithNeighbours)
{
    put({0, 0, 0}, kFlatform);
    put({1, 0, 0}, kLanding);
    EXPECT_EQ(typeOneBlocks(maker->getSector(0, 0, 0)), 60);
    ASSERT_TRUE(maker->saveAs("Maps", "n"));
    ASSERT_TRUE(maker->loadAs("Maps", "n"));
    ASSERT_NE(maker->getSector(0, 0, 0), nullptr);
    EXPECT_EQ(typeOneBlocks(maker->getSector(0, 0, 0)), 56);
    EXPECT_NE(maker->getSector(1, 0, 0), nullptr);
    EXPECT_EQ(maker->getSector(2, 0, 0), nullptr);
}

TEST_F(MapMakerFixture, Files)
{
    // "SV" before any file is named writes nothing.
    EXPECT_FALSE(maker->save());
    maker->setFile("a");
    EXPECT_EQ(maker->saveFile, "a.kmap");
    maker->setFile("a.kmap");
    EXPECT_EQ(maker->saveFile, "a.kmap");
    maker->setFile("b.kmap.old");
    EXPECT_EQ(maker->saveFile, "b.kmap.old.kmap");
    maker->saveFile.clear();

    // Save, load, save again: the same bytes.
    put({0, 0, 0}, kFlatform);
    put({1, 0, 1}, kFullStair, 3);
    put({2, 1, 2}, kLevel, 5);
    clickAt(2, glm::vec3(8, 0, 8));
    maker->setMode(3);
    clickAt(3, glm::vec3(9, 0, 9));
    ASSERT_TRUE(maker->saveAs("Maps", "e2e"));
    const std::string first = dir.read("Maps/e2e.kmap");
    maker->newMap(3, 3, 3);
    EXPECT_EQ(maker->width, 3);
    ASSERT_TRUE(maker->loadAs("Maps", "e2e"));
    EXPECT_EQ(maker->width, 7);
    EXPECT_EQ(maker->curMap->units.size(), 1u);
    ASSERT_TRUE(maker->save());
    EXPECT_EQ(dir.read("Maps/e2e.kmap"), first);

    maker->makeNewMap("2", "", "300");
    EXPECT_EQ(glm::ivec3(maker->width, maker->height, maker->depth), glm::ivec3(2, 1, 125));
    ASSERT_TRUE(maker->saveAs("Maps", "e2e"));
    EXPECT_NE(dir.read("Maps/e2e.kmap"), first);
    EXPECT_EQ(Map("Maps/e2e.kmap", false).getProto()->depth, 125u);

    // A file that is not a map: refused, the edited map and the named file kept.
    dir.write("Maps/junk.kmap", "not a map");
    Map* edited = maker->curMap;
    EXPECT_FALSE(maker->loadAs("Maps", "junk"));
    EXPECT_EQ(maker->curMap, edited);
    EXPECT_EQ(maker->width, 2);
    EXPECT_EQ(maker->saveFile, "Maps/e2e.kmap");
    ASSERT_TRUE(maker->save());
    EXPECT_EQ(dir.read("Maps/junk.kmap"), "not a map");

    // Names that are not file names write and read nothing.
    for (const char* name : {"../x", "a/b"}) {
        EXPECT_FALSE(maker->saveAs("Maps", name));
        EXPECT_FALSE(maker->loadAs("Maps", name));
    }
    EXPECT_FALSE(dir.exists("x.kmap"));
    EXPECT_FALSE(dir.exists("Maps/a"));
    EXPECT_EQ(maker->saveFile, "Maps/e2e.kmap");

    // A save that fails leaves nothing and the old file whole.
    EXPECT_FALSE(maker->saveAs("Nowhere", "m"));
    EXPECT_FALSE(dir.exists("Nowhere"));
    dir.write("Maps/blocked.kmap/inside", "");   // a folder in the file's place
    EXPECT_FALSE(maker->saveAs("Maps", "blocked"));
    EXPECT_EQ(dir.read("Maps/blocked.kmap/inside"), "");
    EXPECT_EQ(temporariesOf(dir / "Maps/blocked.kmap"), std::vector<std::string>{});
}

// Load "mine", New, Make Map, Save: a new map has no file until Save As
// names one, so mine.kmap keeps its bytes and the bar says why nothing was
// saved, as it does in an editor just opened. Save As names the new map's
// file, the bar says under which name, and Save and Load use that file.
TEST_F(MapMakerFixture, ANewMapIsSavedOnlyUnderANameGivenIt)
{
    const GameOptions texts = localOptions;
    dir.copyData({"Locals"});
    loadLocal("en");
    EXPECT_FALSE(maker->save());
    EXPECT_EQ(maker->notice, getLocalText("MNN"));
    EXPECT_EQ(listDirectory("Maps")->size(), 1u);   // ".keep"

    put({0, 0, 0}, kFlatform);
    put({1, 0, 1}, kFullStair, 3);
    clickAt(2, glm::vec3(8, 0, 8));
    ASSERT_TRUE(maker->saveAs("Maps", "mine"));
    EXPECT_EQ(maker->notice, getLocalText("MSV") + " mine.kmap");
    const std::string mine = dir.read("Maps/mine.kmap");
    ASSERT_TRUE(maker->loadAs("Maps", "mine"));   // "LD"
    maker->setDialog(3);                          // "New"
    maker->makeNewMap("2", "1", "2");             // "Make Map"
    const int errorsBefore = errors.count;
    EXPECT_FALSE(maker->save());                  // "SV"
    EXPECT_EQ(dir.read("Maps/mine.kmap"), mine);
    EXPECT_EQ(maker->notice, getLocalText("MNN"));
    EXPECT_EQ(errors.count, errorsBefore + 1);

    ASSERT_TRUE(maker->saveAs("Maps", "small.kmap"));
    EXPECT_EQ(maker->notice, getLocalText("MSV") + " small.kmap");
    put({1, 0, 1}, kFlatform);
    ASSERT_TRUE(maker->save());
    EXPECT_EQ(dir.read("Maps/mine.kmap"), mine);
    ASSERT_TRUE(maker->loadAs("Maps", "mine"));
    ASSERT_TRUE(maker->loadAs("Maps", "small"));
    EXPECT_EQ(glm::ivec3(maker->width, maker->height, maker->depth), glm::ivec3(2, 1, 2));
    EXPECT_NE(maker->getSector(1, 0, 1), nullptr);

    // A file the player made read-only is kept as it is, and the bar says
    // so; writable again, it saves.
    ::chmod((dir / "Maps/small.kmap").c_str(), 0444);
    const std::string small = fileState(dir / "Maps/small.kmap");
    put({0, 0, 0}, kFlatform);
    EXPECT_FALSE(maker->save());
    EXPECT_EQ(maker->notice, "Not saved: small.kmap is read-only");
    EXPECT_EQ(fileState(dir / "Maps/small.kmap"), small);
    ::chmod((dir / "Maps/small.kmap").c_str(), 0640);
    ASSERT_TRUE(maker->save());
    EXPECT_NE(fileState(dir / "Maps/small.kmap"), small);
    EXPECT_EQ(fileState(dir / "Maps/small.kmap").substr(0, 19), "a file of mode 0640");

    // A name too long for the row is cut, and shows it.
    const std::string longName = "Maps/" + std::string(122, 'L') + ".kmap";
    const std::string saved = savedNotice(longName, 300);
    EXPECT_EQ(saved.rfind(getLocalText("MSV") + " LLL", 0), 0u) << saved;
    EXPECT_EQ(saved.substr(saved.size() - 4), "L...");
    EXPECT_LT(saved.size(), 60u);
    const std::string locked = fileNotice(getLocalText("NRO"), longName, 300);
    EXPECT_EQ(locked.rfind("Not saved: LLL", 0), 0u) << locked;
    EXPECT_TRUE(locked.ends_with("L... is read-only")) << locked;
    EXPECT_LT(locked.size(), 60u);
    localOptions = texts;
}

TEST_F(MapMakerFixture, TheFileHoldsAtMost255OfEach)
{
    ProtoWorld* proto = maker->curMap->getProto();
    proto->startLoc.assign(254, glm::vec3(1));
    clickAt(2, glm::vec3(8, 0, 8));
    EXPECT_EQ(proto->startLoc.size(), 255u);
    EXPECT_EQ(errors.count, 0);
    clickAt(2, glm::vec3(8, 0, 8));
    EXPECT_EQ(proto->startLoc.size(), 255u);
    EXPECT_EQ(errors.count, 1);

    maker->setMode(3);
    maker->curMap->units.assign(255, glm::ivec4(1, 1, 1, 0));
    clickAt(3, glm::vec3(8, 0, 8));
    EXPECT_EQ(maker->curMap->units.size(), 255u);
    EXPECT_EQ(errors.count, 2);

    while (maker->curMap->getUnitPrintCount() < 255)
        maker->addUnitType("p" + std::to_string(maker->curMap->getUnitPrintCount()));
    EXPECT_EQ(errors.count, 2);
    maker->addUnitType("one more");
    EXPECT_EQ(maker->curMap->getUnitPrintCount(), 255);
    EXPECT_EQ(errors.count, 3);

    // Everything shown is in the file.
    ASSERT_TRUE(maker->saveAs("Maps", "full"));
    Map back("Maps/full.kmap", false);
    ASSERT_TRUE(back.isGood());
    EXPECT_EQ(back.getProto()->startLoc.size(), 255u);
    EXPECT_EQ(back.units.size(), 255u);
    EXPECT_EQ(back.getUnitPrintCount(), 255);
}

TEST_F(MapMakerFixture, UnitTypesByName)
{
    maker->setMode(3);
    maker->setUnit(2);
    // A name without a design file still adds an (empty) entry; the option
    // area is rebuilt at the next frame, which selects the first entry again.
    maker->addUnitType("nothing here");
    EXPECT_EQ(maker->curMap->getUnitPrintCount(), 5);
    EXPECT_EQ(maker->curMap->getUnitPrint(4)->getName(), "nothing here");
    EXPECT_TRUE(maker->resetOptions);
    EXPECT_EQ(maker->curUnit, 2);
    maker->startFrame();
    EXPECT_FALSE(maker->resetOptions);
    EXPECT_EQ(maker->curUnit, 0);

    // A name that may not become a file name adds nothing.
    for (const char* name : {"../cloud", "a/b", ""}) {
        maker->addUnitType(name);
        EXPECT_EQ(maker->curMap->getUnitPrintCount(), 5) << name;
    }
    EXPECT_FALSE(maker->resetOptions);
    EXPECT_EQ(errors.count, 3);
}

namespace {
std::vector<float> progressSeen;
void recordProgress(const std::string& text, float fraction)
{
    if (text == "Loading Map")
        progressSeen.push_back(fraction);
}
} // namespace

TEST_F(MapMakerFixture, ALargeLoadReportsEachXSlice)
{
    maker->newMap(30, 30, 30);
    put({29, 29, 29}, kFlatform);
    ASSERT_TRUE(maker->saveAs("Maps", "wide"));
    progressSeen.clear();
    setProgressHook(recordProgress);
    EXPECT_TRUE(maker->load());
    setProgressHook(nullptr);
    ASSERT_EQ(progressSeen.size(), 30u);
    EXPECT_FLOAT_EQ(progressSeen.front(), 1.0f / 30);
    EXPECT_FLOAT_EQ(progressSeen.back(), 1.0f);
    EXPECT_NE(maker->getSector(29, 29, 29), nullptr);

    // A small map loads without a word.
    maker->newMap(7, 4, 7);
    ASSERT_TRUE(maker->saveAs("Maps", "small"));
    progressSeen.clear();
    setProgressHook(recordProgress);
    EXPECT_TRUE(maker->load());
    setProgressHook(nullptr);
    EXPECT_TRUE(progressSeen.empty());
}

// The new-map dialog's sizes: what the game could not load is refused with
// the reason shown, the edited map kept; the largest grid made loads.
TEST_F(MapMakerFixture, NewMapsTheGameCannotLoadAreRefused)
{
    put({0, 0, 0}, kFlatform);
    for (const auto& sides : {std::array<const char*, 3>{"125", "125", "125"}, {"71", "71", "71"}, {"300", "23", "125"}}) {
        maker->setDialog(3);
        maker->makeNewMap(sides[0], sides[1], sides[2]);
        EXPECT_EQ(glm::ivec3(maker->width, maker->height, maker->depth), glm::ivec3(7, 4, 7)) << sides[0];
        EXPECT_NE(maker->getSector(0, 0, 0), nullptr);
        EXPECT_EQ(maker->notice, "Too large: 349525 sectors at most");
    }
    EXPECT_EQ(errors.count, 3);

    maker->makeNewMap("125", "22", "125");
    EXPECT_EQ(glm::ivec3(maker->width, maker->height, maker->depth), glm::ivec3(125, 22, 125));
    EXPECT_EQ(maker->notice, "");
    put({124, 21, 124}, kFlatform);
    ASSERT_TRUE(maker->saveAs("Maps", "widest"));
    EXPECT_EQ(errors.count, 3);
    const Map back("Maps/widest.kmap", false);
    ASSERT_TRUE(back.isGood());
    EXPECT_NE(back.getProto()->get(124, 21, 124), nullptr);
    EXPECT_TRUE(maker->load());
    EXPECT_NE(maker->getSector(124, 21, 124), nullptr);

    // A map stored too large to play is refused whole, and the player told.
    {
        ByteWriter out;
        Map(71, 71, 71).write(out);
        dir.write("Maps/huge.kmap", std::string(out.data().begin(), out.data().end()));
    }
    EXPECT_FALSE(maker->loadAs("Maps", "huge"));
    EXPECT_EQ(maker->width, 125);
    EXPECT_EQ(maker->saveFile, "Maps/widest.kmap");
    EXPECT_EQ(maker->notice, "Not loaded: the game cannot open it");
    EXPECT_EQ(errors.count, 4);
}

// At the edge of the world's budget the map maker and the map reader agree:
// the maker places features while the game could still load the map, every
// map it saves reads back, and one feature more than it allowed is refused.
TEST_F(MapMakerFixture, TheMakerAndTheReaderAgreeAtTheBudget)
{
    struct Case {
        glm::ivec3 sides;
        bool made;
        int flats;   // the Flats placed before the first refusal
    };
    const Case cases[] = {
        {{70, 70, 70}, true, -1},     // more than 6 fit
        {{33, 89, 119}, true, 3},     // 34,304 bytes left: three Flats of 11 KiB
        {{42, 73, 114}, true, 0},     // 349,524 sectors: no feature fits
        {{71, 71, 71}, false, 0},
        {{125, 23, 125}, false, 0},
    };
    constexpr int kTried = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sides.x << " x " << c.sides.y << " x " << c.sides.z);
        const int refusals = errors.count;
        ASSERT_EQ(maker->newMap(c.sides.x, c.sides.y, c.sides.z), c.made);

        // The reader's verdict on the empty grid, and on one Flat more than
        // the map maker placed.
        const auto readerTakes = [&](int flats) {
            Map probe(c.sides.x, c.sides.y, c.sides.z);
            for (int i = 0; i < flats; ++i)
                probe.getProto()->set(i, 0, 0, new Flatform());
            ByteWriter out;
            probe.write(out);
            return Map(out.data(), false, "probe").isGood();
        };
        EXPECT_EQ(readerTakes(0), c.made);
        if (!c.made) {
            EXPECT_EQ(errors.count, refusals + 1);
            continue;
        }
        int placed = 0;
        while (placed < kTried && errors.count == refusals) {
            put({placed, 0, 0}, kFlatform);
            if (errors.count == refusals)
                ++placed;
        }
        EXPECT_EQ(placed, c.flats < 0 ? kTried : c.flats);
        EXPECT_EQ(maker->getSector(placed, 0, 0), nullptr);
        if (placed < kTried) {
            EXPECT_EQ(maker->notice, "No room: the game could not load more");
            EXPECT_FALSE(readerTakes(placed + 1));
        }
        ASSERT_TRUE(maker->saveAs("Maps", "edge"));
        EXPECT_TRUE(Map("Maps/edge.kmap", false).isGood());
        EXPECT_NE(maker->notice.find("edge.kmap"), std::string::npos);
    }
}

// A level builds only at a height of 1 to 16: one of height 0 (the counter at
// 0 or a multiple of 16) is not placed, as the reader would refuse the map.
// A map that still holds one (not made here) is saved, and the player told.
TEST_F(MapMakerFixture, LevelsTheReaderRefusesAreNotPlaced)
{
    for (int meta : {0, 16, -3}) {
        put({1, 0, 1}, kLevel, meta);
        EXPECT_EQ(maker->curMap->getProto()->get(1, 0, 1), nullptr) << meta;
        EXPECT_EQ(maker->getSector(1, 0, 1), nullptr) << meta;
    }
    EXPECT_EQ(errors.count, 3);
    EXPECT_EQ(maker->notice, "A level needs a height of 1 to 16");
    put({1, 0, 1}, kLevel, 17);
    ASSERT_NE(maker->curMap->getProto()->get(1, 0, 1), nullptr);
    ASSERT_TRUE(maker->saveAs("Maps", "levels"));
    EXPECT_TRUE(Map("Maps/levels.kmap", false).isGood());
    EXPECT_EQ(errors.count, 3);

    maker->curMap->getProto()->set(2, 0, 2, new Level(0));
    EXPECT_TRUE(maker->save());
    EXPECT_TRUE(dir.exists("Maps/levels.kmap"));
    EXPECT_FALSE(Map("Maps/levels.kmap", false).isGood());
    EXPECT_EQ(errors.count, 4);
    EXPECT_EQ(maker->notice, "Saved, but the game cannot open it");
}

// The recycled memory a map maker holds is what its current map takes: maps
// of other features loaded before leave nothing waiting, and closing the map
// maker gives back what its map took.
TEST_F(MapMakerFixture, RecycledMemoryFollowsTheCurrentMap)
{
    writeFilledMap(dir, "stairs", kFullStair, 6, 6, 6);
    writeFilledMap(dir, "buildings", kBuilding, 6, 6, 6);
    writeFilledMap(dir, "flats", kFlatform, 12, 1, 12);
    const auto held = [] { return recycledSlabBytes() + waitingBufferBytes<float>(); };
    maker.reset();
    const size_t start = held();

    maker = std::make_unique<MapMaker>();
    ASSERT_TRUE(maker->loadAs("Maps", "flats"));
    const size_t flatsAlone = held();
    maker.reset();
    EXPECT_LE(held(), start);

    maker = std::make_unique<MapMaker>();
    for (const char* name : {"stairs", "buildings", "flats"})
        ASSERT_TRUE(maker->loadAs("Maps", name));
    EXPECT_LE(held(), flatsAlone);
    maker.reset();
    EXPECT_LE(held(), start);
}
