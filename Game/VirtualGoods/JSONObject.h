#pragma once
// JSONObject: the store kit's script-side JSON value (objects, arrays, strings, numbers, booleans,
// null) over JsonCpp. It holds no managed reference, so it may live anywhere. Printing is compact;
// parsing takes any layout; the order of an object's keys carries no meaning. Number reads are the
// caller's choice: AsFloatRounded reads the catalogue's amounts, AsInt32Exact the store events'.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

class JSONObject
{
public:
    // Null.
    JSONObject() = default;
    explicit JSONObject(Json::Value value) : m_Value(std::move(value)) {}
    JSONObject(const char* text) : m_Value(text) {}
    JSONObject(const std::string& text) : m_Value(text) {}
    JSONObject(int32_t number) : m_Value(number) {}
    JSONObject(bool flag) : m_Value(flag) {}

    static JSONObject NewObject() { return JSONObject(Json::Value(Json::objectValue)); }
    static JSONObject NewArray() { return JSONObject(Json::Value(Json::arrayValue)); }

    // An empty (or all-blank) text gives an object with no keys. False, with `error` set and `out`
    // untouched, when the text is no JSON document.
    static bool Parse(const std::string& text, JSONObject& out, std::string* error = nullptr);
    // Compact text, no blanks or line breaks.
    std::string Print() const;

    bool IsNull() const { return m_Value.isNull(); }
    bool IsObject() const { return m_Value.isObject(); }
    bool IsArray() const { return m_Value.isArray(); }
    bool IsString() const { return m_Value.isString(); }
    bool IsNumber() const { return m_Value.isNumeric(); }
    bool IsBool() const { return m_Value.isBool(); }

    // Objects: a key's value, or null (also for anything that is no object).
    bool HasField(const char* key) const;
    const JSONObject& GetField(const char* key) const;
    // Sets (adds or replaces) a key of an object; a null value turns into an object first.
    void SetField(const char* key, JSONObject value);
    void RemoveField(const char* key);

    // Arrays: elements by index (null past the end), appending.
    size_t Count() const { return m_Value.isArray() || m_Value.isObject() ? m_Value.size() : 0; }
    const JSONObject& At(size_t index) const;
    void Add(JSONObject value);

    // The text of a string ("" for anything else).
    std::string AsString() const { return m_Value.isString() ? m_Value.asString() : std::string(); }
    bool AsBool() const { return m_Value.isBool() && m_Value.asBool(); }
    // The number as a 32-bit float, to the nearest integer, halves to even (exact up to 2^24),
    // clamped to the 32-bit range; 0 for anything that is no number.
    int32_t AsFloatRounded() const;
    // An integral number exactly, clamped to the 32-bit range (a fraction is cut off); 0 for
    // anything that is no number.
    int32_t AsInt32Exact() const;

    const Json::Value& Value() const { return m_Value; }

private:
    // Layout-compatible with Json::Value, so a child can be handed out by reference.
    Json::Value m_Value;
};
static_assert(sizeof(JSONObject) == sizeof(Json::Value));
