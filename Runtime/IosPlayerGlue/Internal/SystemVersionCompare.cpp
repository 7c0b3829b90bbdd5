/*
 * Compares dotted versions number by number instead of as text, so "10.0" is newer than "9.3".
 */
#include "Runtime/IosPlayerGlue/Internal/SystemVersionCompare.h"

#include <cstdint>

namespace
{
// The number at `text` (saturating, so a long part cannot overflow), then past the next '.'.
uint64_t NextPart(const char*& text)
{
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + uint64_t(*text - '0');
    while (*text != '\0' && *text != '.')
        ++text;
    if (*text == '.')
        ++text;
    return value;
}
} // namespace

bool VersionIsAtLeast(const char* systemVersion, const char* version)
{
    const char* a = systemVersion != nullptr ? systemVersion : "";
    const char* b = version != nullptr ? version : "";
    // Runs until both texts are used up: "8" against "8.0.1" compares 8 with 8, 0 with 0, then 0
    // with 1, and answers false.
    while (*a != '\0' || *b != '\0')
    {
        const uint64_t left = NextPart(a);
        const uint64_t right = NextPart(b);
        if (left != right)
            return left > right;
    }
    return true;
}
