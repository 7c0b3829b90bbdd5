#pragma once
// The crash log's coroutine hosting: a hidden game object that survives scene loads carries one
// behaviour whose engine coroutine runner runs every task the client starts. The wrapper a start
// hands back only records a state; finished coroutines leave the manager's list at the next start,
// so the list stays small. Main thread.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/MonoBehaviour.h"

#include <cstdint>

namespace Managed
{
struct IntDictionaryObject;
}

namespace OrvexEngine
{
struct GameObject;
struct WaitForSeconds;
} // namespace OrvexEngine

namespace OrvexEngine::CrashLog::Util
{
struct OrvexCoroutineManager;

enum class CoroutineState : int32_t
{
    Stopped = 0,
    Running = 1,
    Paused = 2,
};

struct Coroutine : Managed::ObjectHeader
{
    OrvexCoroutineManager* m_CoroutineManager;
    Managed::ObjectHeader* m_Task; // the wrapped enumerator
    int32_t m_State; // a CoroutineState

    static Coroutine* New(OrvexCoroutineManager* manager, Managed::EnumeratorObject* task);
    CoroutineState getState() const { return CoroutineState(m_State); }
    void Start();
    void Pause();
    void Stop();
    // The enumerator protocol over the task: true without advancing while paused, false when stopped.
    bool MoveNext();
    Managed::ObjectHeader* get_Current();
    [[noreturn]] void Reset();
    // The task ran to its end (or was dropped).
    bool IsFinished() const;
    Managed::EnumeratorObject* Task() const { return static_cast<Managed::EnumeratorObject*>(m_Task); }

    static void RegisterManagedClass();
};

// The behaviour on the host object; it only lends its coroutine runner.
struct CoroutineHost : MonoBehaviour
{
    static void RegisterManagedClass();
};

struct OrvexCoroutineManager : Managed::ObjectHeader
{
    Managed::List<Coroutine*>* m_Coroutines;
    GameObject* m_GameObject;
    MonoBehaviour* m_CoroutineHost;
    Managed::IntDictionaryObject* m_PooledWaitForSeconds;

    static constexpr const char* kHostName = "Orvex CloudRegistration Coroutine Host";

    static OrvexCoroutineManager* New();
    Managed::List<Coroutine*>* coroutines() { return m_Coroutines; }
    Coroutine* StartCoroutine(Managed::Enumerator task);
    WaitForSeconds* newWaitForSeconds(int64_t timeout);
    void onStarted(Coroutine* coroutine);
    void onStopped(Coroutine* coroutine);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine::CrashLog::Util
