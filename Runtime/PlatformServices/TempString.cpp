#include "Runtime/PlatformServices/TempString.h"

#include "Runtime/PlatformServices/Internal/CNumericLocale.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

template class std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAlloc, 16>>;

namespace
{
void CheckLength(size_t length)
{
    if (length > TempString::kMaxLength)
        throw std::length_error("TempString: text too long");
}
} // namespace

size_t TempString::InlineCapacity()
{
    static const size_t s_Inline = TempStringBase().capacity();
    return s_Inline;
}

void TempString::Init(const char* text, size_t length)
{
    CheckLength(length);
    assign(text, length);
}

TempString& TempString::append(const char* text, size_t length)
{
    CheckLength(size() + length);
    TempStringBase::append(text, length);
    return *this;
}

void TempString::grow_by(size_t count)
{
    size_t wanted = size() + count;
    CheckLength(wanted);
    if (wanted > capacity())
        TempStringBase::reserve(wanted); // the library doubles as it does for append
}

void TempString::reserve(size_t requested)
{
    CheckLength(requested);
    size_t target = requested < size() ? size() : requested;
    if (target == capacity())
        return;
    if (target > capacity())
    {
        TempStringBase::reserve(target);
        return;
    }
    // Shrinking: the standard reserve no longer shrinks, so rebuild at the wanted size.
    if (target <= InlineCapacity())
    {
        shrink_to_fit();
        return;
    }
    TempStringBase smaller;
    smaller.reserve(target);
    smaller.assign(data(), size());
    swap(smaller);
}

TempString TempStringConcat3(std::string_view first, std::string_view separator, std::string_view second)
{
    TempString result;
    bool both = !first.empty() && !second.empty();
    result.reserve(first.size() + second.size() + (both ? separator.size() : 0));
    result.append(first.data(), first.size());
    if (both)
        result.append(separator.data(), separator.size());
    result.append(second.data(), second.size());
    return result;
}

TempString FormatTempString(const char* format, ...)
{
    char buffer[kFormatStringBufferSize];
    va_list args;
    va_start(args, format);
    int written;
    {
        ScopedCNumericLocale cLocale;
        written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    }
    va_end(args);
    TempString result;
    if (written < 0)
        return result;
    size_t length = static_cast<size_t>(written);
    if (length >= sizeof(buffer))
        length = sizeof(buffer) - 1;
    result.Init(buffer, length);
    return result;
}

FreeOwnedPointer::~FreeOwnedPointer()
{
    if (m_Block)
        FreeWithLabel(m_Block, kMemTempAlloc);
}
