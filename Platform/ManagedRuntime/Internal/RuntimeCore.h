#pragma once
// Process-wide state shared by the runtime's files.

#include <mutex>

namespace Managed
{
struct ObjectHeader;
namespace Internal
{
// Initialises the collector, attaches the calling (main) thread and starts the finalizer thread,
// once.
void EnsureCollector();
// Guards the lazily made records (array and list classes, System.Type objects).
std::recursive_mutex& RecordsMutex();
// Registers the finalizer of a new instance whose class has one.
void RegisterFinalizer(ObjectHeader* o);
void StopFinalizerThread();
// Blocks until every asynchronous delegate call's worker has finished.
void WaitForAsyncCalls();
// At shutdown, after the finalizer thread stopped: runs every finalizer still registered, reachable
// objects included, on the calling thread (native records that managed objects own are freed).
void FinalizeAllRemaining();
// One explicit collection (under ThreadSanitizer: the only kind, between finalizer batches).
void Collect();
// Finalizer of an enumerator dropped unfinished: posts its frame's destruction to the main thread.
void EnumeratorFinalize(ObjectHeader* o);
} // namespace Internal
} // namespace Managed
