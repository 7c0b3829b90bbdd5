#pragma once
// AsyncOperation: the base of every operation the engine runs over several frames (level and
// resource loads, unused-asset collection, bundle creation): the shared reference count, progress,
// priority, the state, and one completion callback that a waiting coroutine installs.
// PreloadManagerOperation adds what the preload manager drives: the background work on the
// preload thread and the main-thread integration, spread over frames within a time slice.
//
// The count and the state change atomically (the preload thread holds references and publishes
// the end of the background work); everything else, the completion callback above all, belongs to
// the main thread.

#include <atomic>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    // Called with the object (null when it was destroyed meanwhile) and the user data; the
    // clean-up releases the user data once the callback is done or dropped.
    using CompletionFunction = void (*)(Object* object, void* userData);
    using CleanupFunction = void (*)(void* userData);

    // The life of an operation: queued, background work finished (preload thread), done (main thread).
    enum State : int32_t
    {
        kQueued = 0,
        kBackgroundFinished = 1,
        kDone = 2,
    };

    // One reference, held by the creator.
    AsyncOperation();
    virtual ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() const;
    virtual float GetProgress() const;
    virtual int GetPriorityValue() const;
    virtual void SetPriorityValue(int priority);
    // Whether a finished load may integrate its objects (loads that support holding back answer
    // their own flag).
    virtual bool GetAllowSceneActivation() const;
    virtual void SetAllowSceneActivation(bool allow);

    // Larger runs first; the same as the *Value pair, under the names the loaders use.
    int GetPriority() const { return GetPriorityValue(); }
    void SetPriority(int priority) { SetPriorityValue(priority); }

    // Any thread.
    void Retain();
    // Any thread; the last release deletes the operation.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    // Any thread; the store releases what the background work wrote.
    State GetState() const { return State(m_State.load(std::memory_order_acquire)); }
    void SetState(State state) { m_State.store(state, std::memory_order_release); }

    // Main thread. A callback already present means another waiter has it: callers check first.
    bool HasCompletionCallback() const { return m_Completion != nullptr; }
    // Whether the installed callback is the one of that user data (a waiter checks before it
    // takes the callback back).
    bool HasCompletionCallbackFor(const void* userData) const
    {
        return m_Completion != nullptr && m_CompletionUserData == userData;
    }
    // Installs the callback; the object is remembered by instance ID (null: 0).
    void SetCompletionCallback(CompletionFunction function, Object* object, void* userData,
                               CleanupFunction cleanup);
    // Forgets the callback without calling it or its clean-up (the waiter took its reference back).
    void ClearCompletionCallback();
    // Cancelled operation: the clean-up runs (when set), the callback does not; both are forgotten.
    void CancelCompletionCallback();
    // Calls and forgets the completion callback (its clean-up after it); a later SetDone does not
    // call it again.
    void InvokeCompletionCallback();

    // Main thread: progress 1, done, then the completion callback once (its clean-up after it).
    void SetDone();

    // Main-thread time spent integrating, in nanoseconds.
    uint64_t GetIntegrationTime() const { return m_IntegrationTime; }
    void AddIntegrationTime(uint64_t nanoseconds) { m_IntegrationTime += nanoseconds; }

protected:
    // The background work writes it while scripts read it.
    std::atomic<float> m_Progress{0.0f};
    // The preload thread reads it to choose the next operation while scripts may change it.
    std::atomic<int> m_Priority{0};
    bool m_IsDone = false;
    bool m_AllowSceneActivation = true;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    std::atomic<int32_t> m_State{kQueued};
    CompletionFunction m_Completion = nullptr;
    CleanupFunction m_CompletionCleanup = nullptr;
    void* m_CompletionUserData = nullptr;
    int32_t m_CompletionObject = 0;
    uint64_t m_IntegrationTime = 0;
};

// What the preload manager drives. Perform runs on the preload thread, at most one at a time, in
// priority order; the rest runs on the main thread.
class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation();
    ~PreloadManagerOperation() override;

    // The background work.
    virtual void Perform() = 0;
    // Main-thread work spread over frames, at most about timeSliceMs a call; true when finished.
    // Default: true at once.
    virtual bool IntegrateStep(float timeSliceMs);
    // The final main-thread step, once IntegrateStep answered true. Default: nothing.
    virtual void IntegrateMainThread();
    // The next frame waits for every queued operation when one answers true. Default false.
    virtual bool MustCompleteNextFrame();
    // False: the preload thread waits after this Perform until the main thread has integrated it.
    // Default true.
    virtual bool AllowsNextWhileIntegrating();
};
