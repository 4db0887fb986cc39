/*
 * Reads and writes little-endian binary data. Every ByteReader read first asks `take`, which
 * checks the bytes left. Once a check fails, `good` stays false, and each later read returns zero
 * or empty without moving `at`, so a caller can read a whole record and test `good` once at the
 * end. ByteWriter appends each value to `buf` in the same byte order.
 */
#include "engine/ByteStream.h"

#include <algorithm>
#include <cstring>

bool ByteReader::take(size_t n)
{
    // The subtraction cannot wrap because `at` never passes the data's size. A huge `n` cannot
    // overflow the way `at + n` could.
    if (!good || n > data.size() - at) {
        good = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::u8()
{
    if (!take(1))
        return 0;
    return data[at++];
}

uint16_t ByteReader::u16()
{
    if (!take(2))
        return 0;
    // The low byte comes first: bytes 0x34 0x12 give 0x1234.
    const uint16_t v = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    return v;
}

uint32_t ByteReader::u32()
{
    if (!take(4))
        return 0;
    uint32_t v = 0;
    // Starting from the last byte, bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | data[at + i];
    at += 4;
    return v;
}

float ByteReader::f32()
{
    // A failed read gives bits 0, so the result is 0.0f.
    const uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::vector<uint8_t> ByteReader::bytes(size_t n)
{
    if (!take(n))
        return {};
    std::vector<uint8_t> out(data.begin() + at, data.begin() + at + n);
    at += n;
    return out;
}

std::string ByteReader::text(size_t n)
{
    if (!take(n))
        return {};
    std::string out(reinterpret_cast<const char*>(data.data() + at), n);
    at += n;
    return out;
}

std::string ByteReader::cstr()
{
    if (!good)
        return {};
    auto begin = data.begin() + at;
    auto zero = std::find(begin, data.end(), uint8_t{0});
    // With no terminator left, the read fails and `at` stays put.
    if (zero == data.end()) {
        good = false;
        return {};
    }
    std::string out(begin, zero);
    // This also skips the zero byte, which the returned string leaves out.
    at += out.size() + 1;
    return out;
}

void ByteReader::skip(size_t n)
{
    if (take(n))
        at += n;
}

void ByteWriter::u16(uint16_t v)
{
    buf.push_back(static_cast<uint8_t>(v));
    buf.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        buf.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void ByteWriter::text8(const std::string& s, size_t maxLen)
{
    // The prefix is a single byte, so at most 255 characters are written. For example, "hello"
    // with `maxLen` 3 writes 3, then "hel".
    const size_t n = std::min({s.size(), maxLen, size_t{255}});
    u8(static_cast<uint8_t>(n));
    buf.insert(buf.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}
