/*
 * Holds the text logic that does not depend on how a text is drawn: number formatting, comparison,
 * the has-changed latch and the step from wrapper to engine object. The latch goes from Mark to
 * Latch in the graphic pass, then Read compares its frame with the current one.
 */
#include "Platform/TextComponents/Internal/TextModel.h"

#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/TimeSource.h"

#include <cstring>
#include <string>

namespace TMPro
{
Managed::StringObject* FormatWithNumber(const Managed::StringObject* format, double number)
{
    if (format == nullptr)
        return Managed::StringNew("");
    // "G" keeps 15 significant digits: every 32-bit int shows exactly, whole numbers without a point.
    const std::string digits = Managed::FormatDouble(number, "G");
    const char16_t* chars = format->Chars();
    const int32_t length = format->m_Length;
    std::u16string out;
    out.reserve(static_cast<size_t>(length) + digits.size());
    // Inserted digits are not scanned again, and an unfinished "{0" is copied as it is. "{0}/{0}"
    // with 5 gives "5/5".
    for (int32_t i = 0; i < length; ++i)
    {
        if (i + 2 < length && chars[i] == u'{' && chars[i + 1] == u'0' && chars[i + 2] == u'}')
        {
            for (char c : digits)
                out.push_back(static_cast<char16_t>(c));
            i += 2;
            continue;
        }
        out.push_back(chars[i]);
    }
    return Managed::StringNewUTF16(out.data(), static_cast<int>(out.size()));
}

bool SameText(const Managed::StringObject* left, const Managed::StringObject* right)
{
    const int32_t leftLength = left != nullptr ? left->m_Length : 0;
    const int32_t rightLength = right != nullptr ? right->m_Length : 0;
    if (leftLength != rightLength)
        return false;
    // Length 0 is settled first, as either pointer may then be null.
    return leftLength == 0 || std::memcmp(left->Chars(), right->Chars(),
                                          static_cast<size_t>(leftLength) * sizeof(char16_t)) == 0;
}

// Without a pending mark the earlier latched frame stays.
void ChangeLatch::Latch()
{
    if (!m_Pending)
        return;
    m_Pending = false;
    m_LatchedFrame = GetTimeSource().GetFrameCount();
}

bool ChangeLatch::Read() const
{
    // Latched in frame 10, it reads true in frame 11 only. Without the first test, -1 would read
    // true in frame 0.
    return m_LatchedFrame >= 0 && GetTimeSource().GetFrameCount() == m_LatchedFrame + 1;
}

void ChangeLatch::Clear()
{
    m_Pending = false;
    m_LatchedFrame = -1;
}

::Object* NativeOf(const Managed::WrapperObject* wrapper)
{
    return wrapper != nullptr ? static_cast<::Object*>(wrapper->m_CachedPtr) : nullptr;
}
} // namespace TMPro
