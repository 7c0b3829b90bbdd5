/*
 * Passes the engine's domain, thread, collection and liveness calls straight to the managed
 * runtime, one call each, and keeps no state or checks of its own, so argument rules and failure
 * results are those of the runtime.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Liveness.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedThread.h"

ScriptingDomainPtr ScriptingGetRootDomain()
{
    return Managed::GetRootDomain();
}

ScriptingThreadPtr ScriptingThreadCurrent()
{
    return Managed::ThreadCurrent();
}

ScriptingThreadPtr ScriptingThreadAttach()
{
    return Managed::ThreadAttach();
}

void ScriptingThreadDetach(ScriptingThreadPtr thread)
{
    Managed::ThreadDetach(thread);
}

ScriptingImagePtr ScriptingOpenAssemblyImage(ScriptingDomainPtr domain, const char* name)
{
    return Managed::OpenAssembly(domain, name);
}

int ScriptingDrainMainThreadReleases()
{
    return Managed::DrainMainThreadReleases();
}

void ScriptingGarbageCollect()
{
    Managed::GarbageCollect();
}

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int capacity,
                                               ScriptingLivenessCallback callback, void* user)
{
    return Managed::LivenessBegin(filter, capacity, callback, user);
}

// Works on a state from ScriptingLivenessBegin and belongs before ScriptingLivenessEnd, which
// frees that state. What it reaches is reported through the callback and user pointer given to
// Begin, so both must still be valid here.
void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    Managed::LivenessFromStatics(state);
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    Managed::LivenessFromRoot(root, state);
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    Managed::LivenessEnd(state);
}
