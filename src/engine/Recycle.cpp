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
// Blocks are cut from slabs (at least eight blocks each), so a list that
// runs dry asks the heap once for many blocks. A class's first slab has
// this size and each later one as large as all the class's slabs before it,
// up to the largest: a class in heavy use soon runs dry only seldom.
constexpr std::size_t kSlabBytes = 16384;
constexpr std::size_t kLargestSlab = std::size_t(1) << 20;

// Every slab cut and not released: a block may live on in another thread's
// list or object after the thread that cut it has ended.
struct Slab {
    char* start;
    std::size_t bytes;
    std::size_t block;   // the size of its blocks
};
std::mutex slabLock;
std::vector<Slab>& slabs()
{
    static auto* all = [] {
        auto* list = new std::vector<Slab>();   // never freed: see above
        list->reserve(256);
        return list;
    }();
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

// A waiting block holds the next waiting block of its size, so a list of
// any length needs no memory of its own: freeing never allocates.
struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    FreeBlock* heads[kClasses] = {};
    // The bytes of each class cut so far (the next slab's size).
    std::size_t cut[kClasses] = {};
    // The blocks waiting here belong to slabs, which stay.
    ~FreeLists() { listsGone = true; }
};

thread_local FreeLists lists;

std::size_t classOf(std::size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

// Puts a block (not poisoned) on its list and poisons it.
void putBack(FreeBlock*& head, void* p, std::size_t block)
{
    auto* b = static_cast<FreeBlock*>(p);
    b->next = head;
    head = b;
    ASAN_POISON_MEMORY_REGION(p, block);
}

// Registers a slab cut for class c and returns it.
char* cutSlab(std::size_t c, std::size_t count)
{
    const std::size_t block = (c + 1) * kGrain;
    char* slab = static_cast<char*>(::operator new(block * count));
    try {
        const std::lock_guard<std::mutex> hold(slabLock);
        slabs().push_back({slab, block * count, block});
    } catch (...) {
        ::operator delete(slab);
        throw;
    }
    lists.cut[c] += block * count;
    return slab;
}

} // namespace

void recycledStock(std::size_t size, std::size_t count)
{
    if (size == 0 || size > kRecycledMax || listsGone)
        return;
    const std::size_t c = classOf(size);
    const std::size_t block = (c + 1) * kGrain;
    const std::size_t have = lists.cut[c] / block;
    if (have >= count)
        return;
    const std::size_t more = count - have;
    char* slab = cutSlab(c, more);
    for (std::size_t i = more; i > 0; --i)
        putBack(lists.heads[c], slab + (i - 1) * block, block);
}

void* recycledNew(std::size_t size)
{
    if (size == 0 || size > kRecycledMax || listsGone)
        return ::operator new(size);
    const std::size_t c = classOf(size);
    const std::size_t block = (c + 1) * kGrain;
    FreeBlock*& head = lists.heads[c];
    if (!head) {
        const std::size_t count = std::max<std::size_t>(8, std::clamp(lists.cut[c], kSlabBytes, kLargestSlab) / block);
        char* slab = cutSlab(c, count);
        // Handed out from the slab's start; the rest wait poisoned, in order.
        for (std::size_t i = count - 1; i > 0; --i)
            putBack(head, slab + i * block, block);
        return slab;
    }
    FreeBlock* p = head;
    ASAN_UNPOISON_MEMORY_REGION(p, block);
    head = p->next;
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
    putBack(lists.heads[c], p, (c + 1) * kGrain);
}

namespace {

// How to free each buffer type's waiting buffers on this thread.
std::vector<void (*)()>& bufferDrops()
{
    thread_local std::vector<void (*)()> drops;
    return drops;
}

// Frees the slabs all of whose blocks wait on this thread's lists, and takes
// their blocks off the lists (the others keep their order).
void releaseSlabs()
{
    if (listsGone)
        return;
    const std::lock_guard<std::mutex> hold(slabLock);
    std::vector<Slab>& all = slabs();
    const auto before = [](const Slab& a, const Slab& b) { return std::less<const char*>()(a.start, b.start); };
    std::sort(all.begin(), all.end(), before);
    // The slab a waiting block lies in (every block lies in one).
    const auto slabOf = [&](const void* p) {
        const Slab key{static_cast<char*>(const_cast<void*>(p)), 0, 0};
        return std::size_t(std::upper_bound(all.begin(), all.end(), key, before) - all.begin()) - 1;
    };
    // Walks class c's list, reading each block's link unpoisoned.
    const auto walk = [](std::size_t c, auto&& visit) {
        const std::size_t block = (c + 1) * kGrain;
        for (FreeBlock* b = lists.heads[c]; b;) {
            ASAN_UNPOISON_MEMORY_REGION(b, block);
            FreeBlock* next = b->next;
            ASAN_POISON_MEMORY_REGION(b, block);
            visit(b);
            b = next;
        }
    };
    std::vector<std::size_t> waiting(all.size(), 0);
    for (std::size_t c = 0; c < kClasses; ++c)
        walk(c, [&](FreeBlock* b) { ++waiting[slabOf(b)]; });
    std::vector<bool> freed(all.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        freed[i] = waiting[i] * all[i].block == all[i].bytes;
        any = any || freed[i];
    }
    if (!any)
        return;
    std::vector<FreeBlock*> kept;
    for (std::size_t c = 0; c < kClasses; ++c) {
        if (!lists.heads[c])
            continue;
        kept.clear();
        walk(c, [&](FreeBlock* b) {
            if (!freed[slabOf(b)])
                kept.push_back(b);
        });
        const std::size_t block = (c + 1) * kGrain;
        lists.heads[c] = nullptr;
        for (auto b = kept.rbegin(); b != kept.rend(); ++b) {
            ASAN_UNPOISON_MEMORY_REGION(*b, block);
            putBack(lists.heads[c], *b, block);
        }
    }
    std::size_t keep = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!freed[i]) {
            all[keep++] = all[i];
            continue;
        }
        const std::size_t c = classOf(all[i].block);
        // A slab cut on another thread counts against this one's cut bytes.
        lists.cut[c] -= std::min(lists.cut[c], all[i].bytes);
        ASAN_UNPOISON_MEMORY_REGION(all[i].start, all[i].bytes);
        ::operator delete(all[i].start);
    }
    all.resize(keep);
}

} // namespace

void recycle_detail::dropOnRelease(void (*drop)())
{
    bufferDrops().push_back(drop);
}

void releaseRecycled()
{
    for (void (*drop)() : bufferDrops())
        drop();
    releaseSlabs();
}

std::size_t recycledSlabBytes()
{
    const std::lock_guard<std::mutex> hold(slabLock);
    std::size_t bytes = 0;
    for (const Slab& s : slabs())
        bytes += s.bytes;
    return bytes;
}

bool recycledWaits(std::size_t size) noexcept
{
    return size != 0 && size <= kRecycledMax && !listsGone && lists.heads[classOf(size)];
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
