#include "ScriptApi/CoroutineClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using Managed::ClassBuilder;
using Managed::ClassOf;

template <typename T>
T* NewInstance()
{
    return static_cast<T*>(Managed::ObjectNewConstructed(ClassOf<T>()));
}

void ReleaseOperation(void* operation)
{
    static_cast<::AsyncOperation*>(operation)->Release();
}

InternalCallSlot<void(ScriptingObjectPtr)> s_ReleaseCoroutine{"OrvexEngine.Coroutine::ReleaseCoroutine()"};
InternalCallSlot<bool(ScriptingObjectPtr)> s_AsyncOperationIsDone{"OrvexEngine.AsyncOperation::get_isDone()"};
InternalCallSlot<float(ScriptingObjectPtr)> s_AsyncOperationProgress{"OrvexEngine.AsyncOperation::get_progress()"};

// Runs on the collector's thread: the record is the main thread's, so the release is queued there.
// A Coroutine that a script made itself has no record and releases nothing.
void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    void* record = static_cast<Coroutine*>(self)->m_Ptr;
    if (record != nullptr)
        ::Coroutine::PostReleaseFromManaged(static_cast<::Coroutine*>(record));
}
} // namespace

void YieldInstruction::RegisterManagedClass()
{
    ClassBuilder<YieldInstruction>(kEngineAssemblyFileName, kEngine, "YieldInstruction").Done();
}

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    WaitForSeconds* wait = NewInstance<WaitForSeconds>();
    wait->m_Seconds = seconds;
    return wait;
}

void WaitForSeconds::RegisterManagedClass()
{
    ClassBuilder<WaitForSeconds>(kEngineAssemblyFileName, kEngine, "WaitForSeconds", ClassOf<YieldInstruction>(),
                                 kSealed)
        .Field("m_Seconds", &WaitForSeconds::m_Seconds, Managed::kFieldPrivate)
        .Done();
}

WaitForFixedUpdate* WaitForFixedUpdate::New()
{
    return NewInstance<WaitForFixedUpdate>();
}

void WaitForFixedUpdate::RegisterManagedClass()
{
    ClassBuilder<WaitForFixedUpdate>(kEngineAssemblyFileName, kEngine, "WaitForFixedUpdate",
                                     ClassOf<YieldInstruction>(), kSealed)
        .Done();
}

WaitForEndOfFrame* WaitForEndOfFrame::New()
{
    return NewInstance<WaitForEndOfFrame>();
}

void WaitForEndOfFrame::RegisterManagedClass()
{
    ClassBuilder<WaitForEndOfFrame>(kEngineAssemblyFileName, kEngine, "WaitForEndOfFrame",
                                    ClassOf<YieldInstruction>(), kSealed)
        .Done();
}

Coroutine::~Coroutine()
{
    // Nobody on the collector's thread could take an exception of the release: it is logged.
    try
    {
        ReleaseCoroutine();
    }
    catch (const Managed::ManagedException& e)
    {
        LogScriptingException(e.Get(), 0, "");
    }
}

void Coroutine::ReleaseCoroutine()
{
    s_ReleaseCoroutine(this);
}

void Coroutine::RegisterManagedClass()
{
    ClassBuilder<Coroutine>(kEngineAssemblyFileName, kEngine, "Coroutine", ClassOf<YieldInstruction>(), kSealed)
        .Field("m_Ptr", &Coroutine::m_Ptr, Managed::kFieldPrivate)
        .Method<&Coroutine::ReleaseCoroutine>("ReleaseCoroutine", Managed::kMethodPrivate)
        .Done();
}

AsyncOperation* AsyncOperation::Wrap(::AsyncOperation* operation, Managed::ClassRecord* klass)
{
    if (operation == nullptr)
        return nullptr;
    if (klass == nullptr)
        klass = ClassOf<AsyncOperation>();
    AsyncOperation* object = static_cast<AsyncOperation*>(Managed::ObjectNew(klass));
    if (object == nullptr)
        return nullptr;
    operation->Retain();
    object->m_Ptr = operation;
    return object;
}

AsyncOperation::~AsyncOperation()
{
    // The last reference may delete a load operation, which belongs to the main thread.
    if (m_Ptr != nullptr)
        Managed::PostMainThreadRelease(&ReleaseOperation, m_Ptr);
}

bool AsyncOperation::get_isDone()
{
    return s_AsyncOperationIsDone(this);
}

float AsyncOperation::get_progress()
{
    return s_AsyncOperationProgress(this);
}

void AsyncOperation::RegisterManagedClass()
{
    ClassBuilder<AsyncOperation>(kEngineAssemblyFileName, kEngine, "AsyncOperation", ClassOf<YieldInstruction>())
        .Field("m_Ptr", &AsyncOperation::m_Ptr, Managed::kFieldPrivate)
        .Method<&AsyncOperation::get_isDone>("get_isDone")
        .Method<&AsyncOperation::get_progress>("get_progress")
        .Done();
}

void AssetBundleCreateRequest::RegisterManagedClass()
{
    ClassBuilder<AssetBundleCreateRequest>(kEngineAssemblyFileName, kEngine, "AssetBundleCreateRequest",
                                           ClassOf<AsyncOperation>(), kSealed)
        .Method<&AssetBundleCreateRequest::get_assetBundle>("get_assetBundle")
        .Method<&AssetBundleCreateRequest::DisableCompatibilityChecks>("DisableCompatibilityChecks")
        .Done();
}

void AssetBundleRequest::RegisterManagedClass()
{
    ClassBuilder<AssetBundleRequest>(kEngineAssemblyFileName, kEngine, "AssetBundleRequest",
                                     ClassOf<AsyncOperation>(), kSealed)
        .Field("m_AssetBundle", &AssetBundleRequest::m_AssetBundle, Managed::kFieldPrivate)
        .Field("m_Path", &AssetBundleRequest::m_Path, Managed::kFieldPrivate)
        .Field("m_Type", &AssetBundleRequest::m_Type, Managed::kFieldPrivate)
        .Method<&AssetBundleRequest::get_asset>("get_asset")
        .Method<&AssetBundleRequest::get_allAssets>("get_allAssets")
        .Done();
}

void ResourceRequest::RegisterManagedClass()
{
    ClassBuilder<ResourceRequest>(kEngineAssemblyFileName, kEngine, "ResourceRequest", ClassOf<AsyncOperation>(),
                                  kSealed)
        .Field("m_Path", &ResourceRequest::m_Path, Managed::kFieldPrivate)
        .Field("m_Type", &ResourceRequest::m_Type, Managed::kFieldPrivate)
        .Method<&ResourceRequest::get_asset>("get_asset")
        .Done();
}

void RegisterCoroutineClasses()
{
    ClassOf<YieldInstruction>();
    ClassOf<Coroutine>();
    ClassOf<WaitForSeconds>();
    ClassOf<WaitForFixedUpdate>();
    ClassOf<WaitForEndOfFrame>();
    ClassOf<AsyncOperation>();
    ClassOf<AssetBundleCreateRequest>();
    ClassOf<AssetBundleRequest>();
    ClassOf<ResourceRequest>();
}
} // namespace OrvexEngine

void RegisterCoroutineInternalCalls()
{
    AddInternalCall("OrvexEngine.Coroutine::ReleaseCoroutine", &OrvexEngine::Coroutine_ReleaseCoroutine);
}
