#pragma once
// System.DateTime: one 64-bit word, ticks (100 ns since 0001-01-01 00:00:00) in the low 62 bits
// and the kind in the top two, as the class library keeps it.

#include <cstdint>
#include <string>

namespace Managed
{
enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

struct DateTime
{
    uint64_t m_DateData;

    static constexpr int64_t kTicksPerSecond = 10000000;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    static DateTime FromTicks(int64_t ticks, DateTimeKind kind);
    int64_t Ticks() const;
    DateTimeKind Kind() const;
    // A UTC date as it is; a local or unspecified one read as local time in the C library's time
    // zone (TZ) and moved to UTC.
    DateTime ToUniversalTime() const;
    // A local date as it is; a UTC or unspecified one moved to local time in the C library's
    // time zone.
    DateTime ToLocalTime() const;
    // The current time as local time (DateTime.Now) and as UTC (DateTime.UtcNow).
    static DateTime Now();
    static DateTime UtcNow();
    // The date moved by that many seconds, rounded to whole milliseconds (as AddSeconds does);
    // the kind stays.
    DateTime AddSeconds(double seconds) const;
    // The wall-clock fields of the date as it stands.
    int Hour() const;
    int Minute() const;
    int Second() const;
    // The default text in the invariant culture: "MM/dd/yyyy HH:mm:ss".
    std::string ToInvariantString() const;
};
static_assert(sizeof(DateTime) == 8);

// System.TimeSpan: a signed count of ticks.
struct TimeSpan
{
    int64_t m_Ticks;

    double TotalSeconds() const { return static_cast<double>(m_Ticks) / static_cast<double>(DateTime::kTicksPerSecond); }
    // The components, each truncated toward zero (negative for a negative span): whole days, then
    // hours 0 to 23, minutes and seconds 0 to 59 of what is left.
    int Days() const { return static_cast<int>(m_Ticks / (DateTime::kTicksPerSecond * 86400)); }
    int Hours() const { return static_cast<int>((m_Ticks / (DateTime::kTicksPerSecond * 3600)) % 24); }
    int Minutes() const { return static_cast<int>((m_Ticks / (DateTime::kTicksPerSecond * 60)) % 60); }
    int Seconds() const { return static_cast<int>((m_Ticks / DateTime::kTicksPerSecond) % 60); }
};
static_assert(sizeof(TimeSpan) == 8);

// The ticks between two dates, whatever their kinds (as the class library subtracts them).
TimeSpan operator-(DateTime a, DateTime b);

// Tests fix the clock: a function answering the current UTC ticks, or null for the real clock.
using UtcNowTicksFunction = int64_t (*)();
void SetUtcNowTicksHook(UtcNowTicksFunction function);

// The class library's System.DateTime is DateTime's class.
void RegisterManagedClass(DateTime*);
void RegisterManagedClass(TimeSpan*);
} // namespace Managed
