#pragma once
// AsyncOperation: the base of every operation the engine runs over several frames (level and
// resource loads, bundle creation). Only what waiting on one needs lives here yet: the shared
// reference count, progress and the done state, and one completion callback that a waiting
// coroutine installs. The loading pipeline derives its operations from it and adds the background
// and integration steps.
//
// The count changes atomically (the preload thread holds references too); everything else,
// the completion callback above all, belongs to the main thread.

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

    // Any thread.
    void Retain();
    // Any thread; the last release deletes the operation.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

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

    // Main thread: progress 1, done, then the completion callback once (its clean-up after it).
    void SetDone();

protected:
    // Calls and forgets the completion callback; a later SetDone does not call it again.
    void InvokeCompletionCallback();

    float m_Progress = 0.0f;
    int m_Priority = 0;
    bool m_IsDone = false;
    bool m_AllowSceneActivation = true;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    CompletionFunction m_Completion = nullptr;
    CleanupFunction m_CompletionCleanup = nullptr;
    void* m_CompletionUserData = nullptr;
    int32_t m_CompletionObject = 0;
};
