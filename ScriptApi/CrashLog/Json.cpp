#include "ScriptApi/CrashLog/Json.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <charconv>
#include <string>

namespace OrvexEngine::CrashLog
{
namespace Util
{
bool JsonIsWhiteSpace(char16_t c)
{
    if (c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0)
        return true;
    if (c < 0x1680)
        return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}
} // namespace Util

namespace
{
bool JsonCodecIsWordBreak(char16_t c)
{
    return c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u',' || c == u':' || c == u'"';
}

int JsonCodecHexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

[[noreturn]] void JsonCodecRaiseBadEscape()
{
    Managed::RaiseFromName("System", "FormatException", "Input string was not in a correct format.");
}

// Int64.TryParse of a word: an optional sign and decimal digits; anything else, or an overflow,
// gives false.
bool JsonCodecParseInt64(const std::u16string& word, int64_t& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == u'-' || word[i] == u'+'))
        negative = word[i++] == u'-';
    if (i == word.size())
        return false;
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < word.size(); ++i)
    {
        const char16_t c = word[i];
        if (c < u'0' || c > u'9')
            return false;
        const uint64_t digit = uint64_t(c - u'0');
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = negative ? int64_t(0 - value) : int64_t(value);
    return true;
}

Managed::ClassRecord* JsonCodecObjectListClass()
{
    return Managed::ClassOf<Managed::List<Managed::ObjectHeader*>>();
}
} // namespace

// ---- Parser

Managed::ObjectHeader* Parser::Parse(const char16_t* chars, int32_t length)
{
    Parser parser(chars, length);
    return parser.ParseValue(0);
}

void Parser::EatWhitespace()
{
    while (!AtEnd() && Util::JsonIsWhiteSpace(PeekChar()))
        ++m_Position;
}

std::u16string Parser::NextWord()
{
    const int32_t start = m_Position;
    while (!AtEnd() && !Util::JsonIsWhiteSpace(PeekChar()) && !JsonCodecIsWordBreak(PeekChar()))
        ++m_Position;
    return std::u16string(m_Chars + start, size_t(m_Position - start));
}

Parser::TOKEN Parser::NextToken()
{
    EatWhitespace();
    if (AtEnd())
        return NONE;
    switch (PeekChar())
    {
    case u'{': return CURLY_OPEN;
    case u'}': ++m_Position; return CURLY_CLOSE;
    case u'[': return SQUARED_OPEN;
    case u']': ++m_Position; return SQUARED_CLOSE;
    case u',': ++m_Position; return COMMA;
    case u'"': return STRING;
    case u':': return COLON;
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
    case u'-': return NUMBER;
    default: break;
    }
    const std::u16string word = NextWord();
    if (word == u"false")
        return FALSE;
    if (word == u"true")
        return TRUE;
    if (word == u"null")
        return NULL_;
    return NONE;
}

Managed::ObjectHeader* Parser::ParseValue(int depth)
{
    return ParseByToken(NextToken(), depth);
}

Managed::ObjectHeader* Parser::ParseByToken(TOKEN token, int depth)
{
    switch (token)
    {
    case STRING: return ParseString();
    case NUMBER: return ParseNumber();
    case CURLY_OPEN: return ParseObject(depth + 1);
    case SQUARED_OPEN: return ParseArray(depth + 1);
    case TRUE: {
        const bool value = true;
        return Managed::Box(Managed::Corlib().m_Boolean, &value);
    }
    case FALSE: {
        const bool value = false;
        return Managed::Box(Managed::Corlib().m_Boolean, &value);
    }
    default: return nullptr;
    }
}

// Past the nesting limit: consume the object or array that starts here, strings included, without
// recursion; it reads as null.
void Parser::SkipNested()
{
    int64_t open = 0;
    while (!AtEnd())
    {
        const char16_t c = NextChar();
        if (c == u'{' || c == u'[')
            ++open;
        else if ((c == u'}' || c == u']') && --open == 0)
            return;
        else if (c == u'"')
        {
            while (!AtEnd())
            {
                const char16_t s = NextChar();
                if (s == u'\\' && !AtEnd())
                    ++m_Position;
                else if (s == u'"')
                    break;
            }
        }
    }
}

Managed::ObjectHeader* Parser::ParseObject(int depth)
{
    if (depth > Json::kMaxDepth)
    {
        SkipNested();
        return nullptr;
    }
    Managed::DictionaryObject* table = Managed::DictionaryNew();
    ++m_Position; // the opening brace
    for (;;)
    {
        switch (NextToken())
        {
        case NONE: return nullptr;
        case COMMA: continue;
        case CURLY_CLOSE: return table;
        default: break;
        }
        Managed::StringObject* name = ParseString();
        if (NextToken() != COLON)
            return nullptr;
        ++m_Position; // the colon
        Managed::ObjectHeader* value = ParseValue(depth);
        Managed::DictionarySet(table, name, value);
    }
}

Managed::ObjectHeader* Parser::ParseArray(int depth)
{
    if (depth > Json::kMaxDepth)
    {
        SkipNested();
        return nullptr;
    }
    Managed::ListObject* array = Managed::ListNew(JsonCodecObjectListClass(), 0);
    ++m_Position; // the opening bracket
    for (;;)
    {
        const TOKEN token = NextToken();
        switch (token)
        {
        case NONE: return nullptr;
        case COMMA: continue;
        case SQUARED_CLOSE: return array;
        default: break;
        }
        Managed::ObjectHeader* value = ParseByToken(token, depth);
        Managed::ListAdd(array, &value);
    }
}

Managed::StringObject* Parser::ParseString()
{
    m_Scratch.clear();
    if (!AtEnd())
        ++m_Position; // the opening quote (whatever character stands there)
    while (!AtEnd())
    {
        const char16_t c = NextChar();
        if (c == u'"')
            break;
        if (c != u'\\')
        {
            m_Scratch += c;
            continue;
        }
        if (AtEnd())
            break;
        const char16_t escaped = NextChar();
        switch (escaped)
        {
        case u'"':
        case u'\\':
        case u'/': m_Scratch += escaped; break;
        case u'b': m_Scratch += u'\b'; break;
        case u'f': m_Scratch += u'\f'; break;
        case u'n': m_Scratch += u'\n'; break;
        case u'r': m_Scratch += u'\r'; break;
        case u't': m_Scratch += u'\t'; break;
        case u'u': {
            if (m_Length - m_Position < 4)
                JsonCodecRaiseBadEscape();
            int unit = 0;
            for (int i = 0; i < 4; ++i)
            {
                const int digit = JsonCodecHexDigit(NextChar());
                if (digit < 0)
                    JsonCodecRaiseBadEscape();
                unit = unit * 16 + digit;
            }
            m_Scratch += char16_t(unit);
            break;
        }
        default: break; // an unknown escape drops both characters
        }
    }
    return Managed::StringNewUTF16(m_Scratch.data(), int(m_Scratch.size()));
}

Managed::ObjectHeader* Parser::ParseNumber()
{
    const std::u16string word = NextWord();
    if (word.find(u'.') == std::u16string::npos)
    {
        int64_t value = 0;
        if (!JsonCodecParseInt64(word, value))
            value = 0;
        return Managed::Box(Managed::Corlib().m_Int64, &value);
    }
    std::string ascii;
    ascii.reserve(word.size());
    bool plain = true;
    for (char16_t c : word)
    {
        if (c > 0x7F)
            plain = false;
        ascii += char(c);
    }
    double value = 0.0;
    if (!plain || !Managed::ParseDouble(ascii.c_str(), value))
        value = 0.0;
    return Managed::Box(Managed::Corlib().m_Double, &value);
}

// ---- Serializer

Managed::StringObject* Serializer::Serialize(Managed::ObjectHeader* obj)
{
    Serializer serializer;
    serializer.SerializeValue(obj);
    return Managed::StringNewUTF16(serializer.builder.data(), int(serializer.builder.size()));
}

void Serializer::AppendAscii(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        builder += char16_t(static_cast<unsigned char>(text[i]));
}

void Serializer::SerializeValue(Managed::ObjectHeader* value)
{
    using namespace Managed;
    if (value == nullptr)
    {
        builder += u"null";
        return;
    }
    const CorlibClasses& c = Corlib();
    ClassRecord* klass = value->m_Class;
    if (klass == c.m_String)
    {
        auto* text = static_cast<StringObject*>(value);
        SerializeString(text->Chars(), text->m_Length);
    }
    else if (klass == c.m_Boolean)
        builder += UnboxAs<bool>(value) ? u"true" : u"false";
    else if (klass->m_Kind == ClassKind::Array || klass->m_GenericDefinition == c.m_ListDefinition ||
             ClassIsSubclassOf(klass, c.m_ArrayList))
        SerializeArray(value);
    else if (ClassIsSubclassOf(klass, ClassOf<DictionaryObject>()))
        SerializeObject(value);
    else if (klass == c.m_Char)
    {
        const char16_t ch = UnboxAs<char16_t>(value);
        SerializeString(&ch, 1);
    }
    else
        SerializeOther(value);
}

void Serializer::SerializeObject(Managed::ObjectHeader* dictionary)
{
    auto* table = static_cast<Managed::DictionaryObject*>(dictionary);
    builder += u'{';
    for (int32_t i = 0; i < table->m_Count; ++i)
    {
        if (i != 0)
            builder += u',';
        Managed::StringObject* key = table->m_Keys->Elements()[i];
        SerializeString(key->Chars(), key->m_Length);
        builder += u':';
        SerializeValue(table->m_Values->Elements()[i]);
    }
    builder += u'}';
}

void Serializer::SerializeArray(Managed::ObjectHeader* list)
{
    using namespace Managed;
    ArrayObject* items = nullptr;
    int32_t count = 0;
    if (list->m_Class->m_Kind == ClassKind::Array)
    {
        items = static_cast<ArrayObject*>(list);
        count = items->m_Length;
    }
    else
    {
        auto* inner = static_cast<ListObject*>(list);
        items = inner->m_Items;
        count = inner->m_Size;
    }
    builder += u'[';
    if (items != nullptr)
    {
        ClassRecord* element = items->m_Class->m_ElementClass;
        const bool values =
            element != nullptr && (element->m_Kind == ClassKind::ValueType || element->m_Kind == ClassKind::Enum);
        const int size = ArrayElementSize(items->m_Class);
        for (int32_t i = 0; i < count && i < items->m_Length; ++i)
        {
            if (i != 0)
                builder += u',';
            SerializeValue(values ? Box(element, items->ElementAddress(i, size)) : *items->ReferenceAt(i));
        }
    }
    builder += u']';
}

void Serializer::SerializeString(const char16_t* chars, int32_t length)
{
    static const char kHex[] = "0123456789abcdef";
    builder += u'"';
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = chars[i];
        switch (c)
        {
        case u'"': builder += u"\\\""; break;
        case u'\\': builder += u"\\\\"; break;
        case u'\b': builder += u"\\b"; break;
        case u'\f': builder += u"\\f"; break;
        case u'\n': builder += u"\\n"; break;
        case u'\r': builder += u"\\r"; break;
        case u'\t': builder += u"\\t"; break;
        default:
            if (c >= 32 && c <= 126)
                builder += c;
            else
            {
                builder += u"\\u";
                builder += char16_t(kHex[(c >> 12) & 15]);
                builder += char16_t(kHex[(c >> 8) & 15]);
                builder += char16_t(kHex[(c >> 4) & 15]);
                builder += char16_t(kHex[c & 15]);
            }
            break;
        }
    }
    builder += u'"';
}

void Serializer::SerializeOther(Managed::ObjectHeader* value)
{
    using namespace Managed;
    const CorlibClasses& c = Corlib();
    ClassRecord* klass = value->m_Class;
    char buffer[64];
    std::to_chars_result written{buffer, std::errc()};
    if (klass == c.m_Single)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<float>(value));
    else if (klass == c.m_Double)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<double>(value));
    else if (klass == c.m_SByte)
        written = std::to_chars(buffer, buffer + sizeof buffer, int(UnboxAs<int8_t>(value)));
    else if (klass == c.m_Byte)
        written = std::to_chars(buffer, buffer + sizeof buffer, int(UnboxAs<uint8_t>(value)));
    else if (klass == c.m_Int16)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<int16_t>(value));
    else if (klass == c.m_UInt16)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<uint16_t>(value));
    else if (klass == c.m_Int32)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<int32_t>(value));
    else if (klass == c.m_UInt32)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<uint32_t>(value));
    else if (klass == c.m_Int64)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<int64_t>(value));
    else if (klass == c.m_UInt64)
        written = std::to_chars(buffer, buffer + sizeof buffer, UnboxAs<uint64_t>(value));
    else
    {
        StringObject* text = ObjectToString(value);
        if (text == nullptr)
            RaiseFromName("System", "NullReferenceException", "Object reference not set to an instance of an object");
        SerializeString(text->Chars(), text->m_Length);
        return;
    }
    AppendAscii(buffer, size_t(written.ptr - buffer));
}

// ---- Json

Managed::ObjectHeader* Json::Deserialize(Managed::StringObject* json)
{
    if (json == nullptr)
        return nullptr;
    return Parser::Parse(json->Chars(), json->m_Length);
}

Managed::StringObject* Json::Serialize(Managed::ObjectHeader* obj)
{
    return Serializer::Serialize(obj);
}

void Json::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Json>(kEngineAssemblyFileName, "OrvexEngine.CrashLog", "Json", nullptr, kSealed)
        .Method<&Json::Deserialize>("Deserialize", kMethodPublic | kMethodStatic)
        .Method<&Json::Serialize>("Serialize", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace OrvexEngine::CrashLog
