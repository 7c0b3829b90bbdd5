#pragma once
// What the reflection-probe and cube-convolution tests share: the engine's classes registered once,
// and graphics caps that let cube render targets with mip maps of any format be made.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/SceneLighting/ReflectionProbe.h"

#include <algorithm>
#include <iterator>

inline void EnsureReflectionProbeTestClasses()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(ReflectionProbe::kClassID) == nullptr || IsPlaceholderClass(ReflectionProbe::kClassID))
    {
        RegisterBuildClasses();
        RegisterAllClassesAndMessages();
    }
}

// The test resets the caps (ResetGraphicsCaps) when it ends.
inline void EnableCubeRenderTargetCaps()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.npotRenderTextureSupport = 2;
    caps.maxRenderTextureSize = 4096;
    caps.hasRenderTextureMipMaps = true;
    std::fill(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), true);
}
