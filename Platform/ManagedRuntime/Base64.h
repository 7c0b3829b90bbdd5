#pragma once
// Base64 (standard alphabet, padded, no line breaks) over libcrypto, in plain C++: the class
// library's Convert and the native store kit use it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Managed
{
std::string Base64Encode(const uint8_t* data, size_t size);
enum class Base64Mode
{
    kSkipWhiteSpace, // the class library's Convert: blanks and line breaks are skipped
    kStrict,         // the platform's data-from-Base64 without options: white space fails too
};
// False (out emptied) for any other character outside the alphabet, a length that is not a
// multiple of four or padding anywhere but the end.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out, Base64Mode mode = Base64Mode::kSkipWhiteSpace);
// The store kit's lenient form: every character outside the alphabet and "=" is dropped first,
// the text ends at its first "=", and a last group of a single character is ignored. Never fails.
std::vector<uint8_t> Base64DecodeLenient(std::string_view text);
} // namespace Managed
