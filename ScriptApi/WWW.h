#pragma once
// OrvexEngine.WWW: a script's web request. Constructing one starts the request at once (a POST
// when non-empty post data is given); scripts poll isDone or yield the object from a coroutine,
// then read the bytes, the text (decoded by the response's charset, UTF-8 when it names none or
// an unknown one), the parsed headers, a texture or a bundle. Every piece of request state is the
// engine's (the natives of WWWInternalCalls.h); this side flattens request headers, parses
// response headers and decodes text. Dispose cancels a running download; the finalizer only
// releases. Main thread, but for the finalizer.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
struct Encoding;
} // namespace Managed

namespace OrvexEngine
{
struct AssetBundle;
struct Texture2D;
struct WWWForm;

struct WWW : Managed::ObjectHeader
{
    void* m_Ptr; // the engine's request (one reference); first, where the natives read it

    WWW(const WWW&) = delete;
    // The finalizer, on the collector's thread: takes the request out and posts its release to
    // the main thread (no cancel).
    ~WWW();

    // The managed constructors.
    void Construct(Managed::StringObject* url);
    // Reads the form's headers, then its body; a null form raises before any request is made.
    void Construct(Managed::StringObject* url, WWWForm* form);
    void Construct(Managed::StringObject* url, Managed::Array<uint8_t>* postData, Managed::DictionaryObject* headers);
    static WWW* New(Managed::StringObject* url);
    static WWW* New(Managed::StringObject* url, WWWForm* form);
    static WWW* New(Managed::StringObject* url, Managed::Array<uint8_t>* postData, Managed::DictionaryObject* headers);

    void Dispose();
    bool get_isDone();
    Managed::StringObject* get_error();
    // Empty while the request runs.
    Managed::Array<uint8_t>* get_bytes();
    Managed::StringObject* get_text();
    Managed::StringObject* get_responseHeadersString();
    Managed::DictionaryObject* get_responseHeaders();
    Texture2D* get_texture();
    Texture2D* GetTexture(bool markNonReadable);
    AssetBundle* get_assetBundle();
    Managed::Encoding* GetTextEncoder();

    // ASCII: the encoding of the forms' fixed protocol texts.
    static Managed::Encoding* get_DefaultEncoding();
    // [name0, value0, name1, value1, ...] in the dictionary's order; null for null.
    static Managed::Array<Managed::StringObject*>* FlattenedHeadersFrom(Managed::DictionaryObject* headers);
    // Keys upper-cased, the last of repeated names winning; a first line starting with "HTTP" is
    // stored whole under "STATUS". Null raises System.ArgumentException.
    static Managed::DictionaryObject* ParseHTTPHeaderString(Managed::StringObject* input);

    static void RegisterManagedClass();

private:
    void InitWWW(Managed::StringObject* url, Managed::Array<uint8_t>* postData,
                 Managed::Array<Managed::StringObject*>* iHeaders);
    void DestroyWWW(bool cancel);
};
} // namespace OrvexEngine
