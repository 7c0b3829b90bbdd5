/*
 * Renders a camera's opaque objects in two stages: their surface data goes into four textures with
 * a stencil value per pixel, then the lights are added into the fourth texture using that data.
 * Run drives it all and hands objects without a usable deferred sub-shader back in the leftovers
 * list. With HDR the camera's own target takes the place of the fourth texture, so lighting lands
 * there directly and the closing copy is skipped. The order matters: the geometry stage fills the
 * stencil, the receiver bounds and the depth that the lighting reads, and the closing copy tests
 * the same stencil.
 */
#include "Runtime/CameraRendering/DeferredShadingLoop.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderLoop.h"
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
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/ReflectionProbeBlending.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/RendererLightProbes.h"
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
constexpr int kShadingPointFilter = 0;
// Held by instance ID and resolved again on use, so a destroyed material shows up as null rather
// than as a dangling pointer.
PPtr<Material> gDeferredShadingMaterial;

// What the stages of one Run share. The pointers are borrowed from Run's arguments, and under HDR
// gbuffer[3] is the camera target itself, not a pooled texture.
struct ShadingRunState
{
    RenderLoop* loop = nullptr;
    RenderObjectList* objects = nullptr;
    RenderTexture* gbuffer[kDeferredGBufferCount] = {};
};

// Binds and clears the targets, then walks the sorted objects once, batching neighbours that share
// draw state, pass and stencil value. Leftovers are appended, not replaced, while
// leftoverReceivers is reset here. The bounds grow by the box of each shadow receiver within the
// shadow distance, whether it is drawn here or left over.
int RenderShadingGBuffer(ShadingRunState& run, RenderTexture* cameraTarget,
                         const LightLayerStencilTable& table, RenderObjectList& leftovers,
                         bool& leftoverReceivers, DeferredReceiverBounds& bounds, bool hdr, bool linear)
{
    RenderLoop& loop = *run.loop;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();

    // 1.
    const float shadowDistance =
        loop.GetShadowCullData() != nullptr ? loop.GetShadowCullData()->shadowDistance : 0.0f;
    device.SetUserBackfaceMode(false);
    GfxStencilState stencil;
    // Each drawn pixel replaces the stencil with the object's value, whatever was there. The write
    // mask 0xEF is 0xFF without 0x10, so the scratch bit that the light passes use for volume
    // marking is left untouched.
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
    RenderSurfaceHandle created[kDeferredGBufferCount];
    int createdCount = 0;
    RenderSurfaceHandle targetColor =
        cameraTarget != nullptr ? cameraTarget->GetColorSurfaceHandle() : RenderSurfaceHandle();
    for (int i = 0; i < kDeferredGBufferCount; ++i)
    {
        // The HDR camera target stands in for texture 3 and stays out of created, so at most three
        // textures are made and the clear below cannot reach the camera's colour.
        if (hdr && i == 3)
        {
            run.gbuffer[i] = cameraTarget;
            continue;
        }
        const int readWrite = i >= 2 ? 1 : 0;
        RenderTexture* texture = GetTempBufferPool().GetTempBuffer(
            targetWidth, targetHeight, 0, DeferredShadingLoop::GBufferFormat(i), 0, readWrite, 1);
        run.gbuffer[i] = texture;
        // A failed request leaves a null slot in run.gbuffer and adds nothing to created, so
        // createdCount can be lower than the loop count.
        if (texture == nullptr)
            continue;
        texture->SetName("Deferred GBuffer");
        texture->SetFilterMode(kShadingPointFilter);
        texture->Create();
        created[createdCount++] = texture->GetColorSurfaceHandle();
        loop.SetBuiltinRenderTexture(kBuiltinRTGBuffer0 + i, texture);
    }
    RenderSurfaceHandle depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : RenderSurfaceHandle();

    // 3.
    if (hdr)
    {
        // The HDR target receives the camera's own background now, because lighting is later added
        // on top of it and no final pass will fill it in.
        RenderTexture::SetActive(cameraTarget, 0, -1, 1);
        camera.Clear(true);
    }
    // 4.
    const bool keepContents = camera.GetClearFlags() == kCameraClearNothing;
    const int surfaceFlags = (keepContents ? 4 : 12) | (hdr ? 1 : 0);
    if (createdCount > 0)
        RenderTexture::SetActiveSurfaces(createdCount, created, depth, run.gbuffer[0], 0, -1, surfaceFlags);
    // 5.
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(keepContents ? kGfxClearColor : kGfxClearAll, zero, 1.0f, 0);
    // 6.
    if (hdr && createdCount == 3)
    {
        // The camera's colour joins as the fourth surface only after the clear. Had it been bound
        // earlier, the zero clear would have wiped the background drawn in step 3. The depth
        // surface stays the same in both bindings.
        RenderSurfaceHandle all[kDeferredGBufferCount] = {created[0], created[1], created[2], targetColor};
        RenderTexture::SetActiveSurfaces(4, all, depth, run.gbuffer[0], 0, -1, surfaceFlags);
    }
    // 7.
    device.SetSRGBWrite(linear);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    camera.ExecuteCommandBuffers(kCameraEventBeforeGBuffer, passContext);

    // 8.
    DrawState previous;
    previous.propertyBlockID = -1;
    previous.oddNegativeScale = -1;
    previous.lodFade = -1.0f;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool tetrahedralized = lightmaps != nullptr && lightmaps->HasLightProbeTetrahedra();
    const bool probesPresent = lightmaps != nullptr && lightmaps->HasLightProbes();
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    SphericalHarmonicsL2 ambient;
    if (renderSettings != nullptr)
        ambient = renderSettings->GetAmbientProbe();
    else
        ambient.SetZero();
    if (lightmaps != nullptr)
        lightmaps->SetBuiltinVectors();
    ReflectionProbeBlendData defaultReflection;
    defaultReflection.Clear();
    if (const ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->GetDefaultProbeData(defaultReflection);
    BatchRenderer batch(device);
    // These three states live outside the object loop so that values set for one object can be
    // carried over to the next.
    LightmapSTState lightmapState;
    LightProbeState probeState;
    ReflectionProbeState reflectionState;
    RenderObjectList& objects = *run.objects;
    // A guess at one leftover in sixteen: 1600 objects reserve room for 100 more entries. The list
    // still grows if there are more.
    leftovers.reserve(leftovers.size() + objects.size() / 16);
    leftoverReceivers = false;

    // 9.
    int lastPass = -1;
    int lastRef = -1;
    const VertexChannelBindings* channels = nullptr;
    const Matrix4x4f& view = loop.GetWorldToCameraMatrix();
    for (RenderObjectData& object : objects)
    {
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        const ShaderLab::CompiledShader* compiled =
            object.shader != nullptr ? object.shader->GetCompiledShader() : nullptr;
        int subShaderIndex = object.GetSubShaderIndex();
        // An index of -1 means that no sub-shader was chosen for this object yet, so the shader is
        // asked for its deferred one. An index already set is kept and only range-checked below.
        if (subShaderIndex == -1 && compiled != nullptr)
            subShaderIndex = compiled->GetPathSubShader(ShaderLab::kRenderPathDeferred);
        const bool nearShadows = DeferredRenderLoop::IsWithinShadowDistance(object, view, shadowDistance);
        const bool receives = nearShadows && renderer->GetReceiveShadows();
        if (compiled == nullptr || subShaderIndex < 0 || subShaderIndex >= compiled->GetSubShaderCount())
        {
            // Leftovers are not drawn here, but a receiving one still widens the bounds and raises
            // the flag, so that the shadow work in the lighting pass takes it into account.
            if (receives)
            {
                bounds.Grow(node.worldAABB);
                leftoverReceivers = true;
            }
            leftovers.push_back(object);
            continue;
        }
        const ShaderLab::SubShader& subShader = compiled->GetSubShader(subShaderIndex);
        const bool probeLit = renderer->IsLitByLightProbes(tetrahedralized, probesPresent);
        DrawState current;
        current.Set(object);
        bool stateChanged = false;
        // Queued objects were added under the old draw state, so they must be submitted before the
        // LOD fade and the pass change. stateChanged then forces the pass to be set again even if
        // its index and stencil value match the last ones.
        if (DrawState::Differs(previous, current))
        {
            batch.Flush();
            previous = current;
            SetupObjectLODFade(device, passContext.keywords, current.lodFade);
            stateChanged = true;
        }
        else if (object.shader->IsBatchingDisabled(current.lodFade))
            batch.Flush();
        SetupObjectLightmapST(batch, lightmapState, *renderer, object.staticBatchIndex != 0);
        SphericalHarmonicsL2 sh;
        GetRendererLightProbeSH(node, ambient, probesPresent ? 1 : 0, sh);
        SetupObjectLightProbesIfChanged(batch, probeState, sh);
        ReflectionProbeBlendData reflection;
        reflection.Clear();
        GetReflectionProbeData(*renderer, node.worldAABB, defaultReflection, reflection);
        SetupObjectReflectionProbesIfChanged(batch, reflectionState, reflection);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            if (subShader.GetPass(p)->GetPassType() != ShaderLab::kPassDeferred)
                continue;
            // Built from the header's bits. A near object with neither lightmap nor probes, on a
            // layer no light leaves out, gets 0x80 | 0x40 = 0xC0; beyond the shadow distance it
            // gets 0xE0. If its layer is the first excluded one, bit 3 is added and the near value
            // becomes 0xC8.
            const int ref = int(DeferredRenderLoop::ComputeObjectStencilRef(
                probeLit, object.GetStaticLightmapIndex(), nearShadows, renderer->GetLayer(), table));
            if (p != lastPass || ref != lastRef || stateChanged)
            {
                // If pass and stencil value both match, only the draw state changed, and the batch
                // was already flushed for that above.
                if (!(p == lastPass && ref == lastRef))
                    batch.Flush();
                if (lightmaps != nullptr)
                    lightmaps->SetupRendererLightmaps(object.lightmapIndex);
                channels = object.material->SetPassWithShader(p, object.shader, passContext, subShaderIndex);
                // Must follow SetPassWithShader: the device's stencil reference then belongs to
                // this pass, and the object's bits are ORed into it. Swapping the two would
                // combine them with the reference of an earlier pass.
                device.SetStencilState(stencilState, ref | device.GetStencilRef());
                lastRef = ref;
                stateChanged = true;
            }
            // Growing by the same box again changes nothing, so an object with several deferred
            // passes does no harm here.
            if (receives)
                bounds.Grow(node.worldAABB);
            if (channels != nullptr)
                batch.Add(renderer, node, object.subsetIndex, channels);
            lastPass = p;
        }
    }

    // 10.
    batch.Flush();
    camera.ExecuteCommandBuffers(kCameraEventAfterGBuffer, passContext);
    device.SetSRGBWrite(false);
    return kDeferredGBufferCount;
}

// Non-HDR only. The camera target is cleared first and the lit image is then copied over deferred
// pixels alone, so the background stays visible everywhere else. sRGB writing is on only in linear
// colour space, and only for the back buffer or a target that itself converts. Wireframe is
// switched off so that the copy fills whole triangles, then restored.
void RenderShadingFinalPass(ShadingRunState& run, RenderTexture* cameraTarget, RenderTexture* lighting,
                            Material& material, bool linear)
{
    Camera& camera = run.loop->GetCamera();
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();
    // 1.
    device.SetUserBackfaceMode(false);
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // 2. The deferred object bit.
    passContext.sheet.SetFloat(FastPropertyName("_StencilNonBackground"), 128.0f);
    // 3.
    device.SetSRGBWrite(linear && (cameraTarget == nullptr || cameraTarget->GetSRGBReadWrite()));
    // 4.
    camera.Clear(true);
    // 5.
    static const FastPropertyName lightBufferName("_LightBuffer");
    if (lighting != nullptr)
        passContext.sheet.SetTexture(lightBufferName, lighting);
    else
        passContext.sheet.SetTextureWithScaleOffset(lightBufferName, GetWhiteTexture(), 1.0f, 1.0f, 0.0f,
                                                    0.0f);
    // 6. The copy of the lighting target where the stencil shows a deferred object.
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass, passContext);
    // The source is null because the material reads the lit image through _LightBuffer, set just
    // above.
    BlitWithMaterial(nullptr, cameraTarget, material, 1, false, -1);
    camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass, passContext);
    // 7.
    device.SetSRGBWrite(false);
    device.SetWireframe(wireframe);
}
} // namespace

void CleanupDeferredShadingMaterial()
{
    // The ID is zeroed even when the material no longer resolves, so calling this twice does
    // nothing the second time.
    if (Material* material = DereferenceAs<Material>(gDeferredShadingMaterial.GetInstanceID()))
        DestroySingleObject(material);
    gDeferredShadingMaterial.SetInstanceID(0);
}

// Textures 2 and 3, the normals and the lighting target, get ten bits per colour channel where the
// device supports it. Textures 0 and 1 use eight bits in all cases, and so do 2 and 3 as a
// fallback.
int DeferredShadingLoop::GBufferFormat(int index)
{
    if (index >= 2 && GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGB2101010])
        return kRTFormatARGB2101010;
    return kRTFormatARGB32;
}

// Without graphics settings or a shading material it returns early with null outputs, before any
// object is sorted, drawn or moved to leftovers. Past that point there is no early exit, which the
// global stencil switch below relies on.
void DeferredShadingLoop::Run(RenderLoop& loop, RenderObjectList& objects, RenderObjectList& leftovers,
                              RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                              const ActiveLights* lights, bool linear, bool& depthTextureReady)
{
    // 1.
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthTextureReady = false;
    // 2.
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return;
    SetupCustomRenderPathMaterial(settings->GetDeferred().m_Shader, gDeferredShadingMaterial, 2);
    Material* material = DereferenceAs<Material>(gDeferredShadingMaterial.GetInstanceID());
    if (material == nullptr)
        return;

    // 3.
    std::sort(objects.begin(), objects.end(), DeferredShadingObjectLess);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();

    // 4.
    const Vector4f shadowProjection = SetupDeferredShadowFade(device, camera);
    // 5.
    SetDeferredAmbient(device, linear);
    // 6.
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // The G-buffer pass binds this target's depth surface, so the target has to exist before its
    // handles are fetched.
    if (cameraTarget != nullptr && !cameraTarget->IsCreated())
        cameraTarget->Create();
    // 7.
    LightLayerStencilTable table;
    BuildLightLayerStencilTable(table, DeferredRenderLoop::GetLightExcludedLayers());
    // Stays off through the G-buffer and lighting, where the loop sets stencil states of its own,
    // and is turned on again in step 14. A return added in between would leave it off for later
    // rendering.
    PassStencilStateEnabled = false;
    const bool hdr = camera.GetHDR();
    // 8.
    const Vector4f& p = shadowProjection;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // Outside mode 1 the objects are drawn with z and w of the fade vector held at 1. Step 12 puts
    // the full shadow projection vector back before the lights are rendered.
    const bool lightmapsMode1 = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    SetDeferredBuiltinVector(device, "orvex_LightmapFade",
                             lightmapsMode1 ? p : Vector4f(p.x, p.y, 1.0f, 1.0f));
    DeferredReceiverBounds bounds;
    bool leftoverReceivers = false;

    // 9.
    ShadingRunState run;
    run.loop = &loop;
    run.objects = &objects;
    RenderShadingGBuffer(run, cameraTarget, table, leftovers, leftoverReceivers, bounds, hdr, linear);
    depthTexture = run.gbuffer[0];
    TextureID depthID = cameraTarget != nullptr ? cameraTarget->GetSecondaryTextureID() : TextureID();

    // 10.
    const ActiveLight* mainLight = lights != nullptr ? lights->GetMainLight() : nullptr;
    const bool mainShadows = mainLight != nullptr && mainLight->light != nullptr &&
                             mainLight->lightType == kLightDirectional &&
                             mainLight->light->GetShadowType() != 0;
    // Either reason is enough to draw leftover depth, but they differ in extent: a shadowed main
    // directional light needs just the leftovers that both receive and cast shadows, while a
    // camera asking for depth gets all of them. This precedes step 11 so that a depth copy made
    // there includes them.
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1u) != 0;
    if (GetGraphicsCaps().hasStencilInDepthTexture && (mainShadows || wantsDepth))
    {
        RenderSurfaceHandle color =
            run.gbuffer[0] != nullptr ? run.gbuffer[0]->GetColorSurfaceHandle() : RenderSurfaceHandle();
        RenderSurfaceHandle depth =
            cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : RenderSurfaceHandle();
        DeferredRenderLoop::RenderLeftoverDepth(loop, cameraTarget, &leftovers, color, depth,
                                                cameraTarget != nullptr ? cameraTarget->GetWidth() : 0,
                                                cameraTarget != nullptr ? cameraTarget->GetHeight() : 0,
                                                wantsDepth);
        // The leftover depth was drawn with G-buffer 0 as its colour surface. HDR lighting adds
        // into the camera's target, so that is bound again with the same depth.
        if (hdr && cameraTarget != nullptr)
        {
            RenderSurfaceHandle targetColor = cameraTarget->GetColorSurfaceHandle();
            RenderTexture::SetActiveSurfaces(1, &targetColor, depth, cameraTarget, 0, -1, 0);
        }
    }
    // 11.
    if (cameraTarget != nullptr)
        DeferredRenderLoop::CreateDepthBuffer(device, loop, cameraTarget->GetDepthFormat(), depthTexture,
                                              depthID, depthTextureReady);
    // 12.
    SetDeferredBuiltinVector(device, "orvex_LightmapFade", p);

    // 13.
    static const ActiveLights kNoShadingLights;
    DeferredLightingInputs inputs;
    inputs.loop = &loop;
    // A missing light list becomes a shared empty one, so the lighting pass gets a valid pointer
    // in either case.
    inputs.lights = lights != nullptr ? lights : &kNoShadingLights;
    inputs.cameraTarget = cameraTarget;
    inputs.depthTextureID = depthID;
    inputs.normals = run.gbuffer[2];
    for (int i = 0; i < kDeferredGBufferCount; ++i)
        inputs.gbuffer[i] = run.gbuffer[i];
    inputs.shadowProjectionParams = shadowProjection;
    // The table and the bounds are locals of this call, so RenderLighting must not keep these
    // pointers after it returns.
    inputs.table = &table;
    inputs.receiverBounds = &bounds;
    inputs.leftoverReceivers = leftoverReceivers;
    inputs.hdr = hdr;
    DeferredShadingLoop::RenderLighting(inputs, *material);

    // 14.
    PassStencilStateEnabled = true;
    // 15. An HDR camera has lit into its own target: only the final pass's events run.
    if (hdr)
    {
        camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass, GetGlobalShaderState());
        camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass, GetGlobalShaderState());
    }
    else
        RenderShadingFinalPass(run, cameraTarget, run.gbuffer[3], *material, linear);
    // 16.
    if ((camera.GetDepthTextureMode() & 2u) != 0)
        depthNormalsTexture = RenderDepthNormalsTexture(loop, &leftovers);
    // 17.
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    // 18.
    if (camera.GetClearStencilAfterLighting())
    {
        // Runs last because the lighting and the final copy still test the stencil. The flag
        // selects the stencil alone, so the colour and depth values passed along have no effect.
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearStencil, zero, 1.0f, 0);
    }
    // 19.
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    device.SetUserBackfaceMode(false);
}
