/*
 * Creates managed strings from UTF-8 or UTF-16 and converts them back. UTF-8 input is first
 * decoded into a temporary vector of code units, since the object's size must be known before it
 * is allocated; all creation paths end in StringNewUTF16. In the other direction, the length count
 * and the writer walk the units with the same pairing rule.
 */
#include "Platform/ManagedRuntime/ManagedString.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace Managed
{
namespace
{
StringObject* Allocate(int length)
{
    const CorlibClasses& c = Corlib();
    // Characters hold no references: atomic memory, cleared by hand (plus a terminating unit).
    size_t size = kStringCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    // With 8-byte pointers the characters start at offset 20, so a length of 3 takes 20 + 4 * 2 =
    // 28 bytes.
    void* memory = GC_MALLOC_ATOMIC(size);
    assert(memory);
    // Atomic memory arrives uncleared; this zeroes the rest of the header and the terminator.
    std::memset(memory, 0, size);
    StringObject* s = static_cast<StringObject*>(memory);
    s->m_Class = c.m_String;
    s->m_Length = length;
    return s;
}

// Decodes UTF-8 into `out`; malformed input becomes U+FFFD.
void DecodeUTF8(const unsigned char* p, const unsigned char* end, std::vector<char16_t>& out)
{
    while (p < end)
    {
        unsigned c = *p++;
        uint32_t cp;
        int extra;
        if (c < 0x80) { out.push_back(static_cast<char16_t>(c)); continue; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); continue; }
        bool ok = true;
        for (int i = 0; i < extra; ++i)
        {
            // The byte that breaks a sequence is not consumed but decoded afresh: E2 41 gives
            // U+FFFD, then "A".
            if (p >= end || (*p & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        // Smallest code point allowed per count of continuation bytes, which rejects overlong
        // forms: C0 80 decodes to 0, below 0x80, and becomes U+FFFD.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF)
        {
            out.push_back(0xFFFD);
            continue;
        }
        if (cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(cp)); // encoded surrogates pass through leniently
    }
}
} // namespace

StringObject* StringNewUTF16(const char16_t* chars, int length)
{
    if (length < 0)
        length = 0;
    StringObject* s = Allocate(length);
    // An empty string never reads `chars`, which may then be null, as the data of an empty vector
    // can be.
    if (length)
        std::memcpy(s->Chars(), chars, static_cast<size_t>(length) * sizeof(char16_t));
    return s;
}

StringObject* StringNewLength(const char* utf8, int byteLength)
{
    std::vector<char16_t> units;
    if (utf8 && byteLength > 0)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
        DecodeUTF8(p, p + byteLength, units);
    }
    return StringNewUTF16(units.data(), static_cast<int>(units.size()));
}

StringObject* StringNew(const char* utf8)
{
    // Text ends at the first zero byte here; StringNewLength keeps zero bytes inside its range as
    // characters.
    return StringNewLength(utf8, utf8 ? static_cast<int>(std::strlen(utf8)) : 0);
}

size_t UTF16ToUTF8Length(const char16_t* chars, int length)
{
    size_t bytes = 0;
    for (int i = 0; i < length; ++i)
    {
        const uint32_t unit = chars[i];
        // The next unit is read only if it lies within `length`, so a high surrogate at the end
        // counts as 3 bytes. This test must stay the same as in UTF16ToUTF8, or the count would no
        // longer match what is written.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
        {
            bytes += 4;
            ++i;
        }
        else
            bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return bytes;
}

size_t UTF16ToUTF8(const char16_t* chars, int length, char* out)
{
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < length; ++i)
    {
        uint32_t cp = chars[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98
            // 80.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80)
            *o++ = static_cast<unsigned char>(cp);
        else if (cp < 0x800)
        {
            *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else
        {
            *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    return static_cast<size_t>(o - reinterpret_cast<unsigned char*>(out));
}

std::string StringToUTF8(const StringObject* s)
{
    if (!s || s->m_Length <= 0)
        return std::string();
    // Room for the worst case the writer asks for, then cut to the bytes written.
    std::string out(static_cast<size_t>(s->m_Length) * 4, '\0');
    out.resize(UTF16ToUTF8(s->Chars(), s->m_Length, out.data()));
    return out;
}

bool StringEquals(const StringObject* a, const StringObject* b)
{
    // Also makes two nulls equal; a null and an empty string differ.
    if (a == b)
        return true;
    if (!a || !b || a->m_Length != b->m_Length)
        return false;
    // Compares raw code units, so a composed and a decomposed accent are unequal here, unlike in
    // StringCompareCulture.
    return std::memcmp(a->Chars(), b->Chars(), static_cast<size_t>(a->m_Length) * sizeof(char16_t)) == 0;
}
} // namespace Managed
