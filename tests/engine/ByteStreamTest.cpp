/*
 * ByteWriter appends little-endian integers and floats, length-prefixed text (text8) and
 * zero-terminated text (cstr); ByteReader reads them back in the same order. A read past the end
 * returns zero or empty, marks the reader failed and leaves the position unchanged, and later
 * reads keep failing.
 */
#include "engine/ByteStream.h"

#include <gtest/gtest.h>

TEST(ByteStream, RoundTripsLittleEndianFields)
{
    ByteWriter w;
    w.u8(0xAB);
    w.i16(-2);
    w.u32(0x01020304);
    w.f32(1.5f);
    w.text8("hi");
    w.cstr("zero");
    // -2 as a 16-bit value is FE FF; 1.5f is 0x3FC00000, stored low byte first; text8 is a length
    // byte with no terminator, and cstr ends in 0.
    const std::vector<uint8_t> expected = {0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                           0x00, 0x00, 0xC0, 0x3F, 2, 'h', 'i',
                                           'z', 'e', 'r', 'o', 0};
    ASSERT_EQ(w.data(), expected);

    ByteReader r(w.data());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0x01020304u);
    EXPECT_FLOAT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.text8(), "hi");
    EXPECT_EQ(r.cstr(), "zero");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteStream, ReadsPastTheEndFailAndStayFailed)
{
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader r(bytes, sizeof bytes);
    // Four bytes are needed and only three exist, so the read fails without moving the position,
    // which stays 0.
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // even though a byte is left, the failure stays
    EXPECT_EQ(r.pos(), 0u);

    const uint8_t len[] = {200, 'a'};
    ByteReader t(len, sizeof len);
    EXPECT_EQ(t.text8(), "");  // unsigned length 200 runs past the end
    EXPECT_FALSE(t.ok());

    const uint8_t noZero[] = {'a', 'b'};
    ByteReader c(noZero, sizeof noZero);
    EXPECT_EQ(c.cstr(), "");
    EXPECT_FALSE(c.ok());
}

TEST(ByteStream, Text8CutsAtTheLimit)
{
    ByteWriter w;
    // The default limit is 255: 300 characters shrink to 255, plus the length byte gives 256
    // bytes. The second argument lowers the limit to 127.
    w.text8(std::string(300, 'x'));
    EXPECT_EQ(w.data()[0], 255);
    EXPECT_EQ(w.size(), 256u);
    ByteWriter s;
    s.text8(std::string(200, 'y'), 127);
    EXPECT_EQ(s.data()[0], 127);
}
