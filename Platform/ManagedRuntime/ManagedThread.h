#pragma once
// Threads of the runtime, the finalizer thread and the main-thread release queue.
//
// A thread attaches before it touches a managed object (attaching registers it with the
// collector, so its stack is scanned) and detaches before it ends. The main thread is attached
// by RuntimeInitialize. Finalizers run on one attached finalizer thread; what they release that
// belongs to the main thread they post to the release queue, which the engine drains at the start
// of each frame and at shutdown.

namespace Managed
{
struct ThreadRecord;

// Attaches the calling thread (again: returns its record). 
ThreadRecord* ThreadAttach();
void ThreadDetach(ThreadRecord* thread);
// The calling thread's record, null when it is not attached.
ThreadRecord* ThreadCurrent();
bool IsMainThread();

// Posts `release(data)` to run on the main thread at the next drain. Thread-safe.
void PostMainThreadRelease(void (*release)(void* data), void* data);
// Runs every posted release, in posting order; main thread only. Returns how many ran.
int DrainMainThreadReleases();

// Blocks until the finalizers of the collections so far have run.
void WaitForPendingFinalizers();
// Finalizers run since start-up (for tests).
long FinalizersRun();
} // namespace Managed
