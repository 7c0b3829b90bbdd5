#include "ScriptApi/ScreenReadingAllowed.h"

bool ScreenReadingAllowed = true;
