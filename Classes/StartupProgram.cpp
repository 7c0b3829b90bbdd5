/*
 * Runs the engine's base services once from start to finish and reports each step on the console.
 * The calls build on one another: main thread identity and command line, then the scripting
 * domain, the main thread's allocators and the static initialisers. A short-lived worker thread
 * then allocates and frees once, and reports back through a flag on the caller's stack. That flag
 * decides the exit status after the teardown.
 */
#include "Classes/StartupProgram.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlatformServices/Thread.h"

#include <string>

namespace
{
const char* const kEngineVersion = "5.0.2f1";

// userData must point to a bool that outlives the thread; it turns true only once the allocation
// and the free have both returned.
void* ProbeThreadMain(void* userData)
{
    // Exercises the worker's own temporary allocator before it is torn down.
    void* scratch = MallocWithLabel(256, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    FreeWithLabel(scratch, kMemTempAlloc);
    *static_cast<bool*>(userData) = true;
    return nullptr;
}
} // namespace

int RunStartupProgram(int argc, const char* const* argv)
{
    SetMainThreadID();
    ParseCommandLine(argc, argv);
    PrintConsole("-> Orvex %s start-up\n", kEngineVersion);
    PrintConsole("-> command line: %d argument(s), batch mode %s, interactive %s\n", GetCommandLineArgCount(),
                 IsBatchMode() ? "on" : "off", IsInteractiveMode() ? "yes" : "no");

    // No engine target owns internal calls yet; each will hand in its registration function here.
    SetInternalCallRegistrations(nullptr, 0);
    // The registrations are handed over first, so that the domain is created with the table
    // already set, empty as it is here.
    CreateScriptingRootDomain();
    PrintConsole("-> scripting runtime started, %zu internal call(s) registered\n", GetInternalCallCount());

    InitializeMainThreadAllocators();
    PrintConsole("-> allocators set up\n");

    RunStaticInitializers();
    PrintConsole("-> %d static initialiser pair(s) run\n", GetStaticInitializerCount());

    bool probeRan = false;
    Thread probe;
    probe.SetName("OrvexStartupProbe");
    if (!probe.Run(ProbeThreadMain, &probeRan))
    {
        ErrorString("The start-up probe thread could not be started");
        return 1;
    }
    // The join must come before probeRan is read: until then the worker may still write to it, and
    // it lives in this stack frame.
    probe.WaitForExit(false);
    PrintConsole("-> worker thread '%s' %s and joined\n", probe.GetName(), probeRan ? "ran" : "did not run");

    LogString(FormatString("Engine ground floor is up (engine version %s)", kEngineVersion).c_str());

    std::string overview;
    MemoryOverview(overview);
    // Passed as an argument to "%s", so a percent sign in the overview text is printed as it is.
    PrintConsole("%s", overview.c_str());

    AllocatorsFrameMaintenance(true);
    ScriptingDrainMainThreadReleases();
    CleanupScriptingRuntime();
    RunStaticCleanups();
    // Comes last, after the script releases, the runtime cleanup and the static cleanups, so that
    // those still run with the allocators in place.
    CleanupMainThreadAllocators();
    PrintConsole("-> shut down\n");
    return probeRan ? 0 : 1;
}
