#pragma once
// The finalizer form of the classes that own a native handle: the release runs inside a protected
// region, the root object's finalizer always runs after it, and the release's exception is raised
// again once the root finalizer has run.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <exception>

namespace OrvexEngine
{
// System.Object's finalizer: there is nothing to release. It counts its runs, for tests.
void RootObjectFinalize(Managed::ObjectHeader* object);
long RootObjectFinalizersRun();

template <typename Release> void FinalizeProtected(Managed::ObjectHeader* object, Release&& release)
{
    std::exception_ptr failure;
    try
    {
        release();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    RootObjectFinalize(object);
    if (failure)
        std::rethrow_exception(failure);
}

// What the collector's finalizer thread runs: there is no script caller to raise into, so an
// exception left over is logged through the runtime's log.
void RunFinalizerOnCollectorThread(void (*finalize)(Managed::ObjectHeader*), Managed::ObjectHeader* object);
} // namespace OrvexEngine
