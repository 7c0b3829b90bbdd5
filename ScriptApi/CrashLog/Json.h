#pragma once
// OrvexEngine.CrashLog.Json: the crash log's small JSON codec. Values: objects are insertion-ordered
// Dictionary`2 of string to object, arrays List<object>, integers boxed Int64, numbers with a point
// boxed Double, strings, booleans, null. The reader forgives: malformed objects and arrays read as
// null (commas are optional separators), and only a bad \u escape raises System.FormatException.
// Nesting deeper than kMaxDepth reads as null (the nested text is skipped without recursion), so a
// hostile answer cannot overflow the stack. The writer adds no white space and escapes every UTF-16
// unit outside printable ASCII as \u followed by four lower-case hex digits. Main thread.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

namespace OrvexEngine::CrashLog
{
struct Json : Managed::ObjectHeader
{
    static constexpr int kMaxDepth = 512;

    // Null for a null text.
    static Managed::ObjectHeader* Deserialize(Managed::StringObject* json);
    static Managed::StringObject* Serialize(Managed::ObjectHeader* obj);

    static void RegisterManagedClass();
};

// The reader behind Deserialize; one parser per call, over the text's UTF-16 units.
class Parser
{
public:
    enum TOKEN : int32_t
    {
        NONE = 0,
        CURLY_OPEN = 1,
        CURLY_CLOSE = 2,
        SQUARED_OPEN = 3,
        SQUARED_CLOSE = 4,
        COLON = 5,
        COMMA = 6,
        STRING = 7,
        NUMBER = 8,
        TRUE = 9,
        FALSE = 10,
        NULL_ = 11,
    };

    static Managed::ObjectHeader* Parse(const char16_t* chars, int32_t length);

private:
    Parser(const char16_t* chars, int32_t length) : m_Chars(chars), m_Length(length) {}

    Managed::ObjectHeader* ParseObject(int depth);
    Managed::ObjectHeader* ParseArray(int depth);
    Managed::ObjectHeader* ParseValue(int depth);
    Managed::ObjectHeader* ParseByToken(TOKEN token, int depth);
    Managed::StringObject* ParseString();
    Managed::ObjectHeader* ParseNumber();
    void SkipNested();
    void EatWhitespace();
    bool AtEnd() const { return m_Position >= m_Length; }
    char16_t PeekChar() const { return m_Chars[m_Position]; }
    char16_t NextChar() { return m_Chars[m_Position++]; }
    std::u16string NextWord();
    TOKEN NextToken();

    const char16_t* m_Chars;
    int32_t m_Length;
    int32_t m_Position = 0;
    std::u16string m_Scratch;
};

// The writer behind Serialize, appending into one buffer.
class Serializer
{
public:
    static Managed::StringObject* Serialize(Managed::ObjectHeader* obj);

private:
    void SerializeValue(Managed::ObjectHeader* value);
    void SerializeObject(Managed::ObjectHeader* dictionary);
    void SerializeArray(Managed::ObjectHeader* list);
    void SerializeString(const char16_t* chars, int32_t length);
    void SerializeOther(Managed::ObjectHeader* value);
    void AppendAscii(const char* text, size_t length);

    std::u16string builder;
};

namespace Util
{
// The class library's char.IsWhiteSpace.
bool JsonIsWhiteSpace(char16_t c);
} // namespace Util
} // namespace OrvexEngine::CrashLog
