#pragma once
// Limit velocity over lifetime: pulls the speed of live particles (or each axis) towards a limit
// over their normalized age by the fraction dampen of the excess, once per call. The limit
// applies to velocity plus animated velocity; only the particle's own velocity is written.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"

#include <cstddef>

class Matrix4x4f;
class ParticleBuffer;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

// The per-axis mode's matrices into the limit space and back; false (both identity) when the
// system and the limits share a space.
bool ComputeLimitTransforms(Matrix4x4f& toLimit, Matrix4x4f& back, bool systemInWorldSpace, bool limitsInWorldSpace,
                            const Matrix4x4f& localToWorld);

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule();

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    // "enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace", aligned, "dampen";
    // then CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, size_t to);
    // dampen in [0, 1], the curves' scalars at least 0 (their fast forms rebuilt).
    void CheckConsistency();

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;

private:
    void UpdatePerAxis(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                       ParticleBuffer& store, size_t from, size_t to);
};
