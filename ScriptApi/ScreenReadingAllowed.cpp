/*
 * Keeps one process-wide flag, initially true, read and written without a lock.
 */
#include "ScriptApi/ScreenReadingAllowed.h"

namespace
{
bool s_ScreenReadingAllowed = true;
}

bool ScreenReadingAllowed()
{
    return s_ScreenReadingAllowed;
}

void SetScreenReadingAllowed(bool allowed)
{
    s_ScreenReadingAllowed = allowed;
}
