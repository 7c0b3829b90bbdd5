/*
 * Converts between managed UTF-16 strings and byte arrays, and resolves encoding names to one
 * shared object per kind. An Encoding object carries just an index, and each conversion uses it to
 * look up a table row that selects either the runtime's own UTF-8 coder or iconv. GetBytes handles
 * one direction and Decode the other; both GetString overloads check their range and then end in
 * Decode. The shared objects are all made on the first request for one, so the Encoding class must
 * be obtainable by then.
 */
#include "Platform/ManagedRuntime/Encoding.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Managed
{
namespace
{
// The value is kept in Encoding::m_Kind and indexes both kEncodings and s_Instances. A new kind
// goes before kKindCount and needs a table row at the same position.
enum Kind
{
    kUTF8,
    kASCII,
    kUnicode,
    kBigEndianUnicode,
    kLatin1,
    kWindows1252,
    kKindCount
};

// unitSize decides how many bytes Transcode skips after bad input when decoding, and whether
// GetBytes substitutes U+FFFD or '?'.
struct EncodingInfo
{
    const char* webName;   // also the header name
    const char* iconvName; // null: the runtime's own UTF-8 coder
    size_t unitSize;       // bytes of one code unit
};

// Row order must follow Kind. The array size rejects a surplus row, but a forgotten one would
// compile as a row of nulls and zero.
constexpr EncodingInfo kEncodings[kKindCount] = {
    {"utf-8", nullptr, 1},
    {"us-ascii", "ASCII", 1},
    {"utf-16", "UTF-16LE", 2},
    {"utf-16BE", "UTF-16BE", 2},
    {"iso-8859-1", "ISO-8859-1", 1},
    {"windows-1252", "WINDOWS-1252", 1},
};

struct NameEntry
{
    const char* name;
    Kind kind;
};

// Lookup reads this list and not webName, so a canonical name has to appear here too. Several
// names may share a kind: "unicode" and "utf-16le" both give kUnicode, which then reports itself
// as "utf-16".
constexpr NameEntry kNames[] = {
    {"utf-8", kUTF8},          {"utf8", kUTF8},          {"utf-16", kUnicode},
    {"utf-16le", kUnicode},    {"unicode", kUnicode},    {"utf-16be", kBigEndianUnicode},
    {"us-ascii", kASCII},      {"ascii", kASCII},        {"iso-8859-1", kLatin1},
    {"latin1", kLatin1},       {"windows-1252", kWindows1252},
};

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is spelled out because plain "UTF-16" lets iconv add or consume a byte-order
// mark, while string characters in memory are bare units in host order.
constexpr const char* kHostUTF16 = "UTF-16LE";
#else
constexpr const char* kHostUTF16 = "UTF-16BE";
#endif

// The encodings are made once; the collector scans this static data.
Encoding* s_Instances[kKindCount] = {};
std::once_flag s_InstancesMade;

// Concurrent first callers wait in call_once until the whole array is filled, so none sees a null
// entry. The kind is not range-checked.
Encoding* Instance(int kind)
{
    std::call_once(s_InstancesMade, [] {
        for (int i = 0; i < kKindCount; ++i)
        {
            Encoding* made = static_cast<Encoding*>(ObjectNew(ClassOf<Encoding>()));
            made->m_Kind = i;
            s_Instances[i] = made;
        }
    });
    return s_Instances[kind];
}

// Folds A to Z by hand, so the process locale cannot change which names match.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // True only when both strings end together: "utf-8" against "utf-80" compares the terminator
    // with '0' and fails.
    return *a == *b;
}

// Runs iconv over the whole input; an invalid or incomplete input unit is replaced by
// `replacement` and skipped, so nothing of the input is lost silently or read past.
void Transcode(const char* to, const char* from, size_t inputUnit, const char* input, size_t size,
             const std::string& replacement, std::string& out)
{
    out.clear();
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return;
    // The 16 extra bytes leave room for whole characters even when the input is a single byte, so
    // a pass cannot stall for lack of space.
    std::vector<char> buffer(size * 4 + 16);
    char* in = const_cast<char*>(input);
    size_t inLeft = size;
    while (inLeft > 0)
    {
        char* o = buffer.data();
        size_t oLeft = buffer.size();
        // iconv moves in and inLeft past what it converted even when it reports an error. The
        // output before a bad unit is therefore kept, and the next pass resumes at the right
        // place.
        const size_t result = ::iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer.data(), buffer.size() - oLeft);
        if (result != size_t(-1))
            continue;
        // Only the output buffer was full; it has just been emptied into out, so the loop goes on
        // with the remaining input.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: one unit is replaced; a partial last unit ends the text.
        out += replacement;
        // Decoding the UTF-16LE bytes 41 00 42 gives 'A', then one byte is left: skip is 1, not 2,
        // inLeft becomes 0 and the text is 'A' followed by U+FFFD. Without the minimum, inLeft
        // would wrap around to a huge value.
        const size_t skip = inLeft < inputUnit ? inLeft : inputUnit;
        in += skip;
        inLeft -= skip;
    }
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    ::iconv_close(cd);
}

const std::string& ReplacementCharacterUTF16()
{
    static const std::string text = [] {
        const char16_t c = 0xFFFD;
        return std::string(reinterpret_cast<const char*>(&c), sizeof(c));
    }();
    return text;
}

void CheckRange(const Array<uint8_t>* bytes, int32_t index, int32_t count)
{
    if (bytes == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: bytes");
    // The sum is taken in 64 bits: index 2147483647 with count 1 gives 2147483648 instead of
    // wrapping to a negative number that would pass. An index equal to the length is accepted with
    // count 0.
    if (index < 0 || count < 0 || int64_t(index) + count > bytes->m_Length)
        RaiseFromName("System", "ArgumentOutOfRangeException",
                      "Index and count must refer to a location within the buffer.");
}
} // namespace

Encoding* Encoding::get_UTF8() { return Instance(kUTF8); }
Encoding* Encoding::get_ASCII() { return Instance(kASCII); }
Encoding* Encoding::get_Unicode() { return Instance(kUnicode); }
Encoding* Encoding::get_BigEndianUnicode() { return Instance(kBigEndianUnicode); }

Encoding* Encoding::FindEncoding(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const NameEntry& entry : kNames)
        if (EqualsIgnoringCase(entry.name, name))
            return Instance(entry.kind);
    return nullptr;
}

Encoding* Encoding::GetEncoding(StringObject* name)
{
    if (name == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: name");
    // The table holds narrow strings, so the name is compared as UTF-8; a name with non-ASCII
    // characters simply matches nothing.
    const std::string text = StringToUTF8(name);
    // An embedded NUL must not shorten the name into a known one.
    Encoding* found = text.find('\0') == std::string::npos ? FindEncoding(text.c_str()) : nullptr;
    if (found == nullptr)
        RaiseFromName("System", "ArgumentException",
                      ("'" + text + "' is not a supported encoding name.\nParameter name: name").c_str());
    return found;
}

Array<uint8_t>* Encoding::GetBytes(StringObject* s)
{
    if (s == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: s");
    std::string bytes;
    const EncodingInfo& info = kEncodings[m_Kind];
    if (info.iconvName == nullptr)
    {
        // Four bytes per UTF-16 unit is more than UTF-8 can need, and the second resize trims to
        // the length actually written. For "é" the string is sized to 4 bytes and then cut to 2.
        bytes.resize(size_t(s->m_Length) * 4);
        bytes.resize(UTF16ToUTF8(s->Chars(), s->m_Length, bytes.data()));
    }
    else
    {
        const std::string replacement = info.unitSize == 2 ? ReplacementCharacterUTF16() : std::string("?");
        Transcode(info.iconvName, kHostUTF16, sizeof(char16_t), reinterpret_cast<const char*>(s->Chars()),
                size_t(s->m_Length) * sizeof(char16_t), replacement, bytes);
        // A UTF-16 replacement was written in host order; the target order is the encoding's.
        if (info.unitSize == 2 && std::strcmp(info.iconvName, kHostUTF16) != 0)
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                if (uint8_t(bytes[i]) == 0xFD && uint8_t(bytes[i + 1]) == 0xFF)
                    std::swap(bytes[i], bytes[i + 1]);
    }
    auto* array = static_cast<Array<uint8_t>*>(ArrayNew(Corlib().m_Byte, int(bytes.size())));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

StringObject* Encoding::Decode(const uint8_t* bytes, size_t size) const
{
    const EncodingInfo& info = kEncodings[m_Kind];
    if (info.iconvName == nullptr)
        return StringNewLength(reinterpret_cast<const char*>(bytes), int(size));
    // Transcode yields raw bytes in host order, so the character count is half their number: three
    // us-ascii bytes become six bytes and a string of length 3.
    std::string units;
    Transcode(kHostUTF16, info.iconvName, info.unitSize, reinterpret_cast<const char*>(bytes), size,
            ReplacementCharacterUTF16(), units);
    return StringNewUTF16(reinterpret_cast<const char16_t*>(units.data()), int(units.size() / sizeof(char16_t)));
}

StringObject* Encoding::GetString(Array<uint8_t>* bytes)
{
    // The length is read only from a non-null array, which leaves CheckRange to raise for null.
    CheckRange(bytes, 0, bytes != nullptr ? bytes->m_Length : 0);
    return Decode(bytes->Elements(), size_t(bytes->m_Length));
}

StringObject* Encoding::GetString(Array<uint8_t>* bytes, int32_t index, int32_t count)
{
    CheckRange(bytes, index, count);
    return Decode(bytes->Elements() + index, size_t(count));
}

const char* Encoding::WebName() const { return kEncodings[m_Kind].webName; }
StringObject* Encoding::get_WebName() { return StringNew(WebName()); }
StringObject* Encoding::get_HeaderName() { return StringNew(WebName()); }

void Encoding::RegisterManagedClass()
{
    using GetString1 = StringObject* (Encoding::*)(Array<uint8_t>*);
    using GetString3 = StringObject* (Encoding::*)(Array<uint8_t>*, int32_t, int32_t);
    // The two aliases above each select one GetString overload, since the bare member name would
    // be ambiguous as a template argument.
    ClassBuilder<Encoding>("mscorlib.dll", "System.Text", "Encoding", nullptr, kTypeAttrPublic)
        .Field("m_Kind", &Encoding::m_Kind, kFieldPrivate)
        .Method<&Encoding::get_UTF8>("get_UTF8")
        .Method<&Encoding::get_ASCII>("get_ASCII")
        .Method<&Encoding::get_Unicode>("get_Unicode")
        .Method<&Encoding::get_BigEndianUnicode>("get_BigEndianUnicode")
        .Method<&Encoding::GetEncoding>("GetEncoding")
        .Method<&Encoding::GetBytes>("GetBytes", kMethodPublic | kMethodVirtual)
        .Method<static_cast<GetString1>(&Encoding::GetString)>("GetString", kMethodPublic | kMethodVirtual)
        .Method<static_cast<GetString3>(&Encoding::GetString)>("GetString", kMethodPublic | kMethodVirtual)
        .Method<&Encoding::get_WebName>("get_WebName", kMethodPublic | kMethodVirtual)
        .Method<&Encoding::get_HeaderName>("get_HeaderName", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace Managed
