/*
 * Keeps one process-wide record of accelerometer samples and device motion behind a single lock. A
 * sample whose frame number differs from the stored one empties the list before it is added, so
 * the list never mixes two frames. Apart from that, only an explicit clear or reset empties it,
 * not the mere start of a new frame. The motion setters overwrite their own vector in place, and
 * the readers copy out under the same lock.
 */
#include "Runtime/IosPlayerGlue/AccelerationQueue.h"

#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/PlatformServices/Mutex.h"

#include <cstring>

namespace
{
MotionState InitialMotionState()
{
    MotionState state;
    std::memset(&state, 0, sizeof(state));
    state.attitude[3] = 1.0f;
    return state;
}

struct AccelerationQueueState
{
    Mutex lock;
    std::vector<AccelerationSample> samples;
    float lastAcceleration[3] = {0.0f, 0.0f, 0.0f};
    double lastSampleTime = -1.0;
    uint32_t lastSampleFrame = 0;
    MotionState motion = InitialMotionState();
};

AccelerationQueueState& Queue()
{
    // Never destroyed: a sensor thread may still deliver while the process exits.
    static AccelerationQueueState* s_Queue = new AccelerationQueueState();
    return *s_Queue;
}

// The caller must hold the lock. The time and frame of the last sample are left alone, so the next
// delta spans the clear.
void ClearLocked(AccelerationQueueState& queue)
{
    queue.samples.clear();
    queue.lastAcceleration[0] = queue.lastAcceleration[1] = queue.lastAcceleration[2] = 0.0f;
}

// Callers form the reference before the lock is taken, which only computes an address; the three
// writes happen under the lock, so a reader gets a whole vector.
void SetVector(float (&target)[3], float x, float y, float z)
{
    MutexAutoLock lock(Queue().lock);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}
} // namespace

void QueueAccelerationSample(float x, float y, float z, double timestamp)
{
    // The frame is read once, relaxed: a sample arriving while it advances counts in either frame.
    QueueAccelerationSampleInFrame(x, y, z, timestamp, GetInputFrame());
}

void QueueAccelerationSampleInFrame(float x, float y, float z, double timestamp, uint32_t inputFrame)
{
    AccelerationQueueState& queue = Queue();
    MutexAutoLock lock(queue.lock);
    // One input frame's samples only.
    if (queue.lastSampleFrame != inputFrame)
        ClearLocked(queue);
    // Subtracted in double before narrowing, so a large timestamp does not swallow a small step:
    // 5000.00 followed by 5000.02 gives about 0.02. The start value -1 fails the test and gives 0.
    const float deltaTime =
        queue.lastSampleTime > 0.0 ? static_cast<float>(timestamp - queue.lastSampleTime) : 0.0f;
    queue.samples.push_back(AccelerationSample{x, y, z, deltaTime});
    queue.lastAcceleration[0] = x;
    queue.lastAcceleration[1] = y;
    queue.lastAcceleration[2] = z;
    queue.lastSampleTime = timestamp;
    queue.lastSampleFrame = inputFrame;
}

void ClearAccelerationQueue()
{
    AccelerationQueueState& queue = Queue();
    MutexAutoLock lock(queue.lock);
    ClearLocked(queue);
}

void SetMotionRawRotationRate(float x, float y, float z)
{
    SetVector(Queue().motion.rawRotationRate, x, y, z);
}

void SetMotionGravity(float x, float y, float z)
{
    SetVector(Queue().motion.gravity, x, y, z);
}

void SetMotionRotationRate(float x, float y, float z)
{
    SetVector(Queue().motion.rotationRate, x, y, z);
}

void SetMotionUserAcceleration(float x, float y, float z)
{
    SetVector(Queue().motion.userAcceleration, x, y, z);
}

void SetMotionAttitude(float x, float y, float z, float w)
{
    MutexAutoLock lock(Queue().lock);
    float* attitude = Queue().motion.attitude;
    attitude[0] = x;
    attitude[1] = y;
    attitude[2] = z;
    attitude[3] = w;
}

uint32_t GetAccelerationSampleCount()
{
    MutexAutoLock lock(Queue().lock);
    return static_cast<uint32_t>(Queue().samples.size());
}

bool GetAccelerationSample(uint32_t index, AccelerationSample& out)
{
    MutexAutoLock lock(Queue().lock);
    // Checked under the same lock as the copy, because the list may have been emptied since the
    // caller asked for the count.
    if (index >= Queue().samples.size())
        return false;
    out = Queue().samples[index];
    return true;
}

void CopyAccelerationSamples(std::vector<AccelerationSample>& out)
{
    MutexAutoLock lock(Queue().lock);
    out = Queue().samples;
}

void GetLastAcceleration(float out[3])
{
    MutexAutoLock lock(Queue().lock);
    std::memcpy(out, Queue().lastAcceleration, sizeof(Queue().lastAcceleration));
}

MotionState GetMotionState()
{
    MutexAutoLock lock(Queue().lock);
    return Queue().motion;
}

void ResetAccelerationQueueForTesting()
{
    AccelerationQueueState& queue = Queue();
    MutexAutoLock lock(queue.lock);
    ClearLocked(queue);
    // Clearing alone keeps the vector's capacity; this asks for the memory back as well.
    queue.samples.shrink_to_fit();
    queue.lastSampleTime = -1.0;
    queue.lastSampleFrame = 0;
    queue.motion = InitialMotionState();
}
