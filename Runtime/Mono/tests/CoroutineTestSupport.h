#pragma once
// Coroutine bodies and helpers for the coroutine tests and the yield benchmark: C++20 coroutines
// that write their steps into the recording call log, a script class with coroutine methods, and
// the position (frame and phase) at which an entry reached the log. No gtest here.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"
#include "ScriptApi/CoroutineClasses.h"

#include <algorithm>
#include <string>
#include <vector>

namespace CoroutineTestSupport
{
using RecordingScripts::CallLog;

using YieldMaker = Managed::ObjectHeader* (*)();

inline void Mark(const std::string& entry)
{
    CallLog().push_back(entry);
}

// "<tag>.before", one yield of make(), "<tag>.after".
inline Managed::Enumerator YieldOnce(std::string tag, YieldMaker make)
{
    Mark(tag + ".before");
    co_yield make();
    Mark(tag + ".after");
}

// "<tag>.step<i>" then a yield of make(), `steps` times, then "<tag>.end".
inline Managed::Enumerator YieldSteps(std::string tag, YieldMaker make, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        Mark(tag + ".step" + std::to_string(i));
        co_yield make();
    }
    Mark(tag + ".end");
}

// "<tag>.before", a yield of the object held by `handle`, "<tag>.after".
inline Managed::Enumerator YieldHeld(std::string tag, Managed::GCHandle handle)
{
    Mark(tag + ".before");
    co_yield Managed::GCHandleGetTarget(handle);
    Mark(tag + ".after");
}

inline Managed::ObjectHeader* YieldNull()
{
    return nullptr;
}
inline Managed::ObjectHeader* YieldSecondsZero()
{
    return OrvexEngine::WaitForSeconds::New(0.0f);
}
inline Managed::ObjectHeader* YieldFixedUpdate()
{
    return OrvexEngine::WaitForFixedUpdate::New();
}
inline Managed::ObjectHeader* YieldEndOfFrame()
{
    return OrvexEngine::WaitForEndOfFrame::New();
}

// A script class with two coroutine methods ("Run", "Other") and plain ones for Invoke.
inline Managed::ClassRecord* CoroutineScriptClass()
{
    using RecordingScripts::IEnumeratorType;
    Managed::TypeRecord* int32 = &Managed::Corlib().m_Int32->m_Type;
    return RecordingScripts::MakeRecordingClass(
        "CoroutineScript",
        {{"Run", {}, IEnumeratorType()}, {"Other", {}, IEnumeratorType()}, {"Ping"}, {"Take", {int32}}});
}

inline ScriptingMethodPtr ScriptMethod(const char* name)
{
    return FindMethod(CoroutineScriptClass(), name, 0);
}

// Where an entry reached the log: the frame marker and the last phase marker before it.
struct LogPosition
{
    int frame = -1;
    std::string phase;
    int index = -1;

    bool operator==(const LogPosition& other) const { return frame == other.frame && phase == other.phase; }
};

inline LogPosition FindInLog(const std::vector<std::string>& log, const std::string& entry)
{
    static const char* const kPhases[] = {"time",   "pass4", "fixed",     "pass1", "update",
                                          "pass2", "late",  "pass2late", "pass32"};
    LogPosition at;
    int frame = 0;
    std::string phase;
    for (size_t i = 0; i < log.size(); ++i)
    {
        const std::string& line = log[i];
        if (line.rfind("frame ", 0) == 0)
        {
            frame = std::stoi(line.substr(6));
            phase.clear();
        }
        else if (std::find(std::begin(kPhases), std::end(kPhases), line) != std::end(kPhases))
            phase = line;
        else if (line == entry)
        {
            at.frame = frame;
            at.phase = phase;
            at.index = int(i);
            return at;
        }
    }
    return at;
}

inline bool LogHas(const std::string& entry)
{
    return std::find(CallLog().begin(), CallLog().end(), entry) != CallLog().end();
}

// The records in a behaviour's list, in order.
inline std::vector<Coroutine*> ListedRecords(MonoBehaviour& behaviour)
{
    std::vector<Coroutine*> records;
    CoroutineListNode& head = behaviour.GetActiveCoroutines();
    if (head.Empty())
        return records;
    for (CoroutineListNode* node = head.Next(); node != &head; node = node->Next())
        records.push_back(node->GetOwner());
    return records;
}
// The managed operations a test made; the fixture lets go of them as their finalizers would, so
// that no operation depends on a collection before the program ends.
inline std::vector<Managed::GCHandle>& MadeOperations()
{
    static std::vector<Managed::GCHandle> made;
    return made;
}

inline void DropMadeOperations()
{
    for (Managed::GCHandle handle : MadeOperations())
    {
        auto* wrapper = static_cast<OrvexEngine::AsyncOperation*>(Managed::GCHandleGetTarget(handle));
        Managed::GCHandleFree(handle);
        if (AsyncOperation* operation = static_cast<AsyncOperation*>(wrapper->m_Ptr))
        {
            wrapper->m_Ptr = nullptr;
            operation->Release();
        }
    }
    MadeOperations().clear();
}

// A new done or pending operation wrapped in its managed object, which holds the only reference.
inline Managed::ObjectHeader* WrapNewOperation(bool done)
{
    AsyncOperation* operation = new AsyncOperation();
    if (done)
        operation->SetDone();
    Managed::ObjectHeader* wrapper = OrvexEngine::AsyncOperation::Wrap(operation);
    operation->Release();
    MadeOperations().push_back(Managed::GCHandleNew(wrapper));
    return wrapper;
}
inline Managed::ObjectHeader* WrapDoneOperation()
{
    return WrapNewOperation(true);
}

} // namespace CoroutineTestSupport
