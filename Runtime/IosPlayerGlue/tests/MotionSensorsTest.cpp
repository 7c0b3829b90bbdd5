// Motion sensors: vectors turned by the content orientation, the acceleration queue's frames and
// delta times, starting the accelerometer, the once-per-frame motion state.

#include "Runtime/IosPlayerGlue/MotionSensors.h"

#include "Platform/UIKit/MotionManager.h"
#include "Runtime/IosPlayerGlue/AccelerationQueue.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class MotionSensorsTest : public GlueTest
{
protected:
    void SetUp() override
    {
        GlueTest::SetUp();
        UIKit::MotionManager::SetAccelerometerHardwarePresent(true);
        ResetTouchInputForTesting();
        ResetAccelerationQueueForTesting();
        MotionSensors::SetContentOrientation(1);
    }

    void TearDown() override
    {
        MotionSensors::StopMotionUpdates();
        MotionSensors::SetContentOrientation(1);
        UIKit::MotionManager::SetAccelerometerHardwarePresent(true);
        ResetAccelerationQueueForTesting();
        GlueTest::TearDown();
    }

    static void Handle(double x, double y, double z, double timestamp)
    {
        UIKit::AccelerometerData data;
        data.acceleration = {x, y, z};
        data.timestamp = timestamp;
        MotionSensors::HandleAccelerometerData(data);
    }

    static AccelerationSample Last()
    {
        std::vector<AccelerationSample> samples;
        CopyAccelerationSamples(samples);
        EXPECT_FALSE(samples.empty());
        return samples.empty() ? AccelerationSample{} : samples.back();
    }
};

void ExpectVector(const float* actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(x, actual[0]);
    EXPECT_FLOAT_EQ(y, actual[1]);
    EXPECT_FLOAT_EQ(z, actual[2]);
}
} // namespace

TEST_F(MotionSensorsTest, AccelerationIsTurnedByTheContentOrientation)
{
    static const struct
    {
        int orientation;
        float x, y;
    } kCases[] = {
        {0, 0.2f, 0.5f},   // unknown: unchanged
        {1, 0.2f, 0.5f},   // portrait
        {2, -0.2f, -0.5f}, // upside down
        {3, -0.5f, 0.2f},  // landscape right
        {4, 0.5f, -0.2f},  // landscape left
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.orientation);
        MotionSensors::SetContentOrientation(c.orientation);
        Handle(0.2, 0.5, -0.9, 1.0);
        const AccelerationSample sample = Last();
        EXPECT_FLOAT_EQ(c.x, sample.x);
        EXPECT_FLOAT_EQ(c.y, sample.y);
        EXPECT_FLOAT_EQ(-0.9f, sample.z);
    }
}

TEST_F(MotionSensorsTest, TheQueueHoldsOneInputFrameAndDeltaTimesRunAcrossFrames)
{
    QueueAccelerationSampleInFrame(0.1f, 0.0f, 0.0f, 10.0, 1);
    QueueAccelerationSampleInFrame(0.2f, 0.0f, 0.0f, 10.25, 1);
    std::vector<AccelerationSample> samples;
    CopyAccelerationSamples(samples);
    ASSERT_EQ(2u, samples.size());
    EXPECT_EQ(0.0f, samples[0].deltaTime); // the first sample ever
    EXPECT_FLOAT_EQ(0.25f, samples[1].deltaTime);

    // Frame 2 had no sample: frame 1's stay until the next sample arrives.
    EXPECT_EQ(2u, GetAccelerationSampleCount());
    QueueAccelerationSampleInFrame(0.3f, 0.0f, 0.0f, 10.75, 3);
    CopyAccelerationSamples(samples);
    ASSERT_EQ(1u, samples.size());
    EXPECT_FLOAT_EQ(0.3f, samples[0].x);
    EXPECT_FLOAT_EQ(0.5f, samples[0].deltaTime);

    AccelerationSample sample{};
    EXPECT_TRUE(GetAccelerationSample(0, sample));
    EXPECT_FLOAT_EQ(0.3f, sample.x);
    EXPECT_FALSE(GetAccelerationSample(1, sample));
}

TEST_F(MotionSensorsTest, ClearingEmptiesTheFrameAndZeroesTheLastAcceleration)
{
    QueueAccelerationSampleInFrame(0.1f, 0.2f, 0.3f, 5.0, 1);
    float last[3];
    GetLastAcceleration(last);
    ExpectVector(last, 0.1f, 0.2f, 0.3f);
    ClearAccelerationQueue();
    EXPECT_EQ(0u, GetAccelerationSampleCount());
    GetLastAcceleration(last);
    ExpectVector(last, 0.0f, 0.0f, 0.0f);
    // The time of the last sample survives a clear.
    QueueAccelerationSampleInFrame(0.1f, 0.2f, 0.3f, 5.5, 1);
    EXPECT_FLOAT_EQ(0.5f, Last().deltaTime);
}

TEST_F(MotionSensorsTest, TheAccelerometerStartsOnlyAtAFrequencyOfOneOrMore)
{
    static const struct
    {
        int frequency;
        bool hardware;
        bool active;
    } kCases[] = {{60, true, true}, {1, true, true}, {0, true, false}, {-5, true, false}, {60, false, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.frequency);
        UIKit::MotionManager::SetAccelerometerHardwarePresent(c.hardware);
        StandInPlayerSettings().accelerometerFrequency = c.frequency;
        MotionSensors::StartMotionUpdates();
        UIKit::MotionManager* manager = MotionSensors::GetMotionManager();
        ASSERT_NE(nullptr, manager);
        EXPECT_EQ(c.active, manager->IsAccelerometerActive());
        if (c.active)
        {
            EXPECT_DOUBLE_EQ(1.0 / c.frequency, manager->GetAccelerometerUpdateInterval());
        }
        MotionSensors::StopMotionUpdates();
        EXPECT_EQ(nullptr, MotionSensors::GetMotionManager());
    }
}

TEST_F(MotionSensorsTest, StartingAgainKeepsTheManagerAsItIs)
{
    StandInPlayerSettings().accelerometerFrequency = 60;
    MotionSensors::StartMotionUpdates();
    UIKit::MotionManager* manager = MotionSensors::GetMotionManager();
    manager->StopAccelerometerUpdates();
    MotionSensors::StartMotionUpdates();
    EXPECT_EQ(manager, MotionSensors::GetMotionManager());
    EXPECT_FALSE(manager->IsAccelerometerActive());
}

TEST_F(MotionSensorsTest, WithoutReadingsThePollStoresZeroesAndTheIdentityAttitude)
{
    SetMotionGravity(1.0f, 2.0f, 3.0f);
    SetMotionAttitude(0.5f, 0.5f, 0.5f, 0.5f);
    MotionSensors::PollMotionSensors(); // no manager at all
    MotionState state = GetMotionState();
    ExpectVector(state.gravity, 0.0f, 0.0f, 0.0f);
    ExpectVector(state.rawRotationRate, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(1.0f, state.attitude[3]);

    MotionSensors::StartMotionUpdates(); // a manager without readings
    SetMotionUserAcceleration(1.0f, 1.0f, 1.0f);
    MotionSensors::PollMotionSensors();
    state = GetMotionState();
    ExpectVector(state.userAcceleration, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0.0f, state.attitude[0]);
    EXPECT_EQ(1.0f, state.attitude[3]);
}

TEST_F(MotionSensorsTest, ThePollTurnsEveryReadingAndCorrectsTheAttitude)
{
    MotionSensors::StartMotionUpdates();
    UIKit::MotionManager& manager = *MotionSensors::GetMotionManager();
    UIKit::GyroData gyro;
    gyro.rotationRate = {1.0, 2.0, 3.0};
    manager.SetGyroData(gyro);
    UIKit::DeviceMotion motion;
    motion.rotationRate = {4.0, 5.0, 6.0};
    motion.userAcceleration = {0.1, 0.2, 0.3};
    motion.gravity = {0.0, -1.0, 0.0};
    motion.attitude = {0.0, 0.0, 0.70710677, 0.70710677}; // a quarter turn about z
    manager.SetDeviceMotion(motion);

    MotionSensors::SetContentOrientation(4); // (x, y) -> (y, -x)
    MotionSensors::PollMotionSensors();
    MotionState state = GetMotionState();
    ExpectVector(state.rawRotationRate, 2.0f, -1.0f, 3.0f);
    ExpectVector(state.rotationRate, 5.0f, -4.0f, 6.0f);
    ExpectVector(state.userAcceleration, 0.2f, -0.1f, 0.3f);
    ExpectVector(state.gravity, -1.0f, 0.0f, 0.0f);
    // attitude x (0, 0, -0.7071, -0.7071) = (0, 0, -1, 0).
    EXPECT_NEAR(-1.0f, state.attitude[2], 1e-6f);
    EXPECT_NEAR(0.0f, state.attitude[3], 1e-6f);

    static const struct
    {
        int orientation;
        float attitude[4];
    } kCorrections[] = {
        {1, {0.0f, 0.0f, 0.70710677f, 0.70710677f}},
        {2, {0.0f, 0.0f, 0.70710677f, -0.70710677f}},
        {3, {0.0f, 0.0f, 0.0f, -1.0f}},
    };
    for (const auto& c : kCorrections)
    {
        SCOPED_TRACE(c.orientation);
        MotionSensors::SetContentOrientation(c.orientation);
        MotionSensors::PollMotionSensors();
        state = GetMotionState();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.attitude[i], state.attitude[i], 1e-6f) << i;
    }
}
