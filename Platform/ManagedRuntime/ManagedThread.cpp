#include "Platform/ManagedRuntime/ManagedThread.h"

#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/ManagedClass.h"

#include <gc/javaxfc.h> // after GCConfig.h: the collector's thread-aware configuration

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace Managed
{
struct ThreadRecord
{
    bool m_RegisteredByUs;
};

namespace
{
thread_local ThreadRecord* t_Current = nullptr;
std::atomic<std::thread::id> s_MainThread;
std::once_flag s_CollectorOnce;

// Finalizer thread state: the collector's notifier sets m_Pending; the thread runs the
// finalizers and reports idle for WaitForPendingFinalizers.
// Never destroyed: the finalizer thread may still wait on them while the process exits.
struct FinalizerSync
{
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
};
FinalizerSync& Sync()
{
    static FinalizerSync* sync = new FinalizerSync;
    return *sync;
}
bool s_FinalizerPending = false;
bool s_FinalizerWaiting = false; // the finalizer thread has reached its wait once
bool s_FinalizerBusy = false;
thread_local bool t_CollectingUnderLock = false; // this thread holds the sync lock through a collection
bool s_FinalizerStop = false;
std::thread* s_FinalizerThread = nullptr;
std::atomic<long> s_FinalizersRun{0};

// The heap the collector starts with. From a heap of a few hundred kilobytes it collects after
// every few hundred small objects, and each collection wakes every marker thread: decoding a save
// file spent most of its time there. The collector collects when its heap is full and grows it by a
// third, for good, when a collection leaves too little: at 16 MB a collection that fell in a level
// change (the old level's objects still alive beside the new one's, some 11 MB in all) grew it to
// 22 MB. The heap holds that peak and a run's allocations between collections from the start.
// A setting in the environment ("GC_INITIAL_HEAP_SIZE") wins.
constexpr size_t kInitialHeapBytes = size_t(24) << 20;

// The collector marks on the collecting thread alone. With parallel markers the shared mark stack
// overflowed on this heap and was doubled once per collection, each outgrown stack handed to the
// heap as free space that was then kept: the heap grew some 2 MB over a few minutes of play while
// what it held stayed the same (a collection of it takes a few milliseconds on one thread).
// A setting in the environment ("GC_MARKERS") wins.
constexpr unsigned kMarkerThreads = 1;
// An explicit collection (GC.Collect, the game's after a level change) also gives the system back
// the heap sections that stayed free since the collection before: a collection that falls in a
// level change, with two levels' objects alive, grows the heap by a third, which would otherwise
// be kept for good. A setting in the environment ("GC_FORCE_UNMAP_ON_GCOLLECT") wins.

// ThreadSanitizer delivers the collector's stop signal to a thread only inside a blocking call,
// and a wait for a mutex is not one: a finalizer thread waiting for the collector's lock while
// that collector waits for it to stop never answers. A signal that arrives outside a blocking call
// is held and replayed at the thread's next call with every signal blocked; the restart signal
// that arrives during that replay makes the sanitizer restore the replay's own mask on the way
// out, so the thread keeps every signal blocked for good and misses the next stop ("Signals
// delivery fails constantly"). So under it the collector runs only when asked, and only while the
// finalizer thread sits in its wait: from its very first wait on (a collection during its start-up
// hits it between calls), and with the sync lock held through the collection, so that a thread
// woken meanwhile (by the last collection's notify) stays inside the wait, taking the lock back.
#if defined(__SANITIZE_THREAD__)
constexpr bool kQuietFinalizerForCollection = true;
#else
constexpr bool kQuietFinalizerForCollection = false;
#endif

// The collector's finalizer thread may still post while the process exits: the queue is never
// destroyed, so no static destructor runs under it.
struct ReleaseQueue
{
    std::mutex mutex;
    std::vector<std::pair<void (*)(void*), void*>> releases;
};
ReleaseQueue& Releases()
{
    static ReleaseQueue* const queue = new ReleaseQueue;
    return *queue;
}

void NotifyFinalizers()
{
    // The collector calls this at the end of a collection, on the collecting thread.
    std::unique_lock<std::mutex> lock(Sync().m_Mutex, std::defer_lock);
    if (!t_CollectingUnderLock)
        lock.lock();
    s_FinalizerPending = true;
    Sync().m_Wake.notify_one();
}

void FinalizerThreadMain()
{
    ThreadRecord* self = ThreadAttach();
    std::unique_lock<std::mutex> lock(Sync().m_Mutex);
    // Set under the lock that the wait below gives up only once the thread blocks in it.
    s_FinalizerWaiting = true;
    Sync().m_Idle.notify_all();
    for (;;)
    {
        Sync().m_Wake.wait(lock, [] { return s_FinalizerPending || s_FinalizerStop; });
        if (s_FinalizerStop)
            break;
        s_FinalizerPending = false;
        s_FinalizerBusy = true;
        lock.unlock();
        while (GC_should_invoke_finalizers())
            GC_invoke_finalizers();
        lock.lock();
        s_FinalizerBusy = false;
        Sync().m_Idle.notify_all();
    }
    lock.unlock();
    ThreadDetach(self);
}

void RunFinalizer(void* object, void*)
{
    ObjectHeader* o = static_cast<ObjectHeader*>(object);
    if (o->m_Class && o->m_Class->m_Finalizer)
        o->m_Class->m_Finalizer(o);
    s_FinalizersRun.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace Internal
{
void EnsureCollector()
{
    std::call_once(s_CollectorOnce, [] {
        if (!std::getenv("GC_MARKERS"))
            GC_set_markers_count(kMarkerThreads);
        GC_INIT();
        if (!std::getenv("GC_INITIAL_HEAP_SIZE"))
            GC_expand_hp(kInitialHeapBytes);
        if (!std::getenv("GC_FORCE_UNMAP_ON_GCOLLECT"))
            GC_set_force_unmap_on_gcollect(1);
        GC_allow_register_threads();
        GC_set_finalize_on_demand(1);
        GC_set_finalizer_notifier(&NotifyFinalizers);
        if (kQuietFinalizerForCollection)
            GC_disable();
        s_MainThread.store(std::this_thread::get_id());
        // GC_INIT registered this thread already.
        t_Current = new ThreadRecord{false};
        s_FinalizerThread = new std::thread(&FinalizerThreadMain);
    });
}

void RegisterFinalizer(ObjectHeader* o)
{
    GC_register_finalizer_no_order(o, &RunFinalizer, nullptr, nullptr, nullptr);
}

void Collect()
{
    EnsureCollector();
    if (!kQuietFinalizerForCollection)
    {
        GC_gcollect();
        return;
    }
    std::unique_lock<std::mutex> lock(Sync().m_Mutex);
    Sync().m_Idle.wait(lock, [] { return s_FinalizerWaiting && !s_FinalizerBusy; });
    t_CollectingUnderLock = true;
    GC_enable();
    GC_gcollect();
    GC_disable();
    t_CollectingUnderLock = false;
    Sync().m_Idle.notify_all();
}

void FinalizeAllRemaining()
{
    GC_finalize_all();
}

void StopFinalizerThread()
{
    std::thread* thread;
    {
        std::lock_guard<std::mutex> lock(Sync().m_Mutex);
        thread = s_FinalizerThread;
        s_FinalizerThread = nullptr;
        s_FinalizerStop = true;
        Sync().m_Wake.notify_one();
    }
    if (thread)
    {
        thread->join();
        delete thread;
    }
}
} // namespace Internal

ThreadRecord* ThreadAttach()
{
    Internal::EnsureCollector();
    if (t_Current)
        return t_Current;
    GC_stack_base base;
    GC_get_stack_base(&base);
    bool ours = GC_register_my_thread(&base) == GC_SUCCESS;
    t_Current = new ThreadRecord{ours};
    return t_Current;
}

void ThreadDetach(ThreadRecord* thread)
{
    if (!thread || thread != t_Current)
        return;
    if (thread->m_RegisteredByUs)
        GC_unregister_my_thread();
    t_Current = nullptr;
    delete thread;
}

ThreadRecord* ThreadCurrent()
{
    return t_Current;
}

bool IsMainThread()
{
    return s_MainThread.load() == std::this_thread::get_id();
}

void PostMainThreadRelease(void (*release)(void* data), void* data)
{
    ReleaseQueue& queue = Releases();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.releases.emplace_back(release, data);
}

int DrainMainThreadReleases()
{
    int ran = 0;
    for (;;)
    {
        std::vector<std::pair<void (*)(void*), void*>> batch;
        {
            ReleaseQueue& queue = Releases();
            std::lock_guard<std::mutex> lock(queue.mutex);
            batch.swap(queue.releases);
        }
        if (batch.empty())
            return ran;
        // A release may post more (a frame holding the last reference to another enumerator).
        for (auto& r : batch)
            r.first(r.second);
        ran += static_cast<int>(batch.size());
    }
}

void WaitForPendingFinalizers()
{
    Internal::EnsureCollector();
    std::unique_lock<std::mutex> lock(Sync().m_Mutex);
    if (!s_FinalizerThread)
        return;
    for (;;)
    {
        if (GC_should_invoke_finalizers())
        {
            s_FinalizerPending = true;
            Sync().m_Wake.notify_one();
        }
        else if (!s_FinalizerPending && !s_FinalizerBusy)
            return;
        Sync().m_Idle.wait_for(lock, std::chrono::milliseconds(5));
    }
}

long FinalizersRun()
{
    return s_FinalizersRun.load(std::memory_order_relaxed);
}
} // namespace Managed
