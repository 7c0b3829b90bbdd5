#pragma once
// The native record of one coroutine: a managed IEnumerator that its behaviour advances one step
// at a time. Each step calls MoveNext and looks at Current, whose value picks the next wait (a
// frame, seconds, a fixed step, the end of the frame, another coroutine, a web download, an
// asynchronous operation). Every wait is a continuation scheduled through the delayed calls, or a
// link that the awaited thing resumes.
//
// A record lives while someone holds a reference: the creator during the start, each pending
// continuation (delayed call, waiting link, operation callback, download poll) and the running
// step. The last release ends the coroutine; a managed Coroutine object that still points at the
// record keeps its memory until the object's finalizer lets go. Main thread only, except
// PostReleaseFromManaged.

#include "Runtime/Mono/CoroutineList.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Delayed-call callback of every continuation: steps the record when `behaviour` is still
    // its behaviour; anything else logs "Coroutine continue failure".
    static void ContinueCallback(Object* behaviour, void* record);
    // Delayed-call clean-up: drops the continuation's reference.
    static void CleanupCallback(void* record);
    // The managed Coroutine object of the record was finalised. Main thread.
    static void ReleaseFromManaged(void* record);
    // From the finalizer thread: queues ReleaseFromManaged for the main thread's next drain (frame
    // start or shutdown). Any thread.
    static void PostReleaseFromManaged(Coroutine* record);

    void Retain() { ++m_RefCount; }
    // Drops one reference; the last one ends the coroutine (and frees the record unless a managed
    // object owns it).
    void Release();
    // One step: MoveNext, then the wait for the yielded value.
    void Run();
    // Stopping: unlinks, forgets the behaviour, gives back a waiting link or operation. The caller
    // cancels the pending continuations first and holds a reference across the call.
    void Detach();
    // Removes the record's web-download poll, if any (its clean-up releases the reference).
    void CancelDownloadWait();

    bool IsInList() const { return m_ListNode.IsInList(); }
    int GetRefCount() const { return m_RefCount; }
    bool IsFinished() const { return m_IsFinished; }
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }

    // Records alive now (tests and leak checks).
    static int GetLiveRecordCount();

    CoroutineListNode m_ListNode;
    ScriptingObjectPtr m_CoroutineEnumerator = nullptr;
    ScriptingGCHandle m_CoroutineEnumeratorGCHandle = 0;
    ScriptingMethodPtr m_CoroutineMethod = nullptr; // null when started from an enumerator
    uint8_t m_MethodEntryFlag = 0;
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 0;
    bool m_IsReferencedByMono = false;
    bool m_IsFinished = false;
    Coroutine* m_WaitedOnBy = nullptr; // the one coroutine that waits for this one
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr; // one operation reference held while set

private:
    void HandleYield(ScriptingObjectPtr value);
    void ScheduleContinuation(float delay, int mode);
};

// Wraps a record in a new managed Coroutine object (which then owns the record's memory); null for
// a null record or when the scripting API has no Coroutine class.
ScriptingObjectPtr CreateManagedCoroutine(Coroutine* record);
// The record behind a managed Coroutine object (its "m_Ptr"); null for null.
Coroutine* GetCoroutineFromManaged(ScriptingObjectPtr coroutine);

// Web-download waits belong to the web-request code (WWW), which installs them at start-up; where it
// is not linked a yielded download schedules nothing and nothing needs cancelling.
struct CoroutineDownloadWaits
{
    // Registers a poll of the download behind `www` that continues `record` once it is done; the
    // poll holds the reference taken for it (released by its clean-up). False when the object has
    // no native download (nothing registered).
    bool (*startWait)(ScriptingObjectPtr www, Coroutine& record);
    // The delayed-call function of the polls, on the behaviour's instance ID.
    void (*poll)(Object* behaviour, void* waitRecord);
    // Whether the poll's user data waits for `record`.
    bool (*waitsFor)(void* waitRecord, void* record);
};
// Null: no download waits.
void SetCoroutineDownloadWaits(const CoroutineDownloadWaits* waits);
const CoroutineDownloadWaits* GetCoroutineDownloadWaits();
