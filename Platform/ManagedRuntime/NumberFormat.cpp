/*
 * Formatting runs from the public Format functions into FormatReal or FormatInteger. These decode
 * the format string with ParseFormat, then edit the plain digits that std::to_chars wrote:
 * grouping them, padding them, cutting zeros or rewriting the exponent. Integer formats that need
 * decimals or an exponent cross over to FormatReal as a double. Parsing trims the text, accepts it
 * only if std::from_chars reads all that is left, and stores the result only on success. Nothing
 * is kept between calls.
 */
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Managed
{
namespace
{
struct FormatDirective
{
    char m_Kind; // 'G', 'F', 'N', 'E', 'R', 'D'
    // The value -1 lets FormatReal put in a default for the kind: 2 decimals for 'F' and 'N', 6
    // for 'E', the type's own significant digits for 'G'.
    int m_Digits; // -1: default
};

FormatDirective ParseFormat(const char* format)
{
    FormatDirective s{'G', -1};
    if (!format || !*format)
        return s;
    // Clearing bit 0x20 turns a lower-case letter into upper case, so "f2" reads as "F2". A space
    // becomes 0, which strchr would find as the list's terminator; the extra test for 0 sends it
    // to the default.
    char k = static_cast<char>(format[0] & ~0x20);
    if (std::strchr("GFNERD", k) == nullptr || k == 0)
        return s;
    s.m_Kind = k;
    if (format[1])
    {
        // The count must fill the rest of the string and lie in 0 to 99: "F2" gives 2, while "F2x"
        // and "F100" fall back to 'G' with default digits.
        int d = 0;
        auto r = std::from_chars(format + 1, format + std::strlen(format), d);
        if (r.ec == std::errc() && *r.ptr == 0 && d >= 0 && d <= 99)
            s.m_Digits = d;
        else
            s.m_Kind = 'G';
    }
    return s;
}

std::string Group(const std::string& text)
{
    size_t start = text[0] == '-' ? 1 : 0;
    size_t dot = text.find('.');
    size_t intEnd = dot == std::string::npos ? text.size() : dot;
    std::string out = text.substr(0, start);
    for (size_t i = start; i < intEnd; ++i)
    {
        out += text[i];
        // Integer digits still to come after this one; a comma follows when that is a multiple of
        // 3 but not 0. In "-1234567.50" it is 6 after the 1 and 3 after the 4, which gives
        // "-1,234,567.50".
        size_t left = intEnd - i - 1;
        if (left && left % 3 == 0)
            out += ',';
    }
    out += text.substr(intEnd);
    return out;
}

std::string Chars(double v, std::chars_format f, int precision)
{
    char buffer[400];
    auto r = precision < 0 ? std::to_chars(buffer, buffer + sizeof(buffer), v, f)
                           : std::to_chars(buffer, buffer + sizeof(buffer), v, f, precision);
    // to_chars writes no terminating zero, so r.ptr is the only mark of where the text ends.
    return std::string(buffer, r.ptr);
}

// The general form: `digits` significant digits, fixed unless the exponent is below -5 or not
// below the digits; exponents as "E+XX"/"E-XX".
std::string General(double v, int digits)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0)
        return "0";
    // The exponent is read from the text after rounding, not computed from v: 9.99999999 at 7
    // digits is written 1.000000e+01, so the exponent is 1 and the result "10".
    std::string e = Chars(v, std::chars_format::scientific, digits - 1);
    size_t ep = e.find('e');
    int exponent = std::atoi(e.c_str() + ep + 1);
    std::string out;
    // With 7 digits, 0.0001 (exponent -4) stays fixed and 0.00001 becomes "1E-05"; 1234567 stays
    // fixed and 12345678 becomes "1.234568E+07".
    if (exponent < -4 || exponent >= digits)
    {
        std::string mantissa = e.substr(0, ep);
        if (mantissa.find('.') != std::string::npos)
        {
            while (mantissa.back() == '0')
                mantissa.pop_back();
            if (mantissa.back() == '.')
                mantissa.pop_back();
        }
        char exp[24];
        std::snprintf(exp, sizeof(exp), "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return mantissa + exp;
    }
    // The significant digits left for after the point: 123.456 at 7 digits has exponent 2, so 4
    // decimals give "123.4560", which is then cut to "123.456".
    int decimals = digits - 1 - exponent;
    out = Chars(v, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    // Only zeros behind a point may go; without this test "100" would shrink to "1".
    if (out.find('.') != std::string::npos)
    {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    return out;
}

std::string FormatReal(double v, const char* format, int generalDigits, bool isSingle)
{
    FormatDirective s = ParseFormat(format);
    // NaN and the infinities have no digits to group or round, so they get their names whatever
    // the format asks.
    if (std::isnan(v) || std::isinf(v))
        return General(v, generalDigits);
    switch (s.m_Kind)
    {
    case 'F':
        return Chars(v, std::chars_format::fixed, s.m_Digits < 0 ? 2 : s.m_Digits);
    case 'N':
        return Group(Chars(v, std::chars_format::fixed, s.m_Digits < 0 ? 2 : s.m_Digits));
    case 'E':
    {
        // Unlike General, this form keeps trailing zeros and writes at least three exponent
        // digits: 1234.5 with "E2" gives "1.23E+003".
        std::string e = Chars(v, std::chars_format::scientific, s.m_Digits < 0 ? 6 : s.m_Digits);
        size_t ep = e.find('e');
        int exponent = std::atoi(e.c_str() + ep + 1);
        char exp[24];
        std::snprintf(exp, sizeof(exp), "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return e.substr(0, ep) + exp;
    }
    case 'R':
    {
        // Shortest text that reads back to the same value.
        for (int d = generalDigits; d <= 17; ++d)
        {
            std::string t = General(v, d);
            // from_chars: strtod would read the text in the C library's locale.
            bool same;
            // A Single arrives widened to double, so its text is read back as a float. 0.1f
            // widened is about 0.10000000149, yet "0.1" at 7 digits already reads back to the same
            // float; compared as doubles it would not.
            if (isSingle)
            {
                float back = 0;
                std::from_chars(t.data(), t.data() + t.size(), back);
                same = back == static_cast<float>(v);
            }
            else
            {
                double back = 0;
                std::from_chars(t.data(), t.data() + t.size(), back);
                same = back == v;
            }
            if (same)
                return t;
        }
        return General(v, 17);
    }
    default:
        return General(v, s.m_Digits > 0 ? s.m_Digits : generalDigits);
    }
}

std::string FormatInteger(int64_t value, const char* format)
{
    FormatDirective s = ParseFormat(format);
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::string text(buffer, r.ptr);
    // The custom patterns the scripts use: thousands grouped, no decimals; and zero placeholders
    // only ("00"), at least that many digits.
    if (format != nullptr && std::strcmp(format, "#,##0") == 0)
        return Group(text);
    // ParseFormat turns such a pattern into 'G', so it has to be caught before the switch. The
    // sign does not count toward the width: -5 with "000" gives "-005".
    if (format != nullptr && format[0] == '0' && std::strspn(format, "0") == std::strlen(format))
    {
        const size_t width = std::strlen(format);
        const bool negative = value < 0;
        // The sign is cut from the text; negating the value would overflow for the smallest
        // int64_t.
        std::string digits = negative ? text.substr(1) : text;
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        return negative ? "-" + digits : digits;
    }
    switch (s.m_Kind)
    {
    case 'D':
        if (s.m_Digits > 0)
        {
            bool negative = value < 0;
            std::string digits = negative ? text.substr(1) : text;
            if (static_cast<int>(digits.size()) < s.m_Digits)
                digits.insert(0, static_cast<size_t>(s.m_Digits) - digits.size(), '0');
            return negative ? "-" + digits : digits;
        }
        return text;
    case 'F':
    case 'N':
    case 'E':
        // The same format string is decoded again there: 1234 with "N" gives "1,234.00".
        return FormatReal(static_cast<double>(value), format, 15, false);
    default:
        return text;
    }
}

const char* SkipSpace(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    return p;
}

// The number's text without surrounding white space and a leading '+', which from_chars refuses.
bool TrimNumberText(const char* text, const char*& begin, const char*& end)
{
    if (!text)
        return false;
    begin = SkipSpace(text);
    if (*begin == '+')
    {
        // one sign only: "+-1" is no number
        if (begin[1] == '-')
            return false;
        ++begin;
    }
    // Both pointers stay inside the caller's text. Blank text or a lone '+' leaves an empty range,
    // which from_chars refuses.
    end = begin + std::strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    return true;
}

// Parses the whole trimmed text or nothing; `out` changes only on success.
template <typename T, typename... Format>
bool ParseNumber(const char* text, T& out, Format... format)
{
    const char* begin;
    const char* end;
    if (!TrimNumberText(text, begin, end))
        return false;
    T value{};
    // For integers the pack is empty and from_chars reads base 10; for reals it carries the
    // chars_format.
    auto r = std::from_chars(begin, end, value, format...);
    // An unread tail fails as well as an error code: "12x" stops at the x, and a number too large
    // for T sets ec.
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    out = value;
    return true;
}
} // namespace

std::string FormatInt32(int32_t value, const char* format)
{
    return FormatInteger(value, format);
}
std::string FormatInt64(int64_t value, const char* format)
{
    return FormatInteger(value, format);
}
std::string FormatSingle(float value, const char* format)
{
    return FormatReal(value, format, 7, true);
}
std::string FormatDouble(double value, const char* format)
{
    return FormatReal(value, format, 15, false);
}

bool ParseInt32(const char* text, int32_t& out)
{
    return ParseNumber(text, out);
}
bool ParseDouble(const char* text, double& out)
{
    return ParseNumber(text, out, std::chars_format::general);
}
bool ParseSingle(const char* text, float& out)
{
    return ParseNumber(text, out, std::chars_format::general);
}

// Copies the number without its commas and leaves the rest to from_chars: "-1,234.5" is read as
// "-1234.5".
bool ParseSingleWithGroups(const char* text, float& out)
{
    const char* begin;
    const char* end;
    if (!TrimNumberText(text, begin, end))
        return false;
    // The sign stays for from_chars; a '+' was already taken off.
    std::string digits;
    digits.reserve(static_cast<size_t>(end - begin));
    const char* p = begin;
    if (p < end && *p == '-')
        digits += *p++;
    // A digit or the point must start the number: from_chars would take "inf" and "nan".
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return false;
    bool inIntegerPart = true;
    bool digitSeen = false;
    for (; p < end; ++p)
    {
        const char c = *p;
        if (c == ',')
        {
            // groups only between the integer part's digits
            if (!inIntegerPart || !digitSeen)
                return false;
            continue;
        }
        // The point or the exponent ends the integer part, so a later comma, as in "1.5,0" or
        // "1e3,0", is refused above.
        if (c == '.' || c == 'e' || c == 'E')
            inIntegerPart = false;
        if (c >= '0' && c <= '9')
            digitSeen = true;
        // Other characters are copied unchecked; from_chars stops at them and the test of r.ptr
        // then refuses the text.
        digits += c;
    }
    float value = 0.0f;
    const char* first = digits.data();
    const char* last = first + digits.size();
    auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    out = value;
    return true;
}
int32_t TruncateToInt32Saturated(double value)
{
    // NaN must be sorted out first: it fails both comparisons below and would reach the cast.
    if (std::isnan(value))
        return 0;
    // Both limits are exact in a double. 3e9 gives 2147483647, and -1.9 passes both tests and is
    // cut to -1.
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
} // namespace Managed
