#include "PlayerData/Builder/Internal/JsonValue.h"

#include "Runtime/PlatformServices/StringUtility.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

namespace
{
// Line starts of a source, for "line:column" places from byte offsets.
class SourcePlaces
{
public:
    explicit SourcePlaces(const std::string& text)
    {
        m_LineStarts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
                m_LineStarts.push_back(i + 1);
    }

    size_t Line(size_t offset) const
    {
        return size_t(std::upper_bound(m_LineStarts.begin(), m_LineStarts.end(), offset) - m_LineStarts.begin());
    }
    size_t Column(size_t offset) const { return offset - m_LineStarts[Line(offset) - 1] + 1; }

    std::string Place(size_t offset) const { return std::to_string(Line(offset)) + ":" + std::to_string(Column(offset)); }
    std::string ErrorAt(size_t offset, const std::string& what) const
    {
        return "line " + std::to_string(Line(offset)) + ", column " + std::to_string(Column(offset)) + ": " + what;
    }

private:
    std::vector<size_t> m_LineStarts;
};

// The code unit of a "\uXXXX" escape starting at `at`, or -1 when it is not one.
long EscapedUnit(const std::string& text, size_t at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    long unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i)
    {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// What JsonCpp lets through that a source must not hold: nesting past the limit (JsonCpp throws on
// its own limit, and we do not want exceptions crossing the builder), control characters inside
// strings (names included) and low surrogates without their high half (JsonCpp writes them as bytes
// that are not UTF-8). Anything else wrong with the text is left to the reader's own messages.
bool ScanSource(const std::string& text, const SourcePlaces& places, std::string& error)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!inString)
        {
            if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
            {
                if (++depth > JsonValue::kMaxDepth)
                {
                    error = places.ErrorAt(i, "nesting deeper than " + std::to_string(JsonValue::kMaxDepth));
                    return false;
                }
            }
            else if ((c == ']' || c == '}') && depth > 0)
                --depth;
            continue;
        }
        if (c == '"')
            inString = false;
        else if (c < 0x20)
        {
            error = places.ErrorAt(i, "control character in a string");
            return false;
        }
        else if (c == '\\')
        {
            const long unit = EscapedUnit(text, i);
            if (unit >= 0xD800 && unit <= 0xDBFF)
            {
                const long low = EscapedUnit(text, i + 6);
                if (low >= 0xDC00 && low <= 0xDFFF)
                    i += 6; // a whole pair; a high half alone the reader refuses itself
            }
            else if (unit >= 0xDC00 && unit <= 0xDFFF)
            {
                error = places.ErrorAt(i, "a lone low surrogate");
                return false;
            }
            ++i; // the escaped character never ends the string
        }
    }
    return true;
}

// JsonCpp's first message ("* Line L, Column C\n  what\nSee Line l, Column c for detail.\n") in the
// builder's form: "line L, column C: what (see line l, column c)".
std::string FirstReaderError(const std::string& formatted)
{
    int line = 0, column = 0;
    if (std::sscanf(formatted.c_str(), "* Line %d, Column %d", &line, &column) != 2)
        return formatted.empty() ? std::string("unreadable JSON") : formatted;
    std::string result = "line " + std::to_string(line) + ", column " + std::to_string(column) + ":";
    size_t at = formatted.find('\n');
    while (at != std::string::npos && at + 1 < formatted.size() && formatted.compare(at + 1, 2, "* ") != 0)
    {
        const size_t end = formatted.find('\n', at + 1);
        std::string text = formatted.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        text.erase(0, text.find_first_not_of(' '));
        int seeLine = 0, seeColumn = 0;
        if (std::sscanf(text.c_str(), "See Line %d, Column %d", &seeLine, &seeColumn) == 2)
            text = "(see line " + std::to_string(seeLine) + ", column " + std::to_string(seeColumn) + ")";
        if (!text.empty())
            result += " " + text;
        at = end;
    }
    return result;
}

// A number's text as RFC 8259 writes it; JsonCpp also takes "-", "+1", "01" and "1.".
bool IsJsonNumber(const std::string& t)
{
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    const size_t intStart = i;
    const size_t intDigits = digits();
    if (intDigits == 0 || (t[intStart] == '0' && intDigits > 1))
        return false;
    if (i < t.size() && t[i] == '.')
    {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == t.size();
}
} // namespace

// Copies a JsonCpp tree into the builder's values, with each value's place in the source.
class JsonTreeCopier
{
public:
    JsonTreeCopier(const std::string& text, const SourcePlaces& places, std::string& error)
        : m_Text(text), m_Places(places), m_Error(error)
    {
    }

    bool Copy(const Json::Value& from, JsonValue& to)
    {
        const size_t start = size_t(std::max<ptrdiff_t>(from.getOffsetStart(), 0));
        to.m_Where = m_Places.Place(start);
        switch (from.type())
        {
        case Json::nullValue:
            to.m_Kind = JsonValue::kNull;
            return true;
        case Json::booleanValue:
            to.m_Kind = JsonValue::kBool;
            to.m_Bool = from.asBool();
            return true;
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
            return Number(from, start, to);
        case Json::stringValue:
            to.m_Kind = JsonValue::kString;
            to.m_String = from.asString();
            return true;
        case Json::arrayValue:
            to.m_Kind = JsonValue::kArray;
            to.m_Elements.resize(from.size());
            for (Json::ArrayIndex i = 0; i < from.size(); ++i)
                if (!Copy(from[i], to.m_Elements[i]))
                    return false;
            return true;
        case Json::objectValue:
            to.m_Kind = JsonValue::kObject;
            to.m_Members.reserve(from.size());
            for (auto it = from.begin(); it != from.end(); ++it)
            {
                to.m_Members.emplace_back(it.name(), JsonValue());
                if (!Copy(*it, to.m_Members.back().second))
                    return false;
            }
            return true;
        }
        m_Error = m_Places.ErrorAt(start, "a value of unknown kind");
        return false;
    }

private:
    bool Number(const Json::Value& from, size_t start, JsonValue& to)
    {
        const size_t limit = std::min(size_t(std::max<ptrdiff_t>(from.getOffsetLimit(), 0)), m_Text.size());
        const std::string literal = limit > start ? m_Text.substr(start, limit - start) : std::string();
        if (!IsJsonNumber(literal))
        {
            m_Error = m_Places.ErrorAt(start, "'" + literal + "' is not a JSON number");
            return false;
        }
        to.m_Kind = JsonValue::kNumber;
        to.m_Number = from.asDouble();
        // JsonCpp keeps a literal without fraction or exponent as an integer when it fits 64 bits,
        // and as a real otherwise: that is the builder's integer rule.
        if (from.type() == Json::realValue)
            return true;
        to.m_IsInteger = true;
        if (from.isInt64())
            to.m_Integer = from.asInt64();
        else
        {
            to.m_UnsignedHuge = true;
            to.m_Integer = int64_t(from.asUInt64());
        }
        return true;
    }

    const std::string& m_Text;
    const SourcePlaces& m_Places;
    std::string& m_Error;
};

const JsonValue* JsonValue::Find(const std::string& key) const
{
    for (const auto& member : m_Members)
        if (member.first == key)
            return &member.second;
    return nullptr;
}

JsonValue JsonValue::WithTextMember(const JsonValue* object, const std::string& key, std::string text)
{
    JsonValue result;
    if (object != nullptr)
        result = *object;
    result.m_Kind = kObject;
    JsonValue member;
    member.m_Kind = kString;
    member.m_String = std::move(text);
    member.m_Where = result.m_Where;
    auto at = std::lower_bound(
        result.m_Members.begin(), result.m_Members.end(), key,
        [](const std::pair<std::string, JsonValue>& m, const std::string& k) { return m.first < k; });
    if (at != result.m_Members.end() && at->first == key)
        at->second = std::move(member);
    else
        result.m_Members.emplace(at, key, std::move(member));
    return result;
}

bool JsonValue::Parse(const std::string& text, JsonValue& out, std::string& error)
{
    const SourcePlaces places(text);
    if (!ScanSource(text, places, error))
        return false;

    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Strict: an object or array at the root, no comments, no duplicate keys, nothing after the
    // document, no byte-order mark (it would shift every place the reader reports).
    builder["skipBom"] = false;
    // The scan above refuses deeper text first; this bound only backs it up.
    builder["stackLimit"] = kMaxDepth + 2;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string messages;
    bool parsed = false;
    try
    {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &messages);
    }
    catch (const std::exception& thrown)
    {
        // The one place the library's exceptions meet the builder: they become a failure value.
        error = std::string("the JSON reader gave up: ") + thrown.what();
        return false;
    }
    if (!parsed)
    {
        error = FirstReaderError(messages);
        return false;
    }

    JsonValue copied;
    JsonTreeCopier copier(text, places, error);
    if (!copier.Copy(root, copied))
        return false;
    out = std::move(copied);
    return true;
}
