#pragma once
// Formatting, conversion, comparison and splitting of engine text (standard strings). Numbers are
// always formatted and parsed in the "C" locale, whatever locale the process has chosen.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Size of the stack buffer formatting goes through; longer output is cut to one less character.
constexpr size_t kFormatStringBufferSize = 10240;

std::string FormatStringV(const char* format, va_list args);
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%i".
std::string IntToString(int value);
// Leading integer as the C library reads it; out-of-range values saturate to the int range.
int StringToInt(const char* text);
// An optional sign, digits, optionally "." and more digits; no exponent. The number of characters
// read goes to consumed when it is given (0 for a null text).
float StringToFloat(const char* text, size_t* consumed = nullptr);

// New strings reserved once to the joint length.
std::string StringConcatCStr(const char* first, const char* second);
std::string StringConcatStdCStr(const std::string& first, const char* second);

// Byte-wise: the difference of the first differing bytes taken as unsigned, 0 when equal.
int StrCmp(const char* a, const char* b);
// As StrCmp after folding ASCII A-Z to lower case (no locale).
int StrICmp(const char* a, const char* b);
// An empty prefix matches.
bool StrStartsWith(const char* text, const char* prefix);

// Appends the non-empty pieces between separators to out, in order.
void SplitString(const char* characters, size_t length, char separator, std::vector<std::string>& out);
// As SplitString, but once maxPieces - 1 pieces are taken the rest of the text (separators included)
// is the last piece. Empty pieces neither appear nor count; maxPieces <= 0 means no limit.
void SplitStringLimited(const std::string& text, char separator, std::vector<std::string>& out,
                        int maxPieces);

// A copy with ASCII A-Z lowered; other bytes unchanged.
std::string ToLowerCopy(std::string_view text);

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The process-wide copy-buffer text (empty from start-up) behind the scripting API's copy-buffer
// property. Main thread only: it has no lock.
std::string GetCopyBuffer();
void SetCopyBuffer(std::string_view text);
