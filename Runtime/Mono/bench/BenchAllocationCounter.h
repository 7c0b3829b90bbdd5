#pragma once
// Counts the calls of the global operator new in the benchmark program (its one replacement lives
// in BenchAllocationCounter.cpp), so a benchmark can report allocations per iteration.

#include <cstdint>

// Global operator new calls since the program started (any thread).
uint64_t BenchAllocationCount();
