#pragma once
// The device's motion sensors and the operation queue their samples are delivered on. The
// sensor hardware is a fake that tests drive: they say whether an accelerometer exists, feed it
// samples (delivered to a running accelerometer handler on its operation queue's own thread) and
// set the latest gyroscope and device-motion readings that the manager answers.

#include <functional>
#include <memory>

namespace UIKit
{
// Runs added operations one after another on a worker thread of its own. Destroying the queue
// runs what is still queued, then joins the thread.
class OperationQueue
{
public:
    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    // Blocks until every operation added so far has run. Not from the queue's own thread.
    void WaitUntilAllOperationsAreFinished();
    // True on the queue's worker thread.
    bool IsCurrentQueue() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

struct MotionVector
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct MotionQuaternion
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

// Acceleration in standard gravity; timestamp in seconds since boot.
struct AccelerometerData
{
    MotionVector acceleration;
    double timestamp = 0.0;
};

// Rotation rate in radians per second.
struct GyroData
{
    MotionVector rotationRate;
    double timestamp = 0.0;
};

struct DeviceMotion
{
    MotionQuaternion attitude;
    MotionVector rotationRate;     // bias-corrected
    MotionVector userAcceleration; // g, gravity removed
    MotionVector gravity;          // g
    double timestamp = 0.0;
};

using AccelerometerHandler = void (*)(const AccelerometerData& data);

class MotionManager
{
public:
    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    // Seconds between accelerometer samples.
    void SetAccelerometerUpdateInterval(double seconds);
    double GetAccelerometerUpdateInterval() const;
    // From now on each sample runs handler on queue's thread. The queue must outlive the updates.
    void StartAccelerometerUpdates(OperationQueue& queue, AccelerometerHandler handler);
    // Samples delivered later are dropped; a handler already queued still runs.
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const;
    void StopGyroUpdates();
    void StopDeviceMotionUpdates();

    // The latest readings; false (out untouched) when there is none.
    bool GetGyroData(GyroData& out) const;
    bool GetDeviceMotion(DeviceMotion& out) const;

    // --- The fake hardware (tests) ---
    // Whether managers made from now on find an accelerometer (true at program start).
    static void SetAccelerometerHardwarePresent(bool present);
    // One sample from the accelerometer: queued to the handler while updates run, else dropped.
    // Any thread.
    void DeliverAccelerometerData(const AccelerometerData& data);
    // The readings the getters answer from now on; Clear... makes them absent again.
    void SetGyroData(const GyroData& data);
    void SetDeviceMotion(const DeviceMotion& motion);
    void ClearReadings();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
} // namespace UIKit
