// The load operation's two halves as the preload manager drives them: Perform on another thread,
// IntegrateStep on this one with the slice passed as a value; a load whose persistent manager went
// away before it ran.
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/Player/tests/PreloadFrames.h"
#include "Runtime/PlayerAndLoading/tests/PersistentManagerTestSupport.h"

#include <atomic>
#include <future>
#include <set>
#include <thread>

namespace
{
constexpr float kGenerousSliceMs = 10000.0f;

// A level's worth of objects in an order that is not the awake order: the manager comes third,
// a texture last. Within a bucket (components here) instance IDs decide.
class LoadOperationThreadsTest : public PersistentManagerFixture
{
protected:
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        EnsureEngineClasses();
        RegisterClassedProbe<281>(9, "ManagerProbe");
        RegisterClassedProbe<282>(27, "TextureProbe");
        RegisterClassedProbe<283>(4, "TransformProbe");
        RegisterClassedProbe<285>(114, "BehaviourProbe");
        AfterLoadOrder().clear();
    }

    std::vector<int32_t> WriteLevel()
    {
        std::vector<ProbeRecord> records{
            {1, 10, 0, 0, 282}, {2, 20, 0, 0, 283}, {3, 30, 0, 0, 281}, {4, 40, 0, 0, 285},
            {5, 50, 0, 0, 282}};
        WriteProbeFile("level.assets", records);
        std::vector<int32_t> ids;
        for (const ProbeRecord& record : records)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID("level.assets", record.pathID));
        return ids;
    }

    static void ExpectEachIntegratedOnce(const std::vector<int32_t>& ids)
    {
        for (int32_t id : ids)
        {
            auto* probe = static_cast<StoredProbe*>(FindObjectInMemory(id));
            ASSERT_NE(probe, nullptr) << id;
            EXPECT_EQ(probe->m_AfterLoadCalls, 1) << id;
        }
        EXPECT_EQ(GetPersistentManager().GetPendingObjectCount(), 0u);
    }
};

TEST_F(LoadOperationThreadsTest, PerformOnAnotherThreadThenStepsAwakeEachObjectOnceInAfterLoadOrder)
{
    const std::vector<int32_t> ids = WriteLevel();
    LoadOperation* operation = new LoadOperation();
    operation->GetInstanceIDs().assign(ids.data(), ids.data() + ids.size());

    std::atomic<bool> performed{false};
    std::thread preload([&] {
        operation->Perform();
        performed.store(true, std::memory_order_release);
    });
    int steps = 0;
    for (;;)
    {
        const bool done = performed.load(std::memory_order_acquire);
        if (operation->IntegrateStep(kGenerousSliceMs) && done)
            break;
        ASSERT_LT(++steps, 10000000);
        std::this_thread::yield();
    }
    preload.join();

    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_TRUE(operation->GetInstanceIDs().empty());
    EXPECT_EQ(operation->GetQueuedCount(), 0u);
    ExpectEachIntegratedOnce(ids);
    EXPECT_EQ(AfterLoadOrder(), (std::vector<int>{281, 282, 282, 283, 285}));
    operation->IntegrateMainThread();
    operation->Release();
}

TEST_F(LoadOperationThreadsTest, StepIsFalseWhileIDsAreQueuedOrThePendingLockIsHeld)
{
    const std::vector<int32_t> ids = WriteLevel();
    LoadOperation* operation = new LoadOperation();
    operation->GetInstanceIDs().assign(ids.data(), ids.data() + ids.size());
    std::thread preload([&] { operation->Perform(); });
    preload.join();
    ASSERT_EQ(operation->GetQueuedCount(), ids.size());

    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        GetPersistentManager().LockPending();
        locked.set_value();
        release.get_future().wait();
        GetPersistentManager().UnlockPending();
    });
    locked.get_future().wait();
    EXPECT_FALSE(operation->IntegrateStep(kGenerousSliceMs));
    EXPECT_EQ(operation->GetQueuedCount(), ids.size());
    EXPECT_TRUE(AfterLoadOrder().empty());
    release.set_value();
    holder.join();

    // A slice already used up integrates nothing; it is the caller's value, not a fixed budget.
    EXPECT_FALSE(operation->IntegrateStep(0.0f));
    EXPECT_EQ(operation->GetQueuedCount(), ids.size());

    // The step that empties the queue still answers false; the next finds it empty.
    EXPECT_FALSE(operation->IntegrateStep(kGenerousSliceMs));
    EXPECT_EQ(operation->GetQueuedCount(), 0u);
    EXPECT_TRUE(operation->IntegrateStep(kGenerousSliceMs));
    ExpectEachIntegratedOnce(ids);
    operation->IntegrateMainThread();
    operation->Release();
}

// Queued while the manager was there, run on the preload thread after it went: the load finishes
// with nothing read and an error, instead of stopping the process.
TEST_F(LoadOperationThreadsTest, ALoadWhosePersistentManagerWentAwayFinishesEmptyWithAnError)
{
    const std::vector<int32_t> ids = WriteLevel();
    LoadOperation* operation = new LoadOperation();
    operation->GetInstanceIDs().assign(ids.data(), ids.data() + ids.size());
    GetPreloadManager().AddToQueue(operation);
    DestroyPersistentManager();

    EXPECT_TRUE(RunPreloadFramesUntil([&] { return operation->GetState() == AsyncOperation::kDone; }));
    DestroyPreloadManager();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_TRUE(operation->GetInstanceIDs().empty());
    EXPECT_EQ(operation->GetQueuedCount(), 0u);
    EXPECT_EQ(CountLogged("An asynchronous load ran without a persistent manager: nothing was loaded"), 1);
    for (int32_t id : ids)
        EXPECT_EQ(FindObjectInMemory(id), nullptr) << id;
    EXPECT_TRUE(AfterLoadOrder().empty());
    operation->Release();
}

TEST(InstanceIDQueueThreadsTest, ConsumerSeesEveryIDOnceInOrderWhileTheProducerGrowsTheChain)
{
    constexpr int kCount = 20000;
    InstanceIDQueue queue(kMemFile, 64);
    std::thread producer([&] {
        for (int i = 1; i <= kCount; ++i)
            queue.Push(i);
    });
    std::vector<int32_t> received;
    received.reserve(kCount);
    while (received.size() < size_t(kCount))
    {
        int32_t id = 0;
        if (queue.Pop(id))
            received.push_back(id);
        else
            std::this_thread::yield();
    }
    producer.join();
    int32_t extra = 0;
    EXPECT_FALSE(queue.Pop(extra));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(received[size_t(i)], i + 1);
}
} // namespace
