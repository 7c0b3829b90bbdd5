#include "Runtime/PlatformServices/TimeUnits.h"

#include <cassert>
#include <time.h>

namespace
{
struct TimebaseInfo
{
    uint64_t numerator;
    uint64_t denominator;
    bool valid;
};

// The monotonic clock already counts nanoseconds: the timebase is 1/1.
TimebaseInfo QueryTimebase()
{
    return TimebaseInfo{1, 1, true};
}

const TimebaseInfo& Timebase()
{
    // A function-local static: the first use is the only fill, whichever thread gets there first.
    static const TimebaseInfo info = QueryTimebase();
    return info;
}
} // namespace

uint64_t GetAbsoluteTimeTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

uint64_t TicksToTimeUnits(uint64_t ticks, uint32_t numerator, uint32_t denominator)
{
    assert(denominator != 0);
    return (ticks * uint64_t(numerator)) / uint64_t(denominator);
}

uint64_t TicksToTimeUnits(uint64_t ticks)
{
    const TimebaseInfo& info = Timebase();
    return (ticks * info.numerator) / info.denominator;
}
