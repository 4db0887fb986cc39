#include "engine/Recycle.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#include <sanitizer/asan_interface.h>

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kRecycledMax / kGrain;
constexpr int kFloatBuckets = 48;

// Set when the thread's lists are gone: objects freed by the thread's (or,
// on the main thread, the program's) last destructors go to the heap.
thread_local bool listsGone = false;

struct FreeLists {
    std::vector<void*> blocks[kClasses];
    // Bucket k holds buffers with room for 2^k to 2^(k+1) - 1 floats.
    std::vector<std::vector<float>> floats[kFloatBuckets];
    ~FreeLists()
    {
        listsGone = true;
        for (std::size_t c = 0; c < kClasses; ++c)
            for (void* p : blocks[c]) {
                ASAN_UNPOISON_MEMORY_REGION(p, (c + 1) * kGrain);
                ::operator delete(p);
            }
    }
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
    if (free.empty())
        return ::operator new((c + 1) * kGrain);
    void* p = free.back();
    free.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(p, (c + 1) * kGrain);
    return p;
}

void recycledDelete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size == 0 || size > kRecycledMax || listsGone) {
        ::operator delete(p);
        return;
    }
    const std::size_t c = classOf(size);
    try {
        lists.blocks[c].push_back(p);
    } catch (const std::bad_alloc&) {
        ::operator delete(p);
        return;
    }
    ASAN_POISON_MEMORY_REGION(p, (c + 1) * kGrain);
}

std::vector<float> takeFloats(std::size_t n)
{
    std::vector<float> buffer;
    // The bucket whose every buffer has room enough; larger ones are left
    // to the owners that need them.
    const int k = std::min(n <= 1 ? 0 : int(std::bit_width(n - 1)), kFloatBuckets - 1);
    if (!listsGone && !lists.floats[k].empty()) {
        buffer = std::move(lists.floats[k].back());
        lists.floats[k].pop_back();
        if (buffer.capacity() >= n) {
            // Shrinking moves no float; growing zeros only the new tail.
            buffer.resize(n);
            return buffer;
        }
        buffer.clear();
    }
    // Room rounded up to a power of two, so that it comes back in the
    // bucket the next request of this size looks in first.
    buffer.reserve(std::bit_ceil(std::max<std::size_t>(n, 1)));
    buffer.resize(n);
    return buffer;
}

void giveFloats(std::vector<float>&& buffer) noexcept
{
    if (buffer.capacity() == 0 || listsGone)
        return;
    const int k = std::bit_width(buffer.capacity()) - 1;
    try {
        lists.floats[std::min(k, kFloatBuckets - 1)].push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
    }
}
