/*
 * Collects form fields and files and turns them into a request's content type header and body.
 * Each added entry goes into four parallel lists, where one index means one entry, so all four
 * must grow together. A form without files becomes a URL-encoded body; adding binary data switches
 * the whole form to multipart, with parts separated by a boundary drawn at construction and quoted
 * in both header and body. The escaping used by either body lives in WWWTranscoder and EncodeRule,
 * whose tables are filled in on first use.
 */
#include "ScriptApi/WWWForm.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstring>
#include <string>
#include <string_view>

namespace OrvexEngine
{
using Managed::Array;
using Managed::ClassOf;
using Managed::Encoding;
using Managed::List;
using Managed::StringObject;

// The four array pointers stay null until EnsureTables runs, while the single bytes are ready from
// the start. Code that reads the arrays has to call EnsureTables first.
Array<uint8_t>* WWWTranscoder::ucHexChars = nullptr;
Array<uint8_t>* WWWTranscoder::lcHexChars = nullptr;
uint8_t WWWTranscoder::urlEscapeChar = '%';
uint8_t WWWTranscoder::urlSpace = '+';
Array<uint8_t>* WWWTranscoder::urlForbidden = nullptr;
// The Q encoding of MIME header words: an equals sign before two hex digits, and an underscore for
// a space.
uint8_t WWWTranscoder::qpEscapeChar = '=';
uint8_t WWWTranscoder::qpSpace = '_';
Array<uint8_t>* WWWTranscoder::qpForbidden = nullptr;

namespace
{
constexpr size_t kBoundaryLength = 40;
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

Array<uint8_t>* NewBytes(const void* data, size_t size)
{
    auto* array = static_cast<Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, int(size)));
    // An empty array needs no copy, and memcpy must not be given a null pointer even for zero
    // bytes.
    if (size != 0)
        std::memcpy(array->Elements(), data, size);
    return array;
}

Array<uint8_t>* AsciiBytes(const char* text)
{
    // strlen leaves the terminating zero out, so the hex tables have exactly 16 entries.
    return NewBytes(text, std::strlen(text));
}

[[noreturn]] void RaiseNullReference()
{
    Managed::RaiseFromName("System", "NullReferenceException", "Object reference not set to an instance of an object");
}

// The transcoder's tables, made on first use (the runtime is up by then); read-only afterwards.
void EnsureTables()
{
    // qpForbidden is assigned last below, so once it is set the other three are too. Keep it last
    // when adding a table.
    if (WWWTranscoder::qpForbidden != nullptr)
        return;
    WWWTranscoder::ucHexChars = AsciiBytes("0123456789ABCDEF");
    WWWTranscoder::lcHexChars = AsciiBytes("0123456789abcdef");
    // The set includes the percent and plus signs, so a literal one can't be mistaken for an
    // escape or a space, and the ampersand and equals sign, which separate fields in the body.
    WWWTranscoder::urlForbidden = AsciiBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
    WWWTranscoder::qpForbidden = AsciiBytes("&;=?\"'%+_");
}

// Encode's rule over one forbidden set: a byte table keeps it one lookup a byte.
struct EncodeRule
{
    bool passes[256] = {};
    uint8_t escapeChar;
    uint8_t space;
    // Borrowed from a managed array, not owned. At least 16 digits must be there, since EncodeTo
    // copies that many.
    const uint8_t* hex;

    EncodeRule(uint8_t escape, uint8_t spaceByte, Array<uint8_t>* forbidden, const uint8_t* hexChars)
        : escapeChar(escape), space(spaceByte), hex(hexChars)
    {
        // Only printable ASCII can pass unchanged. Control bytes, 127 and everything above are
        // escaped whether or not the forbidden set names them; the space is left out because it
        // has its own byte.
        for (int b = 33; b <= 126; ++b)
            passes[b] = true;
        if (forbidden != nullptr)
            for (int i = 0; i < forbidden->m_Length; ++i)
                passes[(*forbidden)[i]] = false;
    }
    size_t EncodedSize(const uint8_t* input, size_t size) const
    {
        // Branch-free: the bytes an escape adds, looked up per byte.
        uint8_t extra[256];
        // An escape writes three bytes for one, hence 2 extra. With the URL rule "a b&" measures 4
        // + 2 = 6 and is written as "a+b%26". This test must agree with the branches of EncodeTo,
        // which writes without checking for room.
        for (int b = 0; b < 256; ++b)
            extra[b] = b == 32 || passes[b] ? 0 : 2;
        size_t total = size;
        for (size_t i = 0; i < size; ++i)
            total += extra[input[i]];
        return total;
    }
    // Writes the encoded bytes at `o`, which has room for EncodedSize; answers the end.
    uint8_t* EncodeTo(const uint8_t* input, size_t size, uint8_t* o) const
    {
        // Local copies: the output bytes may alias anything, and the loop must not reload these.
        bool pass[256];
        std::memcpy(pass, passes, sizeof(pass));
        char digits[16];
        std::memcpy(digits, hex, sizeof(digits));
        const uint8_t spaceByte = space;
        const uint8_t escape = escapeChar;
        for (size_t i = 0; i < size; ++i)
        {
            const uint8_t b = input[i];
            if (pass[b])
                *o++ = b;
            else if (b == 32)
                *o++ = spaceByte;
            else
            {
                o[0] = escape;
                // High half first: 0xE9 takes digits 14 and 9, giving "%e9" with the URL rule and
                // "=E9" with the Q rule.
                o[1] = uint8_t(digits[b >> 4]);
                o[2] = uint8_t(digits[b & 15]);
                o += 3;
            }
        }
        // The end lets get_data write the next piece directly behind this one.
        return o;
    }
};

std::string_view View(Array<uint8_t>* bytes)
{
    // The view borrows the array's memory and carries its length, so zero bytes in file contents
    // are kept. A null array reads as empty, which makes Append do nothing for it.
    return bytes != nullptr ? std::string_view(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->m_Length))
                            : std::string_view();
}

void Append(std::string& out, Array<uint8_t>* bytes)
{
    out.append(View(bytes));
}

// A part's name or file name as its header carries it: as it is when its UTF-8 is seven-bit
// clean and holds no "=?", else an encoded word.
void AppendPartName(std::string& out, StringObject* name)
{
    Encoding* utf8 = Encoding::get_UTF8();
    Array<uint8_t>* bytes = utf8->GetBytes(name);
    const std::string_view text = View(bytes);
    // A literal "=?" would look like the start of an encoded word to the reader, so such a name is
    // encoded although its bytes are clean.
    if (WWWTranscoder::SevenBitClean(bytes) && text.find("=?") == std::string_view::npos)
    {
        out.append(text);
        return;
    }
    out += "=?";
    out += utf8->WebName();
    out += "?Q?";
    // For a name of the one letter é the UTF-8 bytes C3 A9 come out as "=C3=A9" between the prefix
    // and the closing "?=".
    out += Managed::StringToUTF8(WWWTranscoder::QPEncode(name, utf8));
    out += "?=";
}

template <typename T>
T ListAt(List<T>* list, int i)
{
    // Copies the element out through an untyped address, so T has to be the list's real element
    // type.
    return *static_cast<T*>(Managed::ListElementAddress(list, i));
}

template <typename T>
List<T>* NewList()
{
    return static_cast<List<T>*>(Managed::ListNew(ClassOf<List<T>>(), 0));
}
} // namespace

WWWForm::WWWForm()
    : formData(NewList<Array<uint8_t>*>()), fieldNames(NewList<StringObject*>()), fileNames(NewList<StringObject*>()),
      types(NewList<StringObject*>()), boundary(nullptr), containsFiles(false)
{
    uint8_t drawn[kBoundaryLength];
    for (uint8_t& byte : drawn)
    {
        // Maps draws from 48 to 109 onto digits and letters by jumping the gaps in ASCII. 57 stays
        // '9', 58 becomes 65 'A', 84 becomes 91 and then 97 'a', and 109 ends at 122 'z'. The
        // second test works on the value already shifted by the first.
        int32_t r = Random::Range(48, 110);
        if (r >= 58)
            r += 7;
        if (r >= 91)
            r += 6;
        byte = uint8_t(r);
    }
    // Set once per form: get_headers and get_data are separate calls and must name the same
    // boundary.
    boundary = NewBytes(drawn, sizeof(drawn));
}

WWWForm* WWWForm::New()
{
    return static_cast<WWWForm*>(Managed::ObjectNewConstructed(ClassOf<WWWForm>()));
}

void WWWForm::AddField(StringObject* fieldName, StringObject* value)
{
    AddField(fieldName, value, Encoding::get_UTF8());
}

void WWWForm::AddField(StringObject* fieldName, StringObject* value, Encoding* e)
{
    // Raised before any list is touched; an entry added to only some of them would shift the later
    // indexes.
    if (e == nullptr)
        RaiseNullReference();
    // Encoding the value and building the type come ahead of the first ListAdd for the same
    // reason.
    Array<uint8_t>* bytes = e->GetBytes(value);
    StringObject* type = Managed::StringNew((std::string("text/plain; charset=\"") + e->WebName() + "\"").c_str());
    // A null file name keeps the lists in step and tells get_data that this entry is a plain
    // field.
    StringObject* noFile = nullptr;
    Managed::ListAdd(fieldNames, &fieldName);
    Managed::ListAdd(fileNames, &noFile);
    Managed::ListAdd(formData, &bytes);
    Managed::ListAdd(types, &type);
}

void WWWForm::AddBinaryData(StringObject* fieldName, Array<uint8_t>* contents, StringObject* fileName)
{
    AddBinaryData(fieldName, contents, fileName, nullptr);
}

void WWWForm::AddBinaryData(StringObject* fieldName, Array<uint8_t>* contents, StringObject* fileName,
                            StringObject* mimeType)
{
    // Nothing in this class clears it again, so one file makes earlier and later text fields
    // multipart as well.
    containsFiles = true;
    if (contents == nullptr)
        RaiseNullReference();
    // The length test protects the comparison of 8 bytes and asks for at least one more, so a bare
    // signature doesn't count as a PNG.
    const bool png = contents->m_Length > 8 && std::memcmp(contents->Elements(), kPngSignature, 8) == 0;
    // A field "shot" without a file name becomes "shot.png" or "shot.dat". Name and type are
    // defaulted separately, so a given name still gets a detected type.
    if (fileName == nullptr)
        fileName = Managed::StringNew((Managed::StringToUTF8(fieldName) + (png ? ".png" : ".dat")).c_str());
    if (mimeType == nullptr)
        mimeType = Managed::StringNew(png ? "image/png" : "application/octet-stream");
    Managed::ListAdd(fieldNames, &fieldName);
    Managed::ListAdd(fileNames, &fileName);
    // The list refers to the caller's array itself, so changes made to it before get_data end up
    // in the body.
    Managed::ListAdd(formData, &contents);
    Managed::ListAdd(types, &mimeType);
}

Managed::DictionaryObject* WWWForm::get_headers()
{
    // A new dictionary per call, so a script can add its own headers without altering the form.
    Managed::DictionaryObject* headers = Managed::DictionaryNew();
    std::string value = "application/x-www-form-urlencoded";
    if (containsFiles)
        value = "multipart/form-data; boundary=\"" + std::string(View(boundary)) + "\"";
    Managed::DictionarySet(headers, Managed::StringNew("Content-Type"), Managed::StringNew(value.c_str()));
    return headers;
}

Array<uint8_t>* WWWForm::get_data()
{
    // The rule below reads the URL tables directly, without going through URLEncode.
    EnsureTables();
    Encoding* utf8 = Encoding::get_UTF8();
    const int count = fieldNames->m_Size;
    if (!containsFiles)
    {
        // Measured first, then written straight into the body's array: no buffer, no copy.
        const EncodeRule rule(WWWTranscoder::urlEscapeChar, WWWTranscoder::urlSpace, WWWTranscoder::urlForbidden,
                              WWWTranscoder::lcHexChars->Elements());
        // Keeps the encoded names between the measuring and the writing pass, so each is converted
        // once.
        Array<Array<uint8_t>*>* names =
            static_cast<Array<Array<uint8_t>*>*>(Managed::ArrayNew(ClassOf<Array<uint8_t>>(), count));
        // One ampersand between neighbours. The test keeps an empty form from wrapping 0 - 1 round
        // to a huge size. Fields a = "1 2" and b = "&" make 1 + 5 + 5 = 11 bytes: "a=1+2&b=%26".
        size_t total = count > 1 ? size_t(count - 1) : 0;
        for (int i = 0; i < count; ++i)
        {
            Array<uint8_t>* name = utf8->GetBytes(ListAt(fieldNames, i));
            (*names)[i] = name;
            Array<uint8_t>* value = ListAt(formData, i);
            total += rule.EncodedSize(name->Elements(), size_t(name->m_Length)) + 1;
            if (value != nullptr)
                total += rule.EncodedSize(value->Elements(), size_t(value->m_Length));
        }
        // Exactly the measured size, so both passes must see the same entries and treat a null
        // value alike: the name and its equals sign, then nothing.
        auto* data = static_cast<Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, int(total)));
        uint8_t* o = data->Elements();
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                *o++ = '&';
            Array<uint8_t>* name = (*names)[i];
            o = rule.EncodeTo(name->Elements(), size_t(name->m_Length), o);
            *o++ = '=';
            if (Array<uint8_t>* value = ListAt(formData, i))
                o = rule.EncodeTo(value->Elements(), size_t(value->m_Length), o);
        }
        return data;
    }

    std::string body;
    body.reserve(1024);
    for (int i = 0; i < count; ++i)
    {
        // In multipart syntax the line break before the dashes belongs to the delimiter, not to
        // the preceding content. That is why nothing is added after a part's bytes below.
        body += "\r\n--";
        Append(body, boundary);
        body += "\r\nContent-Type: ";
        Append(body, utf8->GetBytes(ListAt(types, i)));
        body += "\r\nContent-disposition: form-data; name=\"";
        AppendPartName(body, ListAt(fieldNames, i));
        body += "\"";
        if (StringObject* fileName = ListAt(fileNames, i))
        {
            body += "; filename=\"";
            AppendPartName(body, fileName);
            body += "\"";
        }
        body += "\r\n\r\n";
        // Contents go in raw, without escaping; the blank line written just before ends the part's
        // headers.
        Append(body, ListAt(formData, i));
    }
    // The two dashes after the boundary mark the end of the last part.
    body += "\r\n--";
    Append(body, boundary);
    body += "--\r\n";
    return NewBytes(body.data(), body.size());
}

void WWWForm::RegisterManagedClass()
{
    using namespace Managed;
    using AddField2 = void (WWWForm::*)(StringObject*, StringObject*);
    using AddField3 = void (WWWForm::*)(StringObject*, StringObject*, Encoding*);
    using AddBinary3 = void (WWWForm::*)(StringObject*, Array<uint8_t>*, StringObject*);
    using AddBinary4 = void (WWWForm::*)(StringObject*, Array<uint8_t>*, StringObject*, StringObject*);
    // AddField and AddBinaryData are overloaded, so the casts choose which function each
    // registered entry calls.
    ClassBuilder<WWWForm>(kEngineAssemblyFileName, kEngine, "WWWForm", nullptr, kSealed)
        .Field("formData", &WWWForm::formData, kFieldPrivate)
        .Field("fieldNames", &WWWForm::fieldNames, kFieldPrivate)
        .Field("fileNames", &WWWForm::fileNames, kFieldPrivate)
        .Field("types", &WWWForm::types, kFieldPrivate)
        .Field("boundary", &WWWForm::boundary, kFieldPrivate)
        .Field("containsFiles", &WWWForm::containsFiles, kFieldPrivate)
        .Method<static_cast<AddField2>(&WWWForm::AddField)>("AddField")
        .Method<static_cast<AddField3>(&WWWForm::AddField)>("AddField")
        .Method<static_cast<AddBinary3>(&WWWForm::AddBinaryData)>("AddBinaryData")
        .Method<static_cast<AddBinary4>(&WWWForm::AddBinaryData)>("AddBinaryData")
        .Method<&WWWForm::get_headers>("get_headers")
        .Method<&WWWForm::get_data>("get_data")
        .Done();
}

Array<uint8_t>* WWWTranscoder::URLEncode(Array<uint8_t>* toEncode)
{
    EnsureTables();
    return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden, false);
}

StringObject* WWWTranscoder::QPEncode(StringObject* toEncode, Encoding* e)
{
    EnsureTables();
    if (e == nullptr)
        RaiseNullReference();
    // Passed bytes, the escapes and the space byte are all ASCII, so turning the result into a
    // string through ASCII loses nothing, whichever encoding e is.
    Array<uint8_t>* encoded = Encode(e->GetBytes(toEncode), qpEscapeChar, qpSpace, qpForbidden, true);
    return Encoding::get_ASCII()->GetString(encoded);
}

Array<uint8_t>* WWWTranscoder::Encode(Array<uint8_t>* input, uint8_t escapeChar, uint8_t space,
                                      Array<uint8_t>* forbidden, bool uppercase)
{
    // Encode is registered for scripts too and may be the first call made, so it can't count on
    // URLEncode or QPEncode having filled the hex tables.
    EnsureTables();
    if (input == nullptr)
        RaiseNullReference();
    const EncodeRule rule(escapeChar, space, forbidden, (uppercase ? ucHexChars : lcHexChars)->Elements());
    const size_t size = size_t(input->m_Length);
    auto* out = static_cast<Array<uint8_t>*>(
        Managed::ArrayNew(Managed::Corlib().m_Byte, int(rule.EncodedSize(input->Elements(), size))));
    rule.EncodeTo(input->Elements(), size, out->Elements());
    return out;
}

Array<uint8_t>* WWWTranscoder::Byte2Hex(uint8_t b, Array<uint8_t>* hexChars)
{
    if (hexChars == nullptr)
        RaiseNullReference();
    // Checked for the full 16 digits up front, so a short table raises for every b, even one whose
    // digits it does hold.
    if (hexChars->m_Length < 16)
        Managed::RaiseFromName("System", "IndexOutOfRangeException", "Array index is out of range.");
    // With the lower-case table 0x2F reads indexes 2 and 15 and gives "2f".
    const uint8_t pair[2] = {(*hexChars)[b / 16], (*hexChars)[b % 16]};
    return NewBytes(pair, 2);
}

bool WWWTranscoder::ByteArrayContains(Array<uint8_t>* array, uint8_t b)
{
    if (array == nullptr)
        RaiseNullReference();
    // An empty array searches zero bytes and answers false.
    return std::memchr(array->Elements(), b, size_t(array->m_Length)) != nullptr;
}

bool WWWTranscoder::SevenBitClean(Array<uint8_t>* input)
{
    if (input == nullptr)
        RaiseNullReference();
    // Clean means 32 to 126, so tabs and line breaks fail as well. AppendPartName therefore
    // encodes a name with a line break, which would otherwise split the part's header. Empty input
    // is clean.
    for (int i = 0; i < input->m_Length; ++i)
        if ((*input)[i] < 32 || (*input)[i] > 126)
            return false;
    return true;
}

bool WWWTranscoder::SevenBitClean(StringObject* s, Encoding* e)
{
    if (e == nullptr)
        RaiseNullReference();
    // The encoded bytes are judged, not the characters: in UTF-16 even "A" has a zero byte and
    // isn't clean.
    return SevenBitClean(e->GetBytes(s));
}

void WWWTranscoder::RegisterManagedClass()
{
    using namespace Managed;
    using Clean1 = bool (*)(Array<uint8_t>*);
    using Clean2 = bool (*)(StringObject*, Encoding*);
    const uint16_t s = kFieldPrivate | kFieldStatic;
    // The tables are registered as private static fields, while the encoding methods are open to
    // scripts with arguments of their own, hence the null checks in them.
    ClassBuilder<WWWTranscoder>(kEngineAssemblyFileName, kEngine, "WWWTranscoder", nullptr, kSealed)
        .StaticField("ucHexChars", &WWWTranscoder::ucHexChars, s)
        .StaticField("lcHexChars", &WWWTranscoder::lcHexChars, s)
        .StaticField("urlEscapeChar", &WWWTranscoder::urlEscapeChar, s)
        .StaticField("urlSpace", &WWWTranscoder::urlSpace, s)
        .StaticField("urlForbidden", &WWWTranscoder::urlForbidden, s)
        .StaticField("qpEscapeChar", &WWWTranscoder::qpEscapeChar, s)
        .StaticField("qpSpace", &WWWTranscoder::qpSpace, s)
        .StaticField("qpForbidden", &WWWTranscoder::qpForbidden, s)
        .Method<&WWWTranscoder::URLEncode>("URLEncode")
        .Method<&WWWTranscoder::QPEncode>("QPEncode")
        .Method<&WWWTranscoder::Encode>("Encode")
        .Method<&WWWTranscoder::Byte2Hex>("Byte2Hex")
        .Method<&WWWTranscoder::ByteArrayContains>("ByteArrayContains")
        .Method<static_cast<Clean1>(&WWWTranscoder::SevenBitClean)>("SevenBitClean")
        .Method<static_cast<Clean2>(&WWWTranscoder::SevenBitClean)>("SevenBitClean")
        .Done();
}
} // namespace OrvexEngine
