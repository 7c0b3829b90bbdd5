/*
 * Gathers, per light, the bounds of the objects that receive its shadows, gets one shadow map for
 * each such light, and binds that map again when a pass draws with the light. All of it works on
 * one ForwardShadowState, which has a main slot plus a list of further lights, matched by
 * ActiveLight pointer. The order is fixed: gather over the objects first, then
 * RenderForwardShadowMaps, then SetupForwardShadowReceiver per pass. A map is rendered for the
 * bounds gathered so far, so receivers added later would not be counted.
 */
#include "Runtime/CameraRendering/ForwardShadows.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/ForwardLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/PerObjectLights.h"
#include "Runtime/SceneLighting/ScreenSpaceShadows.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/SceneLighting/ShadowMapCache.h"
#include "Runtime/SceneLighting/ShadowMapRender.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

namespace
{
// Indices into the device's built-in vector parameters. The shadow offsets take four slots in a
// row, 43 to 46, so nothing else here may use 44 to 46.
constexpr int kForwardVecLightPositionRange = 40;
constexpr int kForwardVecLightmapFade = 42;
constexpr int kForwardVecShadowOffsets0 = 43;
constexpr int kForwardVecLightShadowData = 47;
constexpr int kForwardVecShadowFadeCenterAndType = 57;

bool LightCastsShadows(const ActiveLight* light)
{
    return light != nullptr && light->light != nullptr && light->light->GetShadowType() != 0 &&
           light->casterResults != nullptr;
}

// ForwardRenderLoop::AddShadowReceiver.
void AddForwardShadowReceiver(ForwardShadowState& state, const RenderLoop& loop, const ActiveLight* light,
                              const VisibleNode& node)
{
    // A light already listed only grows its box and skips the distance test below. Encapsulating
    // the two extreme corners is enough because both boxes are axis aligned.
    for (ForwardShadowLight& entry : state.lights)
        if (entry.light == light)
        {
            entry.receivers.Encapsulate(node.worldAABB.GetMin());
            entry.receivers.Encapsulate(node.worldAABB.GetMax());
            return;
        }
    if (light->light->GetType() != kLightDirectional)
    {
        // View space looks down negative z, so -z is the distance ahead of the camera. With a
        // shadow distance of 40, a light 60 ahead with range 10 starts at 50 and is dropped; with
        // range 25 it starts at 35 and is kept. Directional lights have no such reach and skip the
        // test.
        const Vector3f viewPosition =
            loop.GetWorldToCameraMatrix().MultiplyPoint3(light->light->GetWorldPosition());
        if (-viewPosition.z - light->light->GetRange() > state.shadowDistance)
            return;
    }
    ForwardShadowLight entry;
    entry.light = light;
    entry.receivers = MinMaxAABB(node.worldAABB);
    state.lights.push_back(entry);
}

// Writes the matrix, texture and vectors a receiver needs but leaves the shadow keywords alone;
// callers set those themselves.
void ApplyShadowReceiverParams(const ForwardShadowState& state, const RenderLoop& loop, const Light& light,
                               RenderTexture* map, const Matrix4x4f& matrix, GlobalShaderState& passContext)
{
    BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    builtins.GetMatrix(kShaderMatWorldToShadow) = matrix;
    passContext.sheet.SetTexture(InitShadowPropertyNames().shadowMapTexture, map);
    if (light.GetType() == kLightPoint)
        builtins.GetVector(kForwardVecLightPositionRange) =
            Vector4f(light.GetWorldPosition(), 1.0f / light.GetRange());
    float params[4];
    ComputeShadowProjectionParams(loop.GetCamera(), light.GetShadows().m_Strength, state.shadowDistance,
                                  state.fadeDistance, params);
    // The same four values go to both slots.
    builtins.GetVector(kForwardVecLightmapFade) = Vector4f(params);
    builtins.GetVector(kForwardVecLightShadowData) = Vector4f(params);
    // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024, about 0.00049. A
    // missing or zero-sized map gives zero offsets instead of a division by zero.
    const float w = map != nullptr && map->GetWidth() > 0 ? 0.5f / float(map->GetWidth()) : 0.0f;
    const float h = map != nullptr && map->GetHeight() > 0 ? 0.5f / float(map->GetHeight()) : 0.0f;
    builtins.GetVector(kForwardVecShadowOffsets0 + 0) = Vector4f(-w, -h, 0.0f, 0.0f);
    builtins.GetVector(kForwardVecShadowOffsets0 + 1) = Vector4f(w, -h, 0.0f, 0.0f);
    builtins.GetVector(kForwardVecShadowOffsets0 + 2) = Vector4f(-w, h, 0.0f, 0.0f);
    builtins.GetVector(kForwardVecShadowOffsets0 + 3) = Vector4f(w, h, 0.0f, 0.0f);
}

// ForwardRenderLoop::RenderLightShadowMap.
void RenderForwardLightShadowMap(ForwardShadowState& state, RenderLoop& loop, ForwardShadowLight& entry,
                                 GlobalShaderState& passContext)
{
    const Light& light = *entry.light->light;
    ShaderKeywordSet& keywords = passContext.keywords.keywords;
    // The screen-space argument is false because no collection has happened yet; receivers later
    // pass the entry's own flag.
    SetShadowKeywords(keywords, int(light.GetType()), light.GetShadowType(), false, state.soft);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    ShadowCullData& data = *loop.GetShadowCullData();
    Matrix4x4f matrices[4];
    // Keeps all four matrices defined, since the whole array goes on to the collection and the
    // cache even if fewer are filled in.
    for (Matrix4x4f& m : matrices)
        m.SetIdentity();
    entry.shadowMap = ShadowMapRender(data, *entry.light, entry.receivers, passContext, matrices);
    entry.shadowMatrix = matrices[0];
    // Screen-space collection reads the camera's depth texture: only where the device can make one.
    if (entry.shadowMap != nullptr && light.GetType() == kLightDirectional && ScreenSpaceShadowsSupported())
    {
        // Camera state is set up again after the map render, as the collection works from the
        // camera's view.
        loop.GetCamera().SetupRenderState(passContext, 0);
        ApplyShadowReceiverParams(state, loop, light, entry.shadowMap, entry.shadowMatrix, passContext);
        SetShadowShaderParams(matrices, data, keywords);
        light.SetLightColorAndTexture(1.0f);
        // The collection releases the shadow map; only its result may go into the cache.
        entry.shadowMap =
            ScreenSpaceShadowCollect(loop.GetCamera(), entry.shadowMap, light.GetShadowType(), passContext);
        entry.screenSpace = entry.shadowMap != nullptr;
    }
    else
        ClearShadowKeywords(keywords);
    // A failed render or collection is not cached, and the entry keeps its null map, which later
    // steps test for.
    if (entry.shadowMap != nullptr)
    {
        if (ShadowMapCache* cache = loop.GetShadowMapCache())
            cache->Insert(data, light.GetInstanceID(), entry.shadowMap, matrices);
    }
}

void FindOrRenderShadowMap(ForwardShadowState& state, RenderLoop& loop, ForwardShadowLight& entry,
                           GlobalShaderState& passContext)
{
    ShadowMapCache* cache = loop.GetShadowMapCache();
    if (ShadowMapCacheEntry* cached = cache != nullptr ? cache->Find(entry.light->light) : nullptr)
    {
        entry.shadowMap = cached->shadowMap;
        entry.shadowMatrix = cached->shadowMatrices[0];
        // The cache entry is not asked for a screen-space flag, so it is worked out from the
        // texture: a directional light's map in ARGB32 is taken as a collected result, any other
        // as a plain shadow map.
        entry.screenSpace = entry.light->light->GetType() == kLightDirectional &&
                            entry.shadowMap != nullptr &&
                            entry.shadowMap->GetColorFormat() == kRTFormatARGB32;
        return;
    }
    // Gives flat receivers some thickness: a ground plane of height 0 becomes a box 0.02 high.
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    entry.receivers = MinMaxAABB(entry.receivers.GetMin() - grow, entry.receivers.GetMax() + grow);
    RenderForwardLightShadowMap(state, loop, entry, passContext);
}
} // namespace

bool ForwardShadowsConsidered(const RenderLoop& loop, bool opaque)
{
    // A camera with an oblique near plane gets no shadows: it renders no depth texture, which a
    // directional light's screen-space collection would read.
    if (!opaque || loop.GetShadowCullData() == nullptr || loop.GetCamera().HasObliqueProjection())
        return false;
    const CullResults* results = loop.GetCullResults();
    return results != nullptr && !results->shadowCullingEntries.empty();
}

bool ForwardReceivesShadows(const ForwardShadowState& state, const RenderLoop& loop, const VisibleNode& node)
{
    // The cull data is dereferenced unchecked, so state.enabled must be false whenever the loop
    // has none; ForwardShadowsConsidered returns false in that case.
    return state.enabled && node.renderer->GetReceiveShadows() &&
           CullingTestAABB(*loop.GetShadowCullData(), node.worldAABB);
}

void GatherForwardShadowReceivers(ForwardShadowState& state, const RenderLoop& loop,
                                  const ForwardLightsBlock& record, const VisibleNode& node,
                                  const ShaderLab::SubShader& subShader)
{
    if (!ForwardReceivesShadows(state, loop, node))
        return;
    const ActiveLight* main = record.mainLight;
    if (LightCastsShadows(main))
    {
        // The first shadow-casting main light met claims the slot. If three objects have main
        // lights A, A and B, the slot holds A with two boxes and B goes to the list.
        if (state.mainShadow.light == nullptr)
            state.mainShadow.light = main;
        if (main == state.mainShadow.light)
        {
            state.mainShadow.receivers.Encapsulate(node.worldAABB.GetMin());
            state.mainShadow.receivers.Encapsulate(node.worldAABB.GetMax());
        }
        else
            AddForwardShadowReceiver(state, loop, main, node);
    }
    // Without this subshader flag, the object's additive lights request no maps on its behalf.
    if (!subShader.forwardAddWantsShadows)
        return;
    const ActiveLight* const* lights = record.GetLights();
    for (int j = 0; j < record.pixelLightCount; ++j)
        if (LightCastsShadows(lights[j]) && lights[j]->shadowsVisible && lights[j] != state.mainShadow.light)
            AddForwardShadowReceiver(state, loop, lights[j], node);
}

void RenderForwardShadowMaps(ForwardShadowState& state, RenderLoop& loop, GlobalShaderState& passContext)
{
    Vector4f fadeCenter;
    GetShadowFadeCenterAndType(loop.GetCamera(), fadeCenter, state.shadowDistance, state.fadeDistance);
    // Written before the early return, so the fade vector is current even when no light casts
    // shadows.
    GetGfxDevice().GetBuiltinParamValues().GetVector(kForwardVecShadowFadeCenterAndType) = fadeCenter;
    if (!state.AnyShadows())
        return;
    if (state.mainShadow.light != nullptr)
    {
        FindOrRenderShadowMap(state, loop, state.mainShadow, passContext);
        // Emptying the slot also clears its light pointer, so no pass can match it. List entries
        // that fail stay, and are rejected by their null map.
        if (state.mainShadow.shadowMap == nullptr)
            state.mainShadow = ForwardShadowLight();
    }
    for (ForwardShadowLight& entry : state.lights)
        FindOrRenderShadowMap(state, loop, entry, passContext);
    // Rendering the maps changes the render target, so the camera's is bound again once, after the
    // last light.
    loop.GetCamera().SetupRenderState(passContext, kRenderFlagSetRenderTarget);
    ClearShadowKeywords(passContext.keywords.keywords);
}

bool SetupForwardShadowReceiver(const ForwardShadowState& state, const RenderLoop& loop,
                                const ActiveLight* light, GlobalShaderState& passContext)
{
    // The null test must come before the slot comparison: an empty main slot holds a null light,
    // which a null argument would match.
    if (light == nullptr || light->light == nullptr || light->light->GetShadowType() == 0)
        return false;
    const ForwardShadowLight* entry = light == state.mainShadow.light ? &state.mainShadow : nullptr;
    for (size_t i = 0; entry == nullptr && i < state.lights.size(); ++i)
        if (state.lights[i].light == light)
            entry = &state.lights[i];
    // Returning false leaves parameters and keywords as they were, so the caller must handle the
    // unshadowed case.
    if (entry == nullptr || entry->shadowMap == nullptr)
        return false;
    const Light& l = *light->light;
    ApplyShadowReceiverParams(state, loop, l, entry->shadowMap, entry->shadowMatrix, passContext);
    SetShadowKeywords(passContext.keywords.keywords, int(l.GetType()), l.GetShadowType(), entry->screenSpace,
                      state.soft);
    return true;
}
