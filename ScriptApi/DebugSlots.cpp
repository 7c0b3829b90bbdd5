/*
 * Defines the slot through which Debug::Internal_Log reaches the engine's log.
 */
#include "ScriptApi/Internal/DebugSlots.h"

namespace OrvexEngine
{
namespace DebugSlots
{
InternalCallSlot<void(int32_t, ScriptingStringPtr, ScriptingObjectPtr)> s_InternalLog{
    "OrvexEngine.Debug::Internal_Log(System.Int32,System.String,OrvexEngine.Object)"};
} // namespace DebugSlots
} // namespace OrvexEngine
