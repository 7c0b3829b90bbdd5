/*
 * Backs the scripts' copy buffer with one string that is made on the first use of GUICopyBuffer;
 * the getter builds a script string from it and the setter replaces the whole text, with null
 * emptying it.
 */
#include "Runtime/IMGUI/GUIScriptCalls.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

namespace
{
ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    // Passes the byte count instead of relying on a terminating zero.
    return ScriptingStringNewLength(GUICopyBuffer().data(), static_cast<int>(GUICopyBuffer().size()));
}

void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr value)
{
    GUICopyBuffer() = value != nullptr ? ScriptingStringToCpp(value) : std::string();
}
} // namespace

std::string& GUICopyBuffer()
{
    static std::string buffer;
    return buffer;
}

void RegisterGUIScriptInternalCalls()
{
    AddInternalCall("OrvexEngine.GUIUtility::get_systemCopyBuffer", &GUIUtility_get_systemCopyBuffer);
    AddInternalCall("OrvexEngine.GUIUtility::set_systemCopyBuffer", &GUIUtility_set_systemCopyBuffer);
}
