#include "Runtime/PlatformServices/Internal/CNumericLocale.h"

namespace
{
locale_t CLocale()
{
    // Made once and kept: uselocale needs the object alive for as long as any thread uses it.
    static const locale_t s_CLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_CLocale;
}
} // namespace

ScopedCNumericLocale::ScopedCNumericLocale() : m_Previous(static_cast<locale_t>(0))
{
    if (locale_t c = CLocale())
        m_Previous = uselocale(c);
}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    if (m_Previous != static_cast<locale_t>(0))
        uselocale(m_Previous);
}
