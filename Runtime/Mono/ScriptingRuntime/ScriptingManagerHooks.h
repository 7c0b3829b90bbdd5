#pragma once
// What the scripting runtime services ask of the script manager, which lives higher up and fills
// this hook when it loads. Until then (and after it is removed) plain fallbacks answer: classes
// are looked up in the runtime's images by assembly name, no engine class has a scripting class,
// the engine assembly is the runtime's "OrvexEngine.dll" image if it has one, and a script
// exception is logged as its class name and message.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

struct ScriptingManagerHooks
{
    // The class of that namespace and name searched through the script manager's images.
    ScriptingClassPtr (*findClass)(const char* assembly, const char* nameSpace, const char* name);
    // The scripting class registered for exactly this engine class ID, or null.
    ScriptingClassPtr (*classForClassID)(int classID);
    // The engine class ID of the parent of `classID`, 0 for the root.
    int (*parentClassID)(int classID);
    // The script manager's first image (the engine assembly), or null.
    ScriptingImagePtr (*engineImage)();
    // Logs a script exception against the engine object of that instance ID (0 for none).
    void (*logException)(ScriptingExceptionPtr exception, int instanceID);
};

// Installs the hooks (copied); a null member or a null argument falls back.
void SetScriptingManagerHooks(const ScriptingManagerHooks* hooks);

// The calls that go through the hooks.
ScriptingClassPtr FindScriptingClass(const char* assembly, const char* nameSpace, const char* name);
// A new uninitialised object of the scripting class registered for `classID` or, failing that, for
// its nearest ancestor (class 0 is never tried); null when none has one.
ScriptingObjectPtr ScriptingObjectNewForClassID(int classID);
ScriptingImagePtr GetScriptingEngineImage();
void LogScriptingExceptionThroughHook(ScriptingExceptionPtr exception, int instanceID);
