// Accelerometer samples arrive on the motion queue's thread while the main thread reads, clears
// and polls: every sample lands whole, the readers copy under the queue's lock.

#include "Runtime/IosPlayerGlue/MotionSensors.h"

#include "Platform/UIKit/MotionManager.h"
#include "Runtime/IosPlayerGlue/AccelerationQueue.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Updates are already running when a test body begins. The tests stop them themselves before their
// final checks, so the stop in TearDown comes on top of that one.
class MotionSensorsThreadsTest : public GlueTest
{
protected:
    void SetUp() override
    {
        GlueTest::SetUp();
        // The hardware flag, the two resets and the frequency of 60 all come before the start, so
        // the updates begin with those values and no samples from an earlier test.
        UIKit::MotionManager::SetAccelerometerHardwarePresent(true);
        ResetTouchInputForTesting();
        ResetAccelerationQueueForTesting();
        StandInPlayerSettings().accelerometerFrequency = 60;
        MotionSensors::StartMotionUpdates();
    }

    void TearDown() override
    {
        MotionSensors::StopMotionUpdates();
        ResetAccelerationQueueForTesting();
        GlueTest::TearDown();
    }
};

constexpr int kSamplesPerSensorThread = 200;

// Every sample carries x == y == z, so a torn sample shows.
void Deliver(UIKit::MotionManager& manager, int first)
{
    for (int i = 0; i < kSamplesPerSensorThread; ++i)
    {
        UIKit::AccelerometerData data;
        // The values are whole numbers below 1200, which a float holds exactly, so a mismatch
        // between axes cannot come from rounding. Timestamps rise by 0.001 with the value: 0 gives
        // 1.0 and 199 gives 1.199.
        const double value = first + i;
        data.acceleration = {value, value, value};
        data.timestamp = 1.0 + value * 0.001;
        manager.DeliverAccelerometerData(data);
    }
}
} // namespace

TEST_F(MotionSensorsThreadsTest, SamplesFromTheQueueThreadLandWholeWhileTheMainThreadReads)
{
    UIKit::MotionManager& manager = *MotionSensors::GetMotionManager();
    std::thread first([&manager] { Deliver(manager, 0); });
    // The second thread's values run from 1000 to 1199 and the first's from 0 to 199, so the two
    // ranges do not overlap.
    std::thread second([&manager] { Deliver(manager, 1000); });

    std::vector<AccelerationSample> copy;
    for (int round = 0; round < 100; ++round)
    {
        CopyAccelerationSamples(copy);
        for (const AccelerationSample& sample : copy)
        {
            ASSERT_EQ(sample.x, sample.y);
            ASSERT_EQ(sample.x, sample.z);
        }
        float last[3];
        GetLastAcceleration(last);
        ASSERT_EQ(last[0], last[1]);
        MotionSensors::PollMotionSensors();
        (void)GetMotionState();
    }
    first.join();
    second.join();
    MotionSensors::StopMotionUpdates(); // runs what is still queued

    CopyAccelerationSamples(copy);
    // Two threads of 200 samples make 400. The test does not advance the input frame, so nothing
    // has made room by dropping older samples.
    EXPECT_EQ(2u * kSamplesPerSensorThread, copy.size());
}

TEST_F(MotionSensorsThreadsTest, ClearsFromTheMainThreadInterleaveWithDelivery)
{
    UIKit::MotionManager& manager = *MotionSensors::GetMotionManager();
    std::thread sensor([&manager] { Deliver(manager, 0); });
    for (int round = 0; round < 50; ++round)
        ClearAccelerationQueue();
    sensor.join();
    MotionSensors::StopMotionUpdates();
    // How many samples outlive the clears depends on scheduling, so the count has just an upper
    // bound: 200 if delivery came after the last clear, fewer otherwise.
    EXPECT_LE(GetAccelerationSampleCount(), static_cast<uint32_t>(kSamplesPerSensorThread));
}

TEST_F(MotionSensorsThreadsTest, FramesAdvanceWhileSamplesArrive)
{
    InitTouchTable();
    UIKit::MotionManager& manager = *MotionSensors::GetMotionManager();
    std::thread sensor([&manager] { Deliver(manager, 0); });
    // The sensor thread is not held in step with these 50 frames, so the samples may fall into a
    // few frames or many. The checks below hold for either split.
    for (int frame = 0; frame < 50; ++frame)
    {
        UpdateTouchTablePhases(); // advances the input frame
        (void)GetAccelerationSampleCount();
    }
    sensor.join();
    MotionSensors::StopMotionUpdates();
    // Only the last frame's samples remain, each whole; the very first carried no delta time.
    std::vector<AccelerationSample> copy;
    CopyAccelerationSamples(copy);
    ASSERT_FALSE(copy.empty());
    for (const AccelerationSample& sample : copy)
    {
        EXPECT_EQ(sample.x, sample.y);
        // Value 0 is the first sample delivered, with no earlier timestamp to measure from. The
        // later ones follow their predecessor by 0.001, so their delta must be positive.
        if (sample.x > 0.0f)
        {
            EXPECT_GT(sample.deltaTime, 0.0f);
        }
    }
}
