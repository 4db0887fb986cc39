/*
 * Tests Map's file: a fresh map's exact bytes, round trips of units, starts and generated layouts,
 * and the cutting of counts above 255 on write. Any malformed, truncated, missing or unreadable
 * file leaves the Map in one refused state, which expectBadMap checks. That state has isGood
 * false, an empty 7 x 4 x 7 layout, no colours, starts or units, and only the four resource
 * designs. It also prints "Error Bad Map" on stdout and one stderr line naming the file. The
 * helpers build bad variants by splicing into kNewMap at fixed offsets.
 */
#include "world/Map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/ByteStream.h"
#include "engine/Random.h"
#include "support/BadFiles.h"
#include "support/TempDir.h"
#include "units/BluePrint.h"
#include "world/Feature.h"
#include "world/LayoutGen.h"
#include "world/ProtoWorld.h"

namespace {

// The 65 bytes a fresh Map(1,1,1) writes, as the first test asserts. withName and withSizes splice
// into it at fixed offsets.
const std::vector<uint8_t> kNewMap = {
    0x4B, 0x0D, 0x4D,
    0x05, 0x19, 0x19, 0x19, 0x4C, 0x7F, 0xB2, 0x00, 0x19, 0x33, 0xC0, 0x99, 0x00, 0x0C, 0x0C, 0x0C,
    0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x00, 0x00,
    0x04,
    0x05, 'c', 'l', 'o', 'u', 'd',
    0x04, 'm', 'i', 'n', 'e',
    0x09, 'b', 'i', 'g', ' ', 'c', 'l', 'o', 'u', 'd',
    0x08, 'b', 'i', 'g', ' ', 'm', 'i', 'n', 'e',
    0x00,
};

// The four designs every palette starts with. addPrint appends after them, which is why 260 added
// names give 264.
const char* const kResources[] = {"cloud", "mine", "big cloud", "big mine"};

// `whole` is the result write is expected to return; it is false when a count was cut.
std::vector<uint8_t> bytesOf(const Map& m, bool whole = true)
{
    ByteWriter out;
    EXPECT_EQ(m.write(out), whole);
    return out.data();
}

// A small map with something in every part of the file.
std::vector<uint8_t> fullMap()
{
    // Something in every section, so the prefixes below cut inside each one.
    Map m(2, 1, 2);
    m.getProto()->set(0, 0, 0, new Flatform());
    m.getProto()->set(1, 0, 1, new FullStair(true, false));
    m.getProto()->startLoc.push_back(glm::vec3(8, 1, 8));
    m.units.push_back(glm::ivec4(3, 4, 5, 1));
    return bytesOf(m);
}

// The new map's bytes with one name swapped for another.
std::vector<uint8_t> withName(const std::string& name)
{
    // Keeps the 33 bytes before the name list, then writes a count of 1, one length-prefixed name
    // and the terminating 0.
    std::vector<uint8_t> b(kNewMap.begin(), kNewMap.begin() + 33);
    b.push_back(1);
    b.push_back(uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

std::vector<uint8_t> withSizes(uint32_t x, uint32_t y, uint32_t z)
{
    // Bytes 19 to 30 hold the three u32 sizes. They are replaced here, and everything from byte 31
    // is copied unchanged.
    std::vector<uint8_t> b(kNewMap.begin(), kNewMap.begin() + 19);
    ByteWriter out;
    out.u32(x);
    out.u32(y);
    out.u32(z);
    b.insert(b.end(), out.data().begin(), out.data().end());
    b.insert(b.end(), kNewMap.begin() + 31, kNewMap.end());
    return b;
}

// The state of a refused map: the 7 x 4 x 7 fallback layout, nothing read from the file, and the
// four resource designs in order.
void expectBadMap(const Map& m, const std::string& what)
{
    EXPECT_FALSE(m.isGood()) << what;
    EXPECT_EQ(m.getProto()->width, 7u) << what;
    EXPECT_EQ(m.getProto()->height, 4u) << what;
    EXPECT_EQ(m.getProto()->depth, 7u) << what;
    EXPECT_TRUE(m.getProto()->startLoc.empty()) << what;
    EXPECT_EQ(m.colors.getSize(), 0) << what;
    EXPECT_EQ(m.getMaxPlayers(), 0) << what;
    EXPECT_TRUE(m.units.empty()) << what;
    ASSERT_EQ(m.getUnitPrintCount(), 4) << what;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.getUnitPrint(i)->getName(), kResources[i]) << what;
}

}  // namespace

TEST(Map, NewMapWritesItsSixtyFiveBytesAndReadsBack)
{
    const Map fresh(1, 1, 1);
    const std::vector<uint8_t> bytes = bytesOf(fresh);
    EXPECT_EQ(bytes, kNewMap);
    ASSERT_EQ(bytes.size(), 65u);

    // Arguments are the bytes, false so no design files are loaded, and the name used in messages.
    const Map back(bytes, false, "new map");
    ASSERT_TRUE(back.isGood());
    EXPECT_EQ(back.getProto()->width, 1u);
    EXPECT_EQ(back.getProto()->height, 1u);
    EXPECT_EQ(back.getProto()->depth, 1u);
    EXPECT_EQ(back.getProto()->get(0, 0, 0), nullptr);
    EXPECT_EQ(back.getMaxPlayers(), 0);
    EXPECT_TRUE(back.units.empty());
    ASSERT_EQ(back.getUnitPrintCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.getUnitPrint(i)->getName(), kResources[i]);
        EXPECT_EQ(back.getUnitPrint(i)->getNumBlocks(), 0);
    }
    // Indices outside the palette give null rather than failing.
    EXPECT_EQ(back.getUnitPrint(-1), nullptr);
    EXPECT_EQ(back.getUnitPrint(4), nullptr);
    ASSERT_EQ(back.colors.getSize(), 5);
    // Each colour byte is divided by 255; for example, 25 becomes 25/255 in every channel.
    EXPECT_EQ(back.colors.getColor(0), glm::vec3(25 / 255.0f));
    EXPECT_EQ(back.colors.getColor(3), glm::vec3(192 / 255.0f, 153 / 255.0f, 0.0f));
    EXPECT_EQ(bytesOf(back), kNewMap);
}

TEST(Map, UnitsOutsideThePaletteAndStartsRoundTrip)
{
    Map m(3, 2, 3);
    // Two starts give maxPlayers 2. Units whose last field is 7 or -1, beyond the palette, still
    // round trip.
    m.getProto()->startLoc = {glm::vec3(8, 1, 8), glm::vec3(40.5f, 1, 40)};
    m.units.push_back(glm::ivec4(10, 3, -20, 7));
    m.units.push_back(glm::ivec4(1, 2, 3, -1));
    const std::vector<uint8_t> bytes = bytesOf(m);
    const Map back(bytes, false, "units");
    ASSERT_TRUE(back.isGood());
    EXPECT_EQ(back.getMaxPlayers(), 2);
    EXPECT_EQ(back.units, m.units);
    EXPECT_EQ(bytesOf(back), bytes);
}

TEST(Map, WriteCutsWhatItsCountsCannotHold)
{
    Map m(1, 1, 1);
    // 300 units make write return false. Only 255 units of 16 bytes each follow the 65 fresh-map
    // bytes.
    for (int i = 0; i < 300; ++i)
        m.units.push_back(glm::ivec4(i, 0, 0, 0));
    const std::vector<uint8_t> bytes = bytesOf(m, false);
    ASSERT_EQ(bytes.size(), 65u + 255 * 16);
    const Map back(bytes, false, "many units");
    ASSERT_EQ(back.units.size(), 255u);
    EXPECT_EQ(back.units[254].x, 254);

    Map names(1, 1, 1);
    // 4 + 260 = 264 names in memory; after writing, a count byte holds 255.
    for (int i = 0; i < 260; ++i)
        names.addPrint("p" + std::to_string(i));
    ASSERT_EQ(names.getUnitPrintCount(), 264);
    const Map namesBack(bytesOf(names, false), false, "many names");
    EXPECT_EQ(namesBack.getUnitPrintCount(), 255);
}

TEST(Map, BadFilesAreRefusedWhole)
{
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string why;   // part of the line on standard error
    };
    std::vector<Case> cases;
    // Every prefix of the full map is refused. Under 3 bytes the reason names the first three
    // bytes; otherwise it says where the file ends.
    const std::vector<uint8_t> valid = fullMap();
    for (size_t n = 0; n < valid.size(); ++n)
        cases.push_back({"prefix of " + std::to_string(n), std::vector<uint8_t>(valid.begin(), valid.begin() + long(n)),
                         n < 3 ? "first three bytes" : "ends "});
    std::vector<uint8_t> magic = kNewMap;
    magic[2] = 0x4E;
    cases.push_back({"third magic byte 0x4E", magic, "first three bytes"});
    cases.push_back({"size 0", withSizes(0, 1, 1), "outside 1 to 125"});
    cases.push_back({"size 126", withSizes(1, 126, 1), "outside 1 to 125"});
    cases.push_back({"size 300", withSizes(1, 1, 300), "outside 1 to 125"});
    std::vector<uint8_t> nan = kNewMap;
    // Byte 32 becomes a start count of 1, followed by 12 bytes: a NaN x and zero y and z.
    nan[32] = 1;   // one start location of NaN
    const float q = NAN;
    const uint8_t* qb = reinterpret_cast<const uint8_t*>(&q);
    nan.insert(nan.begin() + 33, {qb[0], qb[1], qb[2], qb[3], 0, 0, 0, 0, 0, 0, 0, 0});
    cases.push_back({"NaN start", nan, "not a finite point"});
    // A parent step, an embedded NUL, a slash and a 128-byte name are each refused as design
    // names.
    cases.push_back({"name ../x", withName("../x"), "not a usable design name"});
    cases.push_back({"name a\\0b", withName(std::string("a\0b", 3)), "not a usable design name"});
    cases.push_back({"name a/b", withName("a/b"), "not a usable design name"});
    cases.push_back({"name of 128 bytes", withName(std::string(128, 'n')), "not a usable design name"});
    std::vector<uint8_t> longName = withName("mine");
    // Byte 34 is the name's length byte. At 200 it runs past the end of the file.
    longName[34] = 200;
    cases.push_back({"name length past the end", longName, "ends inside unit palette entry 0"});

    for (const Case& c : cases) {
        // An exact copy, so a read past the end shows under the sanitizer.
        std::vector<uint8_t> exact(c.bytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Load is false, so no design file is opened, and "case.kmap" is the name every message
        // must carry.
        const Map m(exact, false, "case.kmap");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        expectBadMap(m, c.name);
        EXPECT_NE(out.find("Error Bad Map"), std::string::npos) << c.name;
        EXPECT_NE(err.find("case.kmap: "), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.name << ": " << err;
    }

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A file that does not exist yields the same refused state, with its path on stderr.
    const Map missing("no/such/file.kmap", false);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no/such/file.kmap: "), std::string::npos);
    expectBadMap(missing, "missing file");
}

// Whatever stands in a map file's place (or a palette design's) gives the
// answer a missing or damaged one gives, with one line naming it and what
// was wrong.
TEST(Map, WhatCannotBeReadIsRefusedAsAMissingFileIs)
{
    // The temporary directory becomes the working directory, so Maps/ and Blueprints/ resolve
    // inside it.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    const std::vector<uint8_t> palette = withName("zz");
    for (const badfile::Case& c : badfile::kCases) {
        // Each kind of bad file stands in both for the map and for the design "zz" named by the
        // palette.
        badfile::make(dir, "Maps/dir.kmap", c.kind);
        badfile::make(dir, "Blueprints/zz.print", c.kind);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Map m("Maps/dir.kmap", true);
        // A palette naming "zz" with load true: the map itself stays good, and the unreadable
        // design arrives with no blocks.
        const Map named(palette, true, "named.kmap");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all("Maps/dir.kmap");
        std::filesystem::remove_all("Blueprints/zz.print");

        expectBadMap(m, c.what);
        EXPECT_EQ(out.find("Error Bad Map\n"), 0u) << c.what;
        const std::string mapLine = std::string("Maps/dir.kmap: ") +
                                    (c.kind == badfile::Kind::Empty ? "not a map" : c.says);
        EXPECT_EQ(err.find(mapLine), 0u) << c.what << ": " << err;
        ASSERT_TRUE(named.isGood()) << c.what;
        ASSERT_GE(named.getUnitPrintCount(), 1) << c.what;
        EXPECT_EQ(named.getUnitPrint(0)->getNumBlocks(), 0) << c.what;
        // For an empty design file only the map's own line is printed. Other kinds also refuse the
        // design and add a second line naming it.
        if (c.kind == badfile::Kind::Empty) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
            continue;
        }
        EXPECT_TRUE(named.getUnitPrint(0)->isRefused()) << c.what;
        EXPECT_NE(err.find(std::string("Blueprints/zz.print: ") + c.says), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << c.what << ": " << err;
    }
}

TEST(Map, BadNamesOpenNoFile)
{
    // A design where "Blueprints/../x.print" and "Blueprints/a/b.print"
    // lead; reading a bad map must not take it in.
    TempDir dir;
    const Map design(1, 1, 1);
    BluePrint one("one");
    // A built-in design with blocks, so an accidental load would show as a non-zero block count.
    one.read(builtinPrint(0), nullptr);
    ASSERT_GT(one.getNumBlocks(), 0);
    const std::vector<uint8_t> printBytes = one.toBytes();
    const std::string text(printBytes.begin(), printBytes.end());
    // These files sit where "Blueprints/../x.print" and "Blueprints/a/b.print" lead from the
    // directory the test switches to next.
    dir.write("x.print", text);
    dir.write("Blueprints/a/b.print", text);
    dir.write("Blueprints/ok.print", text);
    ScopedCwd cwd(dir.path());

    for (const char* name : {"../x", "a/b"}) {
        const std::vector<uint8_t> bytes = withName(name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Load is true, so any file a bad name opened would give the palette a design with blocks.
        const Map m(bytes, true, "names.kmap");
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        expectBadMap(m, name);
        for (int i = 0; i < m.getUnitPrintCount(); ++i)
            EXPECT_EQ(m.getUnitPrint(i)->getNumBlocks(), 0) << name;

        Map fresh(1, 1, 1);
        testing::internal::CaptureStderr();
        // addPrint refuses the same names and leaves the four resource designs alone.
        EXPECT_FALSE(fresh.addPrint(name));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fresh.getUnitPrintCount(), 4);
    }
    // A good name with `load` reads its design.
    const Map good(withName("ok"), true, "ok.kmap");
    ASSERT_TRUE(good.isGood());
    EXPECT_EQ(good.getUnitPrint(0)->getNumBlocks(), one.getNumBlocks());
}

TEST(Map, GeneratorLayoutsRoundTrip)
{
    struct Case {
        const char* name;
        ProtoWorld* (*gen)(int, int, int, int);
        glm::ivec3 size;
    };
    const Case cases[] = {
        {"Platform", genPlat1, {7, 4, 7}}, {"Cellar", genPlat2, {7, 4, 7}}, {"Citadel", genCity, {7, 4, 7}},
        {"Park", genPark, {7, 4, 7}},      {"Island", genIsland, {7, 4, 7}}, {"Stair", genNWorld, {7, 4, 7}},
        {"large Platform", genPlat1, {50, 26, 50}},
    };
    for (const Case& c : cases) {
        // The same seed for each generator with 4 players; one case uses a large 50 x 26 x 50
        // grid.
        seedRandom(77);
        Map m(1, 1, 1);
        testing::internal::CaptureStdout();
        // setProto takes ownership of the generated layout.
        m.setProto(std::unique_ptr<ProtoWorld>(c.gen(c.size.x, c.size.y, c.size.z, 4)));
        const std::vector<uint8_t> bytes = bytesOf(m);
        const Map back(bytes, false, c.name);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(back.isGood()) << c.name;
        // A read map's player count equals its number of start locations.
        EXPECT_EQ(back.getMaxPlayers(), int(m.getProto()->startLoc.size())) << c.name;
        EXPECT_EQ(bytesOf(back), bytes) << c.name;
    }
}
