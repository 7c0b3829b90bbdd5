#include "Platform/Foundation/PlatformString.h"

#include <cstring>

namespace Foundation
{
PlatformString PlatformString::WithUTF8String(const char* text)
{
    if (text == nullptr)
        return Nil();
    return WithUTF8Bytes(text, strlen(text));
}

PlatformString PlatformString::WithUTF8Bytes(const char* bytes, size_t length)
{
    if (bytes == nullptr || !IsValidUTF8(bytes, length))
        return Nil();
    PlatformString result;
    result.m_Text.assign(bytes, length);
    return result;
}

PlatformString PlatformString::Nil()
{
    PlatformString result;
    result.m_Nil = true;
    return result;
}

bool IsValidUTF8(const char* bytes, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra;
        unsigned int code;
        if (c >= 0xC2 && c <= 0xDF)
        {
            extra = 1;
            code = c & 0x1F;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
            code = c & 0x0F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
            code = c & 0x07;
        }
        else
            return false; // continuation byte first, overlong 0xC0/0xC1, or beyond U+10FFFF
        if (length - i <= size_t(extra))
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last plane are not UTF-8.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

int CompareNumeric(const char* a, const char* b)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (*a != '\0' && *b != '\0')
    {
        if (isDigit(*a) && isDigit(*b))
        {
            // Compare the two digit runs by value: skip leading zeros, then longer is larger.
            while (*a == '0')
                ++a;
            while (*b == '0')
                ++b;
            const char* endA = a;
            const char* endB = b;
            while (isDigit(*endA))
                ++endA;
            while (isDigit(*endB))
                ++endB;
            const ptrdiff_t lengthA = endA - a;
            const ptrdiff_t lengthB = endB - b;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            const int order = strncmp(a, b, size_t(lengthA));
            if (order != 0)
                return order < 0 ? -1 : 1;
            a = endA;
            b = endB;
            continue;
        }
        if (*a != *b)
            return (unsigned char)*a < (unsigned char)*b ? -1 : 1;
        ++a;
        ++b;
    }
    if (*a == *b)
        return 0;
    return *a == '\0' ? -1 : 1;
}
} // namespace Foundation
