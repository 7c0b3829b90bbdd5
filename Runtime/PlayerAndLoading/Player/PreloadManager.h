#pragma once
// PreloadManager: runs the background work of every asynchronous operation on one thread, the
// preload thread, one operation at a time in priority order (larger first, equal ones in queue
// order), and integrates finished operations on the main thread once a frame within a time slice
// that follows the thread's priority. An operation whose scene activation is not allowed holds
// itself and every later operation at the front until it is allowed (or a forced step runs).
//
// The mutex guards both lists; an operation's state and reference count are atomic. Everything
// but the thread body runs on the main thread.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/Thread.h"

#include <cstdint>
#include <vector>

class PreloadManagerOperation;

// Calls into graphics systems that do not exist yet; empty until they fill them.
struct PreloadManagerHooks
{
    // The graphics resources' pending texture uploads.
    void (*flushPendingUploads)() = nullptr;
    // The procedural-material system, when it exists: whether it has work, and its frame update.
    bool (*proceduralMaterialsBusy)() = nullptr;
    void (*updateProceduralMaterials)(bool force) = nullptr;
};
PreloadManagerHooks& GetPreloadManagerHooks();

class PreloadManager
{
public:
    // What one integration step did (tests and the waiting loop read it).
    enum StepResult
    {
        kStepNothingToIntegrate,
        kStepInProgress,          // the front operation is still working
        kStepHeldByActivation,    // finished, but its scene activation is not allowed
        kStepIntegrated,
    };

    PreloadManager();
    // Stops the thread first (pending operations are cancelled).
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference of its own and wakes the thread. The thread itself starts at the next
    // integration step.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once a frame: waits for everything when an operation must complete next frame, else one step.
    void UpdatePreloading();
    // Integrates until both lists are empty at the highest thread priority. Stops early, with a
    // warning, when the front operation is held only by its scene activation: waiting could never
    // end, and the held loads finish at the frame their activation is allowed.
    void WaitForAllAsyncOperationsToComplete();
    // Under the mutex: an operation pending or not yet integrated.
    bool IsLoadingOrQueued();
    // Under the mutex: operations pending plus those not yet integrated.
    size_t GetQueuedCount();
    // Quit: forces everything taken by the thread through, stops the thread, cancels what is still
    // pending (clean-up functions run, completion callbacks do not). The manager stays usable.
    void StopThread();

    // One integration step (force: integrate a finished front operation whatever its activation).
    StepResult IntegrateOneStep(bool force);

    // The time slice of a thread priority: 0 -> 2 ms, 1 -> 4, 2 -> 10, 3 -> 4, 4 -> 50, else 4.
    static float GetTimeSliceForPriority(int priority);
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    const char* GetThreadName() const { return m_Thread.GetName(); }

private:
    static void* ThreadEntry(void* manager);
    void ThreadBody();
    void ProcessOneOperation();
    StepResult IntegrateStepInternal(bool force, bool stopping);
    void StartThreadIfNeeded();

    Thread m_Thread;
    Semaphore m_QueueSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_Mutex;
    std::vector<PreloadManagerOperation*> m_Pending;     // one reference each
    std::vector<PreloadManagerOperation*> m_Integrating; // taken by the thread, in order taken
    ScriptingDomainPtr m_RootDomain = nullptr;           // recorded for the thread to attach to
    const PreloadManagerOperation* m_WarnedHeld = nullptr;
};

// The process's manager, made (thread not started) on first use.
PreloadManager& GetPreloadManager();
// Null before the first use and after DestroyPreloadManager.
PreloadManager* GetPreloadManagerPtr();
// Stops the thread, destroys the manager and forgets it.
void DestroyPreloadManager();
