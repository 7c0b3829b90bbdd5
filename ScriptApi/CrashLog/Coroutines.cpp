#include "ScriptApi/CrashLog/Coroutines.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/HideFlags.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <limits>

namespace OrvexEngine::CrashLog::Util
{
namespace
{
constexpr const char* kCrashLogUtilNamespace = "OrvexEngine.CrashLog.Util";

void CrashLogRemoveAt(Managed::ListObject* list, int index)
{
    auto** items = reinterpret_cast<Managed::ObjectHeader**>(list->m_Items->Data());
    for (int i = index; i + 1 < list->m_Size; ++i)
        items[i] = items[i + 1];
    items[list->m_Size - 1] = nullptr;
    --list->m_Size;
    ++list->m_Version;
}
} // namespace

// ---- Coroutine

Coroutine* Coroutine::New(OrvexCoroutineManager* manager, Managed::EnumeratorObject* task)
{
    auto* coroutine = static_cast<Coroutine*>(Managed::ObjectNewConstructed(Managed::ClassOf<Coroutine>()));
    coroutine->m_CoroutineManager = manager;
    coroutine->m_Task = task;
    coroutine->m_State = int32_t(CoroutineState::Stopped);
    return coroutine;
}

void Coroutine::Start()
{
    if (getState() == CoroutineState::Paused)
        m_State = int32_t(CoroutineState::Running);
    else if (getState() == CoroutineState::Stopped)
    {
        m_State = int32_t(CoroutineState::Running);
        m_CoroutineManager->onStarted(this);
    }
}

void Coroutine::Pause()
{
    if (getState() == CoroutineState::Running)
        m_State = int32_t(CoroutineState::Paused);
}

void Coroutine::Stop()
{
    if (getState() == CoroutineState::Stopped)
        return;
    m_State = int32_t(CoroutineState::Stopped);
    m_CoroutineManager->onStopped(this);
}

bool Coroutine::MoveNext()
{
    switch (getState())
    {
    case CoroutineState::Paused: return true;
    case CoroutineState::Running: return m_Task != nullptr && Task()->MoveNext();
    default: return false;
    }
}

Managed::ObjectHeader* Coroutine::get_Current()
{
    return m_Task != nullptr ? Task()->get_Current() : nullptr;
}

void Coroutine::Reset()
{
    Managed::RaiseFromName("System", "NotSupportedException", "Specified method is not supported.");
}

bool Coroutine::IsFinished() const
{
    return m_Task == nullptr || Task()->m_Frame == nullptr;
}

void Coroutine::RegisterManagedClass()
{
    using namespace Managed;
    using C = Coroutine;
    ClassBuilder<C>(kEngineAssemblyFileName, kCrashLogUtilNamespace, "Coroutine", nullptr, kSealed)
        .Field("m_CoroutineManager", &C::m_CoroutineManager, kFieldPrivate)
        .Field("m_Task", &C::m_Task, kFieldPrivate)
        .Field("m_State", &C::m_State, kFieldPrivate)
        .Method<&C::Start>("Start")
        .Method<&C::Pause>("Pause")
        .Method<&C::Stop>("Stop")
        .Method<&C::MoveNext>("MoveNext")
        .Method<&C::get_Current>("get_Current")
        .Done();
}

void CoroutineHost::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<CoroutineHost>(kEngineAssemblyFileName, kCrashLogUtilNamespace, "CoroutineHost",
                                ClassOf<MonoBehaviour>(), kSealed)
        .Done();
}

// ---- OrvexCoroutineManager

OrvexCoroutineManager* OrvexCoroutineManager::New()
{
    auto* manager = static_cast<OrvexCoroutineManager*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<OrvexCoroutineManager>()));
    manager->m_Coroutines = static_cast<Managed::List<Coroutine*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Coroutine*>>(), 0));
    Ref<GameObject> host = GameObject::New(Managed::StringNew(kHostName));
    manager->m_GameObject = host.Get();
    if (host != nullptr)
    {
        host->set_hideFlags(HideFlags(15));
        manager->m_CoroutineHost = host->AddComponent<CoroutineHost>().Get();
        Object::DontDestroyOnLoad(Ref<Object>(host.Get()));
    }
    manager->m_PooledWaitForSeconds = Managed::IntDictionaryNew();
    return manager;
}

Coroutine* OrvexCoroutineManager::StartCoroutine(Managed::Enumerator task)
{
    // Finished coroutines leave the list here.
    for (int i = m_Coroutines->m_Size - 1; i >= 0; --i)
        if (static_cast<Coroutine*>(*static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(m_Coroutines, i)))
                ->IsFinished())
            CrashLogRemoveAt(m_Coroutines, i);
    Coroutine* wrapper = Coroutine::New(this, task.Object());
    wrapper->Start();
    if (Ref<MonoBehaviour>(m_CoroutineHost) != nullptr)
        m_CoroutineHost->StartCoroutine(task);
    return wrapper;
}

WaitForSeconds* OrvexCoroutineManager::newWaitForSeconds(int64_t timeout)
{
    if (timeout < std::numeric_limits<int32_t>::min() || timeout > std::numeric_limits<int32_t>::max())
        return WaitForSeconds::New(float(timeout));
    Managed::ObjectHeader* pooled = nullptr;
    if (Managed::IntDictionaryTryGetValue(m_PooledWaitForSeconds, int32_t(timeout), &pooled) && pooled != nullptr)
        return static_cast<WaitForSeconds*>(pooled);
    WaitForSeconds* wait = WaitForSeconds::New(float(timeout));
    Managed::IntDictionarySet(m_PooledWaitForSeconds, int32_t(timeout), wait);
    return wait;
}

void OrvexCoroutineManager::onStarted(Coroutine* coroutine)
{
    Managed::ListAdd(m_Coroutines, &coroutine);
}

void OrvexCoroutineManager::onStopped(Coroutine* coroutine)
{
    for (int i = 0; i < m_Coroutines->m_Size; ++i)
        if (*static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(m_Coroutines, i)) == coroutine)
        {
            CrashLogRemoveAt(m_Coroutines, i);
            return;
        }
}

void OrvexCoroutineManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = OrvexCoroutineManager;
    ClassBuilder<M>(kEngineAssemblyFileName, kCrashLogUtilNamespace, "OrvexCoroutineManager", nullptr, kSealed)
        .Field("m_Coroutines", &M::m_Coroutines, kFieldPrivate)
        .Field("m_GameObject", &M::m_GameObject, kFieldPrivate)
        .Field("m_CoroutineHost", &M::m_CoroutineHost, kFieldPrivate)
        .Field("m_PooledWaitForSeconds", &M::m_PooledWaitForSeconds, kFieldPrivate)
        .Done();
}
} // namespace OrvexEngine::CrashLog::Util
