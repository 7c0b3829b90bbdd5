#pragma once
// System.DateTime: one 64-bit word, ticks (100 ns since 0001-01-01 00:00:00) in the low 62 bits
// and the kind in the top two, as the class library keeps it.

#include <cstdint>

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
};
static_assert(sizeof(DateTime) == 8);

// The class library's System.DateTime is DateTime's class.
void RegisterManagedClass(DateTime*);
} // namespace Managed
