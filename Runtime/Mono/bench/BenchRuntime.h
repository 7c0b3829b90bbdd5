#pragma once
// The scripting runtime the bridge's benchmarks run on, started once per program.

#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

inline void EnsureBenchRuntime()
{
    static const bool started = []
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        return true;
    }();
    (void)started;
}
