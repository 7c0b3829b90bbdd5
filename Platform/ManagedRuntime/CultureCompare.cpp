#include "Platform/ManagedRuntime/ManagedString.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace Managed
{
namespace
{
// One collator of the root locale (the invariant culture) for the process; ICU's compare is
// thread-safe on a shared collator.
const icu::Collator* InvariantCollator()
{
    static const std::unique_ptr<icu::Collator> s_Collator = []
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::TERTIARY);
        made->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        return made;
    }();
    return s_Collator.get();
}
} // namespace

int StringCompareCulture(const StringObject* a, const StringObject* b)
{
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    const icu::Collator* collator = InvariantCollator();
    if (collator == nullptr)
    {
        // Without the collator's data the comparison falls back to code units.
        const int n = a->m_Length < b->m_Length ? a->m_Length : b->m_Length;
        for (int i = 0; i < n; ++i)
            if (a->Chars()[i] != b->Chars()[i])
                return a->Chars()[i] < b->Chars()[i] ? -1 : 1;
        return a->m_Length == b->m_Length ? 0 : (a->m_Length < b->m_Length ? -1 : 1);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compare(a->Chars(), a->m_Length, b->Chars(), b->m_Length, status);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}
} // namespace Managed
