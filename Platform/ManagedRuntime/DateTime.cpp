#include "Platform/ManagedRuntime/DateTime.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"

#include <ctime>

namespace Managed
{
namespace
{
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
constexpr int kKindShift = 62;

// Floor division: dates before 1970 have negative seconds.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    return DateTime{(static_cast<uint64_t>(ticks) & kTicksMask) |
                    (static_cast<uint64_t>(kind) << kKindShift)};
}

int64_t DateTime::Ticks() const
{
    return static_cast<int64_t>(m_DateData & kTicksMask);
}

DateTimeKind DateTime::Kind() const
{
    return static_cast<DateTimeKind>(m_DateData >> kKindShift);
}

DateTime DateTime::ToUniversalTime() const
{
    if (Kind() == DateTimeKind::Utc)
        return *this;
    const int64_t sinceEpoch = Ticks() - kUnixEpochTicks;
    const int64_t wallSeconds = FloorDiv(sinceEpoch, kTicksPerSecond);
    const int64_t fraction = sinceEpoch - wallSeconds * kTicksPerSecond;
    // The wall-clock fields of the local date, then the C library's idea of when they happen.
    const std::time_t wall = static_cast<std::time_t>(wallSeconds);
    std::tm fields{};
    if (gmtime_r(&wall, &fields) == nullptr)
        return FromTicks(Ticks(), DateTimeKind::Utc);
    fields.tm_isdst = -1;
    const std::time_t utc = std::mktime(&fields);
    if (utc == static_cast<std::time_t>(-1))
        return FromTicks(Ticks(), DateTimeKind::Utc);
    const int64_t ticks = static_cast<int64_t>(utc) * kTicksPerSecond + fraction + kUnixEpochTicks;
    return FromTicks(ticks, DateTimeKind::Utc);
}

void RegisterManagedClass(DateTime*)
{
    ManagedClassSlot<DateTime>::s_Record = Corlib().m_DateTime;
}
} // namespace Managed
