#pragma once
// Managed strings: length plus UTF-16 code units.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>

namespace Managed
{
// New string from zero-terminated UTF-8 (a null text gives the empty string). Malformed UTF-8
// sequences become U+FFFD.
StringObject* StringNew(const char* utf8);
StringObject* StringNewLength(const char* utf8, int byteLength);
StringObject* StringNewUTF16(const char16_t* chars, int length);
// UTF-8 of a string; a surrogate pair gives one 4-byte sequence, an unpaired surrogate its own
// 3-byte sequence. Null gives "".
std::string StringToUTF8(const StringObject* s);
// Writes the UTF-8 of `length` code units into `out` (room for 4 bytes per unit, no terminator);
// returns the bytes written.
size_t UTF16ToUTF8(const char16_t* chars, int length, char* out);
// The bytes UTF16ToUTF8 would write for those code units.
size_t UTF16ToUTF8Length(const char16_t* chars, int length);
bool StringEquals(const StringObject* a, const StringObject* b);
// String.Compare (a, b) under the invariant culture's rules: canonically equivalent texts (a
// composed and a decomposed accent) compare equal, case still counts. Null sorts first. <0, 0, >0.
int StringCompareCulture(const StringObject* a, const StringObject* b);
// String.IsNullOrEmpty.
inline bool IsNullOrEmpty(const StringObject* s)
{
    return s == nullptr || s->m_Length == 0;
}
} // namespace Managed
