#pragma once
// Sampling settings of a texture, and the engine-wide texture quality state every texture reads:
// the anisotropy limits and the master texture limit.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

// Serialized by the texture classes under "GLTextureSettings" (16 bytes).
struct GLTextureSettings
{
    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // 0 or 1: none
    float m_MipBias = 0.0f;   // carried by texture environments, not sent to the device
    int32_t m_WrapMode = 0;   // 0 repeat, 1 clamp

    void Reset() { *this = GLTextureSettings(); }
    // Clamps the filter into 0-2 and the wrap into 0-1 (negative values become 0).
    void CheckConsistency();
    // The anisotropy the device is sent, after the user limits.
    int EffectiveAniso() const;
    void Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, int colorSpace) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    // Instantiated for every transfer backend.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum AnisotropicFilteringMode
{
    kAnisoDisable = 0,
    kAnisoPerTexture = 1,
    kAnisoForced = 2,
};

constexpr int kForcedMinAniso = 9;
constexpr int kForcedMaxAniso = 16;
