#include "engine/Breadcrumb.h"

#include <algorithm>
#include <sstream>

void Breadcrumb::store(size_t from, std::string_view text)
{
    const char* in = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        chars[from + i].store(in[i], std::memory_order_relaxed);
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
    for (size_t i = 0; i < n; ++i)
        out[i] = chars[i].load(std::memory_order_relaxed);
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
