#pragma once
// System.Char's letter and case tests, one UTF-16 code unit at a time, over the C library's
// "C.UTF-8" character classes whatever locale the process has set (a surrogate is no letter and
// maps to itself). Where that locale is missing, ASCII only.

namespace Managed
{
bool CharIsLetter(char16_t c);
bool CharIsUpper(char16_t c);
bool CharIsLower(char16_t c);
char16_t CharToUpper(char16_t c);
char16_t CharToLower(char16_t c);
} // namespace Managed
