/*
 * Keeps the process-wide state of the runtime and orders its start and end. Readiness of the
 * collector and class library comes first, then the root domain gets its names, either from an
 * explicit initialisation or from defaults on first request. Shutdown stops managed work before it
 * finalizes what is left.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/ManagedThread.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace Managed
{
namespace
{
std::atomic<RuntimeLogHook> s_LogHook{nullptr};
// Its two pointers are set to the buffers of the strings below, so changing those strings means
// setting the pointers again.
DomainRecord s_Domain{"", ""};
std::string s_DomainName, s_Version;
bool s_Initialized = false;
std::vector<std::string> s_Arguments;
std::string s_DataFolder, s_MachineConfig;
} // namespace

namespace Internal
{
std::recursive_mutex& RecordsMutex()
{
    // Recursive, so a thread that already holds it can lock it again in a nested call.
    static std::recursive_mutex mutex;
    return mutex;
}
} // namespace Internal

void RuntimeEnsureReady()
{
    Internal::EnsureCollector();
    Corlib();
}

bool RuntimeInitialize(const char* domainName, const char* runtimeVersion)
{
    RuntimeEnsureReady();
    // A repeated call keeps the first names.
    if (s_Initialized)
        return false;
    s_DomainName = domainName ? domainName : "";
    s_Version = runtimeVersion ? runtimeVersion : "";
    s_Domain.m_FriendlyName = s_DomainName.c_str();
    s_Domain.m_RuntimeVersion = s_Version.c_str();
    s_Initialized = true;
    return true;
}

bool RuntimeIsInitialized()
{
    return s_Initialized;
}

DomainRecord* GetRootDomain()
{
    // After this, an explicit RuntimeInitialize returns false and its names are ignored.
    if (!s_Initialized)
        RuntimeInitialize("Root Domain", "v2.0.50727");
    return &s_Domain;
}

void RuntimeSetCommandLine(int argc, const char* const* argv)
{
    s_Arguments.clear();
    for (int i = 0; i < argc; ++i)
        s_Arguments.emplace_back(argv[i] ? argv[i] : "");
}

int RuntimeGetArgumentCount()
{
    return static_cast<int>(s_Arguments.size());
}

const char* RuntimeGetArgument(int index)
{
    // With two arguments, indices 0 and 1 give text, -1 and 2 give null. The pointer holds until
    // the command line is set again.
    return index >= 0 && index < RuntimeGetArgumentCount() ? s_Arguments[static_cast<size_t>(index)].c_str() : nullptr;
}

void RuntimeSetDataFolder(const char* path)
{
    s_DataFolder = path ? path : "";
    s_MachineConfig = s_DataFolder + "/mono/2.0/machine.config";
}

const char* RuntimeGetDataFolder()
{
    return s_DataFolder.c_str();
}

const char* RuntimeGetMachineConfigPath()
{
    return s_MachineConfig.c_str();
}

ImageRecord* OpenAssembly(DomainRecord*, const char* name)
{
    return ImageFind(name);
}

void RuntimeShutdown()
{
    DrainMainThreadReleases();
    Internal::WaitForAsyncCalls();
    Internal::StopFinalizerThread();
    // Nothing managed runs after this: what managed objects still own natively goes now.
    Internal::FinalizeAllRemaining();
    // Finalizers may have posted further releases, so the queue is emptied once more.
    DrainMainThreadReleases();
    s_Initialized = false;
}

void SetRuntimeLogHook(RuntimeLogHook hook)
{
    s_LogHook.store(hook);
}

void RuntimeLog(const char* message)
{
    // Loaded once, so the hook tested is the hook called even if another thread replaces it
    // meanwhile.
    if (RuntimeLogHook hook = s_LogHook.load())
        hook(message);
    else
        std::fprintf(stderr, "%s\n", message);
}
} // namespace Managed
