#pragma once
// Asynchronous delegate calls (a delegate's BeginInvoke and EndInvoke): the call runs on a worker
// thread of its own; EndInvoke waits for it and rethrows its exception on the caller's thread.

#include "Platform/ManagedRuntime/Delegate.h"

#include <cstddef>
#include <cstdint>

namespace Managed
{
struct AsyncResultObject;

// System.AsyncCallback (result): called on the worker once the call has finished.
struct AsyncCallbackObject : DelegateObject
{
    static void RegisterManagedClass();
    void Invoke(AsyncResultObject* result);
};

// The handle BeginInvoke returns (System.Runtime.Remoting.Messaging.AsyncResult, an IAsyncResult).
struct AsyncResultObject : ObjectHeader
{
    static constexpr int kMaxArguments = 4;
    static constexpr size_t kArgumentBytes = 32;

    DelegateObject* m_AsyncDelegate;
    ObjectHeader* m_AsyncState;
    AsyncCallbackObject* m_Callback;
    ObjectHeader* m_ReturnValue;
    ExceptionObject* m_Exception;
    // Copies of the arguments, inside the object so the collector sees the references among them.
    alignas(8) unsigned char m_Arguments[kArgumentBytes];
    uint8_t m_ArgumentOffsets[kMaxArguments];
    bool m_ArgumentIsReference[kMaxArguments];
    int32_t m_ArgumentCount;
    bool m_Completed;
    bool m_EndInvokeCalled;

    static void RegisterManagedClass();
    bool get_IsCompleted();
    ObjectHeader* get_AsyncState();
    DelegateObject* get_AsyncDelegate();
};

// Starts `d` with arguments as Invoke takes them: args[i] points at a value of argSizes[i] bytes,
// or is the referenced object itself when argSizes[i] is 0 (at most kMaxArguments, kArgumentBytes
// in all) on a worker; `callback` (may be null) runs there after it. Raises
// ArgumentException for a null or multicast delegate (as the runtime does) or too many arguments.
AsyncResultObject* DelegateBeginInvoke(DelegateObject* d, void* const* args, const size_t* argSizes,
                                       int argCount, AsyncCallbackObject* callback, ObjectHeader* state);
// Waits for the call; returns its result or raises its exception. Raises InvalidOperationException
// when `result` is not of `d` or was ended already, ArgumentNullException when it is null.
ObjectHeader* DelegateEndInvoke(DelegateObject* d, AsyncResultObject* result);
// Asynchronous calls still running (for tests and shutdown).
int AsyncCallsInFlight();
} // namespace Managed
