/*
 * Passes a script's web request through to the engine and does the text work around it in managed
 * terms. Construction flattens the request headers into one string array and hands everything to
 * InitWWW; afterwards the getters ask the engine afresh on each call, with m_Ptr as the only state
 * held here. Reading text runs a longer path: the raw header string is parsed into a dictionary,
 * its content type picks an encoding, and that encoding decodes the bytes. Text and parsed headers
 * need a finished request and raise before that.
 */
#include "ScriptApi/WWW.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/WWWForm.h"

#include <string>
#include <vector>

namespace OrvexEngine
{
using Managed::Array;
using Managed::DictionaryObject;
using Managed::Encoding;
using Managed::StringObject;

namespace
{
// In these slots the managed object comes first in the C++ signature, ahead of the parameters
// listed in the name, so InitWWW takes four arguments for its three named ones.
InternalCallSlot<void(ScriptingObjectPtr, ScriptingStringPtr, ScriptingArrayPtr, ScriptingArrayPtr)> s_InitWWW{
    "OrvexEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])"};
InternalCallSlot<void(ScriptingObjectPtr, bool)> s_DestroyWWW{"OrvexEngine.WWW::DestroyWWW(System.Boolean)"};
InternalCallSlot<bool(ScriptingObjectPtr)> s_IsDone{"OrvexEngine.WWW::get_isDone()"};
InternalCallSlot<ScriptingStringPtr(ScriptingObjectPtr)> s_Error{"OrvexEngine.WWW::get_error()"};
InternalCallSlot<ScriptingStringPtr(ScriptingObjectPtr)> s_ResponseHeadersString{
    "OrvexEngine.WWW::get_responseHeadersString()"};
InternalCallSlot<ScriptingArrayPtr(ScriptingObjectPtr)> s_Bytes{"OrvexEngine.WWW::get_bytes()"};
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr, bool)> s_GetTexture{
    "OrvexEngine.WWW::GetTexture(System.Boolean)"};
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr)> s_AssetBundle{"OrvexEngine.WWW::get_assetBundle()"};

// What DestroyWWW without cancel does, for a request whose managed object is already gone.
void ReleaseRequest(void* request)
{
    // Runs from the main thread's queue, so it gets the bare request pointer and must not touch
    // the WWW that held it.
    static_cast<::WWW*>(request)->Release();
}

bool IsWhiteSpace(char16_t c)
{
    // These are the Unicode White_Space characters, all of which fit in one UTF-16 unit. The zero
    // width space U+200B is not among them and stays in the text.
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Cuts matching characters from both ends and leaves those in the middle. With the quote test, the
// seven characters 'utf-8' give begin 1 and end 6, so five remain; text made up of nothing else
// comes back empty.
std::u16string TrimIf(std::u16string text, bool (*trimmed)(char16_t))
{
    size_t begin = 0, end = text.size();
    while (begin < end && trimmed(text[begin]))
        ++begin;
    while (end > begin && trimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Changes a to z only and swaps one unit for one unit, so an index found in an upper-cased copy is
// also right in the original text. GetTextEncoder depends on that.
char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

StringObject* NewString(const std::u16string& text)
{
    return Managed::StringNewUTF16(text.data(), int(text.size()));
}
} // namespace

WWW::~WWW()
{
    // The pointer is taken out before the release is posted, since this object no longer exists
    // when the posted call runs. With no request there is nothing to post.
    void* request = m_Ptr;
    m_Ptr = nullptr;
    if (request != nullptr)
        Managed::PostMainThreadRelease(&ReleaseRequest, request);
}

void WWW::InitWWW(StringObject* url, Array<uint8_t>* postData, Array<StringObject*>* iHeaders)
{
    s_InitWWW(this, url, postData, iHeaders);
}

void WWW::DestroyWWW(bool cancel)
{
    s_DestroyWWW(this, cancel);
}

void WWW::Construct(StringObject* url)
{
    InitWWW(url, nullptr, nullptr);
}

void WWW::Construct(StringObject* url, WWWForm* form)
{
    // Raised here because the form is read on the next step, before the engine hears of the
    // request.
    if (form == nullptr)
        Managed::RaiseFromName("System", "NullReferenceException",
                               "Object reference not set to an instance of an object");
    // The headers come first: both are computed by the form on demand.
    Array<StringObject*>* headers = FlattenedHeadersFrom(form->get_headers());
    // C++ leaves the order of evaluating arguments open, so the headers sit in a local to be sure
    // they are built before the body.
    InitWWW(url, form->get_data(), headers);
}

void WWW::Construct(StringObject* url, Array<uint8_t>* postData, DictionaryObject* headers)
{
    // Flattening is done before InitWWW is entered, so a null header value raises without a
    // request having been started.
    InitWWW(url, postData, FlattenedHeadersFrom(headers));
}

WWW* WWW::New(StringObject* url)
{
    // Creating the object and running its constructor are two steps here; Construct is the same
    // function that is registered as the managed constructor.
    WWW* made = static_cast<WWW*>(Managed::ObjectNew(Managed::ClassOf<WWW>()));
    made->Construct(url);
    return made;
}

WWW* WWW::New(StringObject* url, WWWForm* form)
{
    WWW* made = static_cast<WWW*>(Managed::ObjectNew(Managed::ClassOf<WWW>()));
    made->Construct(url, form);
    return made;
}

WWW* WWW::New(StringObject* url, Array<uint8_t>* postData, DictionaryObject* headers)
{
    WWW* made = static_cast<WWW*>(Managed::ObjectNew(Managed::ClassOf<WWW>()));
    made->Construct(url, postData, headers);
    return made;
}

void WWW::Dispose()
{
    // The cancel flag is what sets this apart from the finalizer's path, which releases the
    // request without cancelling.
    DestroyWWW(true);
}

bool WWW::get_isDone()
{
    return s_IsDone(this);
}

StringObject* WWW::get_error()
{
    return s_Error(this);
}

Array<uint8_t>* WWW::get_bytes()
{
    return static_cast<Array<uint8_t>*>(s_Bytes(this));
}

StringObject* WWW::get_responseHeadersString()
{
    return s_ResponseHeadersString(this);
}

Texture2D* WWW::get_texture()
{
    return GetTexture(false);
}

Texture2D* WWW::GetTexture(bool markNonReadable)
{
    return static_cast<Texture2D*>(s_GetTexture(this, markNonReadable));
}

AssetBundle* WWW::get_assetBundle()
{
    return static_cast<AssetBundle*>(s_AssetBundle(this));
}

StringObject* WWW::get_text()
{
    // Checked ahead of get_bytes so that scripts get an exception instead of an empty text while
    // the download runs.
    if (!get_isDone())
        Managed::Raise(OrvexException::New("WWW is not ready downloading yet"));
    Array<uint8_t>* bytes = get_bytes();
    return GetTextEncoder()->GetString(bytes);
}

DictionaryObject* WWW::get_responseHeaders()
{
    if (!get_isDone())
        Managed::Raise(OrvexException::New("WWW is not finished downloading yet"));
    return ParseHTTPHeaderString(get_responseHeadersString());
}

Encoding* WWW::GetTextEncoder()
{
    // The headers are parsed again on each call, and get_responseHeaders makes its own isDone
    // check. The key below is in capitals because the parser stores names that way.
    DictionaryObject* headers = get_responseHeaders();
    Managed::ObjectHeader* found = nullptr;
    if (!Managed::DictionaryTryGetValue(headers, "CONTENT-TYPE", &found) || found == nullptr)
        return Encoding::get_UTF8();
    // The cast holds because ParseHTTPHeaderString puts nothing but strings into the dictionary.
    const StringObject* contentType = reinterpret_cast<const StringObject*>(found);
    std::u16string value(contentType->Chars(), size_t(contentType->m_Length));
    std::u16string upper = value;
    for (char16_t& c : upper)
        c = UpperAscii(c);
    // The search uses the upper-cased copy, while the name is cut from the original so that its
    // case survives. For "text/html; charset=utf-8" the match is at 11, the equals sign at 18, and
    // the name starts at 19.
    const size_t charset = upper.find(u"CHARSET");
    if (charset == std::u16string::npos)
        return Encoding::get_UTF8();
    // Starting at the match skips the equals sign of a parameter that comes before the charset.
    const size_t equals = value.find(u'=', charset);
    if (equals == std::u16string::npos)
        return Encoding::get_UTF8();
    // Quotes go before the cut at ";": a quoted name followed by a parameter keeps its closing quote.
    std::u16string name = TrimIf(value.substr(equals + 1), &IsWhiteSpace);
    name = TrimIf(name, [](char16_t c) { return c == u'\'' || c == u'"'; });
    // A second pass for blanks that stood inside the quotes.
    name = TrimIf(name, &IsWhiteSpace);
    const size_t semicolon = name.find(u';');
    // Drops parameters after the charset: "utf-8; a=b" becomes "utf-8".
    if (semicolon != std::u16string::npos)
        name = name.substr(0, semicolon);
    StringObject* nameText = NewString(name);
    // A name the runtime doesn't know raises a managed exception. It is caught and logged here, so
    // an odd charset from a server still yields text, decoded as UTF-8.
    try
    {
        return Encoding::GetEncoding(nameText);
    }
    catch (const Managed::ManagedException&)
    {
        const std::u16string message = u"Unsupported encoding: '" + name + u"'";
        Debug::Log(NewString(message));
    }
    return Encoding::get_UTF8();
}

Encoding* WWW::get_DefaultEncoding()
{
    return Encoding::get_ASCII();
}

Array<StringObject*>* WWW::FlattenedHeadersFrom(DictionaryObject* headers)
{
    if (headers == nullptr)
        return nullptr;
    // Two slots per entry: three headers make six strings, with the last pair at indexes 4 and 5.
    // The loop relies on the dictionary keeping its entries packed from index 0 to m_Count - 1.
    auto* flat = static_cast<Array<StringObject*>*>(
        Managed::ArrayNew(Managed::Corlib().m_String, headers->m_Count * 2));
    for (int i = 0; i < headers->m_Count; ++i)
    {
        Managed::ObjectHeader* key = (*headers->m_Keys)[i];
        Managed::ObjectHeader* value = (*headers->m_Values)[i];
        // Checked before ObjectToString, which turns keys and values that aren't strings into
        // text.
        if (key == nullptr || value == nullptr)
            Managed::RaiseFromName("System", "NullReferenceException",
                                   "Object reference not set to an instance of an object");
        (*flat)[2 * i] = Managed::ObjectToString(key);
        (*flat)[2 * i + 1] = Managed::ObjectToString(value);
    }
    return flat;
}

DictionaryObject* WWW::ParseHTTPHeaderString(StringObject* input)
{
    if (input == nullptr)
        Managed::RaiseFromName("System", "ArgumentException", "input was null to ParseHTTPHeaderString");
    DictionaryObject* result = Managed::DictionaryNew();
    const char16_t* chars = input->Chars();
    const size_t length = size_t(input->m_Length);
    size_t position = 0;
    bool first = true;
    // Lines end at CR, LF or CR LF; a last line without an ending still counts.
    while (position < length)
    {
        size_t end = position;
        while (end < length && chars[end] != u'\r' && chars[end] != u'\n')
            ++end;
        const std::u16string line(chars + position, end - position);
        position = end;
        // Steps over the line ending. The increment inside the condition consumes a CR or LF
        // alike, and the body then takes an LF that follows a CR. For "A\r\nB" position goes from
        // 1 to 2 to 3; at the end of the input nothing is consumed.
        if (position < length && chars[position++] == u'\r' && position < length && chars[position] == u'\n')
            ++position;

        if (first)
        {
            first = false;
            // Tested on the first line only. If it isn't a status line it falls through and is
            // parsed as a header, and a line shorter than four characters simply compares unequal.
            if (line.compare(0, 4, u"HTTP") == 0)
            {
                Managed::DictionarySet(result, Managed::StringNew("STATUS"), NewString(line));
                continue;
            }
        }
        // The first colon followed by a space splits the line, so "A: b: c" gives key "A" and
        // value "b: c". Lines without that pair, blank ones included, are skipped.
        const size_t separator = line.find(u": ");
        if (separator == std::u16string::npos)
            continue;
        std::u16string key = line.substr(0, separator);
        for (char16_t& c : key)
            c = UpperAscii(c);
        Managed::DictionarySet(result, NewString(key), NewString(line.substr(separator + 2)));
    }
    return result;
}

void WWW::RegisterManagedClass()
{
    using namespace Managed;
    using Construct1 = void (WWW::*)(StringObject*);
    using Construct2 = void (WWW::*)(StringObject*, WWWForm*);
    using Construct3 = void (WWW::*)(StringObject*, Array<uint8_t>*, DictionaryObject*);
    // Dispose implements IDisposable, and .NET needs such a method to be virtual; final keeps it
    // from being overridden.
    const uint16_t implFlags = kMethodPublic | kMethodVirtual | kMethodFinal;
    // Construct is overloaded, so each cast picks the one overload its ".ctor" entry stands for.
    ClassBuilder<WWW>(kEngineAssemblyFileName, kEngine, "WWW", nullptr, kSealed)
        .Field("m_Ptr", &WWW::m_Ptr, kFieldPrivate)
        .Method<static_cast<Construct1>(&WWW::Construct)>(".ctor")
        .Method<static_cast<Construct2>(&WWW::Construct)>(".ctor")
        .Method<static_cast<Construct3>(&WWW::Construct)>(".ctor")
        .Method<&WWW::Dispose>("Dispose", implFlags)
        .Method<&WWW::InitWWW>("InitWWW", kMethodPrivate)
        .Method<&WWW::DestroyWWW>("DestroyWWW", kMethodPrivate)
        .Method<&WWW::get_isDone>("get_isDone")
        .Method<&WWW::get_error>("get_error")
        .Method<&WWW::get_bytes>("get_bytes")
        .Method<&WWW::get_text>("get_text")
        .Method<&WWW::get_responseHeadersString>("get_responseHeadersString")
        .Method<&WWW::get_responseHeaders>("get_responseHeaders")
        .Method<&WWW::get_texture>("get_texture")
        .Method<&WWW::GetTexture>("GetTexture")
        .Method<&WWW::get_assetBundle>("get_assetBundle")
        .Method<&WWW::GetTextEncoder>("GetTextEncoder", kMethodPrivate)
        .Method<&WWW::get_DefaultEncoding>("get_DefaultEncoding", kPrivateStaticMethod)
        .Method<&WWW::FlattenedHeadersFrom>("FlattenedHeadersFrom")
        .Method<&WWW::ParseHTTPHeaderString>("ParseHTTPHeaderString")
        .Interface(Corlib().m_IDisposable)
        .Done();
}
} // namespace OrvexEngine
