#pragma once
// Engine number formatting is "C" whatever locale the process or the scripts chose: this switches
// the calling thread to the "C" locale for the lifetime of the object (uselocale is per thread, so
// other threads keep theirs).

#include <locale.h>

class ScopedCNumericLocale
{
public:
    ScopedCNumericLocale();
    ~ScopedCNumericLocale();

    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

private:
    locale_t m_Previous;
};
