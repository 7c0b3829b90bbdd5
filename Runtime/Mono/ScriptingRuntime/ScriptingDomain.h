#pragma once
// The runtime's domain and threads, and the liveness scan used by the unused-asset collection.
// Only attached threads may touch managed objects: the main thread is attached by the runtime's
// start; a worker that runs managed code attaches first and detaches before it ends.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

// The root domain (made on first use).
ScriptingDomainPtr ScriptingGetRootDomain();
// The calling thread's record, null when it is not attached.
ScriptingThreadPtr ScriptingThreadCurrent();
ScriptingThreadPtr ScriptingThreadAttach();
void ScriptingThreadDetach(ScriptingThreadPtr thread);

// The image of the assembly of that name loaded in the domain (with or without ".dll"/".exe"),
// null when the runtime has none.
ScriptingImagePtr ScriptingOpenAssemblyImage(ScriptingDomainPtr domain, const char* name);

// Runs the releases that finalizers posted for the main thread; the engine calls it at the start of
// each frame and at shutdown (main thread only). Returns how many ran.
int ScriptingDrainMainThreadReleases();
// A full collection now.
void ScriptingGarbageCollect();

// Liveness: Begin makes a state that reports the reached objects of the filter class (a subclass
// counts) to the callback in batches of up to `capacity`; FromStatics marks what the static fields
// of all classes reach, FromRoot what one object reaches (GC handles are not followed); End clears
// the marks and frees the state.
namespace Managed
{
struct LivenessState;
}
using ScriptingLivenessState = Managed::LivenessState;
using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, int count, void* user);
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int capacity,
                                               ScriptingLivenessCallback callback, void* user);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);
