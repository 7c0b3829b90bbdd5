#pragma once
// The engine's store of the device's motion: the acceleration samples of the current input frame
// (queued from the sensor queue's threads) and the motion state of the frame (gyroscope and
// device motion, written on the main thread). Both sit behind one lock; the readers copy under it,
// so the script side never sees a half-written sample or state.

#include <cstdint>
#include <vector>

// One accelerometer sample, already turned to the content orientation.
struct AccelerationSample
{
    float x;
    float y;
    float z;         // standard gravity
    float deltaTime; // seconds since the previous sample; 0 for the first sample ever
};

struct MotionState
{
    float rawRotationRate[3];  // radians per second, from the gyroscope
    float gravity[3];          // g
    float rotationRate[3];     // bias-corrected, from device motion
    float userAcceleration[3]; // g
    float attitude[4];         // quaternion x, y, z, w
};

// Queues one sample into the touch table's current input frame. Any thread.
void QueueAccelerationSample(float x, float y, float z, double timestamp);
// Queues one sample into the input frame given (normally the touch table's current one): a sample
// of a newer frame first drops the older frame's samples. Any thread.
void QueueAccelerationSampleInFrame(float x, float y, float z, double timestamp, uint32_t inputFrame);
// Empties the samples and zeroes the last acceleration (the time of the last sample stays, so the
// next sample still carries its delta time).
void ClearAccelerationQueue();

// The motion state's setters (main thread).
void SetMotionRawRotationRate(float x, float y, float z);
void SetMotionGravity(float x, float y, float z);
void SetMotionRotationRate(float x, float y, float z);
void SetMotionUserAcceleration(float x, float y, float z);
void SetMotionAttitude(float x, float y, float z, float w);

// Readers, each a copy taken under the lock. Any thread.
uint32_t GetAccelerationSampleCount();
// The index-th sample of the frame; false (out untouched) when there is none.
bool GetAccelerationSample(uint32_t index, AccelerationSample& out);
// Replaces out by the frame's samples.
void CopyAccelerationSamples(std::vector<AccelerationSample>& out);
// The last sample's x, y, z; zero after a clear.
void GetLastAcceleration(float out[3]);
MotionState GetMotionState();

// Program-start state: no samples, no last sample time (-1), frame 0, the motion state zeroed with
// the attitude (0, 0, 0, 1).
void ResetAccelerationQueueForTesting();
