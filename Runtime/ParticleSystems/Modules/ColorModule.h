#pragma once
// Colour over lifetime and colour by speed: tints of the colours a particle is drawn with, from a
// gradient over its normalized age or over its speed mapped through a range. They multiply the
// render colours array only; the stored colour never changes.

#include "Runtime/ParticleSystems/MinMaxGradient.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstddef>

class ParticleBuffer;

// Per channel (a (b + 1)) >> 8: a factor of 255 keeps the channel, 0 clears it.
ColorRGBA32 MultiplyColor(ColorRGBA32 a, ColorRGBA32 b);

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule();

    static const char* GetTypeString() { return "ColorModule"; }
    // "enabled", "gradient".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // colors[i] times the gradient at the particle's age, for [from, to).
    void Update(const ParticleBuffer& store, ColorRGBA32* colors, size_t from, size_t to);

    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule();

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    // "enabled", "gradient", "range"; then CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // colors[i] times the gradient at the particle's mapped speed, for [from, to).
    void Update(const ParticleBuffer& store, ColorRGBA32* colors, size_t from, size_t to);
    // range.x at most range.y - 0.001.
    void CheckConsistency();

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);
};
