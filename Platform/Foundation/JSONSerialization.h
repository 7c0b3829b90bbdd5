#pragma once
// JSON text to values and back over JsonCpp: dictionaries, arrays, strings, numbers, booleans and
// null are `Json::Value`s (include <json/value.h> to use them). Failures answer false with the
// reader's or writer's description in `error`. Any thread.

#include <string>
#include <string_view>

namespace Json
{
class Value;
}

namespace Foundation
{
// The deepest nesting of arrays and objects the readers of outside JSON take (the store's
// documents, the ad data, server answers nest a few levels). Deeper text is refused: the
// recursive reader's stack and the distinct call paths it takes grow with the depth.
inline constexpr int kJSONMaxNestingDepth = 32;

// Reads UTF-8 JSON text (any top-level value, as with the fragments option) nested at most
// kJSONMaxNestingDepth levels.
bool JSONObjectWithData(std::string_view text, Json::Value& out, std::string* error = nullptr);
// Writes an object or array as UTF-8 JSON text: pretty-printed (line breaks and indentation) or
// compact. Refused: another top-level kind, a non-finite number or a string that is not UTF-8.
bool DataWithJSONObject(const Json::Value& value, bool prettyPrinted, std::string& out, std::string* error = nullptr);
} // namespace Foundation
