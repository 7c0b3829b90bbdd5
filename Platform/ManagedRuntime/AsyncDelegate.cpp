/*
 * Runs a delegate on a thread of its own and hands the outcome back later. DelegateBeginInvoke
 * copies the arguments into a call object and starts a detached worker; RunAsyncCall invokes the
 * delegate, publishes the result or exception, then runs the optional callback. DelegateEndInvoke
 * blocks until the outcome is published and returns or raises it. One mutex and condition variable
 * serve all calls, and a count of running workers lets WaitForAsyncCalls wait for them, since
 * detached threads cannot be joined.
 */
#include "Platform/ManagedRuntime/AsyncDelegate.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedThread.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace Managed
{
namespace
{
// One lock for every call: calls are few and short-lived. Never destroyed: a worker may still
// signal while the process exits.
struct AsyncSync
{
    std::mutex m_Mutex;
    // Signalled both when a call completes and when a worker ends. Waiters look for different
    // things, so wake them with notify_all and have each recheck its own condition.
    std::condition_variable m_Done;
    int m_InFlight = 0;
};
AsyncSync& AsyncCallSync()
{
    static AsyncSync* sync = new AsyncSync;
    return *sync;
}

// Body of the worker thread. Managed objects are touched only between ThreadAttach and
// ThreadDetach.
void RunAsyncCall(GCHandle handle)
{
    ThreadRecord* thread = ThreadAttach();
    auto* call = static_cast<AsyncResultObject*>(GCHandleGetTarget(handle));
    void* args[AsyncResultObject::kMaxArguments] = {};
    for (int i = 0; i < call->m_ArgumentCount; ++i)
    {
        void* copy = call->m_Arguments + call->m_ArgumentOffsets[i];
        // A reference is passed as the object pointer itself, a value as the address of its copy.
        // With an int at offset 0 and an object at offset 8, args[0] points into m_Arguments and
        // args[1] is the pointer stored at offset 8.
        args[i] = call->m_ArgumentIsReference[i] ? *static_cast<void**>(copy) : copy;
    }
    ExceptionObject* exception = nullptr;
    ObjectHeader* result =
        DelegateInvoke(call->m_AsyncDelegate, call->m_ArgumentCount ? args : nullptr, &exception);
    {
        // The outcome is written under the lock along with m_Completed, so whoever sees the flag
        // set under that lock also sees the result and exception.
        std::lock_guard<std::mutex> lock(AsyncCallSync().m_Mutex);
        call->m_ReturnValue = result;
        call->m_Exception = exception;
        call->m_Completed = true;
    }
    AsyncCallSync().m_Done.notify_all();
    // The callback starts after completion is published, so it can call DelegateEndInvoke on this
    // call without waiting for itself.
    if (call->m_Callback)
    {
        ExceptionObject* callbackException = nullptr;
        void* callbackArgs[] = {call}; // a reference argument is passed as itself
        DelegateInvoke(call->m_Callback, callbackArgs, &callbackException);
        // No caller is left to raise this to, and the call's own outcome is already published, so
        // it is only logged.
        if (callbackException)
            RuntimeLog("Unhandled exception in an asynchronous delegate's callback");
    }
    // Freed only now because the callback still needed the call object.
    GCHandleFree(handle);
    ThreadDetach(thread);
    {
        // Lowered last, so a count of zero means that callbacks have finished and workers have
        // detached.
        std::lock_guard<std::mutex> lock(AsyncCallSync().m_Mutex);
        --AsyncCallSync().m_InFlight;
    }
    AsyncCallSync().m_Done.notify_all();
}
} // namespace

// Runs the callback on the calling thread and raises its exception there, unlike the worker, which
// logs it.
void AsyncCallbackObject::Invoke(AsyncResultObject* result)
{
    ExceptionObject* exception = nullptr;
    void* args[] = {result};
    DelegateInvoke(this, args, &exception);
    if (exception)
        Raise(exception);
}

void AsyncCallbackObject::RegisterManagedClass()
{
    ClassBuilder<AsyncCallbackObject>("mscorlib.dll", "System", "AsyncCallback", Corlib().m_MulticastDelegate,
                                      kTypeAttrPublic | kTypeAttrSealed)
        .Method<&AsyncCallbackObject::Invoke>("Invoke", kMethodPublic | kMethodVirtual)
        .Done();
}

bool AsyncResultObject::get_IsCompleted()
{
    // The worker sets the flag under this same lock.
    std::lock_guard<std::mutex> lock(AsyncCallSync().m_Mutex);
    return m_Completed;
}

ObjectHeader* AsyncResultObject::get_AsyncState()
{
    return m_AsyncState;
}
DelegateObject* AsyncResultObject::get_AsyncDelegate()
{
    return m_AsyncDelegate;
}

void AsyncResultObject::RegisterManagedClass()
{
    ClassBuilder<AsyncResultObject>("mscorlib.dll", "System.Runtime.Remoting.Messaging", "AsyncResult")
        .Field("async_delegate", &AsyncResultObject::m_AsyncDelegate, kFieldPrivate)
        .Field("async_state", &AsyncResultObject::m_AsyncState, kFieldPrivate)
        .Field("completed", &AsyncResultObject::m_Completed, kFieldPrivate)
        .Field("endinvoke_called", &AsyncResultObject::m_EndInvokeCalled, kFieldPrivate)
        .Method<&AsyncResultObject::get_IsCompleted>("get_IsCompleted", kMethodPublic | kMethodVirtual)
        .Method<&AsyncResultObject::get_AsyncState>("get_AsyncState", kMethodPublic | kMethodVirtual)
        .Method<&AsyncResultObject::get_AsyncDelegate>("get_AsyncDelegate", kMethodPublic | kMethodVirtual)
        .Done();
}

// A size of 0 marks a reference, with args[i] the object itself; otherwise args[i] points to a
// value of that many bytes. The argument checks raise before the handle, count and thread exist,
// so a rejected call leaves nothing to undo.
AsyncResultObject* DelegateBeginInvoke(DelegateObject* d, void* const* args, const size_t* argSizes,
                                       int argCount, AsyncCallbackObject* callback, ObjectHeader* state)
{
    if (d == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: delegate");
    if (DelegateInvocationCount(d) != 1)
        RaiseFromName("System", "ArgumentException", "The delegate must have only one target.");
    if (argCount < 0 || argCount > AsyncResultObject::kMaxArguments)
        RaiseFromName("System", "ArgumentException", "Too many arguments for an asynchronous call.");
    auto* call = static_cast<AsyncResultObject*>(ObjectNew(ClassOf<AsyncResultObject>()));
    call->m_AsyncDelegate = d;
    call->m_AsyncState = state;
    call->m_Callback = callback;
    // Each copy starts at an 8-byte step, so references among them stay aligned for the collector.
    size_t offset = 0;
    for (int i = 0; i < argCount; ++i)
    {
        const bool reference = argSizes[i] == 0;
        const size_t size = reference ? sizeof(void*) : argSizes[i];
        if (size > AsyncResultObject::kArgumentBytes - offset)
            RaiseFromName("System", "ArgumentException",
                          "The arguments are too large for an asynchronous call.");
        // For a reference this copies the pointer held in args[i], not the object it points to.
        std::memcpy(call->m_Arguments + offset, reference ? static_cast<const void*>(&args[i]) : args[i],
                    size);
        // Offsets are stored in one byte, so a kArgumentBytes above 256 would need a wider type
        // here.
        call->m_ArgumentOffsets[i] = uint8_t(offset);
        call->m_ArgumentIsReference[i] = reference;
        // Rounds up to the next multiple of 8: sizes 4, 0 and 12 start at 0, 8 and 16, and the
        // next would start at 32.
        offset += 8 * ((size + 7) / 8);
    }
    call->m_ArgumentCount = argCount;

    GCHandle handle = GCHandleNew(call); // keeps the call alive until the worker has it
    {
        // Counted before the thread starts; otherwise WaitForAsyncCalls could see zero while a
        // worker was about to run.
        std::lock_guard<std::mutex> lock(AsyncCallSync().m_Mutex);
        ++AsyncCallSync().m_InFlight;
    }
    std::thread(RunAsyncCall, handle).detach();
    return call;
}

ObjectHeader* DelegateEndInvoke(DelegateObject* d, AsyncResultObject* result)
{
    if (result == nullptr)
        RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: result");
    // Matched by identity: an equal but separate delegate object is refused.
    if (result->m_AsyncDelegate != d)
        RaiseFromName("System", "InvalidOperationException",
                      "The IAsyncResult object provided does not match this delegate.");
    {
        std::unique_lock<std::mutex> lock(AsyncCallSync().m_Mutex);
        if (result->m_EndInvokeCalled)
            RaiseFromName("System", "InvalidOperationException",
                          "Delegate EndInvoke method called more than once.");
        // Set before the wait, which releases the lock, so a second caller is refused at once even
        // while the first is still waiting.
        result->m_EndInvokeCalled = true;
        AsyncCallSync().m_Done.wait(lock, [result] { return result->m_Completed; });
    }
    // An exception thrown on the worker surfaces here, on the thread that ends the call.
    if (result->m_Exception)
        Raise(result->m_Exception);
    return result->m_ReturnValue;
}

// A snapshot that also counts calls already completed whose callback is still running.
int AsyncCallsInFlight()
{
    std::lock_guard<std::mutex> lock(AsyncCallSync().m_Mutex);
    return AsyncCallSync().m_InFlight;
}

namespace Internal
{
// Must not be called from a delegate or callback running on a worker: that worker is itself
// counted, so the wait would never end. Calls begun during the wait prolong it.
void WaitForAsyncCalls()
{
    std::unique_lock<std::mutex> lock(AsyncCallSync().m_Mutex);
    AsyncCallSync().m_Done.wait(lock, [] { return AsyncCallSync().m_InFlight == 0; });
}
} // namespace Internal
} // namespace Managed
