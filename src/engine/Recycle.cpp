#include "engine/Recycle.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <mutex>
#include <new>
#include <utility>

#include <sanitizer/asan_interface.h>

namespace {

constexpr std::size_t kGrain = 16;
// Blocks are cut from slabs of this size (at least eight blocks each), so a
// list that runs dry asks the heap once for many blocks.
constexpr std::size_t kSlabBytes = 16384;

// Every slab ever cut, kept for the whole run: a block may live on in
// another thread's list or object after the thread that cut it has ended.
struct Slab {
    const char* start;
    std::size_t bytes;
};
std::mutex slabLock;
std::vector<Slab>& slabs()
{
    static auto* all = new std::vector<Slab>();   // never freed: see above
    return *all;
}

bool inSlab(const void* p)
{
    const std::lock_guard<std::mutex> hold(slabLock);
    for (const Slab& s : slabs())
        if (!std::less<const void*>()(p, s.start) && std::less<const void*>()(p, s.start + s.bytes))
            return true;
    return false;
}
constexpr std::size_t kClasses = kRecycledMax / kGrain;

// Set when the thread's lists are gone: objects freed by the thread's (or,
// on the main thread, the program's) last destructors go to the heap.
thread_local bool listsGone = false;

struct FreeLists {
    std::vector<void*> blocks[kClasses];
    // The blocks waiting here belong to slabs, which stay.
    ~FreeLists() { listsGone = true; }
};

thread_local FreeLists lists;

std::size_t classOf(std::size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

} // namespace

void* recycledNew(std::size_t size)
{
    if (size == 0 || size > kRecycledMax || listsGone)
        return ::operator new(size);
    const std::size_t c = classOf(size);
    std::vector<void*>& free = lists.blocks[c];
    if (free.empty()) {
        const std::size_t block = (c + 1) * kGrain;
        const std::size_t count = std::max<std::size_t>(8, kSlabBytes / block);
        free.reserve(free.size() + count);
        char* slab = static_cast<char*>(::operator new(block * count));
        try {
            const std::lock_guard<std::mutex> hold(slabLock);
            slabs().push_back({slab, block * count});
        } catch (...) {
            ::operator delete(slab);
            throw;
        }
        // Handed out from the slab's start; the rest wait poisoned.
        for (std::size_t i = count - 1; i > 0; --i) {
            free.push_back(slab + i * block);
            ASAN_POISON_MEMORY_REGION(slab + i * block, block);
        }
        return slab;
    }
    void* p = free.back();
    free.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(p, (c + 1) * kGrain);
    return p;
}

void recycledDelete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size == 0 || size > kRecycledMax || (listsGone && !inSlab(p))) {
        ::operator delete(p);
        return;
    }
    // A slab's block freed after the lists are gone stays where it is.
    if (listsGone)
        return;
    const std::size_t c = classOf(size);
    try {
        lists.blocks[c].push_back(p);
    } catch (const std::bad_alloc&) {
        return;   // out of memory: the block stays unused in its slab
    }
    ASAN_POISON_MEMORY_REGION(p, (c + 1) * kGrain);
}

std::vector<float> takeFloats(std::size_t n)
{
    // Shrinking moves no float; growing zeros only the new tail.
    std::vector<float> buffer = takeRoom<float>(n);
    buffer.resize(n);
    return buffer;
}

void giveFloats(std::vector<float>&& buffer) noexcept
{
    giveBuffer(buffer);
}
