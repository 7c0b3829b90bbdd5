#pragma once
// Start, domain, assemblies and end of the managed runtime.
//
// The collector and the class library are made ready by the first call that needs them (on the
// main thread); RuntimeInitialize then creates the root domain. A platform layer: texts for the
// log go through a hook that the layer above installs.

namespace Managed
{
struct ImageRecord;

struct DomainRecord
{
    const char* m_FriendlyName;
    const char* m_RuntimeVersion;
};

// Makes the collector, the class library and the finalizer thread ready (idempotent; the first
// call must come from the main thread, which becomes the runtime's main thread).
void RuntimeEnsureReady();
// Initialises the runtime: root domain with that display name and runtime version text.
// Returns false when it was initialised already.
bool RuntimeInitialize(const char* domainName, const char* runtimeVersion);
bool RuntimeIsInitialized();
// The root domain (made with default names on first use).
DomainRecord* GetRootDomain();
// Keeps a copy of the command line for the managed code's queries.
void RuntimeSetCommandLine(int argc, const char* const* argv);
int RuntimeGetArgumentCount();
const char* RuntimeGetArgument(int index);
// Keeps a copy of the managed-data folder, replacing an earlier one; the machine configuration
// path is built under it.
void RuntimeSetDataFolder(const char* path);
const char* RuntimeGetDataFolder();
const char* RuntimeGetMachineConfigPath();
// The loaded assembly image of that name (with or without ".dll"/".exe"), null when none.
ImageRecord* OpenAssembly(DomainRecord* domain, const char* name);
// Ends the runtime: runs the pending main-thread releases and stops the finalizer thread.
void RuntimeShutdown();

// Texts the runtime wants logged (errors of finalizers and the like); null restores the fallback
// (standard error).
using RuntimeLogHook = void (*)(const char* message);
void SetRuntimeLogHook(RuntimeLogHook hook);
void RuntimeLog(const char* message);
} // namespace Managed
