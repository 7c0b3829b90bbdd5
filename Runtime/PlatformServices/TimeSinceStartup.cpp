#include "Runtime/PlatformServices/TimeSinceStartup.h"

#include "Runtime/PlatformServices/TimeUnits.h"

#include <cstdint>
#include <mutex>

namespace
{
uint64_t g_StartTicks = 0;
std::once_flag g_StartOnce;

void RecordStart()
{
    g_StartTicks = GetAbsoluteTimeTicks();
}
} // namespace

double GetTimeSinceStartup()
{
    // call_once also orders every later reader after the one write of the start.
    std::call_once(g_StartOnce, RecordStart);
    const uint64_t now = GetAbsoluteTimeTicks();
    return static_cast<double>(TicksToTimeUnits(now - g_StartTicks)) * 1e-9;
}
