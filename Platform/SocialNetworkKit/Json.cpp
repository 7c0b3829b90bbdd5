/*
 * Converts between JSON text and managed objects in both directions. Decoding streams the text
 * through nlohmann's SAX parser, whose events make SocialJsonBuilder allocate each value and
 * attach it to the container now open, so no intermediate document is built. Encoding is a
 * recursive walk that picks the output form from each object's class and appends to one string.
 * Both directions share the depth limit and the List<object> class, so a decoded tree can be
 * written again. The managed entry points only convert strings around the UTF-8 ones.
 */
#include "Platform/SocialNetworkKit/Json.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <vector>

namespace Facebook::MiniJSON
{
namespace
{
// Builds the managed value as the parser reports it. Only the root is held by a handle: every
// container is put into its parent before it is filled, so the root reaches all of them.
class SocialJsonBuilder
{
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    ~SocialJsonBuilder()
    {
        // A parse that stops halfway still leaves a root handle behind, so freeing depends on
        // m_HasRoot and not on success.
        if (m_HasRoot)
            Managed::GCHandleFree(m_Root);
    }

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(Managed::Box(Managed::Corlib().m_Boolean, &value)); }
    bool number_integer(number_integer_t value)
    {
        const int64_t v = value;
        return Put(Managed::Box(Managed::Corlib().m_Int64, &v));
    }
    bool number_unsigned(number_unsigned_t value)
    {
        // The parser reports non-negative integers here and negative ones to number_integer.
        // 9223372036854775807 still becomes an Int64, while 9223372036854775808 becomes a Double
        // and may lose its low digits.
        if (value <= static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            return number_integer(static_cast<int64_t>(value));
        const double d = static_cast<double>(value);
        return Put(Managed::Box(Managed::Corlib().m_Double, &d));
    }
    bool number_float(number_float_t value, const string_t&)
    {
        const double d = value;
        return Put(Managed::Box(Managed::Corlib().m_Double, &d));
    }
    bool string(string_t& value) { return Put(Managed::StringNewLength(value.data(), static_cast<int>(value.size()))); }
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t)
    {
        // The root container has depth 1, so the 64th nested container is accepted and the 65th
        // stops the parser. This refusal does not set m_Failed; it shows only in the false result
        // of sax_parse.
        if (++m_Depth > Json::kMaxDepth)
            return false;
        Managed::DictionaryObject* dictionary = Managed::DictionaryNew();
        // Attaching must come before the push: Put takes the top of the stack as the parent, so a
        // container pushed first would be added to itself.
        if (!Put(dictionary))
            return false;
        m_Stack.push_back(dictionary);
        return true;
    }
    bool key(string_t& value)
    {
        // One pending key is enough. In {"m":{"k":1}}, "m" is used up when the inner dictionary is
        // put into its parent, before "k" overwrites it.
        m_Key = value;
        return true;
    }
    bool end_object()
    {
        --m_Depth;
        m_Stack.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        if (++m_Depth > Json::kMaxDepth)
            return false;
        Managed::ListObject* list = Managed::ListNew(Json::ObjectListClass(), 4);
        if (!Put(list))
            return false;
        m_Stack.push_back(list);
        return true;
    }
    bool end_array()
    {
        --m_Depth;
        m_Stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        m_Failed = true;
        return false;
    }

    bool Failed() const { return m_Failed; }
    Managed::ObjectHeader* Root() const { return m_HasRoot ? Managed::GCHandleGetTarget(m_Root) : nullptr; }

private:
    bool Put(Managed::ObjectHeader* value)
    {
        // The stack is empty only for the document's first value, which may be a plain scalar. It
        // is empty again after the root closes, but the parser reports no second value.
        if (m_Stack.empty())
        {
            m_Root = Managed::GCHandleNew(value);
            m_HasRoot = true;
            return true;
        }
        Managed::ObjectHeader* parent = m_Stack.back();
        // Only dictionaries and lists are ever pushed, so whatever is not a dictionary can be cast
        // to a list.
        if (parent->m_Class == Managed::ClassOf<Managed::DictionaryObject>())
        {
            Managed::StringObject* key = Managed::StringNewLength(m_Key.data(), static_cast<int>(m_Key.size()));
            Managed::DictionarySet(static_cast<Managed::DictionaryObject*>(parent), key, value);
        }
        else
            Managed::ListAdd(static_cast<Managed::ListObject*>(parent), &value);
        return true;
    }

    // Open containers, innermost last. These are plain pointers; the root handle is what keeps the
    // objects reachable.
    std::vector<Managed::ObjectHeader*> m_Stack;
    std::string m_Key;
    Managed::GCHandle m_Root{};
    bool m_HasRoot = false;
    bool m_Failed = false;
    int m_Depth = 0;
};

void SocialJsonWriteString(const char16_t* chars, int length, std::string& out)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (int i = 0; i < length; ++i)
    {
        const char16_t c = chars[i];
        switch (c)
        {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            // Works on single UTF-16 units, so a character outside the basic plane comes out as
            // two escapes, its surrogate pair. 0x7f is escaped too.
            if (c >= 0x20 && c < 0x7f)
                out += static_cast<char>(c);
            else
            {
                out += "\\u";
                // Takes the four hex digits from the highest down: 0x20ac gives 2, 0, a, c.
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += kHex[(c >> shift) & 0xf];
            }
        }
    }
    out += '"';
}

void SocialJsonWrite(Managed::ObjectHeader* value, std::string& out, int depth)
{
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    // The root is written at depth 0. Decoded containers therefore sit at depths 0 to 63 and their
    // scalars at 64 at most, so a decoded tree is never cut. The limit also ends the recursion
    // when a container holds itself.
    if (value == nullptr || depth > Json::kMaxDepth)
    {
        out += "null";
        return;
    }
    Managed::ClassRecord* klass = value->m_Class;
    if (klass == corlib.m_String)
    {
        auto* text = static_cast<Managed::StringObject*>(value);
        SocialJsonWriteString(text->Chars(), text->m_Length, out);
    }
    else if (klass == Managed::ClassOf<Managed::DictionaryObject>())
    {
        auto* dictionary = static_cast<Managed::DictionaryObject*>(value);
        out += '{';
        for (int i = 0; i < dictionary->m_Count; ++i)
        {
            if (i > 0)
                out += ',';
            Managed::StringObject* key = (*dictionary->m_Keys)[i];
            SocialJsonWriteString(key->Chars(), key->m_Length, out);
            out += ':';
            SocialJsonWrite((*dictionary->m_Values)[i], out, depth + 1);
        }
        out += '}';
    }
    else if (klass->m_GenericDefinition != nullptr && klass->m_GenericDefinition == Json::ObjectListClass()->m_GenericDefinition)
    {
        // Matched by generic definition and not by closed class, so List<int> and List<float> come
        // here as well as the List<object> that decoding produces.
        auto* list = static_cast<Managed::ListObject*>(value);
        // A list of values (List<int> of a save's record) holds the values themselves, not
        // references: each is boxed to be written.
        Managed::ClassRecord* element = klass->m_GenericArguments.empty() ? nullptr : klass->m_GenericArguments[0];
        const bool values = element != nullptr && (element->m_Kind == Managed::ClassKind::ValueType ||
                                                    element->m_Kind == Managed::ClassKind::Enum);
        out += '[';
        for (int i = 0; i < list->m_Size; ++i)
        {
            if (i > 0)
                out += ',';
            void* at = Managed::ListElementAddress(list, i);
            SocialJsonWrite(values ? Managed::Box(element, at) : *static_cast<Managed::ObjectHeader**>(at), out, depth + 1);
        }
        out += ']';
    }
    else if (klass == corlib.m_Boolean)
        out += Managed::UnboxAs<bool>(value) ? "true" : "false";
    else if (klass == corlib.m_Int64)
        out += Managed::FormatInt64(Managed::UnboxAs<int64_t>(value));
    else if (klass == corlib.m_Int32)
        out += Managed::FormatInt32(Managed::UnboxAs<int32_t>(value));
    else if (klass == corlib.m_Double)
        out += Managed::FormatDouble(Managed::UnboxAs<double>(value), "R");
    else if (klass == corlib.m_Single)
        out += Managed::FormatSingle(Managed::UnboxAs<float>(value), "R");
    else
        out += "null";
}
} // namespace

Managed::ClassRecord* Json::ObjectListClass()
{
    return Managed::ClassOf<Managed::List<Managed::ObjectHeader*>>();
}

Managed::ObjectHeader* Json::DeserializeUTF8(const std::string& json)
{
    SocialJsonBuilder builder;
    // The last argument makes the parser strict: anything but white space after the value, as in
    // {"a":1} x, is an error.
    const bool done = nlohmann::json::sax_parse(json, &builder, nlohmann::json::input_format_t::json, true);
    if (!done || builder.Failed())
        return nullptr;
    // The root is read while the builder still holds its handle. The handle is freed on return, so
    // from then on the caller has to keep the object reachable.
    return builder.Root();
}

Managed::ObjectHeader* Json::Deserialize(Managed::StringObject* json)
{
    if (json == nullptr)
        return nullptr;
    return DeserializeUTF8(Managed::StringToUTF8(json));
}

std::string Json::SerializeUTF8(Managed::ObjectHeader* obj)
{
    std::string out;
    SocialJsonWrite(obj, out, 0);
    return out;
}

Managed::StringObject* Json::Serialize(Managed::ObjectHeader* obj)
{
    return Managed::StringNew(SerializeUTF8(obj).c_str());
}

void Json::RegisterManagedClass()
{
    Managed::ClassBuilder<Json>(kSocialNetworkKitAssemblyFileName, "Facebook.MiniJSON", "Json", nullptr,
                                Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Method<&Json::Deserialize>("Deserialize", Managed::kMethodPublic | Managed::kMethodStatic)
        .Method<&Json::Serialize>("Serialize", Managed::kMethodPublic | Managed::kMethodStatic)
        .Done();
}
} // namespace Facebook::MiniJSON
