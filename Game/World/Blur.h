#pragma once
// Blur: the camera image effect that blurs what its camera shows, in least form so far: its
// enabled switch and its settings, which the blur control drives (the render pass comes later).

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct Blur : OrvexEngine::MonoBehaviour
{
    int32_t downsample = 1; // the blur works at the source size shifted right by this many bits
    float blurSize = 3.0f;
    int32_t blurIterations = 2;
    int32_t blurType = 0; // 0 standard, any other value the alternative pass set

    static void RegisterManagedClass();
};
