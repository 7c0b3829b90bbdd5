#pragma once
// The high-resolution clock: a monotonic 64-bit tick counter and its conversion to nanoseconds.

#include <cstdint>

// The platform's monotonic tick counter. Differences of two readings are what callers convert.
uint64_t GetAbsoluteTimeTicks();
// Ticks (or a difference of two readings) to nanoseconds through the platform timebase, cached on
// first use.
uint64_t TicksToTimeUnits(uint64_t ticks);
// The conversion for a given timebase: (ticks * numerator, wrapping at 64 bits) / denominator.
uint64_t TicksToTimeUnits(uint64_t ticks, uint32_t numerator, uint32_t denominator);
