/*
 * Each test or mapping turns surrogates away first, then asks the wide-character functions under
 * one shared locale object, and falls back to ASCII ranges when that object is null.
 */
#include "Platform/ManagedRuntime/CharClasses.h"

#include <locale.h>
#include <wctype.h>

namespace Managed
{
namespace
{
// Made once and never freed: the classes are read from any thread.
locale_t Classes()
{
    // Concurrent first callers wait for one initialisation and share its result; a null from a
    // failed newlocale is kept as well, not retried.
    static const locale_t s_Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return s_Locale;
}

bool IsSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Without the range check the cast would keep only the low 16 bits: 0x10400 would become 0x0400,
// an unrelated character.
char16_t Mapped(char16_t c, wint_t mapped)
{
    // A mapping outside the basic plane cannot stand in one code unit.
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}
} // namespace

bool CharIsLetter(char16_t c)
{
    if (IsSurrogate(c))
        return false;
    if (locale_t l = Classes())
        return iswalpha_l(c, l) != 0;
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool CharIsUpper(char16_t c)
{
    if (IsSurrogate(c))
        return false;
    if (locale_t l = Classes())
        return iswupper_l(c, l) != 0;
    return c >= u'A' && c <= u'Z';
}

bool CharIsLower(char16_t c)
{
    if (IsSurrogate(c))
        return false;
    if (locale_t l = Classes())
        return iswlower_l(c, l) != 0;
    return c >= u'a' && c <= u'z';
}

char16_t CharToUpper(char16_t c)
{
    if (IsSurrogate(c))
        return c;
    if (locale_t l = Classes())
        return Mapped(c, towupper_l(c, l));
    // Lower case lies 32 above upper case in ASCII: 'q' (113) becomes 'Q' (81), while '5' comes
    // back unchanged.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

char16_t CharToLower(char16_t c)
{
    if (IsSurrogate(c))
        return c;
    if (locale_t l = Classes())
        return Mapped(c, towlower_l(c, l));
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}
} // namespace Managed
