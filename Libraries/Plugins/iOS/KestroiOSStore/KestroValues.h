#pragma once
// How the store reads record values and stored texts: integers as the platform's intValue reads
// them (leading blanks, an optional sign and digits, clamped to the int32 range; 0 without
// digits), texts of a record, and balance arithmetic that saturates at the int32 limits instead
// of overflowing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Json
{
class Value;
}

namespace KestroValues
{
int32_t IntValueOfText(std::string_view text);
// A JSON number (a fraction dropped toward zero, clamped), a numeric text, a boolean as 1/0;
// 0 for anything else.
int32_t IntValueOfJson(const Json::Value& value);
// A record's text: none for an absent or null value, a scalar as text; a container raises.
std::optional<std::string> TextOfJson(const Json::Value& value);
// A text as the platform prints an object into a message: "(null)" for none.
std::string TextOrNull(const std::optional<std::string>& text);
int32_t SaturatingAdd(int32_t a, int32_t b);
int32_t SaturatingMultiply(int32_t a, int32_t b);
int32_t SaturatingSubtract(int32_t a, int32_t b);
} // namespace KestroValues
