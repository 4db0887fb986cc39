#pragma once

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/VecHelp.h"  // positions are common details in a breadcrumb

/**
 * A thread's note of what it is doing, printed by the crash report. It works
 * like a string stream opened for reading and writing: `str(text)` replaces
 * the whole text and puts the write position at its start; `<<` writes at the
 * write position, overwriting what is there and extending the text past its
 * end. Values are written as an output stream writes them by default.
 *
 * The text lives in a fixed buffer of `kCapacity` bytes; what would run past
 * it is dropped. Any thread (or a signal handler) may read it while another
 * writes: the reader gets a mix of old and new characters, never a fault.
 */
class Breadcrumb {
public:
    static constexpr size_t kCapacity = 16384;

    Breadcrumb() = default;
    Breadcrumb(const Breadcrumb&) = delete;
    Breadcrumb& operator=(const Breadcrumb&) = delete;

    void str(std::string_view text);
    std::string str() const;
    // Replaces the whole text and puts the write position at its end: what
    // `str(text)` followed by writing the text again leaves.
    void reset(std::string_view text);

    // Copies up to `capacity` bytes of the text into `out` and returns how
    // many. Allocates nothing and takes no lock, so a signal handler may call it.
    size_t snapshot(char* out, size_t capacity) const noexcept;

    void write(std::string_view text);

    template <class T>
    Breadcrumb& operator<<(const T& value);
    // std::endl and the other stream manipulators.
    Breadcrumb& operator<<(std::ostream& (*manipulator)(std::ostream&));

private:
    void writeStreamed(void (*put)(std::ostream&, const void*), const void* value);
    // Stores the bytes from index `from` on (the caller keeps them inside).
    void store(size_t from, std::string_view text);

    // The text, a character to an atomic: a note is rewritten several times
    // in every unit's tick, a few characters at a time, each a plain store.
    std::atomic<char> chars[kCapacity] = {};
    std::atomic<size_t> length{0};
    std::atomic<size_t> position{0};
};

// Inline: the unit tick writes a few short constant notes, which unroll here.
inline void Breadcrumb::store(size_t from, std::string_view text)
{
    const char* in = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        chars[from + i].store(in[i], std::memory_order_relaxed);
}

inline void Breadcrumb::reset(std::string_view text)
{
    const size_t n = std::min(text.size(), kCapacity);
    store(0, text.substr(0, n));
    length.store(n, std::memory_order_release);
    position.store(n, std::memory_order_relaxed);
}

inline void Breadcrumb::write(std::string_view text)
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

template <class T>
Breadcrumb& Breadcrumb::operator<<(const T& value)
{
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        write(std::string_view(value));
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                         std::is_same_v<T, unsigned char>) {
        const char c = static_cast<char>(value);
        write(std::string_view(&c, 1));
    } else if constexpr (std::is_same_v<T, bool>) {
        write(value ? "1" : "0");
    } else if constexpr (std::is_integral_v<T>) {
        char buf[24];
        write(std::string_view(buf, size_t(std::to_chars(buf, buf + sizeof buf, value).ptr - buf)));
    } else if constexpr (std::is_floating_point_v<T>) {
        // The general format with six significant digits is a stream's default.
        char buf[64];
        const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6).ptr;
        write(std::string_view(buf, size_t(end - buf)));
    } else {
        writeStreamed([](std::ostream& out, const void* v) { out << *static_cast<const T*>(v); }, &value);
    }
    return *this;
}
