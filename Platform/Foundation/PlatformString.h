#pragma once
// The platform's string: immutable text that is always valid UTF-8, or nil. Made from bytes that
// are not UTF-8 it is nil, as the platform answers.

#include <cstddef>
#include <string>

namespace Foundation
{
class PlatformString
{
public:
    // The empty string.
    PlatformString() = default;
    // Nil when the bytes are not valid UTF-8 (or text is null).
    static PlatformString WithUTF8String(const char* text);
    static PlatformString WithUTF8Bytes(const char* bytes, size_t length);
    static PlatformString Nil();

    bool IsNil() const { return m_Nil; }
    bool IsEmpty() const { return m_Text.empty(); }
    // The UTF-8 form, NUL-terminated; null for nil.
    const char* UTF8String() const { return m_Nil ? nullptr : m_Text.c_str(); }
    size_t LengthInBytes() const { return m_Text.size(); }
    bool operator==(const PlatformString& other) const { return m_Nil == other.m_Nil && m_Text == other.m_Text; }

private:
    std::string m_Text;
    bool m_Nil = false;
};

bool IsValidUTF8(const char* bytes, size_t length);
// The platform's numeric comparison: runs of digits compare by value ("10.0" after "8.2"), other
// characters by byte. Answers -1, 0 or 1.
int CompareNumeric(const char* a, const char* b);
} // namespace Foundation
