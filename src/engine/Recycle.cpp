#include "engine/Recycle.h"

#include <new>
#include <utility>

#include <sanitizer/asan_interface.h>

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kRecycledMax / kGrain;

// Set when the thread's lists are gone: objects freed by the thread's (or,
// on the main thread, the program's) last destructors go to the heap.
thread_local bool listsGone = false;

struct FreeLists {
    std::vector<void*> blocks[kClasses];
    std::vector<std::vector<float>> floats;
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

std::vector<float> takeFloats()
{
    if (listsGone || lists.floats.empty())
        return {};
    std::vector<float> buffer = std::move(lists.floats.back());
    lists.floats.pop_back();
    buffer.clear();
    return buffer;
}

void giveFloats(std::vector<float>&& buffer) noexcept
{
    if (buffer.capacity() == 0 || listsGone)
        return;
    try {
        lists.floats.push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
    }
}
