/*
 * Exercises the scripting bridge from several native threads: two threads racing to bind wrappers
 * to the same objects, and counted thread attachment running out of slots. Both tests use Gate to
 * hold threads at a chosen point until the test thread opens it. Workers record what they saw in
 * storage the test thread owns, and it checks those results after joining them.
 */
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ObjectServicesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Threads wait at the gate until the test opens it.
class Gate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The predicate covers spurious wake-ups and a thread that arrives after Open, which
        // passes straight through. Nothing sets the flag back, so a gate serves once.
        m_Changed.wait(lock, [this] { return m_Open; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Open = true;
        }
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

TEST(ObjectServicesThreadsTest, TwoThreadsBindingOneObjectGetOneWrapper)
{
    ObjectServicesTest::EnsureServicesSetUp();
    constexpr int kObjects = 64;
    std::vector<ServicesProbe*> probes;
    for (int i = 0; i < kObjects; ++i)
        probes.push_back(static_cast<ServicesProbe*>(
            ProduceObject(ServicesProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));

    ScriptingClassPtr wrapperClass = Managed::ClassOf<ServicesProbeWrapper>();
    // One vector per thread, so the pushes need no lock; index i in both matches probes[i].
    std::vector<ScriptingGCHandle> results[2];
    Gate gate;
    auto bindAll = [&](int side) {
        ScriptingThreadPtr self = ScriptingThreadAttach();
        gate.Wait();
        for (ServicesProbe* probe : probes)
        {
            // Each thread offers a fresh wrapper of its own, but keeps a handle to what the bind
            // returns. For one probe both must end up with the same object, whichever thread bound
            // first.
            ScriptingObjectPtr mine = ScriptingObjectNew(wrapperClass);
            results[side].push_back(ScriptingGCHandleNew(BindScriptingObject(mine, probe)));
        }
        ScriptingThreadDetach(self);
    };
    std::thread a(bindAll, 0);
    std::thread b(bindAll, 1);
    gate.Open();
    a.join();
    b.join();

    for (int i = 0; i < kObjects; ++i)
    {
        ScriptingObjectPtr fromA = ScriptingGCHandleGetTarget(results[0][size_t(i)]);
        EXPECT_EQ(fromA, ScriptingGCHandleGetTarget(results[1][size_t(i)])) << i;
        EXPECT_EQ(fromA, probes[size_t(i)]->GetManagedWrapper()) << i;
        // The link is checked in both directions: probe to wrapper above, wrapper back to probe
        // here.
        EXPECT_EQ(probes[size_t(i)], GetCachedNativePointer(fromA)) << i;
        ScriptingGCHandleFree(results[0][size_t(i)]);
        ScriptingGCHandleFree(results[1][size_t(i)]);
        DestroySingleObject(probes[size_t(i)]);
    }
}

TEST(ObjectServicesThreadsTest, AFifthThreadAttachGetsNull)
{
    constexpr int kSlots = 4;
    std::atomic<int> attached{0};
    Gate release;
    std::vector<std::thread> holders;
    // Ints rather than bools, because vector<bool> packs its elements and neighbouring writes from
    // different threads would race.
    std::vector<int> handled(kSlots, 0);
    for (int i = 0; i < kSlots; ++i)
        holders.emplace_back([&, i] {
            ScriptingThreadPtr first = ScriptingThreadAttachCounted();
            // A second attach of the same thread counts up the same slot.
            ScriptingThreadPtr again = ScriptingThreadAttachCounted();
            handled[size_t(i)] = first != nullptr && first == again && first == ScriptingThreadCurrent() ? 1 : 0;
            // Counted even if the attach failed, so the test thread's wait below ends and the
            // failure shows up in handled instead.
            attached.fetch_add(1);
            release.Wait();
            const bool once = ScriptingThreadDetachCounted();
            const bool twice = ScriptingThreadDetachCounted();
            // Two attaches need two detaches; the third finds nothing left to undo and must return
            // false.
            const bool none = ScriptingThreadDetachCounted();
            if (!(once && twice && !none && ScriptingThreadCurrent() == nullptr))
                handled[size_t(i)] = 0;
        });
    while (attached.load() < kSlots)
        std::this_thread::yield();

    // Both start at the opposite of the expected outcome, so the checks pass only if the extra
    // thread really overwrote them.
    ScriptingThreadPtr fifth = reinterpret_cast<ScriptingThreadPtr>(1);
    bool fifthDetach = true;
    std::thread extra([&] {
        fifth = ScriptingThreadAttachCounted();
        fifthDetach = ScriptingThreadDetachCounted();
    });
    extra.join();
    EXPECT_EQ(nullptr, fifth);
    EXPECT_FALSE(fifthDetach);

    // The holders keep their slots until here, after the fifth attempt has finished; opening
    // earlier could free one for it.
    release.Open();
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(std::vector<int>(kSlots, 1), handled);

    // The slots are free again.
    ScriptingThreadPtr later = nullptr;
    std::thread after([&] {
        later = ScriptingThreadAttachCounted();
        ScriptingThreadDetachCounted();
    });
    after.join();
    EXPECT_NE(nullptr, later);
}
} // namespace
