#pragma once
// The Debug class's internal-call slots, shared by every member that logs for a script (one slot
// per name): Debug's own members and, before them, the Transform's parent warning.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"

#include <cstdint>

namespace OrvexEngine
{
namespace DebugSlots
{
// "Internal_Log": level 0 log, 1 warning, 2 error; the context object may be null.
extern InternalCallSlot<void(int32_t, ScriptingStringPtr, ScriptingObjectPtr)> s_InternalLog;
} // namespace DebugSlots
} // namespace OrvexEngine
