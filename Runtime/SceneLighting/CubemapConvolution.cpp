#include "Runtime/SceneLighting/CubemapConvolution.h"

#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"

#include <cmath>

float CubeRemapLevel(uint32_t k, uint32_t lastMip, int width)
{
    if ((width >> k) < 2)
        return 7.0f;
    const float t = std::pow(float(k) / float(lastMip), 1.5f);
    const float f = t * 2.0f * float(width);
    int e = 0;
    while (e < 8 && float(1 << (e + 1)) <= f)
        ++e;
    const float p = float(1 << e);
    return float(e - 1) + (f - p) / p;
}

bool BlendCubemaps(Texture&, Texture&, float, RenderTexture&)
{
    return false;
}

void ConvolveCubemapMips(RenderTexture*, RenderTexture*, uint32_t, uint32_t, uint32_t, bool) {}

void ConvolveProbeTargets(ReflectionProbeTargetPair& pair, uint32_t firstMip, uint32_t lastMip,
                          bool finishing)
{
    if (pair.first != nullptr && pair.first->HasMipMap())
        ConvolveCubemapMips(pair.first, pair.second, 63, firstMip, lastMip, finishing);
}
