#pragma once
// Path helpers. Engine paths always use "/" as the separator.

#include <cstddef>
#include <string>
#include <string_view>

// a and b with exactly one "/" between them (one is added when neither side has it, one dropped when
// both do); the other one when either is empty.
std::string PathAppend(std::string_view a, std::string_view b);
// path + "." + extension; the path alone when the extension is empty.
std::string AppendPathNameExtension(std::string_view path, std::string_view extension);
// The text after the last "." of the last component; empty when it has none.
std::string GetPathNameExtension(std::string_view path);
// The path cut before the last "." of its last component; unchanged when it has none.
std::string DeletePathNameExtension(std::string_view path);
// The text after the last "/"; the whole path when there is none.
std::string GetLastPathNameComponent(std::string_view path);
// The text before the last "/"; empty when there is none.
std::string DeleteLastPathNameComponent(std::string_view path);
// Drops the first character when the path begins with exactly one "/" and is longer than that.
std::string StripLeadingSlash(std::string_view path);
// Every "\" becomes "/", in place.
void ConvertBackslashes(std::string& path);
// Skips the prefix (exact: only at the start; otherwise up to the end of its first occurrence) and
// the "/" characters after it. Answers a pointer into path; the whole path when the prefix is absent.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool exact);
