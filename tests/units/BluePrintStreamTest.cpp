/*
 * Exercises the byte form of a BluePrint design. toBytes writes a header (0x25, then a one-byte
 * description length) followed by one record per module, and read parses that back, keeping the
 * derived sums, centre and abilities; the first byte of a stream decides whether it has a header
 * at all. The tests also cover readMini's compact summary and the client proxies it creates,
 * makeClientAbility, the built-in designs from builtinPrint and makePre1, and how damaged, refused
 * or oversized streams are handled. The reader reports bad records on stdout or stderr, so those
 * streams are captured and their exact wording is checked.
 */
#include "units/BluePrint.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "engine/FileSystem.h"
#include "support/AbilityTypes.h"
#include "support/TempDir.h"
#include "units/Ability.h"
#include "units/Archive.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/SimpleAbilities.h"

namespace {

// Narrows each int to a byte with static_cast, so streams can be written as readable literals; a
// value above 255 would wrap modulo 256 rather than fail.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

} // namespace

// An empty design writes only the header, 0x25 and a zero description length, so the whole stream
// is two bytes.
TEST(BluePrintStream, EmptyDesign)
{
    BluePrint empty("E");
    EXPECT_EQ(empty.toBytes(), bytesOf({0x25, 0x00}));

    BluePrint read("E");
    read.read(empty.toBytes(), nullptr);
    EXPECT_TRUE(read.isLoaded());
    EXPECT_EQ(read.getNumBlocks(), 0);
    // Types 5 and 9 are the pair of base abilities (stop and hold, as noted further down) that a
    // design read with no archive still offers.
    EXPECT_EQ(abilityTypes(read), (std::vector<int>{5, 9}));
    // With no module held, the centre and extents come out as 8.5 and -7.5 rather than zero, which
    // are the values pinned here for a design that widens no bounds.
    EXPECT_EQ(read.getCenter(), glm::vec3(8.5f));
    EXPECT_EQ(read.getRadius(), -7.5f);
    EXPECT_EQ(read.getHeight(), -7.5f);
    EXPECT_EQ(read.getFlatRadius(), -7.5f);

    // Nothing at all (a missing file) reads the same way.
    BluePrint none("N");
    none.read(std::span<const uint8_t>(), nullptr);
    EXPECT_TRUE(none.isLoaded());
    EXPECT_EQ(abilityTypes(none), (std::vector<int>{5, 9}));
    EXPECT_EQ(none.getRadius(), -7.5f);
}

TEST(BluePrintStream, Description)
{
    // Each case pairs a description length with the number of characters expected to survive. The
    // length is stored in a single byte, so 300 characters are cut to 255, while 0, 200 and 255
    // are kept whole.
    const struct { size_t length; size_t kept; } cases[] = {{0, 0}, {200, 200}, {255, 255}, {300, 255}};
    for (const auto& c : cases) {
        BluePrint print("D");
        std::string text;
        for (size_t i = 0; i < c.length; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        print.setDesc(text);
        const auto bytes = print.toBytes();
        // Two header bytes plus the kept text; for the 300-character case that is 2 + 255 = 257
        // bytes.
        ASSERT_EQ(bytes.size(), 2 + c.kept);
        EXPECT_EQ(bytes[1], c.kept);
        BluePrint back("D");
        back.read(bytes, nullptr);
        EXPECT_EQ(back.getDesc(), text.substr(0, c.kept));
        // Writing the read-back design must give the same bytes again, so truncation happens once
        // and the round trip is stable.
        EXPECT_EQ(back.toBytes(), bytes);
    }
}

// Three header rules are checked: 0x25 opens a header, a first byte of 16 or less means there is
// no header and records start at byte 0, and a first byte such as 0x41 is skipped. Both streams
// then hold a record of an unknown kind, which is reported on stdout with the kind as a signed
// byte, so 200 prints as -56.
TEST(BluePrintStream, FirstByteDecidesTheForm)
{
    testing::internal::CaptureStdout();
    BluePrint headerless("H");
    // First byte 5: read from byte 0, so the record (5, 0, 0) kind 0 is bad.
    headerless.read(bytesOf({5, 0, 0, 0}), nullptr);
    BluePrint dropped("D");
    // First byte 0x41 is dropped: the record starts at byte 1 with kind 200.
    dropped.read(bytesOf({0x41, 1, 2, 3, 200}), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Loaded bad mod: 0\nLoaded bad mod: -56\n");
    EXPECT_EQ(headerless.getDesc(), "");
    EXPECT_EQ(abilityTypes(dropped), (std::vector<int>{5, 9}));
}

// The six built-in designs are indexed 0 to 5, and each has a fixed byte length. Every first byte
// is 16 or less, so read treats them as headerless. Out-of-range choices (7 and -1) fall back to
// design 0, and equal data() pointers show that the very same storage is returned.
TEST(BluePrintStream, BuiltinDesignsHaveTheirSizes)
{
    const size_t sizes[] = {146, 266, 124, 146, 112, 59};
    for (int choice = 0; choice < 6; ++choice) {
        const auto bytes = builtinPrint(choice);
        EXPECT_EQ(bytes.size(), sizes[choice]) << choice;
        EXPECT_LE(bytes[0], 16) << "read headerless";
    }
    EXPECT_EQ(builtinPrint(7).data(), builtinPrint(0).data());
    EXPECT_EQ(builtinPrint(-1).data(), builtinPrint(0).data());
}

// Builds a summary by hand in the order readMini consumes it: height, flat radius and max HP as
// 32-bit floats, the name through text8, a count byte, and then one code byte per ability.
TEST(BluePrintStream, DesignSummary)
{
    ByteWriter out;
    out.f32(1.5f);
    out.f32(2.5f);
    out.f32(40.0f);
    out.text8("Tank");
    out.u8(5);
    for (int code : {3, 5, 6, 0, 77})
        out.u8(static_cast<uint8_t>(code));
    BluePrint mini("");
    ByteReader in(out.data());
    // readMini must consume exactly the bytes written, leaving the reader at its end.
    ASSERT_TRUE(mini.readMini(in));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(mini.getName(), "Tank");
    EXPECT_EQ(mini.getHeight(), 1.5f);
    EXPECT_EQ(mini.getFlatRadius(), 2.5f);
    EXPECT_EQ(mini.getMaxHP(), 40);
    // Each code becomes a client proxy of type 4, except code 6, which becomes a real type-6
    // ability (Set Build Place, per the next test). The unknown code 77 still yields a proxy.
    EXPECT_EQ(abilityTypes(mini), (std::vector<int>{4, 4, 6, 4, 4}));
    auto* attack = static_cast<AClient*>(mini.getAbility(0));
    EXPECT_EQ(attack->getIconName(), "A");
    EXPECT_EQ(attack->getName(), "Tank");
    // With the last argument true, findAbility also matches the code held inside a proxy, so 3
    // finds the attack proxy. With it false only real types count, so 3 finds nothing while 6
    // finds the set-place ability at index 2.
    EXPECT_EQ(mini.findAbility(3, 1, true), attack);
    EXPECT_EQ(mini.findAbility(3, 1, false), nullptr);
    EXPECT_EQ(mini.findAbility(6, 1, false), mini.getAbility(2));
    auto* unknown = static_cast<AClient*>(mini.getAbility(4));
    // Code 77 has no icon of its own, so the proxy shows "X" and carries no name.
    EXPECT_EQ(unknown->getIconName(), "X");
    EXPECT_EQ(unknown->getName(), "");
    // An index past the last ability, or a negative one, gives null rather than failing.
    EXPECT_EQ(mini.getAbility(5), nullptr);
    EXPECT_EQ(mini.getAbility(-1), nullptr);

    // Short records and counts past 127 change nothing.
    const std::vector<std::vector<uint8_t>> bad = {
        bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}),
        bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 128}),
        bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 3, 1}),
        bytesOf({0, 0, 0}),
    };
    // Each bad stream is short somewhere: inside the first float, inside a 200-byte name, with a
    // count of 128, or with 3 codes promised but one given. A failed readMini must leave the
    // design untouched, with the old name kept and no ability added.
    for (const auto& bytes : bad) {
        BluePrint keep("keep");
        ByteReader badIn(bytes);
        EXPECT_FALSE(keep.readMini(badIn));
        EXPECT_EQ(keep.getName(), "keep");
        EXPECT_TRUE(keep.getAbles().empty());
    }
}

// Maps each client ability code to its icon and to whether the proxy has a callback. Codes 4 and
// 42 have no entry of their own, so they get icon "X" and an empty name. Every proxy here is type
// 4 and keeps the order and code passed in, while code 6 gives a type-6 ability with a fixed tip
// whatever name is passed.
TEST(BluePrintStream, ClientAbilities)
{
    const struct { char code; const char* icon; bool callback; } table[] = {
        {0, "B", true}, {1, "R", true}, {2, "H", true}, {3, "A", true}, {5, "S", false},
        {7, "SR", true}, {8, "U", false}, {9, "HP", false}, {4, "X", false}, {42, "X", false},
    };
    for (const auto& row : table) {
        Ability* a = makeClientAbility(3, row.code, "D");
        ASSERT_EQ(a->getType(), 4);
        auto* proxy = static_cast<AClient*>(a);
        EXPECT_EQ(proxy->getIconName(), row.icon);
        EXPECT_EQ(proxy->getHasCallback(), row.callback);
        EXPECT_EQ(proxy->getOrder(), 3);
        EXPECT_EQ(proxy->getAbleType(), row.code);
        EXPECT_EQ(proxy->getName(), std::string(row.icon) == "X" ? "" : "D");
        // makeClientAbility hands back a heap object, and each one is deleted here once checked.
        delete a;
    }
    Ability* place = makeClientAbility(9, 6, "whatever");
    EXPECT_EQ(place->getType(), 6);
    EXPECT_EQ(place->getTip(), "Set Build Place");
    delete place;
}

// makePre1 builds a design named Precursor. Once the player holds it through setPrecursor, a later
// call returns that same object even though precursorChoice has changed.
TEST(BluePrintStream, MakePre1KeepsAStoredPrecursor)
{
    Player p(1, "a", false);
    p.precursorChoice = 7;
    BluePrint* made = BluePrint::makePre1(&p);
    EXPECT_EQ(made->getName(), "Precursor");
    p.setPrecursor(made);
    p.precursorChoice = 2;
    EXPECT_EQ(BluePrint::makePre1(&p), made);
}

// For each built-in design, the read must be silent, give the expected record count, and write
// back the same bytes behind a two-byte header. makePre1 for the same choice then gives abilities
// in the listed order, and the last one builds the player's HR Base design.
TEST(BluePrintStream, BuiltinDesignsReadBackToTheirBytes)
{
    const std::vector<int> orders[] = {
        {5, 9, 1, 3, 2, 0},  // proto: stop, hold, repair, attack, mine, build
        {5, 9, 3, 1, 2, 0},  // spy
        {5, 9, 3, 1, 2, 0},  // rover
        {5, 9, 2, 3, 1, 0},  // pre4
        {5, 9, 1, 3, 2, 0},  // pre5
        {5, 9, 2, 3, 1, 0},  // pre6
    };
    const int records[] = {26, 46, 22, 26, 20, 11};
    TempDir dir;
    ScopedCwd cwd(dir.path());
    for (int choice = 0; choice < 6; ++choice) {
        const auto stream = builtinPrint(choice);
        BluePrint print("B");
        testing::internal::CaptureStdout();
        print.read(stream, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << choice;
        EXPECT_EQ(print.getNumBlocks(), records[choice]) << choice;
        const auto bytes = print.toBytes();
        // The built-in streams are headerless, so toBytes puts 0x25 and a zero length in front;
        // proto's 146 bytes become 148.
        ASSERT_EQ(bytes.size(), stream.size() + 2) << choice;
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), bytes.begin() + 2)) << choice;

        Player p(1, "a", false);
        p.precursorChoice = choice;
        std::unique_ptr<BluePrint> pre(BluePrint::makePre1(&p));
        EXPECT_EQ(abilityTypes(*pre), orders[choice]) << choice;
        auto* build = dynamic_cast<ABuild*>(pre->getAbles().back());
        ASSERT_NE(build, nullptr);
        EXPECT_EQ(build->getPrint(), p.getPrint("HR Base"));
        EXPECT_EQ(pre->findAbility(0, 2, false), nullptr);
    }
    // Choice 7 gives proto.
    Player p(1, "a", false);
    p.precursorChoice = 7;
    // Choice 7 is compared with a direct read of builtinPrint(0) by block count and both costs.
    std::unique_ptr<BluePrint> seven(BluePrint::makePre1(&p));
    BluePrint proto("P");
    proto.read(builtinPrint(0), nullptr);
    EXPECT_EQ(seven->getNumBlocks(), proto.getNumBlocks());
    EXPECT_EQ(seven->getCarbCost(), proto.getCarbCost());
    EXPECT_EQ(seven->getHydroCost(), proto.getHydroCost());  // the added name is not costed
}

// Five modules added in opposite orders must serialise identically, because toBytes writes records
// in cell order, not in the order they were added.
TEST(BluePrintStream, WriteOrderIsCellOrder)
{
    const int cells[][3] = {{9, 1, 1}, {0, 0, 15}, {0, 15, 0}, {3, 3, 3}, {0, 0, 0}};
    BluePrint forward("F"), backward("B");
    for (int i = 0; i < 5; ++i) {
        forward.add(int2Mod(i % 2 ? 9 : 1, cells[i][0], cells[i][1], cells[i][2]));
        const int j = 4 - i;
        backward.add(int2Mod(j % 2 ? 9 : 1, cells[j][0], cells[j][1], cells[j][2]));
    }
    const auto bytes = forward.toBytes();
    EXPECT_EQ(backward.toBytes(), bytes);
    EXPECT_EQ(bytes[2], 0);  // (0, 0, 0) first
    // Byte 5 is the first record's kind. Cell (0,0,0) is index 4 in cells, which is even, so it
    // was added as kind 1.
    EXPECT_EQ(bytes[5], 1);
    BluePrint read("R");
    read.read(bytes, nullptr);
    EXPECT_EQ(read.toBytes(), bytes);
}

TEST(BluePrintStream, DamagedRecords)
{
    // Outside the grid: read whole, skipped, nothing counted.
    testing::internal::CaptureStderr();
    // The records at x 16 and x 255 lie outside the grid. They are read in full (five bytes each
    // for kind 2) and skipped, with a stderr line naming the file and the record number. Only the
    // record at (1,1,1) stays, costing 10 carbon and putting the centre at 1.5.
    BluePrint outside("O");
    outside.read(bytesOf({0x25, 0, 16, 0, 0, 2, 1, 0xFF, 0, 0, 2, 1, 1, 1, 1, 2, 1}), nullptr,
                 "Blueprints/O.print");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Blueprints/O.print: module 1 lies outside the grid; skipped"),
              std::string::npos);
    EXPECT_EQ(outside.getNumBlocks(), 1);
    EXPECT_EQ(outside.getCarbCost(), 10);
    EXPECT_EQ(outside.getCenter(), glm::vec3(1.5f));
    EXPECT_FALSE(outside.isRefused());

    // A second record for a cell replaces the first; the sums stay true.
    BluePrint twice("T");
    // Headerless, because the first byte is 1: a kind-2 record at (1,1,1), then a kind-1 record
    // with detail byte 16 at the same cell. The second replaces the first, so the count is 1 and
    // the cost 5, not 10 + 5 = 15.
    twice.read(bytesOf({1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 16}), nullptr);
    EXPECT_EQ(twice.getNumBlocks(), 1);
    EXPECT_EQ(twice.getCarbCost(), 5);
    EXPECT_EQ(twice.getMod(glm::vec3(1, 1, 1))->getType(), 1);
}

TEST(BluePrintStream, ARefusedRecordIsPassedOverWhole)
{
    // A size its kind refuses: the record, detail byte and all, is skipped
    // and the Track after it read where it stands. Read out of step, the
    // detail byte 16 would have started a record off the grid.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"Structure of size 0", bytesOf({0x25, 0, 1, 1, 1, 1, 0, 16, 2, 2, 2, 2, 1})},
        {"Structure of size 65", bytesOf({0x25, 0, 1, 1, 1, 1, 65, 16, 2, 2, 2, 2, 1})},
        {"Armor of size 0", bytesOf({0x25, 0, 1, 1, 1, 14, 0, 16, 2, 2, 2, 2, 1})},
        {"Laser of size 0", bytesOf({0x25, 0, 1, 1, 1, 11, 0, 2, 2, 2, 2, 1})},
    };
    // Each stream ends with one good kind-2 record at (2,2,2). Finding it as the only block shows
    // the reader stayed in step. isRefused stays false because a bad size spoils one record, not
    // the whole design.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        BluePrint print("P");
        print.read(c.bytes, nullptr, "p.print");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("has a bad size or payload; skipped"), std::string::npos) << c.what;
        EXPECT_EQ(err.find("outside the grid"), std::string::npos) << c.what;
        EXPECT_FALSE(print.isRefused()) << c.what;
        EXPECT_EQ(print.getNumBlocks(), 1) << c.what;
        ASSERT_NE(print.getMod(glm::vec3(2, 2, 2)), nullptr) << c.what;
        EXPECT_EQ(print.getMod(glm::vec3(2, 2, 2))->getType(), 2) << c.what;
    }
}

TEST(BluePrintStream, AStreamThatCannotBeReadInStepIsRefusedWhole)
{
    // A record of unknown kind (its length cannot be known), or a stream
    // that ends inside a record or its header: one line naming the file and
    // the record, and nothing of the stream is kept.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
    } cases[] = {
        {"kind 0 in record 2", bytesOf({0x25, 0, 1, 1, 1, 2, 1, 2, 2, 2, 0, 3, 3, 3, 2, 1}),
         "x.print: record 2 has an unknown module kind; design refused"},
        {"kind 20", bytesOf({1, 1, 1, 2, 1, 2, 2, 2, 20, 1}),
         "x.print: record 2 has an unknown module kind; design refused"},
        {"ends inside a payload", bytesOf({1, 1, 1, 2, 1, 2, 2, 2, 1, 1}),
         "x.print: ends inside record 2; design refused"},
        {"ends inside a cell", bytesOf({1, 1, 1, 2, 1, 2, 2}), "x.print: ends inside record 2; design refused"},
        {"ends inside the names", bytesOf({1, 1, 1, 3, 1, 2, 4, 'a'}),
         "x.print: ends inside record 1; design refused"},
        {"ends inside the header", bytesOf({0x25, 9, 'a', 'b'}), "x.print: ends inside its header; design refused"},
        // A picture saved as a design: its first bytes make a record of kind 'G'.
        {"a PNG", bytesOf({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}),
         "x.print: record 1 has an unknown module kind; design refused"},
    };
    // Each case is read with a Player and a file name. Stdout is captured and discarded, and
    // stderr must hold the exact refusal line. A refused design still counts as loaded, but it
    // holds no module, cost or description.
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Player player;
        BluePrint print("P");
        print.read(c.bytes, &player, "x.print");
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
        EXPECT_TRUE(print.isRefused()) << c.what;
        EXPECT_TRUE(print.isLoaded()) << c.what;
        EXPECT_EQ(print.getNumBlocks(), 0) << c.what;
        EXPECT_EQ(print.getCarbCost(), 0) << c.what;
        EXPECT_EQ(print.getDesc(), "") << c.what;
        EXPECT_EQ(print.getAbles().size(), 2u) << c.what;   // stop and hold
    }
    // A good stream read afterwards is no longer refused.
    BluePrint again("A");
    // The first read is refused (kind 20). The second read, a single kind-2 record, clears the
    // refusal and replaces what was held.
    again.read(bytesOf({1, 1, 1, 2, 1, 2, 2, 2, 20, 1}), nullptr);
    again.read(bytesOf({1, 1, 1, 2, 1}), nullptr);
    EXPECT_FALSE(again.isRefused());
    EXPECT_EQ(again.getNumBlocks(), 1);
}

TEST(BluePrintStream, SumsBeyondAnIntSaturate)
{
    // 820 level-20 Structures pass INT_MAX together; one level-29 module
    // does alone. The figures stop at INT_MAX, and a budget test refuses them.
    ByteWriter out;
    out.u8(0x25);
    out.u8(0);
    int placed = 0;
    // Fills cells in x, y, z order until 820 are placed. Each record is six bytes: the cell, kind
    // 1, size 20 and detail byte 16.
    for (int x = 0; x < 16 && placed < 820; ++x)
        for (int y = 0; y < 16 && placed < 820; ++y)
            for (int z = 0; z < 16 && placed < 820; ++z, ++placed) {
                for (int b : {x, y, z, 1, 20, 16})
                    out.u8(uint8_t(b));
            }
    BluePrint many("M");
    many.read(out.data(), nullptr);
    ASSERT_EQ(many.getNumBlocks(), 820);
    EXPECT_EQ(many.getCarbCost(), INT_MAX);
    EXPECT_EQ(many.getMaxHP(), INT_MAX);

    BluePrint one("O");
    // A single kind-11 record at size 29, which carries no detail byte, is enough on its own to
    // push both carbon and hydro cost to INT_MAX.
    one.read(bytesOf({0x25, 0, 1, 1, 1, 11, 29}), nullptr);
    ASSERT_EQ(one.getNumBlocks(), 1);
    EXPECT_EQ(one.getCarbCost(), INT_MAX);
    EXPECT_EQ(one.getHydroCost(), INT_MAX);

    // saturatedInt clamps a double into int range and drops the fraction inside it: -1e12 gives
    // INT_MIN, 12.9 gives 12, and INT_MAX stays as it is.
    EXPECT_EQ(BluePrint::saturatedInt(-1e12), INT_MIN);
    EXPECT_EQ(BluePrint::saturatedInt(12.9), 12);
    EXPECT_EQ(BluePrint::saturatedInt(double(INT_MAX)), INT_MAX);
}

// The base is two Structures and an Archive naming "Tank". Only when read with a Player does it
// gain build, set place and set rally (types 0, 6 and 7), and the build ability points at the
// player's Tank design. Read without a player it keeps just the base pair.
TEST(BluePrintStream, FixedBuilderAbilities)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    BluePrint base("Base");
    base.add(int2Mod(1, 0, 0, 0));
    base.add(int2Mod(1, 1, 0, 0));
    auto* archive = new Archive(2, 0, 0);
    archive->addName("Tank");
    base.add(archive);
    const auto bytes = base.toBytes();

    Player p(1, "a", false);
    BluePrint withPlayer("Base");
    withPlayer.read(bytes, &p);
    EXPECT_EQ(abilityTypes(withPlayer), (std::vector<int>{5, 9, 0, 6, 7}));
    EXPECT_EQ(static_cast<ABuild*>(withPlayer.getAbility(2))->getPrint(), p.getPrint("Tank"));

    BluePrint alone("Base");
    alone.read(bytes, nullptr);
    EXPECT_EQ(abilityTypes(alone), (std::vector<int>{5, 9}));

    // A later record puts a Structure in the archive's cell: the design holds
    // no archive, so it offers no build, set place or set rally.
    auto replaced = bytes;
    // Six bytes with no header: cell (2,0,0), kind 1, size 4, detail byte 16, appended after the
    // existing records.
    replaced.insert(replaced.end(), {2, 0, 0, 1, 4, 16});
    BluePrint walled("Base");
    walled.read(replaced, &p);
    EXPECT_EQ(walled.getMod(glm::vec3(2, 0, 0))->getType(), 1);
    EXPECT_EQ(abilityTypes(walled), (std::vector<int>{5, 9}));
}

// Loads the HR Base file shipped in the run directory through the player's print directory. It
// must load silently, carry a description, hold modules of kinds 3, 4, 7, 8 and 14, and have zero
// speed.
TEST(BluePrintStream, HRBaseIsAFixedBuilder)
{
    Player p(1, "a", false);
    p.setPrintDir(std::string(KORV_RUNDIR) + "/Blueprints");
    testing::internal::CaptureStdout();
    BluePrint* base = p.getPrint("HR Base");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(base->isLoaded());
    EXPECT_FALSE(base->getDesc().empty());
    for (int kind : {3, 4, 7, 8, 14})
        EXPECT_FALSE(base->getAll(kind, -1).empty()) << kind;
    EXPECT_EQ(base->genStats().speed, 0.0f);
    // stop, hold, build, repair, mine, then set place and rally: it builds.
    const auto types = abilityTypes(*base);
    ASSERT_GE(types.size(), 5u);
    EXPECT_EQ(types[0], 5);
    EXPECT_EQ(types[1], 9);
    EXPECT_NE(base->findAbility(0, 1, false), nullptr);
    EXPECT_NE(base->findAbility(1, 1, false), nullptr);
    EXPECT_NE(base->findAbility(2, 1, false), nullptr);
    EXPECT_EQ(types[types.size() - 2], 6);
    EXPECT_EQ(types.back(), 7);
    // Written again it gives the same bytes.
    const auto file = readFile(std::string(KORV_RUNDIR) + "/Blueprints/HR Base.print");
    ASSERT_TRUE(file);
    const auto bytes = base->toBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *file);
}
