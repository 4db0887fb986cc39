/*
 * Implements Breadcrumb's out-of-line members: replacing the whole text with the write position at
 * its start, reading the text back as a string or into a caller's buffer, and passing manipulators
 * and other streamed values through a temporary string stream into `write`.
 */
#include "engine/Breadcrumb.h"

#include <algorithm>
#include <sstream>

void Breadcrumb::str(std::string_view text)
{
    const size_t n = std::min(text.size(), kCapacity);
    store(0, text.substr(0, n));
    // The characters are stored before the length is released, so a reader that acquires the new
    // length also sees them.
    length.store(n, std::memory_order_release);
    position.store(0, std::memory_order_relaxed);
}

std::string Breadcrumb::str() const
{
    std::string text(std::min(length.load(std::memory_order_acquire), kCapacity), '\0');
    // The length may change between the two loads, so the string is cut to what `snapshot`
    // actually copied.
    text.resize(snapshot(text.data(), text.size()));
    return text;
}

size_t Breadcrumb::snapshot(char* out, size_t capacity) const noexcept
{
    const size_t n = std::min({length.load(std::memory_order_acquire), capacity, kCapacity});
    for (size_t i = 0; i < n; ++i)
        out[i] = chars[i].load(std::memory_order_relaxed);
    return n;
}

Breadcrumb& Breadcrumb::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    std::ostringstream out;
    // The manipulator runs on an empty stream; for example, std::endl leaves "\n" for `write`.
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
