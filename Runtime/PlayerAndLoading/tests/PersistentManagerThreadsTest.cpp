/*
 * Exercises the persistent manager from two threads and checks that nothing is lost, doubled or
 * mixed up. Two tests let both threads map or load through one manager at once and compare the
 * results. The others split a load: a reader thread queues instance IDs under a mutex, and the
 * test thread pops them in small slices and integrates them under the pending lock. IDs arrive
 * twice and that lock may be busy, so the step repeats until the queue is empty.
 */
#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include "Runtime/PlayerAndLoading/tests/PersistentManagerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using PersistentManagerThreadsTest = PersistentManagerFixture;

TEST_F(PersistentManagerThreadsTest, TwoThreadsMappingTheSameIdentifiersAgreeOnEveryID)
{
    PersistentManager& pm = GetPersistentManager();
    constexpr int kCount = 400;
    std::vector<int32_t> seen[2];
    auto map = [&pm](std::vector<int32_t>& out)
    {
        for (int i = 0; i < kCount; ++i)
            out.push_back(pm.GetInstanceIDFromPathAndFileID(i % 2 == 0 ? "Even/File" : "odd/file", i));
    };
    std::thread other(map, std::ref(seen[1]));
    map(seen[0]);
    other.join();

    EXPECT_EQ(seen[0], seen[1]);
    const std::set<int32_t> distinct(seen[0].begin(), seen[0].end());
    EXPECT_EQ(distinct.size(), size_t(kCount));
    for (int32_t id : distinct)
        EXPECT_TRUE(id > 0 && id % 2 == 0);
    // With 400 distinct values, all positive and even, the highest can be 800 only if 2, 4, 6 and
    // so on were handed out without a gap. An ID wasted when both threads map the same identifier
    // would show here.
    EXPECT_EQ(*distinct.rbegin(), 2 * kCount);
}

TEST_F(PersistentManagerThreadsTest, TwoThreadsLoadingFromOneFileEachGetTheirObjects)
{
    std::vector<ProbeRecord> records;
    for (int64_t pathID = 1; pathID <= 40; ++pathID)
        records.push_back({pathID, int32_t(pathID * 3), 0, 0});
    WriteProbeFile("shared.assets", records);
    PersistentManager& pm = GetPersistentManager();

    std::vector<int32_t> values[2];
    std::vector<int32_t> ids[2];
    auto load = [&pm](int parity, std::vector<int32_t>& outValues, std::vector<int32_t>& outIDs)
    {
        for (int64_t pathID = 1 + parity; pathID <= 40; pathID += 2)
        {
            Object* object = pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("shared.assets", pathID));
            // A failed load still adds an entry, 0 here and -1 below, so index i stands for the
            // same path ID in both vectors.
            outIDs.push_back(object != nullptr ? object->GetInstanceID() : 0);
            outValues.push_back(object != nullptr ? static_cast<StoredProbe*>(object)->m_Value : -1);
        }
    };
    std::thread other(load, 1, std::ref(values[1]), std::ref(ids[1]));
    load(0, values[0], ids[0]);
    other.join();

    for (int parity = 0; parity < 2; ++parity)
        for (size_t i = 0; i < values[parity].size(); ++i)
        {
            // Undoes the loader's stepping: parity 1 and i = 2 give 1 + 1 + 4 = 6, whose stored
            // value is 18.
            const int64_t pathID = 1 + parity + 2 * int64_t(i);
            EXPECT_EQ(values[parity][i], int32_t(pathID * 3)) << pathID;
            EXPECT_EQ(ids[parity][i], pm.GetInstanceIDFromPathAndFileID("shared.assets", pathID));
            m_Kept.push_back(ids[parity][i]);
        }
}

// A load operation's two halves as the preload manager drives them: the read on another thread,
// the integration on this one a slice at a time (the slice here is a number of objects, so the
// test does not depend on the clock).
struct IntegrationQueue
{
    std::mutex mutex;
    std::deque<int32_t> ids;
};

void QueueLoadedObject(Object* object, void* userData)
{
    auto* queue = static_cast<IntegrationQueue*>(userData);
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->ids.push_back(object->GetInstanceID());
}

// Reads the IDs on the calling thread, queueing each object as it completes, then every pending ID.
void PerformLoad(PersistentManager& pm, const std::vector<int32_t>& ids, IntegrationQueue& queue)
{
    pm.Lock();
    LoadProgress progress;
    progress.weight = 0.9f;
    progress.total = float(ids.size());
    progress.userData = &queue;
    progress.objectLoaded = &QueueLoadedObject;
    pm.LoadObjectsThreaded(ids.data(), int(ids.size()), progress);
    dynamic_array<int32_t> pending(kMemTempAlloc);
    // This can repeat IDs the callback has already queued. IntegrateStep gets null for the second
    // copy and drops it, though it still counts towards the slice.
    pm.CollectPendingInstanceIDs(pending);
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.ids.insert(queue.ids.end(), pending.begin(), pending.end());
    }
    pm.Unlock();
}

// False while IDs are queued or another thread holds the pending lock; true once the queue is
// found empty.
bool IntegrateStep(PersistentManager& pm, IntegrationQueue& queue, int slice,
                   std::vector<Object*>& integrated)
{
    {
        // Checked before the pending lock is tried, so an empty queue answers true even while
        // another thread holds that lock.
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (queue.ids.empty())
            return true;
    }
    if (!pm.TryLockPending())
        return false;
    // The body is entered with the pending lock held. It is given up by UnlockPending when the
    // queue has run dry, otherwise inside IntegratePendingObject, so going round again means
    // taking it anew.
    for (int done = 0;;)
    {
        int32_t id = 0;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.ids.empty())
            {
                pm.UnlockPending();
                // False although the queue is empty, so the caller needs one more step. Three IDs
                // and a slice of 4 give false here after three integrations, then true from the
                // next call.
                return false;
            }
            id = queue.ids.front();
            queue.ids.pop_front();
        }
        if (Object* object = pm.IntegratePendingObject(id)) // releases the pending lock
            integrated.push_back(object);
        // The slice is tested first: trying the lock at the end of a step could take it and then
        // return with it still held.
        if (++done == slice || !pm.TryLockPending())
            return false;
    }
}

// main:i (odd) names other:i as a pointer, which only the load's second pass reads; main:i (even)
// holds main:i+1.
class IntegrationThreadsTest : public PersistentManagerFixture
{
protected:
    // Returns the instance IDs of main:1 to main:count in order, so ids[0] belongs to main:1. A
    // count of 60 writes 60 main objects and 30 others.
    std::vector<int32_t> WriteChain(int count)
    {
        std::vector<ProbeRecord> main;
        std::vector<ProbeRecord> other;
        for (int64_t i = 1; i <= count; ++i)
        {
            if (i % 2 == 1)
            {
                // The third number picks the file of the reference: 1 is other.assets from the
                // list passed to WriteProbeFile, 0 is main itself.
                main.push_back({i, int32_t(i), 1, i});
                other.push_back({i, int32_t(1000 + i), 0, 0});
            }
            else
                main.push_back({i, int32_t(i), 0, i == count ? 0 : i + 1});
        }
        WriteProbeFile("main.assets", main, {"other.assets"});
        WriteProbeFile("other.assets", other);
        std::vector<int32_t> ids;
        for (int64_t i = 1; i <= count; ++i)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID("main.assets", i));
        return ids;
    }

    // Every object of the chain integrated exactly once, registered and awake once.
    void ExpectIntegratedOnce(const std::vector<Object*>& integrated, size_t expected)
    {
        const std::set<Object*> distinct(integrated.begin(), integrated.end());
        EXPECT_EQ(distinct.size(), integrated.size());
        EXPECT_EQ(integrated.size(), expected);
        for (Object* object : integrated)
        {
            EXPECT_EQ(FindObjectInMemory(object->GetInstanceID()), object);
            EXPECT_EQ(static_cast<StoredProbe*>(object)->m_AfterLoadCalls, 1);
        }
        EXPECT_EQ(GetPersistentManager().GetPendingObjectCount(), 0u);
    }
};

TEST_F(IntegrationThreadsTest, ObjectsReadOnAnotherThreadIntegrateOnceWhileItReads)
{
    constexpr int kCount = 60;
    const std::vector<int32_t> ids = WriteChain(kCount);
    PersistentManager& pm = GetPersistentManager();
    IntegrationQueue queue;
    std::atomic<bool> loaded{false};
    std::thread reader(
        [&]
        {
            PerformLoad(pm, ids, queue);
            loaded.store(true, std::memory_order_release);
        });
    std::vector<Object*> integrated;
    for (;;)
    {
        // Must be read before the step. Read afterwards, the reader could queue its last IDs and
        // set the flag just after the step found the queue empty, and the loop would stop with
        // those IDs left over.
        const bool readerDone = loaded.load(std::memory_order_acquire);
        if (IntegrateStep(pm, queue, 4, integrated) && readerDone)
            break;
        std::this_thread::yield();
    }
    reader.join();
    ExpectIntegratedOnce(integrated, kCount + kCount / 2);
    for (size_t i = 0; i + 1 < ids.size(); i += 2)
    {
        // Even indexes hold odd path IDs: ids[4] is main:5, whose other object stores 1005.
        auto* odd = static_cast<StoredProbe*>(FindObjectInMemory(ids[i]));
        ASSERT_NE(odd, nullptr);
        ASSERT_NE(odd->m_OtherObject, nullptr);
        EXPECT_EQ(static_cast<StoredProbe*>(odd->m_OtherObject)->m_Value, int32_t(1000 + i + 1));
    }
}

TEST_F(IntegrationThreadsTest, AStepGivesUpWhileAnotherThreadHoldsThePendingLock)
{
    const std::vector<int32_t> ids = WriteChain(6);
    PersistentManager& pm = GetPersistentManager();
    IntegrationQueue queue;
    // Joined at once, so the queue is filled before the holder starts and the step below cannot
    // return true for want of IDs.
    std::thread reader([&] { PerformLoad(pm, ids, queue); });
    reader.join();
    std::vector<Object*> integrated;

    // The first promise reports that the pending lock is taken, the second lets the holder go, so
    // the overlap does not depend on timing.
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder(
        [&]
        {
            pm.LockPending();
            locked.set_value();
            release.get_future().wait();
            pm.UnlockPending();
        });
    locked.get_future().wait();
    EXPECT_FALSE(IntegrateStep(pm, queue, 2, integrated));
    EXPECT_TRUE(integrated.empty());
    release.set_value();
    holder.join();

    // Nine objects (six, three of the other file), queued twice: false until the queue is found empty.
    int steps = 0;
    // Eighteen queued IDs at two a step take nine steps that return false; the tenth returns true.
    // The limit of 100 turns an endless loop into a failure.
    while (!IntegrateStep(pm, queue, 2, integrated))
        ASSERT_LT(++steps, 100);
    EXPECT_GT(steps, 4);
    ExpectIntegratedOnce(integrated, 9);
    EXPECT_TRUE(IntegrateStep(pm, queue, 2, integrated));
}
} // namespace
