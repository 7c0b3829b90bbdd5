#pragma once
// Shared by every benchmark file of the scripting API: the managed runtime starts once per process
// (a second start asserts) with the engine's classes and the scripting API's classes registered.
// Call EnsureCoreCallsBenchStarted() first in each benchmark; never start the runtime yourself.

#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/ScriptApiClasses.h"

inline void EnsureCoreCallsBenchStarted()
{
    // An inline function's static: one start across every file of the program.
    static const bool started = []
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        EnsureBridgeEngineClasses();
        InitializeComponentRules();
        RegisterScriptApiClasses();
        return true;
    }();
    (void)started;
}
