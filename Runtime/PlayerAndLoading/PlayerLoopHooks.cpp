/*
 * Holds the process-wide hook table and frame record, and turns the monotonic clock into
 * nanoseconds: 2 s and 5 ns give 2000000005.
 */
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <time.h>

PlayerLoopHookTable PlayerLoopHooks;

namespace
{
FrameStatsRecord s_FrameStats;
} // namespace

FrameStatsRecord* GetFrameStatsRecord()
{
    return &s_FrameStats;
}

uint64_t GetFrameStatsTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}
