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
// Reads UTF-8 JSON text (any top-level value, as with the fragments option).
bool JSONObjectWithData(std::string_view text, Json::Value& out, std::string* error = nullptr);
// Writes an object or array as UTF-8 JSON text: pretty-printed (line breaks and indentation) or
// compact. Refused: another top-level kind, a non-finite number or a string that is not UTF-8.
bool DataWithJSONObject(const Json::Value& value, bool prettyPrinted, std::string& out, std::string* error = nullptr);
} // namespace Foundation
