#include "Runtime/ObjectModel/TimeSource.h"

namespace
{
// Stands in before the time manager exists (start-up, tools, tests that need no time).
class ZeroTimeSource final : public TimeSource
{
public:
    double GetFixedTime() const override { return 0.0; }
    double GetFrameTime() const override { return 0.0; }
    double GetCurrentTime() const override { return 0.0; }
    int32_t GetFrameCount() const override { return 0; }
};

ZeroTimeSource s_ZeroTimeSource;
TimeSource* s_InstalledTimeSource = nullptr;
} // namespace

TimeSource* SetTimeSource(TimeSource* source)
{
    TimeSource* previous = s_InstalledTimeSource;
    s_InstalledTimeSource = source;
    return previous;
}

const TimeSource& GetTimeSource()
{
    if (s_InstalledTimeSource != nullptr)
        return *s_InstalledTimeSource;
    return s_ZeroTimeSource;
}
