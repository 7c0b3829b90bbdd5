#pragma once
// The coroutine enumerator: script coroutines are C++20 coroutines returning Enumerator; they
// `co_yield` instruction objects or nullptr. The frame lives in uncollectable memory that the
// collector scans (it holds managed references) and never holds its own enumerator; MoveNext
// moves each yield into the enumerator object for get_Current. A frame is destroyed when it
// ends, when stopped, or, if its enumerator is dropped unfinished, by the enumerator's finalizer
// through the main-thread release queue. An exception leaving the body comes out of MoveNext; Reset
// raises System.NotSupportedException, as an iterator's does.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <coroutine>
#include <cstddef>
#include <exception>

namespace Managed
{
// The managed enumerator (class "System.Collections.CoroutineEnumerator" of the class library,
// implementing IEnumerator and IDisposable).
struct EnumeratorObject : ObjectHeader
{
    void* m_Frame;          // the coroutine frame, null once it ended or was stopped
    ObjectHeader* m_Current;

    // Resumes the body to its next yield: true when it yielded. Rethrows an exception of the body
    // (after the frame was destroyed).
    bool MoveNext();
    ObjectHeader* get_Current() { return m_Current; }
    // A coroutine cannot be restarted: raises System.NotSupportedException.
    [[noreturn]] void Reset();
    // Destroys the frame now (the coroutine was stopped); main thread.
    void Dispose();
};

class Enumerator
{
public:
    struct promise_type
    {
        ObjectHeader* m_Yielded = nullptr;
        std::exception_ptr m_Exception;

        Enumerator get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(ObjectHeader* value) noexcept
        {
            m_Yielded = value;
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            m_Yielded = nullptr;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { m_Exception = std::current_exception(); }

        // Frames in scanned, uncollectable memory.
        static void* operator new(size_t size);
        static void operator delete(void* frame) noexcept;
    };

    explicit Enumerator(EnumeratorObject* object) : m_Object(object) {}
    EnumeratorObject* Object() const { return m_Object; }
    operator ObjectHeader*() const { return m_Object; }
    bool MoveNext() { return m_Object->MoveNext(); }
    ObjectHeader* Current() const { return m_Object->m_Current; }

private:
    EnumeratorObject* m_Object;
};
} // namespace Managed
