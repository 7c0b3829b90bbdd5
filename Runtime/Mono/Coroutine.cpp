/*
 * Advances a managed enumerator step by step and turns each yielded value into the wait that
 * brings the next step. Run calls MoveNext and Current, HandleYield picks the wait, and
 * ContinueCallback leads back into Run. The reference count ties this together: each wait takes a
 * reference before it is registered, and whoever ends that wait gives it back once. Links between
 * two coroutines are kept on both records and must be cut on both sides together.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/Mono/Internal/CoroutineFields.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"

#include <cassert>

namespace
{
int s_LiveRecords = 0;
// Only the pointer is kept, so the installed table must stay alive for as long as it is set.
const CoroutineDownloadWaits* s_DownloadWaits = nullptr;

// Delays and modes of the waits.
constexpr int kNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame; // 10
constexpr int kFixedStepMode = kRunFixedFrameRate;                       // 1
constexpr int kEndOfFrameMode = kAfterEverythingFrame;                   // 32
constexpr float kEndOfFrameDelay = -1.0f;

// A class the scripting API lacks is null and matches nothing, so the value falls through to the
// later tests.
bool IsOfClass(ScriptingClassPtr valueClass, ScriptingClassPtr klass)
{
    return klass != nullptr && ScriptingClassIsSubclassOf(valueClass, klass);
}
} // namespace

Coroutine::Coroutine() : m_ListNode(this)
{
    ++s_LiveRecords;
}

Coroutine::~Coroutine()
{
    assert(m_RefCount == 0);
    --s_LiveRecords;
}

int Coroutine::GetLiveRecordCount()
{
    return s_LiveRecords;
}

void Coroutine::ContinueCallback(Object* behaviour, void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    // Detach clears m_Behaviour, so a continuation that still arrives after a stop ends here and
    // does not step the record. The reference is not dropped here: that is CleanupCallback's part.
    if (coroutine->m_Behaviour == nullptr || behaviour != static_cast<Object*>(coroutine->m_Behaviour))
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    coroutine->Run();
}

void Coroutine::CleanupCallback(void* record)
{
    static_cast<Coroutine*>(record)->Release();
}

void Coroutine::Release()
{
    assert(m_RefCount > 0);
    if (--m_RefCount > 0)
        return;

    m_IsFinished = true;
    // A waiter still linked here was not resumed by Run, for example because this coroutine was
    // stopped or threw. It loses the link's reference without being stepped, so it ends too if
    // nothing else holds it.
    if (Coroutine* waiter = m_WaitedOnBy)
    {
        // Both sides are cut before the waiter is released, so the waiter's own clean-up finds no
        // link back to this record.
        m_WaitedOnBy = nullptr;
        waiter->m_WaitingFor = nullptr;
        waiter->Release();
    }
    if (m_WaitingFor != nullptr)
    {
        m_WaitingFor->m_WaitedOnBy = nullptr;
        m_WaitingFor = nullptr;
    }
    m_ListNode.RemoveFromList();
    if (AsyncOperation* operation = m_AsyncOperation)
    {
        m_AsyncOperation = nullptr;
        // An operation has one callback slot, which may be empty or belong to another record by
        // now, so only this record's own callback is cleared.
        if (operation->HasCompletionCallbackFor(this))
            operation->ClearCompletionCallback();
        operation->Release();
    }
    if (m_CoroutineEnumeratorGCHandle != 0)
    {
        ScriptingGCHandleFree(m_CoroutineEnumeratorGCHandle);
        m_CoroutineEnumeratorGCHandle = 0;
    }
    m_CoroutineEnumerator = nullptr;
    // While a managed object points here the memory has to stay, and ReleaseFromManaged deletes it
    // later.
    if (!m_IsReferencedByMono)
        delete this;
}

void Coroutine::ReleaseFromManaged(void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (!coroutine->m_IsReferencedByMono)
        return;
    if (coroutine->m_RefCount > 0)
    {
        // A pending wait still holds it: the last release deletes it.
        coroutine->m_IsReferencedByMono = false;
        return;
    }
    if (coroutine->IsInList())
    {
        // Never leave a freed node in the behaviour's list.
        ErrorString("coroutine->IsInList()");
        coroutine->m_ListNode.RemoveFromList();
    }
    coroutine->m_IsReferencedByMono = false;
    delete coroutine;
}

void Coroutine::PostReleaseFromManaged(Coroutine* record)
{
    if (record != nullptr)
        Managed::PostMainThreadRelease(&Coroutine::ReleaseFromManaged, record);
}

void Coroutine::Run()
{
    assert(m_Behaviour != nullptr);
    // MoveNext runs script that may stop this very coroutine and drop the other references. This
    // one keeps the record valid until the step is over.
    Retain();
    ScriptingInvocationNoArgs moveNext(m_MoveNext, m_CoroutineEnumerator);
    moveNext.m_LogObject = m_Behaviour->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    const bool keepGoing = InvokeBool(moveNext, &exception);

    // Read right after MoveNext, before a resumed waiter can change it. A count of 1 is the step's
    // own reference, while 2 or more means that a starter or a wait still holds the record.
    const int count = m_RefCount;
    // Keep the record through this step: a coroutine resumed below may drop the last other
    // reference. The step's own reference goes last.
    struct StepReference
    {
        Coroutine* record;
        ~StepReference() { record->Release(); }
    } stepReference{this};

    // Nobody else holds it (stopped meanwhile), or the script threw: the coroutine ends.
    if (count == 1 || exception != nullptr)
        return;

    if (!keepGoing)
    {
        if (Coroutine* waiter = m_WaitedOnBy)
        {
            // Unlinking first matters: with the link still set, the last Release of this record
            // would release the waiter a second time.
            m_WaitedOnBy = nullptr;
            waiter->m_WaitingFor = nullptr;
            if (waiter->m_Behaviour != nullptr)
                waiter->Run();
            // The link's reference goes after the waiter's step. Dropped earlier, the waiter could
            // see a count of 1 in its own Run and end in place of going on.
            waiter->Release();
        }
        return;
    }
    // The script can stop its coroutine inside MoveNext while a reference is still held. The same
    // can happen in Current, hence the second test below.
    if (m_Behaviour == nullptr)
        return;

    ScriptingInvocationNoArgs current(m_Current, m_CoroutineEnumerator);
    current.m_LogObject = m_Behaviour->GetInstanceID();
    ScriptingObjectPtr value = current.Invoke(&exception);
    if (exception != nullptr || m_Behaviour == nullptr)
        return;
    if (value == nullptr)
    {
        ScheduleContinuation(0.0f, kNextFrameMode);
        return;
    }
    HandleYield(value);
}

void Coroutine::ScheduleContinuation(float delay, int mode)
{
    // Belongs to the delayed call and is given back by CleanupCallback.
    Retain();
    GetDelayedCallManager().CallDelayed(&Coroutine::ContinueCallback, m_Behaviour, delay, this, 0.0f,
                                        &Coroutine::CleanupCallback, mode);
}

void Coroutine::HandleYield(ScriptingObjectPtr value)
{
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    const ScriptingClassPtr valueClass = ScriptingObjectGetClass(value);
    if (common == nullptr)
    {
        ScheduleContinuation(0.0f, kNextFrameMode);
        return;
    }

    if (IsOfClass(valueClass, common->waitForSeconds))
    {
        // Shares the mode of a plain next-frame wait; only the delay differs.
        ScheduleContinuation(CoroutineFields::ReadWaitForSeconds(value), kNextFrameMode);
        return;
    }
    if (IsOfClass(valueClass, common->waitForFixedUpdate))
    {
        ScheduleContinuation(0.0f, kFixedStepMode);
        return;
    }
    if (IsOfClass(valueClass, common->waitForEndOfFrame))
    {
        ScheduleContinuation(kEndOfFrameDelay, kEndOfFrameMode);
        return;
    }
    if (IsOfClass(valueClass, common->coroutine))
    {
        // A Coroutine object that points at nothing has nothing to wait for: the next frame.
        Coroutine* other = GetCoroutineFromManaged(value);
        if (other == nullptr)
        {
            ScheduleContinuation(0.0f, kNextFrameMode);
            return;
        }
        if (other->m_IsFinished)
        {
            // Continues at once, nested inside the current step, so yielding a finished coroutine
            // does not cost a frame.
            ContinueCallback(m_Behaviour, this);
            return;
        }
        // There is only one slot for a waiter. The second one gets no reference and no
        // continuation, so it ends when its present references are gone.
        if (other->m_WaitedOnBy != nullptr)
        {
            LogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                       "wait for another coroutine!",
                       0, __FILE__, __LINE__, kLogPlain, m_Behaviour->GetInstanceID());
            return;
        }
        // This reference belongs to the link. Whichever cuts the link gives it back: Run when the
        // other coroutine finishes, Release when it ends early, or Detach when this one is
        // stopped.
        Retain();
        m_WaitingFor = other;
        other->m_WaitedOnBy = this;
        return;
    }
    if (common->www != nullptr && IsOfClass(valueClass, common->www))
    {
        // Without a native download nothing waits and the coroutine ends.
        if (s_DownloadWaits != nullptr && s_DownloadWaits->startWait != nullptr)
        {
            // Taken before the call because a registered poll owns it; when nothing was registered
            // it is handed back here.
            Retain();
            if (!s_DownloadWaits->startWait(value, *this))
                Release();
        }
        return;
    }
    if (IsOfClass(valueClass, common->asyncOperation))
    {
        AsyncOperation* operation = CoroutineFields::ReadAsyncOperation(value);
        if (operation != nullptr)
        {
            if (operation->IsDone())
            {
                // Unlike a finished coroutine, a finished operation still costs one frame.
                ScheduleContinuation(0.0f, kNextFrameMode);
                return;
            }
            if (operation->HasCompletionCallback())
            {
                ErrorString("This asynchronous operation is already being yielded from another coroutine. An "
                            "asynchronous operation can only be yielded once.");
                ScheduleContinuation(0.0f, kNextFrameMode);
                return;
            }
            // A record waits for one thing at a time; an operation it waited for earlier is done.
            if (m_AsyncOperation != nullptr)
            {
                m_AsyncOperation->Release();
                m_AsyncOperation = nullptr;
            }
            // Two references are taken: this one on the record, returned through CleanupCallback,
            // and one on the operation, held for as long as m_AsyncOperation is set.
            Retain();
            operation->SetCompletionCallback(&Coroutine::ContinueCallback, m_Behaviour, this,
                                             &Coroutine::CleanupCallback);
            m_AsyncOperation = operation;
            operation->Retain();
            return;
        }
    }
    // Reached by values of any other class, and by an operation object with no native operation
    // behind it: both wait one frame.
    ScheduleContinuation(0.0f, kNextFrameMode);
}

void Coroutine::Detach()
{
    m_ListNode.RemoveFromList();
    m_Behaviour = nullptr;
    if (Coroutine* other = m_WaitingFor)
    {
        m_WaitingFor = nullptr;
        other->m_WaitedOnBy = nullptr;
        // Gives back the link's reference. The caller's own reference keeps the record valid past
        // this point.
        Release();
        return;
    }
    if (AsyncOperation* operation = m_AsyncOperation)
    {
        // Take the callback back before dropping its reference, so the operation never calls into
        // a stopped record or releases it a second time.
        if (operation->HasCompletionCallbackFor(this))
        {
            operation->ClearCompletionCallback();
            m_AsyncOperation = nullptr;
            operation->Release();
            Release();
        }
    }
}

void Coroutine::CancelDownloadWait()
{
    // The poll is looked up by behaviour, so this has to run before Detach clears m_Behaviour.
    if (s_DownloadWaits == nullptr || s_DownloadWaits->poll == nullptr || m_Behaviour == nullptr)
        return;
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (calls != nullptr)
        calls->CancelCallDelayed(m_Behaviour, s_DownloadWaits->poll, s_DownloadWaits->waitsFor, this);
}

void SetCoroutineDownloadWaits(const CoroutineDownloadWaits* waits)
{
    s_DownloadWaits = waits;
}

const CoroutineDownloadWaits* GetCoroutineDownloadWaits()
{
    return s_DownloadWaits;
}

ScriptingObjectPtr CreateManagedCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return nullptr;
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    if (common == nullptr || common->coroutine == nullptr)
        return nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(common->coroutine);
    if (object == nullptr || !CoroutineFields::WriteCoroutineRecord(object, record))
        return nullptr;
    // Set only once the object really holds the pointer. Set after a failed write, it would keep
    // Release from deleting the record, with no managed object to do it later.
    record->m_IsReferencedByMono = true;
    return object;
}

Coroutine* GetCoroutineFromManaged(ScriptingObjectPtr coroutine)
{
    return coroutine != nullptr ? CoroutineFields::ReadCoroutineRecord(coroutine) : nullptr;
}
