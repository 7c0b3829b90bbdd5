#pragma once
// A light's shadow settings (its "m_Shadows" record), and the global property names of the light
// textures that the render settings assign.

#include "Runtime/GraphicsDevice/FastPropertyName.h"

#include <cstdint>

struct ShadowSettings
{
    enum Type : int32_t
    {
        kShadowNone = 0,
        kShadowHard = 1,
        kShadowSoft = 2,
    };

    int32_t m_Type = kShadowNone;
    // Resolution level 0..3 (3: the full computed size); -1 takes the quality level's.
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;

    // The defaults above.
    void Reset();

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The light textures' names on the global property sheet.
struct LightTexturePropertyNames
{
    FastPropertyName lightTextureB0; // "_LightTextureB0": the attenuation texture
    FastPropertyName haloFalloff;    // "_HaloFalloff": the halo fall-off texture
};

// Interns the two names and answers them. Callers intern again before each use rather than keep the
// ids: the shader layer's shutdown resets every interned name.
LightTexturePropertyNames InitLightTexturePropertyNames();
