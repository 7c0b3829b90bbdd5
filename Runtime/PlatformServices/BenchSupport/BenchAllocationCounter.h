#pragma once
// Counts the calls of the global operator new in a benchmark program, so a benchmark can report
// allocations per iteration. The replacement lives in BenchAllocationCounter.cpp, the library
// `orvex_bench_allocation_counter` that such a benchmark program links.

#include <cstdint>

// Global operator new calls since the program started (any thread).
uint64_t BenchAllocationCount();
