/*
 * Wraps a JsonCpp value so that reads do not fail: a lookup without result gives a shared null
 * value, and a number read from something else gives 0. Callers can therefore chain lookups and
 * test once at the end. Children are handed out as references into the parent's own tree, without
 * a copy, and stay valid only while the parent lives and is not changed. Writes adapt the value
 * instead: SetField and Add first replace one of the wrong kind with an empty object or array.
 */
#include "Game/VirtualGoods/JSONObject.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// One constant null lets GetField and At return a reference even when there is nothing to refer
// to.
const JSONObject& NullObject()
{
    static const JSONObject s_Null;
    return s_Null;
}

bool IsBlank(const std::string& text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

const Json::StreamWriterBuilder& CompactWriter()
{
    static const Json::StreamWriterBuilder s_Builder = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        return builder;
    }();
    return s_Builder;
}
} // namespace

bool JSONObject::Parse(const std::string& text, JSONObject& out, std::string* error)
{
    // Handled before the reader runs, because JsonCpp reports an empty text as a syntax error.
    if (IsBlank(text))
    {
        out = NewObject();
        return true;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Text after the document, as in "{} x", is an error.
    builder["failIfExtra"] = true;
    // Repeated keys are accepted and the later one wins: {"a":1,"a":2} reads a as 2.
    builder["rejectDupKeys"] = false;
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Parsing goes into a local value, so a failure halfway leaves the caller's object as it was.
    Json::Value parsed;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors))
    {
        if (error != nullptr)
            *error = errors;
        return false;
    }
    out.m_Value = std::move(parsed);
    return true;
}

std::string JSONObject::Print() const
{
    return Json::writeString(CompactWriter(), m_Value);
}

bool JSONObject::HasField(const char* key) const
{
    return m_Value.isObject() && m_Value.isMember(key);
}

const JSONObject& JSONObject::GetField(const char* key) const
{
    if (!m_Value.isObject())
        return NullObject();
    const Json::Value* found = m_Value.find(key, key + std::char_traits<char>::length(key));
    // The cast relies on JSONObject consisting of its Json::Value alone. Another field or a
    // virtual method would break it, here and in At.
    return found != nullptr ? *reinterpret_cast<const JSONObject*>(found) : NullObject();
}

void JSONObject::SetField(const char* key, JSONObject value)
{
    // Whatever the value held before, such as an array or a string, is lost here.
    if (!m_Value.isObject())
        m_Value = Json::Value(Json::objectValue);
    m_Value[key] = std::move(value.m_Value);
}

void JSONObject::RemoveField(const char* key)
{
    if (m_Value.isObject())
        m_Value.removeMember(key);
}

const JSONObject& JSONObject::At(size_t index) const
{
    // The bound is checked at full size_t width, before the index is narrowed to JsonCpp's 32-bit
    // type; otherwise 4294967296 would wrap round to element 0.
    if (!m_Value.isArray() || index >= m_Value.size())
        return NullObject();
    return *reinterpret_cast<const JSONObject*>(&m_Value[Json::ArrayIndex(index)]);
}

void JSONObject::Add(JSONObject value)
{
    if (!m_Value.isArray())
        m_Value = Json::Value(Json::arrayValue);
    m_Value.append(std::move(value.m_Value));
}

// The detour through float loses digits on purpose: 16777217 gives 16777216.
int32_t JSONObject::AsFloatRounded() const
{
    if (!m_Value.isNumeric())
        return 0;
    // The kit reads every number as a single-precision float; the default rounding mode takes
    // halves to the even neighbour.
    const float single = static_cast<float>(m_Value.asDouble());
    return Managed::TruncateToInt32Saturated(std::nearbyint(static_cast<double>(single)));
}

int32_t JSONObject::AsInt32Exact() const
{
    if (!m_Value.isNumeric())
        return 0;
    // JsonCpp also counts a real number without a fraction as an integer if it fits, so 5.0 takes
    // this branch.
    if (m_Value.isInt64())
    {
        const Json::Int64 value = m_Value.asInt64();
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
        if (value < std::numeric_limits<int32_t>::min())
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(value);
    }
    // A value that fits only the unsigned type is above the signed 64-bit range, so it clamps to
    // the maximum.
    if (m_Value.isUInt64())
        return std::numeric_limits<int32_t>::max();
    // What is left has a fraction or exceeds 64 bits; -2.7 gives -2.
    return Managed::TruncateToInt32Saturated(std::trunc(m_Value.asDouble()));
}
