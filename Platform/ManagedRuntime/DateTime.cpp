/*
 * Does date arithmetic on a packed word of ticks and kind, and leaves calendars and time zones to
 * the C library. A conversion shifts the ticks to seconds since 1970, asks the C library, and
 * shifts back without losing the fraction of a second. FromTicks packs the new dates, and UtcNow
 * is the one place that reads the clock, so its hook governs Now as well.
 */
#include "Platform/ManagedRuntime/DateTime.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"

#include <cstdio>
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
    // C++ division truncates toward zero. One tick before 1970, -1 / 10000000 gives 0 with a
    // remainder, so the result is lowered to -1 and the fraction left over is 9999999, never
    // negative.
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    // The mask keeps tick bits out of the kind bits.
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
    // A date the C library cannot convert keeps its ticks and only changes its kind.
    if (gmtime_r(&wall, &fields) == nullptr)
        return FromTicks(Ticks(), DateTimeKind::Utc);
    // gmtime_r leaves this at 0, which mktime would take as standard time; -1 lets it work out
    // whether daylight saving applies on that date.
    fields.tm_isdst = -1;
    const std::time_t utc = std::mktime(&fields);
    if (utc == static_cast<std::time_t>(-1))
        return FromTicks(Ticks(), DateTimeKind::Utc);
    // At two hours east of UTC, 12:00:00.5 gives a fraction of 5000000 ticks and a utc of
    // 10:00:00, which add up to 10:00:00.5.
    const int64_t ticks = static_cast<int64_t>(utc) * kTicksPerSecond + fraction + kUnixEpochTicks;
    return FromTicks(ticks, DateTimeKind::Utc);
}

namespace
{
UtcNowTicksFunction g_UtcNowTicks = nullptr;

// The wall-clock fields of the date's ticks, as they stand.
std::tm WallFields(const DateTime& date)
{
    const std::time_t wall = static_cast<std::time_t>(FloorDiv(date.Ticks() - DateTime::kUnixEpochTicks, DateTime::kTicksPerSecond));
    std::tm fields{};
    gmtime_r(&wall, &fields);
    return fields;
}
} // namespace

DateTime DateTime::ToLocalTime() const
{
    if (Kind() == DateTimeKind::Local)
        return *this;
    const int64_t sinceEpoch = Ticks() - kUnixEpochTicks;
    const int64_t seconds = FloorDiv(sinceEpoch, kTicksPerSecond);
    const std::time_t utc = static_cast<std::time_t>(seconds);
    tzset(); // localtime_r need not read TZ again
    std::tm fields{};
    if (localtime_r(&utc, &fields) == nullptr)
        return FromTicks(Ticks(), DateTimeKind::Local);
    // tm_gmtoff is seconds east of UTC with daylight saving included: 7200 adds 72000000000 ticks.
    // The offset is whole seconds, so the fraction needs no separate handling.
    return FromTicks(Ticks() + static_cast<int64_t>(fields.tm_gmtoff) * kTicksPerSecond, DateTimeKind::Local);
}

DateTime DateTime::UtcNow()
{
    if (g_UtcNowTicks != nullptr)
        return FromTicks(g_UtcNowTicks(), DateTimeKind::Utc);
    std::timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t ticks = static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100 + kUnixEpochTicks;
    return FromTicks(ticks, DateTimeKind::Utc);
}

DateTime DateTime::Now()
{
    return UtcNow().ToLocalTime();
}

DateTime DateTime::AddSeconds(double seconds) const
{
    // The half is added away from zero because the cast truncates: 0.0006 s becomes 1.1 and then 1
    // ms (10000 ticks), and -0.0006 s becomes -1 ms.
    const double scaled = seconds * 1000.0 + (seconds >= 0.0 ? 0.5 : -0.5);
    const int64_t millis = static_cast<int64_t>(scaled);
    return FromTicks(Ticks() + millis * (kTicksPerSecond / 1000), Kind());
}

int DateTime::Hour() const { return WallFields(*this).tm_hour; }
int DateTime::Minute() const { return WallFields(*this).tm_min; }
int DateTime::Second() const { return WallFields(*this).tm_sec; }

std::string DateTime::ToInvariantString() const
{
    const std::tm f = WallFields(*this);
    char text[96]; // room for any int fields, though dates keep them small
    // tm_mon counts from 0 and tm_year from 1900.
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", f.tm_mon + 1, f.tm_mday, f.tm_year + 1900,
                  f.tm_hour, f.tm_min, f.tm_sec);
    return text;
}

TimeSpan operator-(DateTime a, DateTime b)
{
    // Both counts fit in 62 bits, so the signed difference cannot overflow.
    return TimeSpan{a.Ticks() - b.Ticks()};
}

void SetUtcNowTicksHook(UtcNowTicksFunction function)
{
    g_UtcNowTicks = function;
}

void RegisterManagedClass(TimeSpan*)
{
    ClassBuilder<TimeSpan>("mscorlib.dll", "System", "TimeSpan", nullptr, kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable)
        .Field("_ticks", &TimeSpan::m_Ticks, kFieldPrivate)
        .Done();
}

void RegisterManagedClass(DateTime*)
{
    // Corlib() already holds this class; a second record would give DateTime two identities.
    ManagedClassSlot<DateTime>::s_Record = Corlib().m_DateTime;
}
} // namespace Managed
