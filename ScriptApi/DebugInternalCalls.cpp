// OrvexEngine.Debug: script messages into the central log.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"

#include <string>

namespace
{
// Where the generated bindings put the call; the log reports it as the message's origin.
const char* const kDebugBindingsFile = "artifacts/generated/common/runtime/OrvexEngineDebug.gen";
// Goes out with the file name on every message from Debug_Internal_Log, so it is the same
// whichever script logged.
constexpr int kDebugBindingsLine = 56;

// The three results share kLogFromScripts and differ in the second flag. Any level but 0 and 1 is
// an error: 2 gives 0x4100, and so would -1.
int LogFlagsForLevel(int32_t level)
{
    if (level == 0)
        return kLogFromScripts | kLogScriptingLog; // 0x4400
    if (level == 1)
        return kLogFromScripts | kLogWarning; // 0x4200
    return kLogFromScripts | kLogScriptingError; // 0x4100
}
} // namespace

void Debug_INTERNAL_CALL_DrawLine(Vector3f*, Vector3f*, void*, float, bool)
{
    // No debug lines on this player.
}

void Debug_Internal_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    // Held in a local because LogMessage gets a pointer into it.
    const std::string text = ScriptingStringToCpp(message);
    LogMessage(text.c_str(), 0, kDebugBindingsFile, kDebugBindingsLine, LogFlagsForLevel(level),
               ScriptingObjectInstanceID(context));
}

void Debug_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    // Exceptions take their own route, without a level or LogFlagsForLevel.
    LogScriptingException(exception, ScriptingObjectInstanceID(context), "");
}

bool Debug_get_isDebugBuild()
{
    // Without build settings the answer is false, not a failure.
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

void RegisterDebugInternalCalls()
{
    // These names carry no parameter list. They have to equal the part before the bracket in the
    // slots' signatures, so a rename must be made on both sides.
    AddInternalCall("OrvexEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_INTERNAL_CALL_DrawLine);
    AddInternalCall("OrvexEngine.Debug::Internal_Log", &Debug_Internal_Log);
    AddInternalCall("OrvexEngine.Debug::Internal_LogException", &Debug_Internal_LogException);
    AddInternalCall("OrvexEngine.Debug::get_isDebugBuild", &Debug_get_isDebugBuild);
}
