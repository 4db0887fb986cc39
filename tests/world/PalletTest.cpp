/*
 * Checks that a palette writes a count byte followed by three bytes per colour and reads that form
 * back as byte / 255 components. It also checks that the slots past the count survive reads,
 * failed reads and assignment. Pallet(nullptr) and defaultPallet hold the default colours, while a
 * default-constructed Pallet starts with no colours and zeroed slots, which the failed-read and
 * assignment checks rely on.
 */
#include "world/Pallet.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ByteStream.h"

namespace {

// A count of 5 and then 15 colour bytes, the form both default palettes must write exactly.
const std::vector<uint8_t> kDefaultBytes = {0x05, 0x19, 0x19, 0x19, 0x4C, 0x7F, 0xB2, 0x00,
                                            0x19, 0x33, 0xC0, 0x99, 0x00, 0x0C, 0x0C, 0x0C};

// A fresh ByteWriter per call, so the result holds only this palette's bytes.
std::vector<uint8_t> bytesOf(const Pallet& p)
{
    ByteWriter out;
    p.write(out);
    return out.data();
}

}  // namespace

TEST(Pallet, DefaultWritesItsSixteenBytesAndReadsBackAsBytesOver255)
{
    EXPECT_EQ(bytesOf(Pallet(nullptr)), kDefaultBytes);
    EXPECT_EQ(bytesOf(defaultPallet), kDefaultBytes);

    Pallet back;
    ByteReader in(kDefaultBytes);
    ASSERT_TRUE(back.read(in));
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(back.getSize(), 5);
    // Exact float equality is expected because reading divides each byte by 255 just as the check
    // does.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(back.getColor(i)[k], kDefaultBytes[1 + 3 * i + k] / 255.0f) << i << " " << k;
    EXPECT_EQ(bytesOf(back), kDefaultBytes);
}

TEST(Pallet, CountZeroReadsEmptyAndKeepsTheSlots)
{
    Pallet p(nullptr);
    const uint8_t zero[] = {0x00};
    ByteReader in(zero, 1);
    ASSERT_TRUE(p.read(in));
    EXPECT_EQ(p.getSize(), 0);
    // Slot 0 keeps its default colour 0.1 although the count is 0, and only the count byte is
    // written.
    EXPECT_EQ(p.getColor(0), glm::vec3(0.1f));
    EXPECT_EQ(bytesOf(p), std::vector<uint8_t>{0x00});
}

TEST(Pallet, CutInsideItsColoursFailsAndChangesNothing)
{
    // Every cut from 1 to 15 bytes leaves the count readable but the colours short, so read must
    // fail with count and slots untouched.
    for (size_t cut = 1; cut < kDefaultBytes.size(); ++cut) {
        Pallet p;
        p.addColor(glm::vec3(0.5f));
        ByteReader in(kDefaultBytes.data(), cut);
        EXPECT_FALSE(p.read(in)) << cut;
        EXPECT_EQ(p.getSize(), 1) << cut;
        EXPECT_EQ(p.getColor(0), glm::vec3(0.5f)) << cut;
        EXPECT_EQ(p.getColor(1), glm::vec3(0.0f)) << cut;
    }
}

TEST(Pallet, AssignmentCopiesEverySlot)
{
    Pallet from;
    from.addColor(glm::vec3(1, 0, 0));
    Pallet to(nullptr);
    to = from;
    EXPECT_EQ(to.getSize(), 1);
    EXPECT_EQ(to.getColor(0), glm::vec3(1, 0, 0));
    // Slots beyond the count come along too: the default's slot 1 is gone.
    EXPECT_EQ(to.getColor(1), glm::vec3(0.0f));

    // Copying a default palette into an empty one overwrites slot 4 as well.
    Pallet wide(nullptr);
    Pallet narrow;
    narrow = wide;
    EXPECT_EQ(narrow.getColor(4), glm::vec3(0.05f));
}

TEST(Pallet, FullPaletteWritesItsLimitAndRefusesMore)
{
    Pallet p;
    for (int i = 0; i < Pallet::kMaxColors; ++i)
        ASSERT_EQ(p.addColor(glm::vec3(i / 255.0f)), i);
    EXPECT_EQ(p.addColor(glm::vec3(1.0f)), -1);
    EXPECT_EQ(p.getSize(), 255);
    EXPECT_EQ(p.getColor(255), glm::vec3(0.0f));

    const std::vector<uint8_t> bytes = bytesOf(p);
    // 766 is one count byte plus 255 colours of three bytes each.
    ASSERT_EQ(bytes.size(), 766u);
    EXPECT_EQ(bytes[0], 255);
    Pallet back;
    ByteReader in(bytes);
    ASSERT_TRUE(back.read(in));
    EXPECT_EQ(bytesOf(back), bytes);
}

TEST(Pallet, ComponentsOutsideZeroToOneWrap)
{
    struct Case {
        float value;
        uint8_t written;
    };
    const Case cases[] = {
        {1.5f, 126},       // 382 cut to 8 bits
        {1.0f, 255},
        {-0.1f, 231},      // -25 cut to 8 bits
        {2.0f, 254},       // 510
        {1e30f, 0},        // far beyond any integer: still 8 bits, no overflow
        {NAN, 0},
        {INFINITY, 0},
    };
    // Each case sets only the red component, so byte 1 is the one under test.
    for (const Case& c : cases) {
        Pallet p;
        p.addColor(glm::vec3(c.value, 0.0f, 0.0f));
        const std::vector<uint8_t> bytes = bytesOf(p);
        ASSERT_EQ(bytes.size(), 4u);
        EXPECT_EQ(bytes[1], c.written) << c.value;
    }
}
