#pragma once
// Size over lifetime and size by speed: factors on the size each particle is drawn with, over its
// normalized age or its speed mapped through a range. They scale the render sizes array only; the
// stored size never changes. The speed-range mapping here also serves colour and rotation by speed.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>

class ParticleBuffer;

// The narrowest speed range a read leaves (the float 0x3A83126F).
constexpr float kMinSpeedRangeWidth = 0.001f;

// A speed in units per second mapped onto 0..1: range.x and below give 0, range.y and above 1.
struct SpeedRangeMapping
{
    explicit SpeedRangeMapping(const Vector2f& range)
        : scale(1.0f / (range.y - range.x)), offset(-range.x * (1.0f / (range.y - range.x)))
    {
    }

    // Of the length of velocity + animated velocity.
    float operator()(const Vector3f& velocity, const Vector3f& animatedVelocity) const
    {
        const float u = Magnitude(velocity + animatedVelocity) * scale + offset;
        return u < 0.0f ? 0.0f : (u < 1.0f ? u : 1.0f);
    }

    float scale;
    float offset;
};

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule();

    static const char* GetTypeString() { return "SizeModule"; }
    // "enabled", "curve".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // sizes[i] *= the factor at the particle's age, for [from, to); factors below 0 count as 0.
    void Update(const ParticleBuffer& store, float* sizes, size_t from, size_t to);

    MinMaxCurve curve;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule();

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    // "enabled", "curve", "range"; then CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // sizes[i] *= the factor at the particle's mapped speed, for [from, to).
    void Update(const ParticleBuffer& store, float* sizes, size_t from, size_t to);
    // range.x at most range.y - 0.001.
    void CheckConsistency();

    MinMaxCurve curve;
    Vector2f range = Vector2f(0.0f, 1.0f);
};
