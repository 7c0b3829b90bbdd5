/*
 * Runs a finalizer so that a managed exception it throws is logged and goes no further, and counts
 * root finalizer runs in a relaxed atomic, which keeps the total exact but orders no other memory.
 */
#include "ScriptApi/Internal/ProtectedFinalizer.h"

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include <atomic>

namespace OrvexEngine
{
namespace
{
std::atomic<long> s_RootFinalizersRun{0};
} // namespace

void RootObjectFinalize(Managed::ObjectHeader*)
{
    s_RootFinalizersRun.fetch_add(1, std::memory_order_relaxed);
}

long RootObjectFinalizersRun()
{
    return s_RootFinalizersRun.load(std::memory_order_relaxed);
}

void RunFinalizerOnCollectorThread(void (*finalize)(Managed::ObjectHeader*), Managed::ObjectHeader* object)
{
    // Only ManagedException stops here; other C++ exceptions still propagate.
    try
    {
        finalize(object);
    }
    catch (const Managed::ManagedException&)
    {
        Managed::RuntimeLog("An exception was raised by a finalizer");
    }
}
} // namespace OrvexEngine
