/*
 * Moves each queued operation through two lists shared by the main thread and one worker.
 * AddToQueue puts it in m_Pending; ProcessOneOperation moves the best one to m_Integrating, runs
 * Perform and marks it background-finished. The main thread then steps the front of m_Integrating,
 * completes it and drops the queue's reference. One semaphore wakes the worker for queued work or
 * quitting; the other holds it back until an operation that does not allow a successor has been
 * integrated.
 */
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"

#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"

#include <atomic>
#include <cassert>
#include <chrono>

namespace
{
constexpr size_t kPreloadThreadStackSize = 131072;
constexpr size_t kPreloadThreadTempBlockSize = 262144;

PreloadManager* s_PreloadManager = nullptr;

void QueueOnPreloadManager(LoadOperation& operation)
{
    GetPreloadManager().AddToQueue(&operation);
}

// Asynchronous resource loads reach the thread through this.
const bool s_ResourceQueueInstalled = [] {
    LoadResourceOperation::SetQueueFunction(&QueueOnPreloadManager);
    return true;
}();
} // namespace

PreloadManagerHooks& GetPreloadManagerHooks()
{
    // Textures read on the preload thread upload on the main thread before each integration step.
    static PreloadManagerHooks s_Hooks{&Texture2D::UploadPendingTextures};
    return s_Hooks;
}

PreloadManager::PreloadManager()
{
    m_QueueSemaphore.Create();
    m_IntegrationSemaphore.Create();
    m_Thread.SetName("OrvexPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    StopThread();
    m_QueueSemaphore.Destroy();
    m_IntegrationSemaphore.Destroy();
}

float PreloadManager::GetTimeSliceForPriority(int priority)
{
    switch (priority)
    {
    case 0:
        return 2.0f;
    case 2:
        return 10.0f;
    case 4:
        return 50.0f;
    default:
        return 4.0f;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    assert(operation != nullptr);
    MutexAutoLock lock(m_Mutex);
    // The reference is taken before the operation enters the list, so the list never holds one it
    // does not own. Each queued operation gives one signal, matching the one operation the thread
    // takes per wake.
    operation->Retain();
    m_Pending.push_back(operation);
    m_QueueSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    MutexAutoLock lock(m_Mutex);
    return !m_Pending.empty() || !m_Integrating.empty();
}

size_t PreloadManager::GetQueuedCount()
{
    MutexAutoLock lock(m_Mutex);
    return m_Pending.size() + m_Integrating.size();
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        MutexAutoLock lock(m_Mutex);
        for (PreloadManagerOperation* operation : m_Pending)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_Integrating)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        IntegrateOneStep(false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    // The raised priority also selects the time slice of each step below, so the old value has to
    // be restored on the way out.
    const int rememberedPriority = m_Thread.GetPriority();
    m_Thread.SetPriority(kHighestPriority);
    while (IsLoadingOrQueued())
    {
        const StepResult result = IntegrateOneStep(false);
        if (result == kStepHeldByActivation)
        {
            // Only the script can let it go, and it cannot run while we wait here.
            PreloadManagerOperation* front = nullptr;
            {
                MutexAutoLock lock(m_Mutex);
                front = m_Integrating.empty() ? nullptr : m_Integrating.front();
            }
            // The pointer is only compared, never dereferenced, and limits the warning to one for
            // each held operation even when this wait is entered every frame.
            if (front != m_WarnedHeld)
            {
                m_WarnedHeld = front;
                WarningString("Waiting for all asynchronous operations stopped: a loaded level waits for "
                              "allowSceneActivation. The operations behind it complete once it is allowed.");
            }
            break;
        }
        Thread::Sleep(0.01);
        Thread::Sleep(0.001);
    }
    m_Thread.SetPriority(rememberedPriority);
}

PreloadManager::StepResult PreloadManager::IntegrateOneStep(bool force)
{
    return IntegrateStepInternal(force, false);
}

void PreloadManager::StartThreadIfNeeded()
{
    if (m_Thread.IsRunning())
        return;
    {
        MutexAutoLock lock(m_Mutex);
        if (m_Pending.empty())
            return;
    }
    // Recorded before Run because ThreadBody reads it as it starts, to decide whether to attach to
    // the scripting runtime.
    m_RootDomain = ScriptingGetRootDomain();
    m_Thread.Run(&PreloadManager::ThreadEntry, this, kPreloadThreadStackSize);
}

PreloadManager::StepResult PreloadManager::IntegrateStepInternal(bool force, bool stopping)
{
    // While stopping, the thread must stay down: starting it here for operations still pending
    // would keep StopThread's loop from ending.
    if (!stopping)
        StartThreadIfNeeded();

    PreloadManagerHooks& hooks = GetPreloadManagerHooks();
    if (hooks.flushPendingUploads != nullptr)
        hooks.flushPendingUploads();
    if (hooks.proceduralMaterialsBusy != nullptr && hooks.updateProceduralMaterials != nullptr &&
        hooks.proceduralMaterialsBusy())
        hooks.updateProceduralMaterials(force);

    PreloadManagerOperation* operation = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        if (m_Integrating.empty())
            return kStepNothingToIntegrate;
        // The pointer stays valid after the lock is released: the worker only appends to this
        // list, and removal happens further down in this same function.
        operation = m_Integrating.front();
    }

    // Read before the step: a background finish during the step still needs one more step.
    const AsyncOperation::State state = operation->GetState();
    const auto start = std::chrono::steady_clock::now();
    // An operation joins m_Integrating before its Perform runs, so this call can overlap Perform
    // on the other thread. The mutex is not held, which lets the worker and AddToQueue go on
    // meanwhile.
    const bool finished = operation->IntegrateStep(GetTimeSliceForPriority(m_Thread.GetPriority()));
    operation->AddIntegrationTime(
        uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                     .count()));
    // If the state was read as unfinished and Perform ended during the step, a true result still
    // counts as in progress; the next call reads the new state and can complete the operation.
    if (!finished || state != AsyncOperation::kBackgroundFinished)
        return kStepInProgress;
    if (!operation->GetAllowSceneActivation() && !force)
        return kStepHeldByActivation;

    {
        MutexAutoLock lock(m_Mutex);
        assert(!m_Integrating.empty() && m_Integrating.front() == operation);
        m_Integrating.erase(m_Integrating.begin());
    }
    if (m_WarnedHeld == operation)
        m_WarnedHeld = nullptr;
    operation->IntegrateMainThread();
    // Wakes the worker waiting at the end of ProcessOneOperation. Both sides ask
    // AllowsNextWhileIntegrating, so its answer must not change in between: a missing signal would
    // block the worker, and a surplus one would let a later operation skip its wait.
    if (!operation->AllowsNextWhileIntegrating())
        m_IntegrationSemaphore.Signal();
    // The callback sees the operation as done. Release comes last because it gives up the queue's
    // reference, after which the operation may no longer exist.
    operation->SetState(AsyncOperation::kDone);
    operation->InvokeCompletionCallback();
    operation->Release();
    return kStepIntegrated;
}

void PreloadManager::StopThread()
{
    // The quit flag is set before the signal, so a worker asleep on the queue semaphore wakes,
    // sees the flag and leaves without taking another operation.
    m_Thread.SignalQuit();
    m_QueueSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            MutexAutoLock lock(m_Mutex);
            integrating = !m_Integrating.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        // Integration has to continue until the worker exits, because it may be waiting on
        // m_IntegrationSemaphore, which only a completed step signals. Joining it first would
        // deadlock.
        IntegrateStepInternal(true, true);
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit(false);
    // Discards signals nobody consumed. With three operations queued and the thread never started,
    // four are left: three from AddToQueue and one from above.
    m_QueueSemaphore.Reset();

    std::vector<PreloadManagerOperation*> cancelled;
    {
        MutexAutoLock lock(m_Mutex);
        // The list is emptied under the lock but cancelled outside it, so code run by the
        // cancellation can call the manager without meeting a held mutex.
        cancelled.swap(m_Pending);
    }
    for (PreloadManagerOperation* operation : cancelled)
    {
        operation->CancelCompletionCallback();
        operation->Release();
    }
    m_RootDomain = nullptr;
    m_WarnedHeld = nullptr;
}

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->ThreadBody();
    return nullptr;
}

void PreloadManager::ThreadBody()
{
    // Objects reach the main thread only through the queues: nothing is integrated here.
    AfterLoadForbiddenScope loadingThread;
    SetThreadTempBlockSize(kPreloadThreadTempBlockSize);
    ScriptingThreadPtr scriptingThread = nullptr;
    if (m_RootDomain != nullptr)
        scriptingThread = ScriptingThreadAttach();
    for (;;)
    {
        m_QueueSemaphore.WaitForSignal();
        if (m_Thread.IsQuitSignaled())
            break;
        ProcessOneOperation();
        ThreadTempFrameMaintenance();
    }
    if (scriptingThread != nullptr)
        ScriptingThreadDetach(scriptingThread);
}

void PreloadManager::ProcessOneOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        if (m_Pending.empty())
            return;
        size_t best = 0;
        // The strict comparison keeps the earliest of equal priorities: for 0, 5, 5 the choice is
        // index 1.
        for (size_t i = 1; i < m_Pending.size(); ++i)
            if (m_Pending[i]->GetPriority() > m_Pending[best]->GetPriority())
                best = i;
        operation = m_Pending[best];
        m_Pending.erase(m_Pending.begin() + std::ptrdiff_t(best));
        // Both list changes share one lock, so IsLoadingOrQueued cannot catch the operation in
        // neither list.
        m_Integrating.push_back(operation);
    }
    operation->Perform();
    // Kept in a local because the operation must not be touched once its state is set below.
    const bool allowsNext = operation->AllowsNextWhileIntegrating();
    // From here the main thread may integrate and release the operation.
    operation->SetState(AsyncOperation::kBackgroundFinished);
    if (!allowsNext)
        m_IntegrationSemaphore.WaitForSignal();
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void DestroyPreloadManager()
{
    PreloadManager* manager = s_PreloadManager;
    if (manager == nullptr)
        return;
    // The global pointer stays set until the manager is gone, so completion callbacks run by this
    // stop still reach the same manager through GetPreloadManager.
    manager->StopThread();
    delete manager;
    s_PreloadManager = nullptr;
}
