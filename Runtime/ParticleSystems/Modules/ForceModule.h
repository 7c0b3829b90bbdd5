#pragma once
// Force over lifetime: an acceleration per axis over the particle's normalized age, added to the
// particle's own velocity each step; with its closed-form update and bounds. randomizePerFrame
// draws the blend factors from the module's own generator for every particle and call; that
// generator starts from seed 0 with the module and only ever advances (only the system's job
// touches it).

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"

#include <cstddef>

class Matrix4x4f;
class MinMaxAABB;
class ParticleBuffer;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule();

    static const char* GetTypeString() { return "ForceModule"; }
    // "enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame", aligned.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // velocity += force dt on [from, to).
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, size_t to, float dt);
    // Every particle of the store: the velocity gained and the distance travelled up to its age.
    void UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                          ParticleBuffer& store);
    // The box of the displacements over a life of longestLifetime seconds.
    void CalculateProceduralBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float longestLifetime) const;

    const ParticleRandom& GetFrameRandom() const { return m_FrameRandom; }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;

private:
    ParticleRandom m_FrameRandom;
};
