/*
 * Converts between JSON text and Json::Value trees, adding strictness on both sides of the
 * library. Reading checks the encoding, parses with the relaxed syntax switched off and turns
 * exceptions into an error text. Writing first walks the whole tree for values that JSON cannot
 * carry and only then produces text. On failure both directions leave the caller's output as it
 * was.
 */
#include "Platform/Foundation/JSONSerialization.h"

#include "Platform/Foundation/PlatformString.h"

#include <json/json.h>

#include <cmath>
#include <memory>

namespace Foundation
{
namespace
{
// The writer's own checks: what the JSON text cannot carry.
bool CheckWritable(const Json::Value& value, std::string* error)
{
    // Descends depth first and stops at the first bad value, so the error describes that one
    // alone.
    switch (value.type())
    {
    case Json::realValue:
        if (!std::isfinite(value.asDouble()))
        {
            if (error != nullptr)
                *error = "Invalid number value (infinite or not a number) in JSON write";
            return false;
        }
        return true;
    case Json::stringValue:
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        // The begin and end pointers cover the full length, so text after an embedded null is
        // checked too.
        value.getString(&begin, &end);
        if (begin != nullptr && !IsValidUTF8(begin, size_t(end - begin)))
        {
            if (error != nullptr)
                *error = "Invalid string (not UTF-8) in JSON write";
            return false;
        }
        return true;
    }
    case Json::arrayValue:
    case Json::objectValue:
        for (Json::Value::const_iterator it = value.begin(); it != value.end(); ++it)
        {
            // Only object members have keys; array elements go straight to the recursive check.
            if (value.isObject() && !IsValidUTF8(it.name().data(), it.name().size()))
            {
                if (error != nullptr)
                    *error = "Invalid key (not UTF-8) in JSON write";
                return false;
            }
            if (!CheckWritable(*it, error))
                return false;
        }
        return true;
    // Null, booleans and integers can always be written.
    default:
        return true;
    }
}
} // namespace

bool JSONObjectWithData(std::string_view text, Json::Value& out, std::string* error)
{
    Json::CharReaderBuilder builder;
    // plain JSON: no comments, trailing commas, single quotes or dropped values
    builder["collectComments"] = false;
    builder["allowComments"] = false;
    builder["allowTrailingCommas"] = false;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["allowSingleQuotes"] = false;
    // Text left over after the value is an error, so "{} x" is refused.
    builder["failIfExtra"] = true;
    // Repeated keys are accepted and the last one wins: {"a":1,"a":2} reads as 2.
    builder["rejectDupKeys"] = false;
    builder["allowSpecialFloats"] = false;
    builder["stackLimit"] = kJSONMaxNestingDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    // Checked before parsing, so the parser is given only valid, non-empty text.
    if (!IsValidUTF8(text.data(), text.size()))
        errors = "The data is not valid UTF-8.";
    else if (text.empty())
        errors = "No value in empty data.";
    else
    {
        bool parsed = false;
        try
        {
            parsed = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
        }
        catch (const std::exception& exception)
        {
            // the reader throws past its nesting limit
            errors = exception.what();
        }
        if (parsed)
        {
            // The caller's value is replaced only here, after a complete parse.
            out = std::move(value);
            return true;
        }
        if (errors.empty())
            errors = "The data is not valid JSON.";
    }
    // The library ends its messages with a newline, which would break up a log line.
    while (!errors.empty() && errors.back() == '\n')
        errors.pop_back();
    if (error != nullptr)
        *error = errors;
    return false;
}

bool DataWithJSONObject(const Json::Value& value, bool prettyPrinted, std::string& out, std::string* error)
{
    // A bare number, string or null is refused as a document, although each is allowed inside an
    // array or object.
    if (!value.isObject() && !value.isArray())
    {
        if (error != nullptr)
            *error = "Invalid top-level type in JSON write";
        return false;
    }
    if (!CheckWritable(value, error))
        return false;
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole document on one line.
    builder["indentation"] = prettyPrinted ? "  " : "";
    builder["emitUTF8"] = true;
    out = Json::writeString(builder, value);
    return true;
}
} // namespace Foundation
