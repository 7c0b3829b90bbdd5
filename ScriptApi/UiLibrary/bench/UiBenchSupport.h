#pragma once
// Shared by the UI library's benchmark files: the managed runtime starts once per process (a
// second start asserts) with the UI library's classes registered.

#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

inline void EnsureUiBenchStarted()
{
    static const bool started = []
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterUiLibraryClasses();
        return true;
    }();
    (void)started;
}
