/*
 * Holds the one table of function pointers through which the scripting services reach the script
 * manager. The table starts out as the fallbacks, and SetScriptingManagerHooks lays the given
 * members over them. No entry is ever null, so the functions at the end call through the table
 * without testing it.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"

#include <string>

namespace
{
ScriptingClassPtr FallbackFindClass(const char* assembly, const char* nameSpace, const char* name)
{
    Managed::ImageRecord* image = Managed::ImageFind(assembly);
    return image ? Managed::ClassFromName(image, nameSpace, name) : nullptr;
}

ScriptingClassPtr FallbackClassForClassID(int)
{
    return nullptr;
}

// Zero ends the walk in ScriptingObjectNewForClassID after its first step.
int FallbackParentClassID(int)
{
    return 0;
}

ScriptingImagePtr FallbackEngineImage()
{
    return Managed::ImageFind("OrvexEngine.dll");
}

// Reads the exception's class unchecked; LogScriptingExceptionThroughHook drops null before it
// gets here. The logged text looks like "ArgumentException: bad index".
void FallbackLogException(ScriptingExceptionPtr exception, int instanceID)
{
    std::string message;
    ScriptingExceptionGetMessage(message, exception);
    std::string text = std::string(exception->m_Class->m_Name) + ": " + message;
    LogMessage(text.c_str(), 0, "", 0, kLogScriptingException | kLogError, instanceID);
}

constexpr ScriptingManagerHooks kFallbacks = {&FallbackFindClass, &FallbackClassForClassID, &FallbackParentClassID,
                                              &FallbackEngineImage, &FallbackLogException};

// Set on the main thread by the script manager's load, before other threads use the services.
ScriptingManagerHooks g_Hooks = kFallbacks;
} // namespace

void SetScriptingManagerHooks(const ScriptingManagerHooks* hooks)
{
    // Starting again from the fallbacks keeps a hook of an earlier install from surviving where
    // the new table has a null member.
    g_Hooks = kFallbacks;
    if (!hooks)
        return;
    if (hooks->findClass)
        g_Hooks.findClass = hooks->findClass;
    if (hooks->classForClassID)
        g_Hooks.classForClassID = hooks->classForClassID;
    if (hooks->parentClassID)
        g_Hooks.parentClassID = hooks->parentClassID;
    if (hooks->engineImage)
        g_Hooks.engineImage = hooks->engineImage;
    if (hooks->logException)
        g_Hooks.logException = hooks->logException;
}

ScriptingClassPtr FindScriptingClass(const char* assembly, const char* nameSpace, const char* name)
{
    return g_Hooks.findClass(assembly, nameSpace, name);
}

ScriptingObjectPtr ScriptingObjectNewForClassID(int classID)
{
    // If 5 has parent 3, 3 has parent 0, and only 3 has a class, the lookup for 5 fails and the
    // object is made from the class of 3. The loop ends only if the parent hook eventually returns
    // 0.
    for (int id = classID; id != 0; id = g_Hooks.parentClassID(id))
    {
        if (ScriptingClassPtr klass = g_Hooks.classForClassID(id))
            return ScriptingObjectNew(klass);
    }
    return nullptr;
}

ScriptingImagePtr GetScriptingEngineImage()
{
    return g_Hooks.engineImage();
}

void LogScriptingExceptionThroughHook(ScriptingExceptionPtr exception, int instanceID)
{
    if (exception)
        g_Hooks.logException(exception, instanceID);
}
