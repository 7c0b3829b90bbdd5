/*
 * Turns JSON values and stored texts into int32 numbers or strings, and does balance arithmetic.
 * The integer work is done in 64 bits and narrowed by one clamp, so results stop at the int32
 * limits instead of wrapping. Numeric texts inside JSON go through the same parser as plain texts.
 * No state is kept between calls.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"

#include <json/value.h>

#include <cmath>
#include <limits>

namespace
{
int32_t ClampValueToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}
} // namespace

namespace KestroValues
{
int32_t IntValueOfText(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // past the int32 range the value only needs to stay beyond it
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 2;
    // The limit is 2147483649, one past the magnitude of the int32 minimum, so both signs still
    // clamp. For "99999999999" growth stops at 9999999999 and the result is 2147483647; the int64
    // cannot overflow however many digits follow.
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (magnitude < limit)
            magnitude = magnitude * 10 + (text[i] - '0');
    return ClampValueToInt32(negative ? -magnitude : magnitude);
}

int32_t IntValueOfJson(const Json::Value& value)
{
    switch (value.type())
    {
    case Json::intValue:
        return ClampValueToInt32(value.asInt64());
    case Json::uintValue:
        // Compared while still unsigned, since asInt64 raises for values above the int64 range.
        return value.asUInt64() > uint64_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                                 : int32_t(value.asUInt64());
    case Json::realValue:
    {
        const double real = std::trunc(value.asDouble());
        // NaN fails both range tests below, and converting it to an integer is undefined.
        if (std::isnan(real))
            return 0;
        if (real >= double(std::numeric_limits<int32_t>::max()))
            return std::numeric_limits<int32_t>::max();
        if (real <= double(std::numeric_limits<int32_t>::min()))
            return std::numeric_limits<int32_t>::min();
        return int32_t(real);
    }
    case Json::stringValue:
        // Parsing stops at the first character that is no digit: "12abc" gives 12 and "3.9" gives
        // 3.
        return IntValueOfText(value.asString());
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    default:
        return 0;
    }
}

std::optional<std::string> TextOfJson(const Json::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    // JsonCpp raises its logic error for an array or object
    return value.asString();
}

int32_t SaturatingAdd(int32_t a, int32_t b)
{
    return ClampValueToInt32(int64_t(a) + int64_t(b));
}

int32_t SaturatingSubtract(int32_t a, int32_t b)
{
    return ClampValueToInt32(int64_t(a) - int64_t(b));
}

int32_t SaturatingMultiply(int32_t a, int32_t b)
{
    // Widening comes before the multiplication; the largest product, 2 to the power 62, still fits
    // an int64.
    return ClampValueToInt32(int64_t(a) * int64_t(b));
}

std::string TextOrNull(const std::optional<std::string>& text)
{
    return text ? *text : std::string("(null)");
}
} // namespace KestroValues
