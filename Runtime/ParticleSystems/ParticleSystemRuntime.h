#pragma once
// The mutable, unserialized record of a playing particle system, and the emission batches its
// closed-form mode records. Only the system's own job touches it during an update.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

struct WindZoneSnapshot;

// One emission of the closed-form mode.
struct EmissionBatch
{
    float time = 0.0f;      // system time t at emission
    float age = 0.0f;       // seconds since emission
    float remainder = 0.0f; // emitRemainder at emission
    float spacing = 0.0f;   // emitInterval times the step length
    int32_t count = 0;      // particles in the batch
    int32_t rateCount = 0;  // of them emitted by rate (the rest by bursts)
    int32_t reserved = 0;   // always 0
};

struct ParticleSystemRuntime
{
    ParticleSystemRuntime();

    float accumulatedDt = 0.0f;
    float delayRemaining = 0.0f;
    bool playing = false;
    bool restartOnPlay = true;
    bool stopEmitting = false;
    int32_t raycastBudget = 0;
    int32_t raycastResumeIndex = 0;
    bool isSubEmitter = false;
    bool frameUpdate = false;
    bool supportsProcedural = true;
    bool invalidateProcedural = false;
    bool culled = false;
    double cullTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld;       // world position and rotation, no scale
    Matrix4x4f worldToLocal;       // its inverse
    Vector3f emitterVelocity = Vector3f::zero;
    Vector3f emitterScale = Vector3f::one;
    MinMaxAABB bounds;             // simulation space; zero size at the origin at first
    float t = 0.0f;                // time within the cycle
    // The frame's wind zones, written on the main thread before the jobs and freed after them
    // (ExternalForcesModule); 16-byte aligned, particles label.
    WindZoneSnapshot* windZones = nullptr;
    uint32_t windZoneCount = 0;
    dynamic_array<EmissionBatch> emissionBatches;
    float emitInterval = 0.0f;     // written only by EmissionModule::ComputeEmitCount
    float emitRemainder = 0.0f;
    // The physics gravity (not yet scaled by the modifier), copied on the main thread before the
    // frame's jobs; zero without physics.
    Vector3f gravity = Vector3f::zero;
    // The collision module's planes in the simulation space, built on the main thread before the
    // update and released after it.
    dynamic_array<Plane> collisionPlanes;
};
