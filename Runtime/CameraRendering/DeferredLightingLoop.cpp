/*
 * Draws opaque objects in the pre-pass lighting scheme: one walk writes normals, depth and a
 * stencil value per object, lights are then accumulated into a buffer, and a second walk draws the
 * objects' final colour using that buffer. Run drives the sequence and owns the values passed
 * between stages. Both walks use the same sorted list and pick the same sub shader, so an object
 * is either drawn in both or handed back in leftovers for the caller. Stencil values written by
 * the first walk come from the layer table that lighting also receives, so nothing may clear the
 * stencil before lighting is done. Draws are batched, and queued ones must be flushed before
 * device state changes.
 */
#include "Runtime/CameraRendering/DeferredLightingLoop.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderLoopPassWalk.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/ReflectionProbeBlending.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/RendererLightProbes.h"
#include "Runtime/SceneLighting/RendererLightmapSetup.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <algorithm>

namespace
{
constexpr int kLightingRendererGLES2 = 8;
constexpr int kLightingPointFilter = 0;

// Finds the sub shader for the pre-pass path. A null result means the object cannot be drawn by
// this loop, and the base pass then puts it in leftovers. The resolved index goes into state as
// well as index, so a state later kept as the previous one carries it too. With no compiled
// shader, index is left as the caller set it, which is -1 in the callers here.
const ShaderLab::SubShader* LightingPrePassSubShader(RenderObjectData& object, DrawState& state, int& index)
{
    const ShaderLab::CompiledShader* compiled =
        object.shader != nullptr ? object.shader->GetCompiledShader() : nullptr;
    if (compiled == nullptr)
        return nullptr;
    index = state.subShaderIndex;
    // -1 means not looked up yet; another value is taken as already chosen for the object and
    // skips the lookup.
    if (index == -1)
    {
        index = compiled->GetPathSubShader(ShaderLab::kRenderPathPrepass);
        state.subShaderIndex = index;
    }
    // The lookup can itself give a negative index when the shader has nothing for this path, and a
    // preset index may not fit the shader, so both ends are checked. With 2 sub shaders, 0 and 1
    // pass while -1 and 2 return null.
    if (index < 0 || index >= compiled->GetSubShaderCount())
        return nullptr;
    return &compiled->GetSubShader(index);
}

// Start value for the previous state in both walks. An object that reaches the comparison has a
// non-null shader, so it cannot match the null one here.
DrawState InitialLightingDrawState()
{
    DrawState state;
    state.material = nullptr;
    state.shader = nullptr;
    state.propertyBlockID = -1;
    state.subShaderIndex = -1;
    state.oddNegativeScale = -1;
    state.lodFade = -1.0f;
    state.lightmapIndex = 0xffffffffu;
    return state;
}

// Returns whether light probes exist and always writes tetrahedralized; both are false when there
// are no lightmap settings.
bool LightingProbesPresent(bool& tetrahedralized)
{
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    tetrahedralized = lightmaps != nullptr && lightmaps->HasLightProbeTetrahedra();
    return lightmaps != nullptr && lightmaps->HasLightProbes();
}

// Values shared by the helper passes. The pointers are borrowed, and loop and objects must be set
// before a helper runs because they are dereferenced unchecked.
struct LightingRunState
{
    RenderLoop* loop = nullptr;
    RenderObjectList* objects = nullptr;
    float shadowDistance = 0.0f;
};

// Draws the base passes again into a depth-format texture of their own, used when the renderer is
// GLES2. A null return happens before any device state is changed, so the caller can carry on with
// the surfaces it had. On success the new texture stays active.
RenderTexture* RenderLightingBasePassDepth(LightingRunState& run)
{
    RenderLoop& loop = *run.loop;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();
    int targetWidth = -1;
    int targetHeight = -1;
    GetDeferredTargetSize(loop, targetWidth, targetHeight);
    RenderTexture* texture =
        GetTempBufferPool().GetTempBuffer(targetWidth, targetHeight, 2, kRTFormatDepth, 0, 1, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Deferred BasePassDepth");
    texture->SetFilterMode(kLightingPointFilter);
    texture->Create();
    RenderTexture::SetActive(texture, 0, -1, 0);
    loop.SetBuiltinRenderTexture(kBuiltinRTBasePassDepth, texture);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kGfxClearAll, zero, 1.0f, 0);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    for (RenderObjectData& object : *run.objects)
    {
        DrawState current;
        current.Set(object);
        int subShaderIndex = -1;
        const ShaderLab::SubShader* subShader = LightingPrePassSubShader(object, current, subShaderIndex);
        // The same test that made the object a leftover in the base pass, so leftovers are not in
        // this depth yet; Run may add them afterwards.
        if (subShader == nullptr)
            continue;
        // Set for each object without comparing to the previous one, since nothing is batched in
        // this walk.
        SetupObjectLODFade(device, passContext.keywords, current.lodFade);
        const VisibleNode& node = *object.visibleNode;
        for (int p = 0; p < subShader->GetPassCount(); ++p)
        {
            if (subShader->GetPass(p)->GetPassType() != ShaderLab::kPassPrepassBase)
                continue;
            const VertexChannelBindings* channels =
                object.material->SetPassWithShader(p, object.shader, passContext, subShaderIndex);
            if (channels == nullptr)
                continue;
            // Drawing goes straight to the renderer and not through BatchRenderer, so the world
            // matrix has to be set here before each Render call.
            SetWorldMatrixAndType(node.worldMatrix, node.transformType);
            node.renderer->Render(object.subsetIndex, *channels);
        }
    }
    return texture;
}

// Decides whether the device converts to sRGB on write: only for a non-HDR target in linear colour
// space, and, when there is a texture, only if it is marked sRGB. Linear, non-HDR and a null
// target gives true; turning HDR on gives false whatever the target is.
bool LightingWritesSRGB(RenderTexture* target, bool linear, bool hdr)
{
    return !hdr && linear && (target == nullptr || target->GetSRGBReadWrite());
}

// Second walk: draws the objects' final passes into the camera target, with the light buffer bound
// as a global texture. It relies on pass stencil states being enabled again, which Run does just
// before.
void RenderLightingFinalPass(LightingRunState& run, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                             bool hdr, bool linear)
{
    RenderLoop& loop = *run.loop;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();

    // 1.
    device.SetUserBackfaceMode(false);
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    // Stays on for the clear, the draws and the command buffers of both final pass events, and is
    // turned off at the end of the function.
    device.SetSRGBWrite(LightingWritesSRGB(cameraTarget, linear, hdr));
    // 2.
    camera.Clear(true);
    // 3.
    static const FastPropertyName lightBufferName("_LightBuffer");
    // Lighting may yield no buffer, so a constant texture takes its place and the shaders do not
    // read a stale binding. The fallback depends on hdr, which Run reads from the same camera
    // setting it gives to the lighting stage.
    if (lightBuffer != nullptr)
        passContext.sheet.SetTexture(lightBufferName, lightBuffer);
    else
        passContext.sheet.SetTextureWithScaleOffset(
            lightBufferName, hdr ? GetBlackTexture() : GetWhiteTexture(), 1.0f, 1.0f, 0.0f, 0.0f);
    // 4.
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass, passContext);
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    if (lightmaps != nullptr)
        lightmaps->SetBuiltinVectors();
    bool tetrahedralized = false;
    const bool probesPresent = LightingProbesPresent(tetrahedralized);
    (void)tetrahedralized;
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    SphericalHarmonicsL2 ambient;
    if (renderSettings != nullptr)
        ambient = renderSettings->GetAmbientProbe();
    else
        ambient.SetZero();

    // 5.
    BatchRenderer batch(device);
    // These two must live across the whole loop: the setup helpers receive the same state for
    // every object, which lets them tell whether a value has changed.
    LightmapSTState lightmapState;
    LightProbeState probeState;
    DrawState previous = InitialLightingDrawState();
    int lastPass = -1;
    const VertexChannelBindings* channels = nullptr;

    // 6.
    for (RenderObjectData& object : *run.objects)
    {
        DrawState current;
        current.Set(object);
        int subShaderIndex = -1;
        const ShaderLab::SubShader* subShader = LightingPrePassSubShader(object, current, subShaderIndex);
        if (subShader == nullptr)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        bool stateChanged = false;
        // Queued renderers belong to the old state, so they are drawn before the LOD fade and the
        // pass are replaced.
        if (DrawState::Differs(previous, current))
        {
            batch.Flush();
            previous = current;
            SetupObjectLODFade(device, passContext.keywords, current.lodFade);
            stateChanged = true;
        }
        SetupObjectLightmapST(batch, lightmapState, *renderer, object.staticBatchIndex != 0);
        SphericalHarmonicsL2 sh;
        GetRendererLightProbeSH(node, ambient, probesPresent ? 1 : 0, sh);
        SetupObjectLightProbesIfChanged(batch, probeState, sh);
        for (int p = 0; p < subShader->GetPassCount(); ++p)
        {
            if (subShader->GetPass(p)->GetPassType() != ShaderLab::kPassPrepassFinal)
                continue;
            // The pass is applied again only when its index or the object state changed. Two
            // objects with equal state and one final pass, index 2: the first sees lastPass -1 and
            // applies it, the second only joins the batch. With final passes 1 and 2, the second
            // object starts at 1 while lastPass is 2, so each pass is applied anew and objects do
            // not batch together.
            if (p != lastPass || stateChanged)
            {
                // A state change has already flushed above, so only a change of pass needs it
                // here.
                if (p != lastPass)
                    batch.Flush();
                if (lightmaps != nullptr)
                    lightmaps->SetupRendererLightmaps(object.lightmapIndex);
                channels = object.material->SetPassWithShader(p, object.shader, passContext, subShaderIndex);
                stateChanged = false;
            }
            // A pass that could not be set leaves channels null. It stays null for following
            // objects with the same state and pass, so they are skipped too.
            if (channels != nullptr)
                batch.Add(renderer, node, object.subsetIndex, channels);
            lastPass = p;
        }
    }

    // 7.
    batch.Flush();
    // Must follow the flush, or the last batch would be drawn after the buffers meant to run
    // behind the final pass.
    camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass, passContext);
    device.SetSRGBWrite(false);
}
} // namespace

// First walk: fills the normals texture, the camera target's depth and the stencil, and sorts out
// objects this loop cannot draw. Bounds grow around shadow receivers, leftovers included. If the
// pool gives no texture it returns null before touching leftovers or bounds and before running the
// event buffers.
RenderTexture* DeferredLightingLoop::RenderBasePass(RenderLoop& loop, RenderObjectList& objects,
                                                    float shadowDistance, RenderTexture* cameraTarget,
                                                    const LightLayerStencilTable& table,
                                                    RenderObjectList& leftovers, bool& leftoverReceivers,
                                                    DeferredReceiverBounds& bounds)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();

    // 1.
    device.SetUserBackfaceMode(false);
    // The test always passes and the reference replaces the stored value, except for bit 0x10,
    // which the write mask 0xEF protects. A reference of 0xC0 over a stored 0x10 therefore gives
    // 0xD0.
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.readMask = 0xFF;
    stencil.writeMask = 0xEF;
    stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncAlways;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpReplace;
    const DeviceStencilState* stencilState = device.CreateStencilState(stencil);

    // 2.
    int targetWidth = -1;
    int targetHeight = -1;
    GetDeferredTargetSize(loop, targetWidth, targetHeight);
    RenderTexture* normals =
        GetTempBufferPool().GetTempBuffer(targetWidth, targetHeight, 0, kRTFormatARGB32, 0, 1, 1);
    if (normals == nullptr)
        return nullptr;
    normals->SetName("Deferred NormalsSpec");
    normals->SetFilterMode(kLightingPointFilter);
    normals->Create();
    // A camera that clears nothing must keep the depth already in its target, so that case clears
    // colour only. The normals colour is cleared either way, because a pooled texture may hold old
    // contents.
    const bool keepContents = camera.GetClearFlags() == kCameraClearNothing;
    RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
    // Depth goes to the camera target's own surface, the one the final pass draws against; without
    // a target a default handle is used.
    RenderSurfaceHandle depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : RenderSurfaceHandle();
    RenderTexture::SetActiveSurfaces(1, &color, depth, normals, 0, -1, keepContents ? 4 : 12);
    loop.SetBuiltinRenderTexture(kBuiltinRTNormalsSpecular, normals);

    // 3.
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(keepContents ? kGfxClearColor : kGfxClearAll, zero, 1.0f, 0);

    // 4.
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    camera.ExecuteCommandBuffers(kCameraEventBeforeGBuffer, passContext);

    // 5.
    bool tetrahedralized = false;
    const bool probesPresent = LightingProbesPresent(tetrahedralized);

    // 6.
    leftovers.reserve(leftovers.size() + objects.size() / 16);
    leftoverReceivers = false;
    BatchRenderer batch(device);
    // Cleared first, so objects blend against an empty default when there are no reflection
    // probes.
    ReflectionProbeBlendData defaultReflection;
    defaultReflection.Clear();
    if (const ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->GetDefaultProbeData(defaultReflection);
    ReflectionProbeState reflectionState;

    // 7.
    DrawState previous = InitialLightingDrawState();
    int lastPass = -1;
    int lastRef = -1;
    const VertexChannelBindings* channels = nullptr;
    const Matrix4x4f& view = loop.GetWorldToCameraMatrix();
    for (RenderObjectData& object : objects)
    {
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        const bool nearShadows = DeferredRenderLoop::IsWithinShadowDistance(object, view, shadowDistance);
        DrawState current;
        current.Set(object);
        int subShaderIndex = -1;
        const ShaderLab::SubShader* subShader = LightingPrePassSubShader(object, current, subShaderIndex);
        const bool receives = nearShadows && renderer->GetReceiveShadows();
        // Leaves before the state comparison, so a leftover between two equal objects does not
        // break their batch. A receiving leftover still grows the bounds, since its shadows matter
        // although it is drawn elsewhere.
        if (subShader == nullptr)
        {
            if (receives)
            {
                bounds.Grow(node.worldAABB);
                leftoverReceivers = true;
            }
            leftovers.push_back(object);
            continue;
        }
        bool stateChanged = false;
        if (DrawState::Differs(previous, current))
        {
            batch.Flush();
            previous = current;
            SetupObjectLODFade(device, passContext.keywords, current.lodFade);
            stateChanged = true;
        }
        ReflectionProbeBlendData reflection;
        reflection.Clear();
        GetReflectionProbeData(*renderer, node.worldAABB, defaultReflection, reflection);
        SetupObjectReflectionProbesIfChanged(batch, reflectionState, reflection);
        const bool probeLit = renderer->IsLitByLightProbes(tetrahedralized, probesPresent);
        const int passCount = subShader->GetPassCount();
        for (int p = 0; p < passCount; ++p)
        {
            if (subShader->GetPass(p)->GetPassType() != ShaderLab::kPassPrepassBase)
                continue;
            // The value depends on things beyond the material, such as shadow distance and layer.
            // Two objects sharing a material can differ here, so it is compared separately from
            // the draw state.
            const int ref = int(DeferredRenderLoop::ComputeObjectStencilRef(
                probeLit, object.GetStaticLightmapIndex(), nearShadows, renderer->GetLayer(), table));
            if (p != lastPass || ref != lastRef || stateChanged)
            {
                // The stencil reference is device state, so queued objects must be drawn before a
                // new one is set, or they would write the next object's value.
                batch.Flush();
                channels = object.material->SetPassWithShader(p, object.shader, passContext, subShaderIndex);
                device.SetStencilState(stencilState, ref | device.GetStencilRef());
                lastRef = ref;
                stateChanged = true;
            }
            // Reached only for a base pass, so an object whose sub shader has none does not widen
            // the bounds.
            if (receives)
                bounds.Grow(node.worldAABB);
            if (channels != nullptr)
                batch.Add(renderer, node, object.subsetIndex, channels);
            lastPass = p;
        }
    }

    // 8.
    batch.Flush();
    camera.ExecuteCommandBuffers(kCameraEventAfterGBuffer, passContext);
    return normals;
}

// Runs the whole sequence. The caller's object list is reordered in place, and the output
// arguments are reset first, so they are defined even when a texture cannot be obtained. Later
// steps depend on the order: target creation, stencil table, base pass, depth, lighting, final
// pass.
void DeferredLightingLoop::Run(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& leftovers,
                               RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                               const ActiveLights* lights, bool linear, bool& depthTextureReady)
{
    // 1.
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthTextureReady = false;
    // Groups objects for batching in both walks. std::sort is not stable, so objects the
    // comparison treats as equal may come out in either order.
    std::sort(objects.begin(), objects.end(), DeferredLightingObjectLess);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    LightingRunState run;
    run.loop = &loop;
    run.objects = &objects;
    run.shadowDistance =
        loop.GetShadowCullData() != nullptr ? loop.GetShadowCullData()->shadowDistance : 0.0f;

    // 2.
    const Vector4f shadowProjection = SetupDeferredShadowFade(device, camera);
    SetDeferredBuiltinVector(device, "orvex_LightmapFade", shadowProjection);

    // 3.
    SetDeferredAmbient(device, linear);
    // 4.
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // Has to happen before the base pass, which takes the target's depth surface handle.
    if (cameraTarget != nullptr && !cameraTarget->IsCreated())
        cameraTarget->Create();

    // 5.
    LightLayerStencilTable table;
    // Built before the base pass because the stencil references are computed from it; lighting
    // gets the same table and so can interpret them.
    BuildLightLayerStencilTable(table, DeferredRenderLoop::GetLightExcludedLayers());
    // Global switch, off from here until lighting is finished and on again before the final pass.
    // A return added in between would leave it off for later rendering.
    PassStencilStateEnabled = false;
    DeferredReceiverBounds bounds;
    bool leftoverReceivers = false;

    // 6.
    RenderTexture* normals = DeferredLightingLoop::RenderBasePass(
        loop, objects, run.shadowDistance, cameraTarget, table, leftovers, leftoverReceivers, bounds);
    // Only a starting value, null included; the depth steps below work from it and may replace it.
    depthTexture = normals;
    TextureID depthID = cameraTarget != nullptr ? cameraTarget->GetSecondaryTextureID() : TextureID();
    RenderSurfaceHandle color = normals != nullptr ? normals->GetColorSurfaceHandle() : RenderSurfaceHandle();
    RenderSurfaceHandle depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : RenderSurfaceHandle();

    // 7.
    if (device.GetRenderer() == kLightingRendererGLES2)
    {
        // The four values are replaced together so that leftover depth and lighting use the same
        // texture. If none is available, they keep the camera target's values and the ready flag
        // stays false.
        if (RenderTexture* baseDepth = RenderLightingBasePassDepth(run))
        {
            depthTexture = baseDepth;
            depthID = baseDepth->GetTextureID();
            color = baseDepth->GetColorSurfaceHandle();
            depth = baseDepth->GetDepthSurfaceHandle();
            depthTextureReady = true;
        }
    }

    // 8.
    const ActiveLight* mainLight = lights != nullptr ? lights->GetMainLight() : nullptr;
    // Only a directional main light with shadows switched on counts; a null list or light gives
    // false.
    const bool mainShadows = mainLight != nullptr && mainLight->light != nullptr &&
                             mainLight->lightType == kLightDirectional &&
                             mainLight->light->GetShadowType() != 0;
    // Bit 1 asks for the depth texture and bit 2, tested near the end, for depth with normals. A
    // mode of 3 asks for both.
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1u) != 0;
    // Leftovers were not drawn in the base pass, so their depth is missing. It is added only when
    // main light shadows or the camera need it, and must come before the depth buffer is created
    // and lights are drawn.
    if (GetGraphicsCaps().hasStencilInDepthTexture && (mainShadows || wantsDepth))
        DeferredRenderLoop::RenderLeftoverDepth(loop, cameraTarget, &leftovers, color, depth,
                                                cameraTarget != nullptr ? cameraTarget->GetWidth() : 0,
                                                cameraTarget != nullptr ? cameraTarget->GetHeight() : 0,
                                                wantsDepth);

    // 9.
    if (device.GetRenderer() != kLightingRendererGLES2 && cameraTarget != nullptr)
        DeferredRenderLoop::CreateDepthBuffer(device, loop, cameraTarget->GetDepthFormat(), depthTexture,
                                              depthID, depthTextureReady);

    // 10.
    static const ActiveLights kNoLights;
    // Holds addresses of locals such as table and bounds, so it is valid only until Run returns. A
    // null light list is replaced by a shared empty one, while normals and cameraTarget can still
    // be null.
    DeferredLightingInputs inputs;
    inputs.loop = &loop;
    inputs.lights = lights != nullptr ? lights : &kNoLights;
    inputs.cameraTarget = cameraTarget;
    inputs.depthTextureID = depthID;
    inputs.normals = normals;
    inputs.shadowProjectionParams = shadowProjection;
    inputs.table = &table;
    inputs.receiverBounds = &bounds;
    inputs.leftoverReceivers = leftoverReceivers;
    inputs.hdr = camera.GetHDR();
    // May be null; the final pass then binds a constant texture and the surface flag step is
    // skipped.
    RenderTexture* lightBuffer = DeferredLightingLoop::RenderLighting(inputs);

    // 11.
    PassStencilStateEnabled = true;
    // 12.
    if (camera.GetClearStencilAfterLighting())
    {
        // Comes after lighting, which needs the stencil values, and before the final pass. The
        // mask limits the clear to stencil, so colour and depth are kept.
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearStencil, zero, 1.0f, 0);
    }
    // 13.
    RenderLightingFinalPass(run, cameraTarget, lightBuffer, camera.GetHDR(), linear);
    // 14.
    if (lightBuffer != nullptr)
    {
        // Waits until the final pass has finished reading the light buffer.
        device.SetSurfaceFlags(lightBuffer->GetColorSurfaceHandle(), 0, ~3);
        device.SetSurfaceFlags(lightBuffer->GetDepthSurfaceHandle(), 0, ~3);
    }
    // 15.
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        depthNormalsTexture = RenderDepthNormalsTexture(loop, &leftovers);
        // Drawing the depth and normals texture changes the active target, so the camera's is put
        // back for whatever renders next.
        RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    }
    // 16.
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    device.SetUserBackfaceMode(false);
}
