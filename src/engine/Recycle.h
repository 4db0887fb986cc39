#pragma once

#include <cstddef>
#include <vector>

/**
 * Memory for small objects made and freed every tick (effects, orders): a
 * freed block waits on its size's list for the next object of that size,
 * so a steady state allocates nothing. A list that runs dry takes a whole
 * slab of blocks from the heap at once. Each thread keeps its own lists (a
 * block may be freed on another thread than the one it came from); the
 * slabs stay for the whole run. Blocks above `kRecycledMax` bytes use the
 * heap as usual. Under AddressSanitizer a waiting block is poisoned.
 */
inline constexpr std::size_t kRecycledMax = 512;
void* recycledNew(std::size_t size);
void recycledDelete(void* p, std::size_t size) noexcept;

// Float buffers handed from one short-lived owner to the next with their
// room: `takeFloats` gives a buffer of n floats, `giveFloats` keeps one for
// later. A buffer taken again holds what its last owner left (a new one
// zeros): the taker writes every float it reads, and is spared clearing the
// whole buffer first.
std::vector<float> takeFloats(std::size_t n);
void giveFloats(std::vector<float>&& buffer) noexcept;

// A class whose objects come and go every tick derives from this to use the
// recycled blocks (sized deletes: the base class needs a virtual destructor).
struct Recycled {
    static void* operator new(std::size_t size) { return recycledNew(size); }
    static void operator delete(void* p, std::size_t size) noexcept { recycledDelete(p, size); }
};
