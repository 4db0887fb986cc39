#include "engine/Breadcrumb.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>

namespace {
// Up to 8 bytes as a word's bytes from `offset` on (in memory order), and the
// mask of those bytes; assembled a byte at a time, without a copy call.
uint64_t bytesAt(const char* in, size_t offset, size_t take, uint64_t& mask)
{
    uint64_t bits = 0;
    for (size_t k = 0; k < take; ++k)
        bits |= uint64_t(uint8_t(in[k])) << (8 * (offset + k));
    mask = take == 8 ? ~uint64_t(0) : ((uint64_t(1) << (8 * take)) - 1) << (8 * offset);
    return bits;
}
static_assert(std::endian::native == std::endian::little, "the words hold their characters in memory order");
}

void Breadcrumb::store(size_t from, std::string_view text)
{
    const size_t end = from + text.size();
    const char* in = text.data();
    size_t i = from;
    // A word written in part keeps its other characters; whole words are
    // copied as they stand.
    while (i < end) {
        const size_t offset = i % 8;
        const size_t take = std::min(8 - offset, end - i);
        std::atomic<uint64_t>& w = words[i / 8];
        if (take == 8) {
            uint64_t word;
            std::memcpy(&word, in, 8);
            w.store(word, std::memory_order_relaxed);
        } else {
            uint64_t mask;
            const uint64_t bits = bytesAt(in, offset, take, mask);
            w.store((w.load(std::memory_order_relaxed) & ~mask) | bits, std::memory_order_relaxed);
        }
        i += take;
        in += take;
    }
}

void Breadcrumb::str(std::string_view text)
{
    const size_t n = std::min(text.size(), kCapacity);
    store(0, text.substr(0, n));
    length.store(n, std::memory_order_release);
    position.store(0, std::memory_order_relaxed);
}

void Breadcrumb::reset(std::string_view text)
{
    const size_t n = std::min(text.size(), kCapacity);
    store(0, text.substr(0, n));
    length.store(n, std::memory_order_release);
    position.store(n, std::memory_order_relaxed);
}

std::string Breadcrumb::str() const
{
    std::string text(std::min(length.load(std::memory_order_acquire), kCapacity), '\0');
    text.resize(snapshot(text.data(), text.size()));
    return text;
}

size_t Breadcrumb::snapshot(char* out, size_t capacity) const noexcept
{
    const size_t n = std::min({length.load(std::memory_order_acquire), capacity, kCapacity});
    for (size_t i = 0; i < n; i += 8) {
        const uint64_t word = words[i / 8].load(std::memory_order_relaxed);
        std::memcpy(out + i, &word, std::min<size_t>(8, n - i));
    }
    return n;
}

void Breadcrumb::write(std::string_view text)
{
    // Two writers at once may interleave their characters; every index stays
    // inside the buffer whatever they do.
    const size_t from = std::min(position.load(std::memory_order_relaxed), kCapacity);
    const size_t end = std::min(from + text.size(), kCapacity);
    store(from, text.substr(0, end - from));
    position.store(end, std::memory_order_relaxed);
    // A note has one writer; two at once may leave the shorter length, which
    // still lies inside the buffer. (No read-modify-write: this runs several
    // times in every unit's tick.)
    if (length.load(std::memory_order_relaxed) < end)
        length.store(end, std::memory_order_release);
}

Breadcrumb& Breadcrumb::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    std::ostringstream out;
    manipulator(out);
    write(out.view());
    return *this;
}

void Breadcrumb::writeStreamed(void (*put)(std::ostream&, const void*), const void* value)
{
    std::ostringstream out;
    put(out, value);
    write(out.view());
}
