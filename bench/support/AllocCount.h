#pragma once

#include <cstdint>

// Heap allocations made by the process so far (every operator new).
uint64_t allocationCount();
