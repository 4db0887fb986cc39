#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

/**
 * Memory for objects and lists made and freed every tick (effects, orders,
 * sector lists): a freed block waits on its size's list for the next
 * object of that size, so a steady state allocates nothing. A list that
 * runs dry takes a whole slab of blocks from the heap at once, each slab as
 * large as all its size's slabs before it (up to a megabyte). Each thread
 * keeps its own lists; a slab stays until `releaseRecycled` finds all its
 * blocks waiting. A block may be
 * freed on another thread than the one it came from, but it then joins the
 * freeing thread's lists: objects one thread keeps making and another keeps
 * freeing make the first cut slabs without end. Blocks above
 * `kRecycledMax` bytes (more than a sector's projectile list in a great
 * battle) use the heap as usual. Under AddressSanitizer a waiting block is
 * poisoned.
 */
inline constexpr std::size_t kRecycledMax = 32768;
void* recycledNew(std::size_t size);
void recycledDelete(void* p, std::size_t size) noexcept;
// Whether a block for `size` bytes waits (taking it allocates nothing).
bool recycledWaits(std::size_t size) noexcept;
// Cuts blocks for `size` bytes ahead of need, in one slab: afterwards at
// least `count` of them have been cut on this thread. For the objects and
// lists a game makes in the thousands, so that reaching a new high mid-game
// finds the room already there.
void recycledStock(std::size_t size, std::size_t count);
// The bytes of every slab cut so far and not released, by every thread: the
// memory the recycled blocks hold.
std::size_t recycledSlabBytes();
// Gives the heap back what waits on this thread: every recycled buffer, and
// every slab all of whose blocks wait on this thread's lists. For the end of
// something that made many objects or buffers of sizes nothing made later
// needs (a map the map maker unloads, the map maker closing); never inside
// a game, whose stocked blocks it would release.
void releaseRecycled();

// An allocator for the standard containers whose nodes or buffers come and
// go every tick: their memory is the recycled blocks (the heap above
// `kRecycledMax` bytes). Any two compare equal.
template <typename T>
struct RecycledAllocator {
    static_assert(alignof(T) <= 16, "recycled blocks are aligned to 16 bytes");
    using value_type = T;
    RecycledAllocator() noexcept = default;
    template <typename U>
    RecycledAllocator(const RecycledAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(recycledNew(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { recycledDelete(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const RecycledAllocator<U>&) const noexcept { return true; }
};

// A list whose room comes and goes with the recycled blocks: a list that
// grows or is freed passes its room to the next list of that size, and a
// size never seen before takes a whole slab of rooms at once.
template <typename T>
using RecycledList = std::vector<T, RecycledAllocator<T>>;

namespace recycle_detail {
inline constexpr int kBuckets = 48;
// Has `releaseRecycled` call `drop` on this thread (once per buffer type).
void dropOnRelease(void (*drop)());
// Set when the thread's buffers of that type are gone (the thread ends).
template <typename T>
bool& buffersGone()
{
    thread_local bool gone = false;
    return gone;
}
// Bucket k holds buffers with room for 2^k to 2^(k+1) - 1 elements.
template <typename T>
struct BufferLists {
    std::vector<std::vector<T>> buckets[kBuckets];
    // Room for the buffers of a busy game from the start, so that giving
    // one back seldom grows a list.
    BufferLists()
    {
        for (std::vector<std::vector<T>>& list : buckets)
            list.reserve(64);
        dropOnRelease(&drop);
    }
    ~BufferLists() { buffersGone<T>() = true; }
    // Frees every waiting buffer; the lists keep their room.
    static void drop();
};
template <typename T>
BufferLists<T>& bufferLists()
{
    thread_local BufferLists<T> lists;
    return lists;
}
template <typename T>
void BufferLists<T>::drop()
{
    if (buffersGone<T>())
        return;
    for (std::vector<std::vector<T>>& list : bufferLists<T>().buckets)
        list.clear();
}
} // namespace recycle_detail

// The bytes of the buffers of T waiting on this thread.
template <typename T>
std::size_t waitingBufferBytes()
{
    using namespace recycle_detail;
    std::size_t bytes = 0;
    if (!buffersGone<T>())
        for (const std::vector<std::vector<T>>& list : bufferLists<T>().buckets)
            for (const std::vector<T>& buffer : list)
                bytes += buffer.capacity() * sizeof(T);
    return bytes;
}

// Buffers handed from one short-lived owner to the next with
// their room. `takeRoom` gives a buffer with room for at least n elements
// whose size and contents are what its last owner left; `giveBuffer` keeps
// the buffer's room for later (the vector is left empty, without room).
// A buffer waits until a take of its size or `releaseRecycled`: give back
// only buffers taken here, so that the waiting ones are never more than
// their takers held at once.
template <typename T>
std::vector<T> takeRoom(std::size_t n)
{
    using namespace recycle_detail;
    std::vector<T> buffer;
    // The bucket whose every buffer has room enough; larger ones are left
    // to the owners that need them.
    const int k = std::min(n <= 1 ? 0 : int(std::bit_width(n - 1)), kBuckets - 1);
    if (!buffersGone<T>()) {
        std::vector<std::vector<T>>& list = bufferLists<T>().buckets[k];
        if (!list.empty()) {
            buffer = std::move(list.back());
            list.pop_back();
            if (buffer.capacity() >= n)
                return buffer;
            buffer = std::vector<T>();
        }
    }
    // Room rounded up to a power of two, so that it comes back in the
    // bucket the next request of this size looks in first.
    buffer.reserve(std::bit_ceil(std::max<std::size_t>(n, 1)));
    return buffer;
}

template <typename T>
void giveBuffer(std::vector<T>& buffer) noexcept
{
    using namespace recycle_detail;
    if (buffer.capacity() == 0 || buffersGone<T>())
        return;
    const int k = std::bit_width(buffer.capacity()) - 1;
    try {
        bufferLists<T>().buckets[std::min(k, kBuckets - 1)].push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
    }
    buffer = std::vector<T>();
}

// Room for `count` buffers taken for n elements to wait at once, so that
// giving that many back allocates nothing.
template <typename T>
void reserveBuffers(std::size_t n, std::size_t count)
{
    using namespace recycle_detail;
    if (buffersGone<T>())
        return;
    const int k = std::bit_width(std::bit_ceil(std::max<std::size_t>(n, 1))) - 1;
    bufferLists<T>().buckets[std::min(k, kBuckets - 1)].reserve(count);
}

// An empty buffer with room for at least n elements.
template <typename T>
std::vector<T> takeBuffer(std::size_t n)
{
    std::vector<T> buffer = takeRoom<T>(n);
    buffer.clear();
    return buffer;
}

// The same for a recycled list: `takeRoom` gives an empty list room for at
// least n (a power of two, so that lists of near sizes share blocks), and
// `giveBuffer` frees a list's room to the recycled blocks.
template <typename T>
void takeRoom(RecycledList<T>& list, std::size_t n)
{
    list.reserve(std::bit_ceil(std::max<std::size_t>(n, 1)));
}

template <typename T>
void giveBuffer(RecycledList<T>& list) noexcept
{
    RecycledList<T>().swap(list);
}

// Lists that grow and shrink all game (a sector's units and projectiles, a
// unit's orders) keep their room in the recycled buffers: `growRoom` makes
// room for n elements, moving the list into a recycled buffer of twice the
// room (at least 16) when it is full; `trimRoom` gives the room of an empty
// list back, and moves a list that fell to a quarter of a large room into
// half of it when such a buffer waits. The room a list gives up serves the
// next list that grows, so moving elements from list to list allocates
// nothing once the buffers are out, and no list keeps a room it no longer
// needs. Order and contents stay as they were.
namespace recycle_detail {
// Moves the list into a recycled buffer of room for n, giving its own back.
template <typename T, typename A>
void moveIntoRoom(std::vector<T, A>& list, std::size_t n)
{
    std::vector<T, A> room;
    if constexpr (std::is_same_v<A, RecycledAllocator<T>>)
        room.reserve(n);
    else
        room = takeBuffer<T>(n);
    room.insert(room.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list.clear();
    giveBuffer(list);
    list = std::move(room);
}
} // namespace recycle_detail

template <typename T, typename A>
void growRoom(std::vector<T, A>& list, std::size_t n)
{
    if (n > list.capacity())
        recycle_detail::moveIntoRoom(list, std::max({n, list.capacity() * 2, std::size_t(16)}));
}

// Whether a buffer with room for n elements waits (taking it allocates nothing).
template <typename T>
bool roomWaits(std::size_t n)
{
    using namespace recycle_detail;
    if (buffersGone<T>())
        return false;
    const int k = std::min(n <= 1 ? 0 : int(std::bit_width(n - 1)), kBuckets - 1);
    const std::vector<std::vector<T>>& list = bufferLists<T>().buckets[k];
    return !list.empty() && list.back().capacity() >= n;
}

template <typename T, typename A>
void trimRoom(std::vector<T, A>& list)
{
    if (list.empty()) {
        giveBuffer(list);
        return;
    }
    const std::size_t room = list.capacity();
    bool waits = false;
    if constexpr (std::is_same_v<A, RecycledAllocator<T>>)
        waits = recycledWaits(room / 2 * sizeof(T));
    else
        waits = roomWaits<T>(room / 2);
    if (room >= 64 && list.size() <= room / 4 && waits)
        recycle_detail::moveIntoRoom(list, room / 2);
}

// Float buffers: `takeFloats` gives a buffer of n floats, `giveFloats` keeps
// one for later. A buffer taken again holds what its last owner left (a new
// one zeros): the taker writes every float it reads, and is spared clearing
// the whole buffer first.
std::vector<float> takeFloats(std::size_t n);
void giveFloats(std::vector<float>&& buffer) noexcept;

// A class whose objects come and go every tick derives from this to use the
// recycled blocks (sized deletes: the base class needs a virtual destructor).
struct Recycled {
    static void* operator new(std::size_t size) { return recycledNew(size); }
    static void operator delete(void* p, std::size_t size) noexcept { recycledDelete(p, size); }
};
