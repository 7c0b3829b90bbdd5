/*
 * Feeds motion readings to the player, turned to match the content orientation. Accelerometer
 * samples are pushed by a handler on the motion queue, while gyro and device motion are pulled by
 * PollMotionSensors. Both paths turn vectors through the same function and share the atomic
 * orientation. Starting creates the queue before the manager, and stopping removes them in the
 * opposite order.
 */
#include "Runtime/IosPlayerGlue/MotionSensors.h"

#include "Platform/UIKit/MotionManager.h"
#include "Runtime/IosPlayerGlue/AccelerationQueue.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <atomic>

namespace
{
// Sensor vectors follow the content, not the device.
constexpr bool kSensorsFollowOrientation = true;

struct Quaternion
{
    float x, y, z, w;
};

// Per content orientation 2 (upside down), 3 (landscape right), 4 (landscape left).
constexpr Quaternion kOrientationCorrections[3] = {
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.70710677f, -0.70710677f},
    {0.0f, 0.0f, -0.70710677f, -0.70710677f},
};

// The queue goes after the manager: a handler may still be queued when updates stop.
UIKit::OperationQueue* s_MotionQueue = nullptr;
// Null means stopped: StartMotionUpdates uses it to detect a repeated start, and polling to skip
// the reads.
UIKit::MotionManager* s_MotionManager = nullptr;
// Written by the shell on the main thread, read on the motion queue's thread too.
std::atomic<int> s_ContentOrientation{1};

int ContentOrientation()
{
    // Relaxed order is enough because the number stands alone; no other data is published along
    // with it.
    return s_ContentOrientation.load(std::memory_order_relaxed);
}

Quaternion Multiply(const Quaternion& a, const Quaternion& b)
{
    // Hamilton product a * b. The order matters: swapping the factors generally gives a different
    // rotation.
    return Quaternion{
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

struct Turned
{
    float x, y, z;
};

Turned TurnVector(const UIKit::MotionVector& v)
{
    // Readings are narrowed to float before turning. z passes through unchanged, since the turn is
    // about that axis.
    Turned turned{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
    MotionSensors::TurnByContentOrientation(turned.x, turned.y);
    return turned;
}
} // namespace

void MotionSensors::StartMotionUpdates()
{
    if (s_MotionQueue == nullptr)
        s_MotionQueue = new UIKit::OperationQueue();
    if (s_MotionManager != nullptr)
        return;
    s_MotionManager = new UIKit::MotionManager();
    const int frequency = PlayerGetAccelerometerFrequency();
    // A frequency below 1 leaves the accelerometer off and also keeps zero out of the division. At
    // 60 the interval is 1.0 / 60, about 0.0167 seconds. The manager exists either way, so polling
    // still reads from it.
    if (s_MotionManager->IsAccelerometerAvailable() && frequency >= 1)
    {
        s_MotionManager->SetAccelerometerUpdateInterval(1.0 / frequency);
        s_MotionManager->StartAccelerometerUpdates(*s_MotionQueue, &MotionSensors::HandleAccelerometerData);
    }
}

void MotionSensors::StopMotionUpdates()
{
    if (s_MotionManager != nullptr)
    {
        s_MotionManager->StopGyroUpdates();
        s_MotionManager->StopDeviceMotionUpdates();
        s_MotionManager->StopAccelerometerUpdates();
        delete s_MotionManager;
        s_MotionManager = nullptr;
    }
    // Runs what is still queued, then joins the queue's thread.
    delete s_MotionQueue;
    s_MotionQueue = nullptr;
}

void MotionSensors::HandleAccelerometerData(const UIKit::AccelerometerData& data)
{
    // Runs on the motion queue, possibly after s_MotionManager has become null during a stop, so
    // it must not use the manager.
    const Turned turned = TurnVector(data.acceleration);
    QueueAccelerationSample(turned.x, turned.y, turned.z, data.timestamp);
}

void MotionSensors::PollMotionSensors()
{
    // Without a manager these keep their default-constructed values, which are still turned and
    // passed on below.
    UIKit::GyroData gyro;
    UIKit::DeviceMotion motion;
    if (s_MotionManager != nullptr)
    {
        s_MotionManager->GetGyroData(gyro);
        s_MotionManager->GetDeviceMotion(motion);
    }

    Turned v = TurnVector(gyro.rotationRate);
    SetMotionRawRotationRate(v.x, v.y, v.z);
    v = TurnVector(motion.rotationRate);
    SetMotionRotationRate(v.x, v.y, v.z);
    v = TurnVector(motion.userAcceleration);
    SetMotionUserAcceleration(v.x, v.y, v.z);
    v = TurnVector(motion.gravity);
    SetMotionGravity(v.x, v.y, v.z);

    Quaternion attitude{static_cast<float>(motion.attitude.x), static_cast<float>(motion.attitude.y),
                        static_cast<float>(motion.attitude.z), static_cast<float>(motion.attitude.w)};
    const int orientation = ContentOrientation();
    // The table starts at orientation 2, hence the offset: orientation 3 uses entry 1. Values
    // outside 2 to 4 leave the attitude as read, matching the default case for vectors.
    if (kSensorsFollowOrientation && orientation >= 2 && orientation <= 4)
        attitude = Multiply(attitude, kOrientationCorrections[orientation - 2]);
    SetMotionAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

void MotionSensors::SetContentOrientation(int orientation)
{
    s_ContentOrientation.store(orientation, std::memory_order_relaxed);
}

void MotionSensors::TurnByContentOrientation(float& x, float& y)
{
    if (!kSensorsFollowOrientation)
        return;
    // Both inputs are copied first because x is overwritten before y is computed. For (0.2, 0.5),
    // orientation 2 gives (-0.2, -0.5), 3 gives (-0.5, 0.2) and 4 gives (0.5, -0.2).
    const float inX = x;
    const float inY = y;
    switch (ContentOrientation())
    {
    case 2:
        x = -inX;
        y = -inY;
        break;
    case 3:
        x = -inY;
        y = inX;
        break;
    case 4:
        x = inY;
        y = -inX;
        break;
    default:
        break;
    }
}

UIKit::MotionManager* MotionSensors::GetMotionManager()
{
    // The manager stays owned here; the pointer is null before a start and dangles after
    // StopMotionUpdates, so callers should not keep it.
    return s_MotionManager;
}
