#pragma once
// The start values of new particles (origin, forward direction, lifetime, size, rotation, colour,
// seed), the gravity acting on them, and the per-step reset of the accumulators the later
// modules add to. Always called, whatever its enabled flag says.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/MinMaxGradient.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleBuffer;
struct EmissionBatch;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    static const char* GetTypeString() { return "InitialModule"; }
    // "enabled" (forced true first), "startLifetime", "startSpeed", "startColor", "startSize",
    // "startRotation", "gravityModifier", "inheritVelocity", "maxNumParticles"; then
    // CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Particles [firstIndex, store count) at the start matrix's origin along its z axis; t is the
    // system time of the emission. Two draws per particle.
    void Start(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
               const Matrix4x4f& startMatrix, size_t firstIndex, float t);
    // Appends the still living particles of one closed-form batch, already aged.
    void StartProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                         ParticleBuffer& store, const EmissionBatch& batch);
    // Gravity over the step; animated velocity and rotational speed back to 0 on [from, to).
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, size_t to, float dt);
    // The runtime's physics gravity times gravityModifier, in local space with moveWithTransform.
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime) const;
    // From randomSeed, or a fresh NextAutoSeed when it is 0.
    void ResetSeed(const ParticleSystemSettings& settings);
    // startLifetime scalar in [0.05, 100000], startSize scalar and maxNumParticles at least 0.
    void CheckConsistency();

    const ParticleRandom& GetRandom() const { return m_Random; }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed; // applied by the simulation core after the shape
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f; // applied by the simulation core
    int32_t maxNumParticles = 1000;

private:
    ParticleRandom m_Random;
};

// The seed a module's generator takes on a reseed.
uint32_t ModuleSeed(const ParticleSystemSettings& settings);
