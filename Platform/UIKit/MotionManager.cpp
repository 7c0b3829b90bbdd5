/*
 * Delivers motion readings handed in by other code, and provides the queue that runs accelerometer
 * handlers. An OperationQueue owns one worker thread that runs operations one at a time in the
 * order added. Accelerometer data is pushed: each delivery becomes an operation on the queue given
 * at start. Gyro and device motion are polled: the latest value is stored and copied out on
 * request.
 */
#include "Platform/UIKit/MotionManager.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace UIKit
{
struct OperationQueue::Impl
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> operations;
    bool running = false; // an operation is being run outside the lock
    bool stopping = false;
    std::thread worker;

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            // Stopping alone does not end the loop: operations still queued are run first, and the
            // worker returns once the deque is empty.
            wake.wait(lock, [this] { return stopping || !operations.empty(); });
            if (operations.empty())
                return; // stopping and drained
            std::function<void()> operation = std::move(operations.front());
            operations.pop_front();
            running = true;
            // The operation runs unlocked, so it may add further operations to this queue without
            // deadlock.
            lock.unlock();
            operation();
            lock.lock();
            running = false;
            // Waiters are woken only when nothing is left, and running is already false by then,
            // so their condition holds.
            if (operations.empty())
                idle.notify_all();
        }
    }
};

OperationQueue::OperationQueue() : m_Impl(std::make_unique<Impl>())
{
    m_Impl->worker = std::thread([impl = m_Impl.get()] { impl->Run(); });
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        // Set under the lock: otherwise the worker could test its condition, miss the notification
        // and then sleep, leaving the join below waiting forever.
        m_Impl->stopping = true;
    }
    m_Impl->wake.notify_all();
    m_Impl->worker.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->operations.push_back(std::move(operation));
    }
    m_Impl->wake.notify_one();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Impl->mutex);
    // An empty deque is not enough, as the last operation leaves it before it runs. An operation
    // must not call this on its own queue: running stays true until it returns, so the wait would
    // not end.
    m_Impl->idle.wait(lock, [this] { return m_Impl->operations.empty() && !m_Impl->running; });
}

bool OperationQueue::IsCurrentQueue() const
{
    return std::this_thread::get_id() == m_Impl->worker.get_id();
}

namespace
{
std::atomic<bool> s_AccelerometerHardwarePresent{true};
}

struct MotionManager::Impl
{
    mutable std::mutex mutex; // samples come from any thread
    bool accelerometerAvailable = true;
    double accelerometerInterval = 0.01;
    OperationQueue* accelerometerQueue = nullptr;
    AccelerometerHandler accelerometerHandler = nullptr;
    bool hasGyro = false;
    GyroData gyro;
    bool hasDeviceMotion = false;
    DeviceMotion deviceMotion;
};

MotionManager::MotionManager() : m_Impl(std::make_unique<Impl>())
{
    // Read once per manager, so a later SetAccelerometerHardwarePresent affects only managers made
    // after it.
    m_Impl->accelerometerAvailable = s_AccelerometerHardwarePresent.load();
}

MotionManager::~MotionManager() = default;

bool MotionManager::IsAccelerometerAvailable() const
{
    // Needs no lock, since the value is written only during construction.
    return m_Impl->accelerometerAvailable;
}

void MotionManager::SetAccelerometerUpdateInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->accelerometerInterval = seconds;
}

double MotionManager::GetAccelerometerUpdateInterval() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->accelerometerInterval;
}

void MotionManager::StartAccelerometerUpdates(OperationQueue& queue, AccelerometerHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (!m_Impl->accelerometerAvailable)
        return; // no hardware, nothing ever arrives
    // Only the address is kept, so the queue must outlive the updates until they are stopped. A
    // second start replaces both queue and handler.
    m_Impl->accelerometerQueue = &queue;
    m_Impl->accelerometerHandler = handler;
}

void MotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->accelerometerQueue = nullptr;
    m_Impl->accelerometerHandler = nullptr;
}

bool MotionManager::IsAccelerometerActive() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->accelerometerHandler != nullptr;
}

void MotionManager::StopGyroUpdates() {}

void MotionManager::StopDeviceMotionUpdates() {}

bool MotionManager::GetGyroData(GyroData& out) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    // Until a first reading is set, and again after ClearReadings, the answer is false and out is
    // left untouched.
    if (!m_Impl->hasGyro)
        return false;
    out = m_Impl->gyro;
    return true;
}

bool MotionManager::GetDeviceMotion(DeviceMotion& out) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (!m_Impl->hasDeviceMotion)
        return false;
    out = m_Impl->deviceMotion;
    return true;
}

void MotionManager::SetAccelerometerHardwarePresent(bool present)
{
    s_AccelerometerHardwarePresent.store(present);
}

void MotionManager::DeliverAccelerometerData(const AccelerometerData& data)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    if (m_Impl->accelerometerHandler == nullptr)
        return;
    // Queued under the lock so that a stop cannot slip between the check and the post.
    AccelerometerHandler handler = m_Impl->accelerometerHandler;
    // Handler and reading are captured by value, so a delivery already queued still runs after
    // StopAccelerometerUpdates. It runs on the worker without this manager's lock, so the handler
    // may call the manager.
    m_Impl->accelerometerQueue->AddOperation([handler, data] { handler(data); });
}

void MotionManager::SetGyroData(const GyroData& data)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->gyro = data;
    m_Impl->hasGyro = true;
}

void MotionManager::SetDeviceMotion(const DeviceMotion& motion)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->deviceMotion = motion;
    m_Impl->hasDeviceMotion = true;
}

void MotionManager::ClearReadings()
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    // Only the flags are dropped; the old values stay stored but cannot be read until a new
    // reading overwrites them.
    m_Impl->hasGyro = false;
    m_Impl->hasDeviceMotion = false;
}
} // namespace UIKit
