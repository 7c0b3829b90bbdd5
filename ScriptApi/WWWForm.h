#pragma once
// OrvexEngine.WWWForm: form fields for a web request's POST. The body is url-encoded while the
// form holds only text fields and multipart (a 40-character random boundary drawn once from the
// engine's one random state) from the first AddBinaryData on. `data` and `headers` are built
// anew on every read. OrvexEngine.WWWTranscoder: the byte encoders the form uses (URL encoding,
// quoted-printable for non-ASCII part names) and their seven-bit checks.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
struct Encoding;
template <typename T>
struct List;
} // namespace Managed

namespace OrvexEngine
{
struct WWWForm : Managed::ObjectHeader
{
    Managed::List<Managed::Array<uint8_t>*>* formData;
    Managed::List<Managed::StringObject*>* fieldNames;
    Managed::List<Managed::StringObject*>* fileNames; // null entries for text fields
    Managed::List<Managed::StringObject*>* types;
    Managed::Array<uint8_t>* boundary;
    bool containsFiles;

    // The managed constructor: empty lists and a new boundary.
    WWWForm();
    static WWWForm* New();

    void AddField(Managed::StringObject* fieldName, Managed::StringObject* value);
    void AddField(Managed::StringObject* fieldName, Managed::StringObject* value, Managed::Encoding* e);
    void AddBinaryData(Managed::StringObject* fieldName, Managed::Array<uint8_t>* contents,
                       Managed::StringObject* fileName);
    void AddBinaryData(Managed::StringObject* fieldName, Managed::Array<uint8_t>* contents,
                       Managed::StringObject* fileName, Managed::StringObject* mimeType);
    // A new dictionary holding "Content-Type" alone.
    Managed::DictionaryObject* get_headers();
    Managed::Array<uint8_t>* get_data();

    static void RegisterManagedClass();
};

struct WWWTranscoder : Managed::ObjectHeader
{
    static Managed::Array<uint8_t>* ucHexChars;
    static Managed::Array<uint8_t>* lcHexChars;
    static uint8_t urlEscapeChar;
    static uint8_t urlSpace;
    static Managed::Array<uint8_t>* urlForbidden;
    static uint8_t qpEscapeChar;
    static uint8_t qpSpace;
    static Managed::Array<uint8_t>* qpForbidden;

    static Managed::Array<uint8_t>* URLEncode(Managed::Array<uint8_t>* toEncode);
    static Managed::StringObject* QPEncode(Managed::StringObject* toEncode, Managed::Encoding* e);
    static Managed::Array<uint8_t>* Encode(Managed::Array<uint8_t>* input, uint8_t escapeChar, uint8_t space,
                                           Managed::Array<uint8_t>* forbidden, bool uppercase);
    static Managed::Array<uint8_t>* Byte2Hex(uint8_t b, Managed::Array<uint8_t>* hexChars);
    static bool ByteArrayContains(Managed::Array<uint8_t>* array, uint8_t b);
    static bool SevenBitClean(Managed::Array<uint8_t>* input);
    static bool SevenBitClean(Managed::StringObject* s, Managed::Encoding* e);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
