#pragma once
// The per-particle store: a structure of arrays, one element per particle in every array in use.
// The optional arrays (axis of rotation, rotational speed, up to two birth accumulators) take part
// in every resize, copy, move and append only while their flag or counter says they are in use.
// Dead particles are removed by moving the last one into their slot, so order is not kept.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

// One collision recorded for the "OnParticleCollision" delivery.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t receiverInstanceID;
};

class ParticleBuffer
{
public:
    static constexpr int kMaxBirthAccumulators = 2;
    // Block bytes per particle with every optional array in use (WrapExternal).
    static constexpr size_t kMaxBytesPerParticle = 84;

    ParticleBuffer();

    size_t Count() const { return position.size(); }

    // Every array in use gets length n; growth is to exactly n, capacity never shrinks.
    void Resize(size_t n);
    // Element source of every array in use onto element destination.
    void MoveParticle(size_t destination, size_t source);
    void SwapParticles(size_t a, size_t b);
    // Copies all of source's particles to [at, at + source.Count()); the caller has resized.
    void Append(const ParticleBuffer& source, size_t at, bool withAxis, bool withAccumulators);

    // Rotational speed in use, 0 for every particle.
    void EnableRotationalSpeed();
    // Axis of rotation in use, (0, 1, 0) for every particle.
    void EnableAxisOfRotation();
    // Accumulator arrays [current, k) made with 0s; a smaller k only lowers the number in use.
    void SetBirthAccumulatorCount(int k);
    // Clearing empties both collision event buffers.
    void SetCollisionEventsEnabled(bool enabled);

    // Bytes of a WrapExternal block for n particles with this store's optional arrays.
    size_t ExternalBlockSize(size_t n) const;
    // Every array in use views one caller-owned block (not owned, never freed): position,
    // velocity, animated velocity, rotation, rotational speed (when used), size, colour, seed,
    // lifetime, start lifetime, axis of rotation (when used), then the accumulator arrays.
    void WrapExternal(void* block, size_t n);

    bool UsesAxisOfRotation() const { return m_UsesAxisOfRotation; }
    bool UsesRotationalSpeed() const { return m_UsesRotationalSpeed; }
    bool CollisionEventsEnabled() const { return m_CollisionEventsEnabled; }
    int BirthAccumulatorCount() const { return m_NumBirthAccumulators; }

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> birthAccumulators[kMaxBirthAccumulators];

    dynamic_array<ParticleCollisionEvent> collisionEvents[2];
    int currentCollisionEvents = 0;

private:
    bool m_UsesAxisOfRotation = false;
    bool m_UsesRotationalSpeed = false;
    bool m_CollisionEventsEnabled = false;
    int m_NumBirthAccumulators = 0;
};
