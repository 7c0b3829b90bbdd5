// The motion manager's fake accelerometer delivers on its operation queue's own thread, in order;
// stopping drops later samples, destroying the queue runs what was queued.

#include "Platform/UIKit/MotionManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Guards s_Timestamps, which the queue's thread fills and the test's thread reads.
std::mutex s_Mutex;
std::vector<double> s_Timestamps;
// Starts true and is only ever lowered by Record, so a single sample on a wrong thread is enough
// to fail the test.
std::atomic<bool> s_OnQueueThread{true};
// Record is a plain function without captures, so it learns the expected queue from here. It is
// set before updates start and cleared only after the last wait.
UIKit::OperationQueue* s_Queue = nullptr;

void Record(const UIKit::AccelerometerData& data)
{
    if (s_Queue == nullptr || !s_Queue->IsCurrentQueue())
        s_OnQueueThread = false;
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Timestamps.push_back(data.timestamp);
}

UIKit::AccelerometerData Sample(double timestamp)
{
    UIKit::AccelerometerData data;
    data.timestamp = timestamp;
    return data;
}

class MotionManagerThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Timestamps.clear();
        s_OnQueueThread = true;
        UIKit::MotionManager::SetAccelerometerHardwarePresent(true);
    }
};
} // namespace

TEST_F(MotionManagerThreadsTest, SamplesRunTheHandlerOnTheQueueThreadInOrder)
{
    UIKit::OperationQueue queue;
    s_Queue = &queue;
    UIKit::MotionManager manager;
    manager.StartAccelerometerUpdates(queue, &Record);
    EXPECT_FALSE(queue.IsCurrentQueue());
    for (int i = 0; i < 20; ++i)
        manager.DeliverAccelerometerData(Sample(i));
    // Without this wait, the stop could come while samples are still queued, and the test would
    // depend on timing.
    queue.WaitUntilAllOperationsAreFinished();
    manager.StopAccelerometerUpdates();
    manager.DeliverAccelerometerData(Sample(99)); // dropped
    // Gives sample 99 the chance to run if it had been queued by mistake, so that the count of 20
    // below would reveal it.
    queue.WaitUntilAllOperationsAreFinished();
    s_Queue = nullptr;

    EXPECT_TRUE(s_OnQueueThread);
    std::lock_guard<std::mutex> lock(s_Mutex);
    ASSERT_EQ(20u, s_Timestamps.size());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(i, s_Timestamps[i]);
}

TEST_F(MotionManagerThreadsTest, DestroyingTheQueueRunsWhatIsQueued)
{
    // Declared outside the block because the operations still use it while the queue is being
    // destroyed.
    std::atomic<int> ran{0};
    {
        UIKit::OperationQueue queue;
        for (int i = 0; i < 50; ++i)
            queue.AddOperation([&ran] { ran.fetch_add(1); });
    }
    EXPECT_EQ(50, ran.load());
}

TEST_F(MotionManagerThreadsTest, WithoutHardwareNothingArrives)
{
    UIKit::MotionManager::SetAccelerometerHardwarePresent(false);
    UIKit::OperationQueue queue;
    UIKit::MotionManager manager;
    EXPECT_FALSE(manager.IsAccelerometerAvailable());
    manager.StartAccelerometerUpdates(queue, &Record);
    EXPECT_FALSE(manager.IsAccelerometerActive());
    manager.DeliverAccelerometerData(Sample(1));
    queue.WaitUntilAllOperationsAreFinished();
    // The hardware switch is static and so shared by every manager; it must not stay off.
    UIKit::MotionManager::SetAccelerometerHardwarePresent(true);
    std::lock_guard<std::mutex> lock(s_Mutex);
    EXPECT_TRUE(s_Timestamps.empty());
}
