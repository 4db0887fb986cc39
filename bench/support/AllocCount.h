#pragma once

#include <cstdint>

// The number of calls to the global operator new since the process started:
// a benchmark reads it before and after its loop to report allocations.
uint64_t allocationCount();
