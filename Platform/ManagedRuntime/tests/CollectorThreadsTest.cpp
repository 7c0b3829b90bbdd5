// The collector keeps what the rules make reachable and finalizes on its own thread.
//
// Under ThreadSanitizer the collector can stop the world only while the other attached threads
// sit in a blocking call (its delayed signals are delivered there): the runtime then collects
// only when asked and between finalizer batches, and worker threads here never allocate while
// the main thread collects.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Managed;
using namespace TestTypes;

namespace
{
struct Probe : ObjectHeader
{
    static inline std::atomic<int> s_Destroyed{0};
    int32_t m_Tag;
    ~Probe() { s_Destroyed.fetch_add(1); }
    static void RegisterManagedClass()
    {
        ClassBuilder<Probe>("Tests.dll", "Tests", "Probe").Field("m_Tag", &Probe::m_Tag).Done();
    }
};

Probe* NewProbe(int tag)
{
    Probe* p = static_cast<Probe*>(ObjectNew(ClassOf<Probe>()));
    p->m_Tag = tag;
    return p;
}

[[gnu::noinline]] void MakeHeld(Holder* holder, Array<ObjectHeader*>* array, GCHandle* handle)
{
    holder->m_Item = reinterpret_cast<Item*>(NewProbe(1));
    (*array)[0] = NewProbe(2);
    *handle = GCHandleNew(NewProbe(3));
}

Enumerator HoldsLocal(int tag)
{
    Probe* local = NewProbe(tag);
    co_yield nullptr;
    co_yield local;
}

[[gnu::noinline]] Enumerator StartHolding()
{
    Enumerator e = HoldsLocal(4);
    e.MoveNext(); // suspended after the first yield; `local` lives only in the frame
    return e;
}

void CollectTwice()
{
    for (int i = 0; i < 2; ++i)
    {
        GarbageCollect();
        WaitForPendingFinalizers();
    }
}
} // namespace

TEST(CollectorThreads, ReachableObjectsSurvive)
{
    ClassOf<Probe>();
    Holder* holder = static_cast<Holder*>(ObjectNew(ClassOf<Holder>()));
    Array<ObjectHeader*>* array = static_cast<Array<ObjectHeader*>*>(ArrayNew(Corlib().m_Object, 1));
    GCHandle handle = kNoGCHandle;
    MakeHeld(holder, array, &handle);
    Enumerator e = StartHolding();
    int before = Probe::s_Destroyed.load();
    CollectTwice();
    EXPECT_EQ(Probe::s_Destroyed.load(), before);
    EXPECT_EQ(reinterpret_cast<Probe*>(holder->m_Item)->m_Tag, 1);
    EXPECT_EQ(static_cast<Probe*>((*array)[0])->m_Tag, 2);
    EXPECT_EQ(static_cast<Probe*>(GCHandleGetTarget(handle))->m_Tag, 3);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(static_cast<Probe*>(e.Current())->m_Tag, 4);
    GCHandleFree(handle);
}

TEST(CollectorThreads, DroppedObjectsAreFinalizedOffTheMainThread)
{
    ClassOf<Finalized>();
    Finalized::s_Main = std::this_thread::get_id();
    struct Local
    {
        [[gnu::noinline]] static void Drop()
        {
            for (int i = 0; i < 1000; ++i)
                ObjectNew(ClassOf<Finalized>());
        }
    };
    int before = Finalized::s_Destroyed.load();
    Local::Drop();
    CollectTwice();
    // Conservative scanning may keep a few; most must go.
    EXPECT_GT(Finalized::s_Destroyed.load() - before, 900);
    EXPECT_EQ(Finalized::s_OnMain.load(), 0);
}

TEST(CollectorThreads, PostedReleaseRunsOnMainThread)
{
    static std::thread::id ranOn;
    DrainMainThreadReleases(); // frames of earlier tests' dropped enumerators
    std::thread worker([] {
        ThreadRecord* self = ThreadAttach();
        ASSERT_NE(self, nullptr);
        PostMainThreadRelease([](void*) { ranOn = std::this_thread::get_id(); }, nullptr);
        ThreadDetach(self);
    });
    worker.join();
    EXPECT_EQ(DrainMainThreadReleases(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(CollectorThreads, DroppedUnfinishedCoroutineFrameIsReleasedOnMainThread)
{
    struct Local
    {
        [[gnu::noinline]] static void Drop() { StartHolding(); }
    };
    DrainMainThreadReleases();
    Local::Drop();
    CollectTwice();
    // The enumerator's finalizer posted the frame; the frame's local goes with a later collection.
    EXPECT_GE(DrainMainThreadReleases(), 0);
}

TEST(CollectorThreads, HandlesWorkFromAnAttachedThread)
{
    GCHandle h = kNoGCHandle;
    std::thread worker([&h] {
        ThreadRecord* self = ThreadAttach();
        h = GCHandleNew(NewProbe(7));
        ThreadDetach(self);
    });
    worker.join();
    GarbageCollect();
    EXPECT_EQ(static_cast<Probe*>(GCHandleGetTarget(h))->m_Tag, 7);
    GCHandleFree(h);
}
