#pragma once
// External forces: the scene's wind zones push the particles. Reading the zones touches game
// objects, so Prepare snapshots them into the runtime on the main thread before the frame's jobs;
// Update applies the snapshot inside the system's job; ReleaseWindZones frees it after the update.

#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

// One wind zone as the jobs see it (no pointers: the zone may change or go meanwhile).
struct WindZoneSnapshot
{
    Vector3f position;  // world position
    Vector3f direction; // the transform's Z column, scale included
    int32_t mode;       // 0 directional, 1 spherical, others nothing
    float radius;
    float strength;     // this frame's, pulse included
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    // "enabled", "multiplier".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Main thread: the runtime's snapshot of every listed wind zone at the level time.
    static void Prepare(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime);
    // The snapshot's pushes on the velocities of [from, to) over dt seconds.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, size_t to, float dt) const;
    // Frees the snapshot; both fields back to zero.
    static void ReleaseWindZones(ParticleSystemRuntime& runtime);

    // A zone's strength at a level time: main (1 + pulse 0.333 (cos a + cos 0.375a + cos 0.05a)),
    // a = time pi frequency.
    static float PulsedStrength(float windMain, float pulseMagnitude, float pulseFrequency, float time);

    float multiplier = 1.0f;
};
