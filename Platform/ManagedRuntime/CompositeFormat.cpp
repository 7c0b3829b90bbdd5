/*
 * Expands "{index[,alignment][:format]}" items into text in one left-to-right pass over UTF-16
 * units. Both StringFormat overloads reduce their input to a character pointer, a length and an
 * argument array, hand these to FormatComposite, and wrap its result in a new managed string.
 * FormatComposite parses one item completely, then asks ArgumentText for the argument's text and
 * pads it. Parse errors leave through RaiseFormat, so the statements after a check can rely on the
 * condition it tested.
 */
#include "Platform/ManagedRuntime/CompositeFormat.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include <cstring>
#include <vector>

namespace Managed
{
namespace
{
constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
// Past these the item is malformed, as the class library's limits say.
constexpr int kMaxIndex = 1000000;
// Both limits are tested after each digit, so the int accumulators cannot overflow: a value of at
// most 999999 grows to at most 9999999 before the next test.
constexpr int kMaxAlignment = 1000000;

[[noreturn]] void RaiseFormat(const char* message)
{
    Raise(ExceptionNew(Corlib().m_FormatException, message));
}

// Converts by way of a temporary managed string and copies its characters out at once, so the
// result does not depend on that object staying alive.
std::u16string ToUTF16(const std::string& text)
{
    StringObject* s = StringNewLength(text.data(), static_cast<int>(text.size()));
    return std::u16string(s->Chars(), static_cast<size_t>(s->m_Length));
}

// A boxed number with the item's format text; anything else prints its ToString.
std::u16string ArgumentText(ObjectHeader* arg, const std::string& format)
{
    // A null argument gives empty text, which the caller still pads to the item's alignment.
    if (arg == nullptr)
        return {};
    const CorlibClasses& c = Corlib();
    const ClassRecord* k = arg->m_Class;
    // An empty format counts as none, so "{0:}" prints the same as "{0}".
    const char* f = format.empty() ? nullptr : format.c_str();
    // The class is matched by record pointer, and the unboxed C++ type must agree with it.
    // Narrower integers widen to int32_t without loss, while UInt32 goes through int64_t because a
    // value such as 4000000000 would not fit an int32_t. A class not compared here falls through
    // to ToString and its format text is ignored.
    if (f != nullptr)
    {
        if (k == c.m_Single)
            return ToUTF16(FormatSingle(UnboxAs<float>(arg), f));
        if (k == c.m_Double)
            return ToUTF16(FormatDouble(UnboxAs<double>(arg), f));
        if (k == c.m_Int32)
            return ToUTF16(FormatInt32(UnboxAs<int32_t>(arg), f));
        if (k == c.m_Int64)
            return ToUTF16(FormatInt64(UnboxAs<int64_t>(arg), f));
        if (k == c.m_Int16)
            return ToUTF16(FormatInt32(UnboxAs<int16_t>(arg), f));
        if (k == c.m_SByte)
            return ToUTF16(FormatInt32(UnboxAs<int8_t>(arg), f));
        if (k == c.m_Byte)
            return ToUTF16(FormatInt32(UnboxAs<uint8_t>(arg), f));
        if (k == c.m_UInt16)
            return ToUTF16(FormatInt32(UnboxAs<uint16_t>(arg), f));
        if (k == c.m_UInt32)
            return ToUTF16(FormatInt64(UnboxAs<uint32_t>(arg), f));
    }
    StringObject* s = ObjectToString(arg);
    if (s == nullptr)
        return {};
    return std::u16string(s->Chars(), static_cast<size_t>(s->m_Length));
}

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}
} // namespace

// Copies literal units to the output and replaces items as it meets them. `pos` points at the next
// unread unit throughout. For example "{{{0}}}" with a boxed 42 gives "{42}": the first pair
// becomes a brace, "{0}" is the item, and the last pair becomes a brace.
std::u16string FormatComposite(const char16_t* format, int length, ObjectHeader* const* args, int count)
{
    std::u16string out;
    int pos = 0;
    // Past the end this yields NUL, which matches none of the characters tested below. A cut-off
    // item such as "{0" therefore fails the closing brace test and raises, with no read beyond
    // `length`.
    auto peek = [&]() -> char16_t { return pos < length ? format[pos] : u'\0'; };
    while (pos < length)
    {
        const char16_t ch = format[pos++];
        // Outside an item a closing brace is legal only as half of a pair.
        if (ch == u'}')
        {
            if (peek() != u'}')
                RaiseFormat(kBadFormat);
            ++pos;
            out += u'}';
            continue;
        }
        if (ch != u'{')
        {
            out += ch;
            continue;
        }
        if (peek() == u'{')
        {
            ++pos;
            out += u'{';
            continue;
        }
        // {index[,alignment][:format]}
        if (!IsDigit(peek()))
            RaiseFormat(kBadFormat);
        // Leading zeros are harmless: "{007}" is index 7. "{1000000}" is rejected here as
        // malformed, whatever the number of arguments.
        int index = 0;
        while (IsDigit(peek()))
        {
            index = index * 10 + (format[pos++] - u'0');
            if (index >= kMaxIndex)
                RaiseFormat(kBadFormat);
        }
        while (peek() == u' ')
            ++pos;
        // Zero means no padding. The sign is kept apart in `leftAlign`, so `alignment` stays
        // non-negative and can be cast to size_t later.
        int alignment = 0;
        bool leftAlign = false;
        if (peek() == u',')
        {
            ++pos;
            while (peek() == u' ')
                ++pos;
            if (peek() == u'-')
            {
                leftAlign = true;
                ++pos;
            }
            if (!IsDigit(peek()))
                RaiseFormat(kBadFormat);
            while (IsDigit(peek()))
            {
                alignment = alignment * 10 + (format[pos++] - u'0');
                if (alignment >= kMaxAlignment)
                    RaiseFormat(kBadFormat);
            }
            while (peek() == u' ')
                ++pos;
        }
        std::string itemFormat;
        if (peek() == u':')
        {
            ++pos;
            std::u16string text;
            for (;;)
            {
                if (pos >= length)
                    RaiseFormat(kBadFormat);
                const char16_t f = format[pos];
                if (f == u'}')
                {
                    // Pairs are taken from the left, before the item's end is considered. In
                    // "{0:D}}}" the first two braces add "}" to the format and the third closes
                    // the item, so the format text is "D}".
                    if (pos + 1 < length && format[pos + 1] == u'}')
                    {
                        text += u'}';
                        pos += 2;
                        continue;
                    }
                    break;
                }
                if (f == u'{')
                {
                    if (pos + 1 < length && format[pos + 1] == u'{')
                    {
                        text += u'{';
                        pos += 2;
                        continue;
                    }
                    RaiseFormat(kBadFormat);
                }
                text += f;
                ++pos;
            }
            // A UTF-16 unit needs at most three bytes in UTF-8, so four per unit leaves room to
            // spare; the extra one keeps the buffer non-empty when the text is.
            std::vector<char> utf8(text.size() * 4 + 1);
            const size_t bytes = UTF16ToUTF8(text.data(), static_cast<int>(text.size()), utf8.data());
            itemFormat.assign(utf8.data(), bytes);
        }
        if (peek() != u'}')
            RaiseFormat(kBadFormat);
        ++pos;
        // Tested once the whole item has parsed, so a malformed item reports the bad format even
        // if its index is also out of range.
        if (index >= count)
            RaiseFormat(kBadIndex);
        const std::u16string text = ArgumentText(args[index], itemFormat);
        // The comparison comes first because the subtraction is unsigned. Width counts UTF-16
        // units: "{0,5}" with "42" gets three spaces in front, "{0,-5}" three behind, and a text
        // longer than the alignment is kept whole.
        const size_t pad = static_cast<size_t>(alignment) > text.size() ? alignment - text.size() : 0;
        if (!leftAlign)
            out.append(pad, u' ');
        out += text;
        if (leftAlign)
            out.append(pad, u' ');
    }
    return out;
}

StringObject* StringFormat(const StringObject* format, Array<ObjectHeader*>* args)
{
    if (format == nullptr)
        Raise(ExceptionNew(Corlib().m_ArgumentNullException, "Argument cannot be null.\nParameter name: format"));
    // With null `args` the count is zero, so the index test raises before the null element pointer
    // could be read; a format without items still works.
    const int count = args != nullptr ? args->m_Length : 0;
    const std::u16string text =
        FormatComposite(format->Chars(), format->m_Length, args != nullptr ? args->Elements() : nullptr, count);
    return StringNewUTF16(text.data(), static_cast<int>(text.size()));
}

StringObject* StringFormat(const char* format, std::initializer_list<ObjectHeader*> args)
{
    // Turning the UTF-8 format into a managed string first lets both overloads share the same
    // UTF-16 parser.
    StringObject* f = StringNew(format);
    // The arguments stay reachable from this frame's list while the texts allocate.
    const std::u16string text =
        FormatComposite(f->Chars(), f->m_Length, args.begin(), static_cast<int>(args.size()));
    return StringNewUTF16(text.data(), static_cast<int>(text.size()));
}
} // namespace Managed
