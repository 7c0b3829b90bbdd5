#pragma once
// The JSON values of the player-data sources, read with JsonCpp and kept as a small tree the builder
// walks. An absent member is told apart from an explicit null: absent keeps the class's default,
// null clears a reference. Object members come sorted by name (JsonCpp keeps objects as sorted
// maps); nothing may depend on the order they were written in: the builder walks each class's type
// tree in its own order and order in the sources comes from arrays.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class JsonValue
{
public:
    enum Kind
    {
        kNull,
        kBool,
        kNumber,
        kString,
        kArray,
        kObject
    };

    Kind GetKind() const { return m_Kind; }
    bool IsNull() const { return m_Kind == kNull; }
    bool IsBool() const { return m_Kind == kBool; }
    bool IsNumber() const { return m_Kind == kNumber; }
    bool IsString() const { return m_Kind == kString; }
    bool IsArray() const { return m_Kind == kArray; }
    bool IsObject() const { return m_Kind == kObject; }

    bool AsBool() const { return m_Bool; }
    double AsDouble() const { return m_Number; }
    // Integers are the numbers written without fraction or exponent that fit 64 bits (JsonCpp's
    // integer values). Unlike Json::Value::isInt64, 2.0 or 1e3 are not integers here: a fraction in
    // an integer field is a slip in the source, not a value to round.
    bool IsInteger() const { return m_Kind == kNumber && m_IsInteger; }
    int64_t AsInt64() const { return m_Integer; }
    // Integer literals above INT64_MAX (up to UINT64_MAX) are kept here.
    bool IsUnsignedHuge() const { return m_UnsignedHuge; }
    uint64_t AsUInt64() const { return uint64_t(m_Integer); }
    const std::string& AsString() const { return m_String; }

    size_t Size() const { return m_Kind == kArray ? m_Elements.size() : m_Members.size(); }
    const JsonValue& operator[](size_t i) const { return m_Elements[i]; }
    // The member named `key`, or null when absent.
    const JsonValue* Find(const std::string& key) const;
    // The members sorted by name.
    const std::vector<std::pair<std::string, JsonValue>>& Members() const { return m_Members; }
    // Where the value started in its source ("line:column", both from 1, columns in bytes).
    const std::string& Where() const { return m_Where; }

    // A copy of `object` (an object; null gives an empty one) with the text member `key` set to
    // `text`, kept in name order: how the builder adds a field it made (a blob) to a source's fields.
    static JsonValue WithTextMember(const JsonValue* object, const std::string& key, std::string text);

    // Parses a whole document, an object or an array; false with `error` ("line L, column C: what")
    // on bad input.
    static bool Parse(const std::string& text, JsonValue& out, std::string& error);

    // Nesting deeper than this is refused before it reaches the reader.
    static constexpr int kMaxDepth = 200;

private:
    friend class JsonTreeCopier;

    Kind m_Kind = kNull;
    bool m_Bool = false;
    bool m_IsInteger = false;
    bool m_UnsignedHuge = false;
    double m_Number = 0;
    int64_t m_Integer = 0;
    std::string m_String;
    std::vector<JsonValue> m_Elements;
    std::vector<std::pair<std::string, JsonValue>> m_Members;
    std::string m_Where;
};
