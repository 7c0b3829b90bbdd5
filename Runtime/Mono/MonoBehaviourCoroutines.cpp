// MonoBehaviour's coroutines and delayed invocations: starting a coroutine (from an enumerator, by
// name, from a method's result), the four ways of stopping, and Invoke / InvokeRepeating, which
// call a script method by name through the delayed calls.

#include "Runtime/Mono/MonoBehaviour.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cstring>

namespace
{
// Both frame-rate bits are set, so an Invoke is not tied to just one of the two kinds of frame.
constexpr int kInvokeMode = kRunFixedFrameRate | kRunDynamicFrameRate; // 3
constexpr float kSmallestRepeatRate = 0.00001f;

// The enumerator's own implementation of an IEnumerator method, null when it has none.
ScriptingMethodPtr ResolveEnumeratorMethod(ScriptingObjectPtr enumerator, const ScriptingMethodEntry& entry)
{
    if (entry.method == nullptr)
        return nullptr;
    ScriptingMethodPtr resolved = nullptr;
    // The entry holds the declaration on IEnumerator, which has no body, so the enumerator's own
    // class must supply the implementation that can be invoked.
    ScriptingObjectGetVirtualMethod(resolved, enumerator, entry.method);
    // A method without an invoker cannot be called, so it counts as missing and the start is
    // refused before a record exists.
    return resolved != nullptr && resolved->m_Invoker != nullptr ? resolved : nullptr;
}

// A coroutine started from a bare enumerator carries no method, so it never matches here and can't
// be stopped by name. The comparison is case-sensitive.
bool MatchesMethodName(void* record, void* name)
{
    ScriptingMethodPtr method = static_cast<Coroutine*>(record)->m_CoroutineMethod;
    return method != nullptr && std::strcmp(ScriptingMethodGetName(method), static_cast<const char*>(name)) == 0;
}

bool MatchesEnumerator(void* record, void* enumerator)
{
    return static_cast<Coroutine*>(record)->m_CoroutineEnumerator == static_cast<ScriptingObjectPtr>(enumerator);
}

bool MatchesRecord(void* record, void* wanted)
{
    return record == wanted;
}

// The first record of the list that passes the match, null when none.
Coroutine* FindFirst(CoroutineListNode& head, DelayedCallMatchFunction match, void* user)
{
    if (head.Empty())
        return nullptr;
    // The list is a ring closed by its head, so the walk ends on reaching the head again. New
    // records go to the tail, which makes the first match the earliest started one.
    for (CoroutineListNode* node = head.Next(); node != &head; node = node->Next())
    {
        if (match(node->GetOwner(), user))
            return node->GetOwner();
    }
    return nullptr;
}

// Counterpart of the new char[] in InvokeRepeating, which hands this function to the delayed call
// together with the name.
void FreeMethodName(void* name)
{
    delete[] static_cast<char*>(name);
}
} // namespace

Coroutine* MonoBehaviour::StartCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                                         bool methodEntryFlag)
{
    Coroutine* record = StartCoroutineHeld(enumerator, method, methodEntryFlag);
    if (record == nullptr)
        return nullptr;
    // Below 2 nothing but the creator holds it: it ended (or threw) in its first step.
    const int count = record->GetRefCount();
    // The count was read first because this release may free the record. A count of 1 yields null,
    // while 2 means that something besides the creator still holds it.
    record->Release();
    return count >= 2 ? record : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineHeld(ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                                             bool methodEntryFlag)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    if (enumerator != nullptr && manager != nullptr)
    {
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        moveNext = ResolveEnumeratorMethod(enumerator, common.iEnumerator_MoveNext);
        current = ResolveEnumeratorMethod(enumerator, common.iEnumerator_Current);
    }
    // A null enumerator, an absent manager and an object lacking either method all end in this one
    // message, which names the method only when it is known.
    if (moveNext == nullptr || current == nullptr)
    {
        const std::string message = method != nullptr
                                        ? FormatString("Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method))
                                        : std::string("Coroutine couldn't be started!");
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogPlain, GetInstanceID());
        return nullptr;
    }

    Coroutine* record = new Coroutine();
    record->m_CoroutineEnumerator = enumerator;
    // The record is native memory that the garbage collector does not scan, so the handle is what
    // keeps the enumerator alive between steps.
    record->m_CoroutineEnumeratorGCHandle = ScriptingGCHandleNew(enumerator);
    record->m_CoroutineMethod = method;
    record->m_MethodEntryFlag = methodEntryFlag ? 1 : 0;
    record->m_MoveNext = moveNext;
    record->m_Current = current;
    record->m_Behaviour = this;
    record->m_RefCount = 1; // the creator's
    // Linked before the first step, so that a stop call made by the script inside that step
    // already finds the record.
    m_ActiveCoroutines.PushBack(record->m_ListNode);

    // The creator's reference keeps the record valid even if the coroutine ends inside Run. It
    // passes to the caller, who must release it.
    record->Run();
    return record;
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    if (!IsActive())
    {
        const std::string message = FormatString(
            "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName());
        ErrorStringObject(message.c_str(), GetInstanceID());
        return nullptr;
    }
    // Without a script instance the start fails silently, unlike the inactive object and the
    // unknown method, which are logged.
    if (GetInstance() == nullptr)
        return nullptr;
    ScriptingMethodPtr method = FindMethod(GetScriptClass(), name, kScriptingMethodInstanceOnly);
    if (method == nullptr)
    {
        const std::string message = FormatString("Coroutine '%s' couldn't be started!", name);
        ErrorStringObject(message.c_str(), GetInstanceID());
        return nullptr;
    }
    return CallMethod(method, argument);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(ScriptingObjectPtr enumerator)
{
    if (!IsActive())
    {
        const std::string message =
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName());
        ErrorStringObject(message.c_str(), GetInstanceID());
        return nullptr;
    }
    // A coroutine that ended in its first step still gets its Coroutine: a script that yields it
    // resumes at once. The managed mark keeps the finished record until the object is finalized.
    Coroutine* record = StartCoroutineHeld(enumerator, nullptr, false);
    if (record == nullptr)
        return nullptr;
    ScriptingObjectPtr object = CreateManagedCoroutine(record);
    // Released only after the managed object exists, since the record may have no other holder by
    // then.
    record->Release();
    return object;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByNameManaged(const char* name, ScriptingObjectPtr argument)
{
    return CreateManagedCoroutine(StartCoroutineByName(name, argument));
}

Coroutine* MonoBehaviour::StartCoroutineFromResult(ScriptingMethodPtr method, bool methodEntryFlag,
                                                   ScriptingObjectPtr result)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (method == nullptr || result == nullptr || manager == nullptr)
        return nullptr;
    ScriptingClassPtr enumeratorClass = manager->GetCommonClasses().iEnumerator;
    ScriptingTypePtr returnType = ScriptingMethodGetReturnType(method);
    // The declared return type decides, not the object returned: it must be exactly IEnumerator. A
    // method declared to return object, or a class that implements IEnumerator, starts nothing,
    // and nothing is logged.
    if (enumeratorClass == nullptr || returnType == nullptr || ScriptingClassFromType(returnType) != enumeratorClass)
        return nullptr;
    return StartCoroutine(result, method, methodEntryFlag);
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    if (name == nullptr)
        return;
    // The first of that name is picked before the cancel, which may end others of the name.
    Coroutine* first = FindFirst(m_ActiveCoroutines, &MatchesMethodName, const_cast<char*>(name));
    // This reference must outlive the cancel, which can drop the one held by the pending call; the
    // steps after it would otherwise work on a freed record.
    if (first != nullptr)
        first->Retain();
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(this, &Coroutine::ContinueCallback, &MatchesMethodName, const_cast<char*>(name));
    if (first == nullptr)
        return;
    first->CancelDownloadWait();
    first->Detach();
    first->Release();
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    // Same order as in StopCoroutineByName, but keyed on the enumerator object, so it also reaches
    // coroutines started without a method.
    Coroutine* first = FindFirst(m_ActiveCoroutines, &MatchesEnumerator, enumerator);
    if (first != nullptr)
        first->Retain();
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(this, &Coroutine::ContinueCallback, &MatchesEnumerator, enumerator);
    if (first == nullptr)
        return;
    first->CancelDownloadWait();
    first->Detach();
    first->Release();
}

void MonoBehaviour::StopCoroutineRecord(Coroutine* record)
{
    if (record == nullptr)
        return;
    // The cancel may drop every other reference; ours keeps the record for the stop.
    record->Retain();
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(this, &Coroutine::ContinueCallback, &MatchesRecord, record);
    record->CancelDownloadWait();
    record->Detach();
    record->Release();
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.Empty())
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    {
        // With a download poll callback in use, both callbacks are cancelled in one call,
        // otherwise only the continuations. The loop below does not call CancelDownloadWait, so
        // waiting downloads are dealt with here.
        const CoroutineDownloadWaits* downloads = GetCoroutineDownloadWaits();
        if (downloads != nullptr && downloads->poll != nullptr)
            calls->CancelCallDelayed2(this, &Coroutine::ContinueCallback, downloads->poll);
        else
            calls->CancelCallDelayed(this, &Coroutine::ContinueCallback, nullptr, nullptr);
    }
    // Each stop may end others (a waiter goes with the coroutine it waited for): take the head
    // again every time.
    while (!m_ActiveCoroutines.Empty())
    {
        Coroutine* record = m_ActiveCoroutines.Next()->GetOwner();
        // Detach may drop the last other reference, so one is held across it. The loop relies on
        // Detach taking the record off the list.
        record->Retain();
        record->Detach();
        record->Release();
    }
}

void MonoBehaviour::InvokeRepeating(const char* methodName, float time, float repeatRate)
{
    // Checked before anything is allocated: the raise unwinds into the calling script.
    if (!(repeatRate > kSmallestRepeatRate) && repeatRate != 0.0f)
        RaiseOrvexException("Invoke repeat rate has to be larger than 0.00001F)");
    if (methodName == nullptr)
        methodName = "";
    const size_t length = std::strlen(methodName);
    // The call fires later, when the caller's text may be gone, so it carries its own copy. One
    // extra byte takes the terminator: "Fire" needs 4 + 1 = 5.
    char* copy = new char[length + 1];
    std::memcpy(copy, methodName, length + 1);
    GetDelayedCallManager().CallDelayed(&MonoBehaviour::InvokeCallback, this, time, copy, repeatRate, &FreeMethodName,
                                        kInvokeMode);
}

// With no matcher given, this covers the pending Invoke calls of this behaviour whatever their
// method name; coroutine continuations use another callback and stay scheduled.
void MonoBehaviour::CancelInvokeAll()
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(this, &MonoBehaviour::InvokeCallback, nullptr, nullptr);
}

// The name is resolved when the call fires, not when it is scheduled, so a misspelt or missing
// method is ignored without a message. The name still belongs to the delayed call and is not freed
// here.
void MonoBehaviour::InvokeCallback(Object* behaviour, void* methodName)
{
    MonoBehaviour* self = static_cast<MonoBehaviour*>(behaviour);
    ScriptingObjectPtr instance = self->GetInstance();
    if (instance == nullptr)
        return;
    ScriptingMethodPtr method =
        FindMethod(self->GetScriptClass(), static_cast<const char*>(methodName), kScriptingMethodParameterless);
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method, instance);
    invocation.m_LogObject = self->GetInstanceID();
    invocation.InvokeSimple();
}
