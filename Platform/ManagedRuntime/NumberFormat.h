#pragma once
// Invariant-culture number formatting and parsing ('.' decimal point, no grouping unless asked),
// whatever the C library's locale.

#include <cstdint>
#include <string>

namespace Managed
{
// `format` as the class library takes it: null or "" or "G" (general: 7 significant digits for
// Single, 15 for Double), "G<n>", "F<n>", "N<n>" (grouped with ','), "E<n>", "R" (round trip),
// "D<n>" and the custom "#,##0" (grouped, no decimals) and zero placeholders ("00": at least that
// many digits) for integers. An unknown format gives the
// general form.
std::string FormatInt32(int32_t value, const char* format = nullptr);
std::string FormatInt64(int64_t value, const char* format = nullptr);
std::string FormatSingle(float value, const char* format = nullptr);
std::string FormatDouble(double value, const char* format = nullptr);
// Whole text must be a number (surrounding white space allowed); false leaves `out` unchanged.
bool ParseInt32(const char* text, int32_t& out);
bool ParseDouble(const char* text, double& out);
bool ParseSingle(const char* text, float& out);
// A decimal number as the class library's Single.Parse takes it by default: white space around
// it, a leading sign, a decimal point, an exponent and ',' thousands separators between the digits
// before the point (anywhere there, as the class library allows). No "Infinity" or "NaN" words.
bool ParseSingleWithGroups(const char* text, float& out);
// A double cut toward zero to a 32-bit integer as a script's cast cuts it, kept inside the range
// (a cast outside it has no defined value in C++); NaN gives 0.
int32_t TruncateToInt32Saturated(double value);
} // namespace Managed
