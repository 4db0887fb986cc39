/*
 * Replaces the global operator new and delete so that each allocation in the binary bumps two
 * relaxed atomic counters, calls and requested bytes, before going to malloc or aligned_alloc.
 * Every delete form frees with std::free. allocTotals reads both counters, and reportAllocs
 * subtracts a snapshot taken before the loop and divides by the iterations.
 */
#include "support/AllocCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> gCalls{0};
std::atomic<uint64_t> gBytes{0};

void* counted(std::size_t n)
{
    gCalls.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(n, std::memory_order_relaxed);
    // A zero-byte request asks malloc for one byte, so a null from malloc(0) is not taken as
    // failure.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void* countedAligned(std::size_t n, std::align_val_t a)
{
    gCalls.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(n, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(a);
    // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up.
    // For example, n = 10 with align 64 gives (10 + 63) / 64 * 64 = 64.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

}

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

AllocTotals allocTotals()
{
    return {gCalls.load(std::memory_order_relaxed), gBytes.load(std::memory_order_relaxed)};
}

void reportAllocs(benchmark::State& state, AllocTotals start)
{
    const AllocTotals now = allocTotals();
    // With no iterations the divisor is one, so there is no division by zero.
    const double n = state.iterations() ? double(state.iterations()) : 1.0;
    state.counters["allocs"] = double(now.calls - start.calls) / n;
    state.counters["bytes"] = double(now.bytes - start.bytes) / n;
}
