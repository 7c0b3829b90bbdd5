/*
 * Base for operations that finish later: it holds progress, priority, a reference count and one
 * completion callback. SetDone marks the operation finished and then runs the callback, once,
 * while CancelCompletionCallback drops it and runs only its cleanup. The count owns the object,
 * which deletes itself on the last Release. PreloadManagerOperation adds integration hooks with
 * trivial defaults.
 */
#include "Runtime/PlayerAndLoading/AsyncOperation.h"

#include "Runtime/ObjectModel/Object.h"

#include <cassert>

AsyncOperation::AsyncOperation() = default;

AsyncOperation::~AsyncOperation()
{
    // A waiter that is still registered holds a reference, so the last release cannot come first.
    assert(m_Completion == nullptr);
}

bool AsyncOperation::IsDone() const
{
    // Either sign is enough: the flag or the state.
    return m_IsDone || GetState() == kDone;
}

float AsyncOperation::GetProgress() const
{
    return m_Progress.load(std::memory_order_relaxed);
}

int AsyncOperation::GetPriorityValue() const
{
    return m_Priority;
}

void AsyncOperation::SetPriorityValue(int priority)
{
    m_Priority = priority;
}

bool AsyncOperation::GetAllowSceneActivation() const
{
    return m_AllowSceneActivation;
}

void AsyncOperation::SetAllowSceneActivation(bool allow)
{
    m_AllowSceneActivation = allow;
}

void AsyncOperation::Retain()
{
    // Relaxed is enough, as taking a reference publishes no other data.
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void AsyncOperation::Release()
{
    // Release and acquire together make the other owners' earlier writes visible to the thread
    // that deletes. The old value is returned, so 1 means this was the last reference.
    const int32_t before = m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0);
    if (before == 1)
        delete this;
}

void AsyncOperation::SetCompletionCallback(CompletionFunction function, Object* object, void* userData,
                                           CleanupFunction cleanup)
{
    m_Completion = function;
    m_CompletionCleanup = cleanup;
    m_CompletionUserData = userData;
    // Keeps the ID and not the pointer, so the object is looked up again when the callback runs; 0
    // stands for no object.
    m_CompletionObject = object != nullptr ? object->GetInstanceID() : 0;
}

void AsyncOperation::ClearCompletionCallback()
{
    m_Completion = nullptr;
    m_CompletionCleanup = nullptr;
    m_CompletionUserData = nullptr;
    m_CompletionObject = 0;
}

void AsyncOperation::CancelCompletionCallback()
{
    if (m_Completion == nullptr)
        return;
    const CleanupFunction cleanup = m_CompletionCleanup;
    void* const userData = m_CompletionUserData;
    // Cleared before the cleanup runs, so a cleanup that cancels again finds nothing and the user
    // data is not cleaned twice.
    ClearCompletionCallback();
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::SetDone()
{
    m_Progress = 1.0f;
    m_IsDone = true;
    SetState(kDone);
    // Comes last, so the callback already sees full progress and a finished operation.
    InvokeCompletionCallback();
}

void AsyncOperation::InvokeCompletionCallback()
{
    if (m_Completion == nullptr)
        return;
    // Forget it first: the callback may install another one or drop the last waiter's reference.
    const CompletionFunction function = m_Completion;
    const CleanupFunction cleanup = m_CompletionCleanup;
    void* const userData = m_CompletionUserData;
    const int32_t objectID = m_CompletionObject;
    ClearCompletionCallback();
    // The callback may release the last other reference: keep the operation until it returns.
    Retain();
    function(objectID != 0 ? FindObjectInMemory(objectID) : nullptr, userData);
    if (cleanup != nullptr)
        cleanup(userData);
    // May delete the operation, so no member may be touched after it.
    Release();
}

PreloadManagerOperation::PreloadManagerOperation() = default;

PreloadManagerOperation::~PreloadManagerOperation() = default;

// The default has no work to spread out: it ignores the argument and returns true on the first
// call.
bool PreloadManagerOperation::IntegrateStep(float)
{
    return true;
}

void PreloadManagerOperation::IntegrateMainThread() {}

bool PreloadManagerOperation::MustCompleteNextFrame()
{
    return false;
}

bool PreloadManagerOperation::AllowsNextWhileIntegrating()
{
    return true;
}
