#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

// Every allocation the benchmark binary makes is counted by its replaced
// operator new: the number of calls and the bytes asked for.
struct AllocTotals {
    uint64_t calls = 0;
    uint64_t bytes = 0;
};

AllocTotals allocTotals();
// The calls alone.
inline uint64_t allocationCount()
{
    return allocTotals().calls;
}

// Reports the allocations made since `start` per iteration, as the counters
// "allocs" and "bytes".
void reportAllocs(benchmark::State& state, AllocTotals start);
