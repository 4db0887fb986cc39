#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/**
 * Little-endian reader over a byte span. A read past the end returns zero
 * (or an empty text) and sets a failure flag that stays set, so a caller reads
 * a whole record and checks `ok()` once.
 */
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : data(bytes) {}
    ByteReader(const void* bytes, size_t size)
        : data(static_cast<const uint8_t*>(bytes), size) {}

    uint8_t u8();
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16();
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32();
    // n raw bytes; fewer than n left fails and returns none.
    std::vector<uint8_t> bytes(size_t n);
    // A text of n bytes.
    std::string text(size_t n);
    // A text behind a one-byte unsigned length.
    std::string text8() { return text(u8()); }
    // A text ended by a zero byte (the zero is consumed); no zero before the
    // end fails.
    std::string cstr();
    void skip(size_t n);

    bool ok() const { return good; }
    void fail() { good = false; }
    size_t pos() const { return at; }
    size_t size() const { return data.size(); }
    size_t remaining() const { return data.size() - at; }
    bool atEnd() const { return at >= data.size(); }
    // The bytes not yet read.
    std::span<const uint8_t> rest() const { return data.subspan(at); }

private:
    bool take(size_t n);

    std::span<const uint8_t> data;
    size_t at = 0;
    bool good = true;
};

/** Little-endian writer appending to a byte vector it owns. */
class ByteWriter {
public:
    void u8(uint8_t v) { buf.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v);
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v);
    void bytes(std::span<const uint8_t> v) { buf.insert(buf.end(), v.begin(), v.end()); }
    void text(const std::string& s) { buf.insert(buf.end(), s.begin(), s.end()); }
    // A one-byte length then the text, cut to `maxLen` bytes (at most 255).
    void text8(const std::string& s, size_t maxLen = 255);
    // The text then a zero byte.
    void cstr(const std::string& s) { text(s); u8(0); }

    const std::vector<uint8_t>& data() const { return buf; }
    std::vector<uint8_t>& data() { return buf; }
    size_t size() const { return buf.size(); }

private:
    std::vector<uint8_t> buf;
};
