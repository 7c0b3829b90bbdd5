#pragma once
// Rotation over lifetime and rotation by speed: both add to a particle's rotational speed (which
// the initial module clears each step), from a curve over its normalized age or over its speed
// mapped through a range. The closed form adds the integral of the age curve to the rotation.
// Nothing happens while the store carries no rotational speed.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstddef>

class ParticleBuffer;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule();

    static const char* GetTypeString() { return "RotationModule"; }
    // "enabled", "curve".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // rotationalSpeed += the curve at the particle's age, for [from, to).
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, size_t to);
    // rotation += start lifetime x the curve's integral up to the age, for every particle.
    void UpdateProcedural(const ParticleSystemRuntime& runtime, ParticleBuffer& store);

    MinMaxCurve curve;
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule();

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    // "enabled", "curve", "range"; then CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // rotationalSpeed += the curve at the particle's mapped speed, for [from, to).
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, size_t to);
    // range.y at least range.x + 0.001 (range.x is kept).
    void CheckConsistency();

    MinMaxCurve curve;
    Vector2f range = Vector2f(0.0f, 1.0f);
};
