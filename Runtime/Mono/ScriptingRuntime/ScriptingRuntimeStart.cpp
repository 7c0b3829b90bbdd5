#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/CommandLine.h"
#include "Runtime/PlatformServices/Log.h"

#include <cassert>
#include <clocale>

namespace
{
constexpr const char* kRootDomainName = "Orvex Root Domain";
constexpr const char* kRuntimeVersion = "v2.0.50727";

bool g_Started = false;

void LogRuntimeMessage(const char* message)
{
    LogMessage(message, 0, "", 0, kLogError, 0);
}
} // namespace

void CreateScriptingRootDomain()
{
    assert(!g_Started && "the managed runtime starts once per process");
    g_Started = true;

    // The table exists before the runtime does.
    RegisterInternalCallList();

    std::setlocale(LC_ALL, "");
    // Texts the engine prints and parses (printf, strtod) keep the decimal point whatever the
    // environment says; scripts format numbers in the invariant culture anyway.
    std::setlocale(LC_NUMERIC, "C");

    Managed::SetRuntimeLogHook(&LogRuntimeMessage);
    Managed::RuntimeEnsureReady();
    Managed::RuntimeInitialize(kRootDomainName, kRuntimeVersion);
    Managed::RuntimeSetCommandLine(GetCommandLineArgCount(), GetCommandLineArgs());
}

bool SetScriptingDataFolder(const char* path)
{
    Managed::RuntimeSetDataFolder(path);
    return true;
}

void CleanupScriptingRuntime()
{
    SetLogMessageHook(nullptr);
    Managed::RuntimeShutdown();
    Managed::SetRuntimeLogHook(nullptr);
}
