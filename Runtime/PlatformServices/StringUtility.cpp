#include "Runtime/PlatformServices/StringUtility.h"

#include "Runtime/PlatformServices/Internal/CNumericLocale.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
inline unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

std::string FormatStringV(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    int written;
    {
        ScopedCNumericLocale cLocale;
        written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    }
    if (written < 0)
        return std::string();
    size_t length = static_cast<size_t>(written);
    if (length >= sizeof(buffer))
        length = sizeof(buffer) - 1;
    return std::string(buffer, length);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string IntToString(int value)
{
    return FormatString("%i", value);
}

int StringToInt(const char* text)
{
    if (!text)
        return 0;
    // The engine's ints are 32-bit while long is 64-bit here: clamp the way a 32-bit atol does.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float StringToFloat(const char* text, size_t* consumed)
{
    if (!text)
    {
        if (consumed)
            *consumed = 0;
        return 0.0f;
    }
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    const char* numberStart = p;
    bool anyDigit = false;
    bool nonZeroIntegerDigit = false;
    while (IsDigit(*p))
    {
        anyDigit = true;
        nonZeroIntegerDigit |= *p != '0';
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        while (IsDigit(*p))
        {
            anyDigit = true;
            ++p;
        }
    }
    if (consumed)
        *consumed = static_cast<size_t>(p - text);
    if (!anyDigit)
        return 0.0f;

    // from_chars never consults the locale.
    float value = 0.0f;
    std::from_chars_result result = std::from_chars(numberStart, p, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        value = nonZeroIntegerDigit ? HUGE_VALF : 0.0f;
    return negative ? -value : value;
}

std::string StringConcatCStr(const char* first, const char* second)
{
    size_t firstLength = std::strlen(first);
    size_t secondLength = std::strlen(second);
    std::string result;
    result.reserve(firstLength + secondLength);
    result.append(first, firstLength);
    result.append(second, secondLength);
    return result;
}

std::string StringConcatStdCStr(const std::string& first, const char* second)
{
    size_t secondLength = std::strlen(second);
    std::string result;
    result.reserve(first.size() + secondLength);
    result.append(first);
    result.append(second, secondLength);
    return result;
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y)
    {
        ++x;
        ++y;
    }
    return int(*x) - int(*y);
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && FoldAscii(*x) == FoldAscii(*y))
    {
        ++x;
        ++y;
    }
    return int(FoldAscii(*x)) - int(FoldAscii(*y));
}

bool StrStartsWith(const char* text, const char* prefix)
{
    while (*prefix)
    {
        if (*text != *prefix)
            return false;
        ++text;
        ++prefix;
    }
    return true;
}

void SplitString(const char* characters, size_t length, char separator, std::vector<std::string>& out)
{
    size_t pieceStart = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || characters[i] == separator)
        {
            if (i > pieceStart)
                out.emplace_back(characters + pieceStart, i - pieceStart);
            pieceStart = i + 1;
        }
    }
}

void SplitStringLimited(const std::string& text, char separator, std::vector<std::string>& out, int maxPieces)
{
    const size_t length = text.size();
    size_t position = 0;
    int taken = 0;
    while (position < length)
    {
        while (position < length && text[position] == separator)
            ++position;
        if (position == length)
            break;
        if (maxPieces > 0 && taken == maxPieces - 1)
        {
            out.emplace_back(text, position, std::string::npos);
            return;
        }
        size_t end = text.find(separator, position);
        if (end == std::string::npos)
            end = length;
        out.emplace_back(text, position, end - position);
        ++taken;
        position = end;
    }
}

std::string ToLowerCopy(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    return result;
}

namespace
{
std::string& CopyBuffer()
{
    static std::string s_CopyBuffer;
    return s_CopyBuffer;
}
} // namespace

std::string GetCopyBuffer()
{
    return CopyBuffer();
}

void SetCopyBuffer(std::string_view text)
{
    CopyBuffer().assign(text.data(), text.size());
}
