#pragma once
// System.Text.Encoding: the text encodings scripts ask for by property or by name. Names are
// looked up, ignoring case, in one fixed table (utf-8, utf8, utf-16, utf-16le, unicode, utf-16be,
// us-ascii, ascii, iso-8859-1, latin1, windows-1252); anything else is not an encoding here.
// UTF-8 goes through the runtime's own coder; the single-byte and UTF-16 encodings through the C
// library's iconv, always with the table's canonical name. Decoding turns invalid bytes into
// U+FFFD; encoding writes '?' for a character a single-byte encoding lacks. No byte-order mark is
// written, looked for or removed.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstddef>
#include <cstdint>

namespace Managed
{
struct Encoding : ObjectHeader
{
    int32_t m_Kind; // index into the table of encodings

    static Encoding* get_UTF8();
    static Encoding* get_ASCII();
    // UTF-16, little-endian.
    static Encoding* get_Unicode();
    static Encoding* get_BigEndianUnicode();
    // An unknown name raises System.ArgumentException; null raises System.ArgumentNullException.
    static Encoding* GetEncoding(StringObject* name);
    // Null when the table has no such name (no raise).
    static Encoding* FindEncoding(const char* name);

    // A null string raises System.ArgumentNullException.
    Array<uint8_t>* GetBytes(StringObject* s);
    // A null array raises System.ArgumentNullException.
    StringObject* GetString(Array<uint8_t>* bytes);
    // A range outside the array raises System.ArgumentOutOfRangeException.
    StringObject* GetString(Array<uint8_t>* bytes, int32_t index, int32_t count);
    StringObject* get_WebName();
    StringObject* get_HeaderName();

    // The same conversions for native callers; the text decoded from `size` bytes.
    StringObject* Decode(const uint8_t* bytes, size_t size) const;
    const char* WebName() const;

    static void RegisterManagedClass();
};
} // namespace Managed
