#pragma once
// Shared by the UI library's benchmark files: the runtime the bridge's benchmarks start once per
// program, with the UI library's classes registered.

#include "Runtime/Mono/bench/BenchRuntime.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

inline void EnsureUiBenchStarted()
{
    EnsureBenchRuntime();
    RegisterUiLibraryClasses();
}
