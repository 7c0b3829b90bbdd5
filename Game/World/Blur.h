#pragma once
// Blur: the camera image effect that blurs what its camera shows behind a popup. The first frame
// after it is enabled is downsampled and blurred in separable passes of the blur material, and the
// result is kept as a frozen snapshot shown every frame until the effect is disabled (which drops
// the snapshot and the material). cCameraBlurControl drives its size and its enabled switch.

#include "Game/World/PostEffectsBase.h"

#include <cstdint>

struct Blur : PostEffectsBase
{
    int32_t downsample = 1; // the blur works at the source size shifted right by this many bits
    float blurSize = 3.0f;
    int32_t blurIterations = 2;
    int32_t blurType = 0; // 0 standard, any other value the alternative pass set
    OrvexEngine::Ref<OrvexEngine::Shader> blurShader;
    OrvexEngine::Material* blurMaterial = nullptr; // private
    OrvexEngine::Texture2D* m_StoredRT = nullptr;  // private: the frozen snapshot

    bool CheckResources();
    void Start();
    void OnDisable();
    void OnRenderImage(OrvexEngine::RenderTexture* source, OrvexEngine::RenderTexture* destination);

    static void RegisterManagedClass();
};
