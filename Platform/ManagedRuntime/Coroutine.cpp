/*
 * Runs a C++20 coroutine as a managed enumerator. The promise allocates the frame and creates the
 * enumerator object, and each MoveNext resumes the frame and carries the yield across. m_Frame
 * decides who may destroy the frame: it is cleared along with each teardown, so a finished or
 * stopped coroutine is not destroyed again.
 */
#include "Platform/ManagedRuntime/Coroutine.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedThread.h"

#include <cassert>

namespace Managed
{
namespace
{
using Handle = std::coroutine_handle<Enumerator::promise_type>;

void DestroyFrame(void* frame)
{
    Handle::from_address(frame).destroy();
}
} // namespace

void* Enumerator::promise_type::operator new(size_t size)
{
    // A coroutine's frame is allocated before anything else in it runs, so this may be the first
    // use of the collector.
    Internal::EnsureCollector();
    void* frame = GC_MALLOC_UNCOLLECTABLE(size);
    assert(frame);
    return frame;
}

void Enumerator::promise_type::operator delete(void* frame) noexcept
{
    GC_FREE(frame);
}

Enumerator Enumerator::promise_type::get_return_object()
{
    EnumeratorObject* e = static_cast<EnumeratorObject*>(ObjectNew(Corlib().m_Enumerator));
    e->m_Frame = Handle::from_promise(*this).address();
    return Enumerator(e);
}

bool EnumeratorObject::MoveNext()
{
    if (!m_Frame)
        return false;
    Handle h = Handle::from_address(m_Frame);
    h.resume();
    Enumerator::promise_type& p = h.promise();
    if (!h.done())
    {
        m_Current = p.m_Yielded;
        // Otherwise the uncollectable frame would keep the yielded object alive until the next
        // yield.
        p.m_Yielded = nullptr;
        return true;
    }
    // The promise lives inside the frame, so the exception is copied out before destroy.
    std::exception_ptr error = p.m_Exception;
    m_Frame = nullptr;
    h.destroy();
    if (error)
        std::rethrow_exception(error);
    return false;
}

void EnumeratorObject::Reset()
{
    Raise(ExceptionNew(Corlib().m_NotSupportedException, "Specified method is not supported."));
}

void EnumeratorObject::Dispose()
{
    if (!m_Frame)
        return;
    void* frame = m_Frame;
    m_Frame = nullptr;
    DestroyFrame(frame);
}

namespace Internal
{
void EnumeratorFinalize(ObjectHeader* o)
{
    EnumeratorObject* e = static_cast<EnumeratorObject*>(o);
    if (e->m_Frame)
    {
        // Frame locals may own main-thread state: destroy it there.
        PostMainThreadRelease(&DestroyFrame, e->m_Frame);
        e->m_Frame = nullptr;
    }
}
} // namespace Internal
} // namespace Managed
