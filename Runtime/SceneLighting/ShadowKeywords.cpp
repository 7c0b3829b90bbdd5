/*
 * Decides whether shadows are possible at all and turns a light's shadow setup into shader
 * keywords and constants. Support combines three sources: graphics capabilities, build settings
 * and the current quality level. Missing build settings permit shadows, while missing quality
 * settings rule them out. The keyword functions change the caller's set, whereas the cascade
 * constants go straight into the device's built-in values. The fade functions pair up: one yields
 * the distances from which the other derives the fade line.
 */
#include "Runtime/SceneLighting/ShadowKeywords.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int kVecSplitsNear = 49;
constexpr int kVecSplitsFar = 50;
// First of four consecutive slots, 51 to 54, one per cascade; the squared radii follow directly at
// 55.
constexpr int kVecSplitSpheres0 = 51;
constexpr int kVecSplitSqRadii = 55;
constexpr int kVecCascadeScales = 56;

const QualitySetting* CurrentShadowQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

// What the build was made with: without "hasShadows" nothing casts, soft shadows need
// "hasSoftShadows" too, and point and spot lights cast only with "hasLocalLightShadows".
bool BuildHasShadows()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build == nullptr || build->hasShadows;
}

bool BuildHasSoftShadows()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build == nullptr || (build->hasShadows && build->hasSoftShadows);
}

// Does not look at hasShadows itself; ShadowsSupportedForLightType tests that beforehand.
bool BuildHasLocalLightShadows()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build == nullptr || build->hasLocalLightShadows;
}
} // namespace

// The capability tests cover all light types alike, so a device that cannot render to cube maps
// gets no directional shadows either.
bool ShadowsSupportedForLightType(int lightType)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotRenderTextureSupport == 0 || !caps.hasShadowCompareSampling || !caps.hasRenderToTexture ||
        !caps.hasRenderToCubemap)
        return false;
    if (!BuildHasShadows())
        return false;
    const QualitySetting* quality = CurrentShadowQuality();
    if (quality == nullptr || quality->shadows == 0)
        return false;
    // Only type 1 depends on the quality level's shadow distance; types 0 and 2 depend on the
    // build's local light shadows instead.
    if (lightType == 1)
        return quality->shadowDistance > 0.0f;
    return (lightType != 0 && lightType != 2) || BuildHasLocalLightShadows();
}

bool SoftShadowsEnabled()
{
    const QualitySetting* quality = CurrentShadowQuality();
    return BuildHasSoftShadows() && !GetGraphicsCaps().softShadowsUnsupported && quality != nullptr && quality->shadows >= 2 &&
           quality->shadowDistance > 0.0f;
}

// Walks the keyword bits as one contiguous range, so a shadow keyword placed outside it would stay
// set.
void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    for (int bit = kShadowKeywordOff; bit <= kShadowKeywordSingleCascade; ++bit)
        keywords.Disable(bit);
    keywords.Enable(kShadowKeywordOff);
}

// Leaves the single-cascade keyword alone; SetShadowShaderParams sets that from the cascade count.
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool soft)
{
    auto setBit = [&keywords](int bit, bool on) { on ? keywords.Enable(bit) : keywords.Disable(bit); };
    const QualitySetting* quality = CurrentShadowQuality();
    setBit(kShadowKeywordSoft, shadowType == 2 && soft);
    setBit(kShadowKeywordSplitSpheres,
           lightType == 1 && shadowType != 0 && quality != nullptr && quality->shadowProjection == 1);
    // These name the kind of shadow map and may be left over from the previous light, so they are
    // cleared before the matching ones are set.
    for (int bit : {kShadowKeywordOff, kShadowKeywordDepth, kShadowKeywordScreen, kShadowKeywordCube,
                    kShadowKeywordNative})
        keywords.Disable(bit);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (screenSpace)
    {
        keywords.Enable(kShadowKeywordScreen);
        // Screen-space shadows take the native keyword only where cascaded shadow maps are
        // lacking; the cube branch never takes it.
        if (caps.hasNativeShadowMap && !caps.hasCascadedShadowMaps)
            keywords.Enable(kShadowKeywordNative);
    }
    else if (lightType == 2)
        keywords.Enable(kShadowKeywordCube);
    else
    {
        keywords.Enable(kShadowKeywordDepth);
        if (caps.hasNativeShadowMap)
            keywords.Enable(kShadowKeywordNative);
    }
}

void SetShadowShaderParams(const Matrix4x4f shadowMatrices[4], const ShadowCullData& data,
                           ShaderKeywordSet& keywords)
{
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    // Starts at 1: matrix 0 is not written here, though its scale is used below.
    for (int i = 1; i < 4; ++i)
        params.GetMatrix(kShaderMatWorldToShadow + i) = shadowMatrices[i];
    const float* d = data.shadowCascadeDistances;
    // Near and far are the same five distances shifted by one, so cascade i runs from d[i] to d[i
    // + 1].
    params.GetVector(kVecSplitsNear) = Vector4f(d[0], d[1], d[2], d[3]);
    params.GetVector(kVecSplitsFar) = Vector4f(d[1], d[2], d[3], d[4]);
    for (int i = 0; i < 4; ++i)
        params.GetVector(kVecSplitSpheres0 + i) = Vector4f(data.shadowCascadeSpheres[i]);
    params.GetVector(kVecSplitSqRadii) =
        Vector4f(data.shadowCascadeSpheres[0][3], data.shadowCascadeSpheres[1][3],
                 data.shadowCascadeSpheres[2][3], data.shadowCascadeSpheres[3][3]);
    float scales[4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f column = shadowMatrices[i].GetAxisX();
        // The small addend keeps the divisions below finite when a cascade's matrix is all zero.
        scales[i] = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z) + 0.000001f;
    }
    // Each cascade's scale relative to the first: 0.1 for cascade 0 and 0.05 for cascade 1 give 2.
    params.GetVector(kVecCascadeScales) =
        Vector4f(1.0f, scales[0] / scales[1], scales[0] / scales[2], scales[0] / scales[3]);
    if (data.shadowCascadeCount <= 1)
        keywords.Enable(kShadowKeywordSingleCascade);
    else
        keywords.Disable(kShadowKeywordSingleCascade);
}

// Packs 1 - strength, the far to shadow distance ratio, and slope and offset of a linear fade. A
// positive fadeDistance requires a positive shadowDistance, since both the ratio and the band
// divide by it.
void ComputeShadowProjectionParams(const LightingCamera& camera, float strength, float shadowDistance,
                                   float fadeDistance, float out[4])
{
    out[0] = 1.0f - strength;
    if (fadeDistance > 0.0f)
    {
        // The fade takes the last fifth of the shadow distance. With both distances 100 the band
        // is 20 and starts at 80, so slope 0.05 and offset -4 give 0 at 80 and 1 at 100.
        const float band = 0.2f * shadowDistance;
        const float start = fadeDistance - band;
        out[1] = camera.GetFar() / shadowDistance;
        out[2] = 1.0f / band;
        out[3] = -(start * out[2]);
    }
    else
    {
        // Slope 0 and offset 1 give a fade of 1 at every distance, without dividing by a shadow
        // distance that may be 0.
        out[1] = std::numeric_limits<float>::infinity();
        out[2] = 0.0f;
        out[3] = 1.0f;
    }
}

// Close fit fades by distance from the camera position with type 0. Stable fit fades from the cull
// sphere's centre with type 1.
void GetShadowFadeCenterAndType(const LightingCamera& camera, Vector4f& outCenterAndType,
                                float& outShadowDistance, float& outFadeDistance)
{
    outShadowDistance = outFadeDistance = camera.GetShadowDistanceForCamera();
    Vector3f center = camera.GetPosition();
    float type = 0.0f;
    float radius = 0.0f;
    if (CalculateStableFitCullSphere(camera, center, radius))
    {
        // The fade then ends at the sphere's surface, while outShadowDistance keeps the full
        // distance: 80 against 100 for a 90 degree view.
        outFadeDistance = radius;
        type = 1.0f;
    }
    outCenterAndType = Vector4f(center, type);
}

ShadowPropertyNames InitShadowPropertyNames()
{
    ShadowPropertyNames names;
    names.shadowMapTexture.Init("_ShadowMapTexture");
    names.shadowProjectionParams.Init("_ShadowProjectionParams");
    return names;
}
