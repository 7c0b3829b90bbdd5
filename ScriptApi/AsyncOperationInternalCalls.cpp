// OrvexEngine.AsyncOperation: a script's view of an engine operation that runs over several frames.

#include "ScriptApi/AsyncOperationInternalCalls.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"
#include "ScriptApi/CoroutineClasses.h"

namespace
{
// The managed object, when it is one of the operation classes.
OrvexEngine::AsyncOperation* ManagedOperation(ScriptingObjectPtr self)
{
    if (self == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(self),
                                                       Managed::ClassOf<OrvexEngine::AsyncOperation>()))
        return nullptr;
    return static_cast<OrvexEngine::AsyncOperation*>(self);
}

::AsyncOperation& OperationOrThrow(ScriptingObjectPtr self)
{
    OrvexEngine::AsyncOperation* managed = ManagedOperation(self);
    if (managed == nullptr || managed->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<::AsyncOperation*>(managed->m_Ptr);
}
} // namespace

void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    ::AsyncOperation& operation = OperationOrThrow(self);
    // Emptied first: the finalizer gives back whatever the field still names, so it must not
    // give this reference back a second time.
    ManagedOperation(self)->m_Ptr = nullptr;
    operation.Release();
}

bool AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    return OperationOrThrow(self).IsDone();
}

float AsyncOperation_get_progress(ScriptingObjectPtr self)
{
    return OperationOrThrow(self).GetProgress();
}

void RegisterAsyncOperationInternalCalls()
{
    AddInternalCall("OrvexEngine.AsyncOperation::InternalDestroy", &AsyncOperation_InternalDestroy);
    AddInternalCall("OrvexEngine.AsyncOperation::get_isDone", &AsyncOperation_get_isDone);
    AddInternalCall("OrvexEngine.AsyncOperation::get_progress", &AsyncOperation_get_progress);
}
