/*
 * Tests the byte format ProtoWorld::write produces and ProtoWorld::read accepts. The format is
 * three little-endian u32 sizes, then one code byte per cell followed by a payload whose length
 * depends on the code, then a count byte and 12 bytes per start location. Reading must consume
 * exactly the written bytes. Payloads are normalised when written back. Write cuts start locations
 * above 255 and reports that by returning false. Read refuses bad sizes, non-finite starts and
 * every truncation, and gives a reason.
 */
#include "world/ProtoWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ByteStream.h"
#include "world/Feature.h"

namespace {

// Also checks that write reports a complete write.
std::vector<uint8_t> bytesOf(const ProtoWorld& w)
{
    ByteWriter out;
    EXPECT_TRUE(w.write(out));
    return out.data();
}

// A 1 x 1 x 1 layout holding one cell of the given code and payload, no
// start locations.
std::vector<uint8_t> oneCell(std::vector<uint8_t> cell)
{
    // Sizes 1, 1, 1 as little-endian u32 values. The cell follows, then a zero start count.
    std::vector<uint8_t> b = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    b.insert(b.end(), cell.begin(), cell.end());
    b.push_back(0);
    return b;
}

}  // namespace

TEST(LayoutStream, OneStairWritesFifteenBytes)
{
    ProtoWorld w(1, 1, 1);
    w.set(0, 0, 0, new FullStair(false, true));
    // 15 bytes: 12 for the sizes, code 2 with payload 0x02 for the stair, and a zero start count.
    // rev is held in bit 1 and face in bit 0.
    const std::vector<uint8_t> expected = {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0x02, 0x00};
    EXPECT_EQ(bytesOf(w), expected);

    ByteReader in(expected);
    std::unique_ptr<ProtoWorld> back = ProtoWorld::read(in, nullptr);
    ASSERT_TRUE(back);
    // Read must stop exactly at the end, leaving no unread payload.
    EXPECT_TRUE(in.atEnd());
    auto* stair = dynamic_cast<FullStair*>(back->get(0, 0, 0));
    ASSERT_TRUE(stair);
    EXPECT_FALSE(stair->face);
    EXPECT_TRUE(stair->rev);
}

TEST(LayoutStream, PayloadsReadAsTheirKindsSayAndWriteCanonically)
{
    struct Case {
        std::vector<uint8_t> cell;      // as stored
        int type;                       // 0 for an empty cell
        std::vector<uint8_t> rewritten; // the cell written back
    };
    // Codes 3 and 4 carry a bool byte, 6 a height byte and 2 a two-bit byte, while 1 and 5 carry
    // nothing. 0xFD keeps only its low bits 01, so it writes back as face alone (0x01). Codes 0, 7
    // and 200 read as empty with no payload and write back as 0.
    const Case cases[] = {
        {{3, 0x05}, kPath, {3, 0x01}},          // any non-zero byte is true
        {{3, 0x00}, kPath, {3, 0x00}},
        {{4, 0x80}, kLanding, {4, 0x01}},
        {{6, 0x10}, kLevel, {6, 0x10}},         // height 16, the highest
        {{2, 0xFD}, kFullStair, {2, 0x01}},     // only the two low bits count
        {{1}, kFlatform, {1}},
        {{5}, kBuilding, {5}},
        {{7}, 0, {0}},                          // reserved: empty, no payload
        {{0}, 0, {0}},
        {{200}, 0, {0}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = oneCell(c.cell);
        ByteReader in(bytes);
        std::unique_ptr<ProtoWorld> w = ProtoWorld::read(in, nullptr);
        ASSERT_TRUE(w) << int(c.cell[0]);
        EXPECT_TRUE(in.atEnd()) << int(c.cell[0]);
        Feature* f = w->get(0, 0, 0);
        EXPECT_EQ(f ? f->getType() : 0, c.type) << int(c.cell[0]);
        EXPECT_EQ(bytesOf(*w), oneCell(c.rewritten)) << int(c.cell[0]);
    }
    const std::vector<uint8_t> level = oneCell({6, 0x10});
    ByteReader in(level);
    EXPECT_EQ(dynamic_cast<Level*>(ProtoWorld::read(in, nullptr)->get(0, 0, 0))->height, 16);
    const std::vector<uint8_t> path = oneCell({3, 0x05});
    ByteReader pin(path);
    EXPECT_TRUE(dynamic_cast<Path*>(ProtoWorld::read(pin, nullptr)->get(0, 0, 0))->face);
}

TEST(LayoutStream, StartLocationsRoundTripAndMoreThan255AreCut)
{
    // 300 starts on a 2 x 1 x 1 layout. Write returns false, and the output holds 12 + 2 empty
    // cells + 1 count + 255 × 12 = 3075 bytes.
    ProtoWorld w(2, 1, 1);
    for (int i = 0; i < 300; ++i)
        w.startLoc.push_back(glm::vec3(i, 0.5f, -i));
    ByteWriter out;
    EXPECT_FALSE(w.write(out));
    ASSERT_EQ(out.size(), 12u + 2 + 1 + 255 * 12);
    ByteReader in(out.data());
    std::unique_ptr<ProtoWorld> back = ProtoWorld::read(in, nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->startLoc.size(), 255u);
    // The first 255 starts are kept in order.
    EXPECT_EQ(back->startLoc[254], glm::vec3(254, 0.5f, -254));
}

TEST(LayoutStream, RefusesWhatIsNotWellFormed)
{
    // Writes the sizes followed by one zero byte per cell (at most 4096) and a zero start count.
    // Only the sizes can make such a file bad; 0, 1, 1 gives a single trailing byte.
    auto sized = [](uint32_t x, uint32_t y, uint32_t z) {
        ByteWriter out;
        out.u32(x);
        out.u32(y);
        out.u32(z);
        for (uint64_t i = 0; i < std::min<uint64_t>(uint64_t(x) * y * z, 4096) + 1; ++i)
            out.u8(0);
        return out.data();
    };
    // A 1 x 1 x 1 layout whose single start has the given y.
    auto withStart = [](float v) {
        ProtoWorld w(1, 1, 1);
        w.startLoc.push_back(glm::vec3(1.0f, v, 2.0f));
        ByteWriter out;
        w.write(out);
        return out.data();
    };
    ProtoWorld good(2, 2, 2);
    good.set(1, 1, 1, new Level(4));
    good.startLoc.push_back(glm::vec3(1, 2, 3));
    const std::vector<uint8_t> valid = bytesOf(good);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"width 0", sized(0, 1, 1)},
        {"height 126", sized(1, 126, 1)},
        {"depth 300", sized(1, 1, 300)},
        {"NaN start", withStart(NAN)},
        {"infinite start", withStart(-INFINITY)},
    };
    // Every strict prefix of a valid file, the empty one included, must be refused.
    for (size_t n = 0; n < valid.size(); ++n)
        cases.push_back({"a prefix", std::vector<uint8_t>(valid.begin(), valid.begin() + long(n))});
    for (const Case& c : cases) {
        ByteReader in(c.bytes);
        std::string why;
        EXPECT_FALSE(ProtoWorld::read(in, &why)) << c.name << " " << c.bytes.size();
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // The largest side the map maker makes is accepted.
    const std::vector<uint8_t> big = sized(125, 1, 1);
    ByteReader in(big);
    EXPECT_TRUE(ProtoWorld::read(in, nullptr));
}
