#pragma once
// A particle system reduced to what the start modules need: settings, runtime record, the three
// modules held by value and one store, with emission as the simulation core does it (resize,
// initial module, then the shape module while enabled).

#include "Runtime/ParticleSystems/Modules/EmissionModule.h"
#include "Runtime/ParticleSystems/Modules/InitialModule.h"
#include "Runtime/ParticleSystems/Modules/ShapeModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstddef>
#include <cstring>

namespace ParticleTest
{
struct TestSystem
{
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    ParticleBuffer store;

    void Reseed()
    {
        initial.ResetSeed(settings);
        shape.ResetSeed(settings);
    }

    // n new particles at system time t; returns the index of the first.
    size_t Emit(size_t n, float t, const Matrix4x4f& startMatrix = Matrix4x4f::identity)
    {
        const size_t first = store.Count();
        store.Resize(first + n);
        initial.Start(settings, runtime, store, startMatrix, first, t);
        if (shape.enabled)
            shape.Start(settings, runtime, store, startMatrix, first, t);
        return first;
    }

    void Update(float dt) { initial.Update(settings, runtime, store, 0, store.Count(), dt); }
};

template <class T> bool SameBytes(const dynamic_array<T>& a, const dynamic_array<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Every array of two stores holds the same bytes.
inline bool SameStores(const ParticleBuffer& a, const ParticleBuffer& b)
{
    return SameBytes(a.position, b.position) && SameBytes(a.velocity, b.velocity) &&
           SameBytes(a.animatedVelocity, b.animatedVelocity) && SameBytes(a.axisOfRotation, b.axisOfRotation) &&
           SameBytes(a.rotation, b.rotation) && SameBytes(a.rotationalSpeed, b.rotationalSpeed) &&
           SameBytes(a.size, b.size) && SameBytes(a.color, b.color) && SameBytes(a.randomSeed, b.randomSeed) &&
           SameBytes(a.lifetime, b.lifetime) && SameBytes(a.startLifetime, b.startLifetime);
}
} // namespace ParticleTest
