// Installs the crash handlers, sets both breadcrumbs and then corrupts glibc's
// heap so that the next allocation fails inside malloc while malloc holds its
// arena lock, as its argument names:
//   fault  a segmentation fault inside malloc (a freed chunk's list link
//          points nowhere)
//   abort  glibc's own check aborts ("malloc(): invalid size (unsorted)": a
//          freed chunk's size is zero)
// Any allocation after that which reaches the arena waits on its lock for
// ever. An exit handler registered at start-up allocates, as SDL's shut-down
// does, so a report that runs the exit handlers meets that wait.
//
// Built without the sanitizers: AddressSanitizer brings an allocator of its
// own, and glibc's is the one the game's release build runs on.
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/Analytic.h"

namespace {

// Touches enough memory that glibc serves it from the arena, not from the
// thread's cache.
constexpr size_t kLarge = 0x5f8;

void allocateAtExit()
{
    void* volatile block = std::malloc(0x10000);
    std::free(block);
}

} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "";
    // glibc takes its arena lock only once the process has a second thread,
    // as the game has from its start (the network thread).
    std::thread([] {}).join();
    std::atexit(allocateAtExit);
    setHandler(0);
    t1Point.str("init");
    t1Point << "init" << " step " << 3;
    t2Point.str("");
    t2Point << "do c" << 9 << " " << 1234 << "\n";

    // A chunk too large for the thread cache and the fast bins, kept from the
    // top chunk by the one after it, goes to the unsorted bin when freed; the
    // next large request walks that bin under the arena lock.
    char* volatile freed = static_cast<char*>(std::malloc(0x500));
    void* volatile guard = std::malloc(0x20);
    std::free(freed);
    // Volatile: stores into freed memory are otherwise the compiler's to drop.
    volatile size_t* words = reinterpret_cast<size_t*>(freed);
    if (!std::strcmp(mode, "fault"))
        words[1] = 0x10;  // the chunk's backward link: read through, it faults
    else if (!std::strcmp(mode, "abort"))
        words[-1] = 0x1;  // the chunk's size: zero, with the in-use bit of the one before
    else
        return 0;
    void* volatile never = std::malloc(kLarge);
    std::free(never);
    std::free(guard);
    return 0;
}
