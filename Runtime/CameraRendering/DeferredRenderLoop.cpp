/*
 * Draws the lights of both deferred paths into a light buffer or a lighting target. Each path's
 * RenderLighting fills a LightPassContext and hands it to RenderLightsCommon, which publishes the
 * input textures and sends one light after another through RenderOneLight, the main light last. A
 * light sets its globals, renders or reuses its shadow map, may mark its pixels, and then draws a
 * volume mesh or a quad under a stencil test. That test relies on the object, distance and layer
 * bits built by the stencil helpers here. The rest sorts objects, makes the depth textures and
 * supplies shared shader values.
 */
#include "Runtime/CameraRendering/DeferredRenderLoop.h"

// Before the depth passes, whose header names the node array without defining the node.
#include "Runtime/GraphicsResources/Renderers/CullResults.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/DepthTexturePasses.h"
#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/ImmediateMeshDrawing.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/ScreenSpaceShadows.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/SceneLighting/ShadowMapCache.h"
#include "Runtime/SceneLighting/ShadowMapRender.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int kDeferredRendererGLES2 = 8;
// CreateDepthBuffer makes its texture on this renderer and does nothing on others.
constexpr int kDeferredRendererGLES3 = 11;
constexpr int kMeshClassID = 43;
constexpr int kDeferredHideFlags = 61;
constexpr int kDeferredPointFilter = 0;
// Starting value of the receiver bounds: a box of any finite size replaces it at the first Grow.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The order has to match the kLightVolume constants, since ChooseLightVolumeMesh returns an index
// into this list and into the id array below.
const char* const kLightVolumeMeshNames[DeferredRenderLoop::kLightVolumeMeshCount] = {
    "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
// Instance ids rather than pointers, so that a destroyed mesh is noticed when the id is resolved.
// Zero means not loaded.
int32_t gLightVolumeMeshIDs[DeferredRenderLoop::kLightVolumeMeshCount] = {0, 0, 0};

// Both materials outlive a frame. They are created on first use and destroyed by
// CleanupDeferredRenderLoopMaterials.
PPtr<Material> gDeferredLightingMaterial;
PPtr<Material> gDepthNormalsMaterial;
// Keeps RenderDepthNormalsTexture from searching for its shader again in every frame; only the
// cleanup clears it.
bool gDepthNormalsShaderLooked = false;

// Keeps the sign and the upper seven exponent bits, which makes coarse buckets that each span a
// factor of four: 0.5 up to 2 gives 0x3F, 2 up to 8 gives 0x40. Negative values have the top bit
// set, so they compare above the positive ones and grow with their magnitude.
uint32_t ReadDistanceBits(float distance)
{
    // Copying the bytes reads the float's representation without breaking the aliasing rules, as a
    // pointer cast would.
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// Equal in the keys both orders share: negative, zero or positive.
int CompareDeferredObjects(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey ? -1 : 1;
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex ? -1 : 1;
    // The coarse bucket ranks above lightmap, batch and material, so objects at a similar distance
    // are grouped by state, while the exact distance decides only among objects equal in all of
    // these.
    const uint32_t bucketA = ReadDistanceBits(a.distance);
    const uint32_t bucketB = ReadDistanceBits(b.distance);
    if (bucketA != bucketB)
        return bucketA < bucketB ? -1 : 1;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex ? -1 : 1;
    // Higher batch indices come first, unlike the keys above, which ascend.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex ? -1 : 1;
    // An object without a material sorts as id 0 instead of being dereferenced.
    const int32_t materialA = a.material != nullptr ? a.material->GetInstanceID() : 0;
    const int32_t materialB = b.material != nullptr ? b.material->GetInstanceID() : 0;
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    // The larger value goes first here. For negative distances this agrees with the bucket order:
    // both run from zero outwards.
    if (a.distance != b.distance)
        return a.distance > b.distance ? -1 : 1;
    return 0;
}

// The lookup's index counts only when the name was found; an unknown name gives -1, which callers
// must test before indexing.
int BuiltinMatrixIndex(const char* name)
{
    int index = -1;
    return FindBuiltinMatrixParam(name, &index) ? index : -1;
}

// Takes the transform without its scale, because ComputeLightVolumeMatrix applies the light's
// range itself and an object's scale would stretch the volume. A light without a game object or
// transform gets the identity, so it sits at the origin.
Matrix4x4f LightToWorldMatrix(const Light& light)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    GameObject* gameObject = light.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        transform->LocalToWorldMatrixNoScale(matrix);
    return matrix;
}

// Front and back faces get the same function and operations. The marking draw needs this, as it
// runs with culling off and counts both kinds of face, and so do lit draws that may show either
// side.
GfxStencilState MakeStencil(uint8_t readMask, uint8_t writeMask, uint8_t func, uint8_t pass, uint8_t fail,
                            uint8_t zfail)
{
    GfxStencilState state;
    state.stencilEnable = 1;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = func;
    state.stencilPassOpFront = state.stencilPassOpBack = pass;
    state.stencilFailOpFront = state.stencilFailOpBack = fail;
    state.stencilZFailOpFront = state.stencilZFailOpBack = zfail;
    return state;
}

// Returns the channels that the pass wants, or null when the material has no shader.
// RenderOneLight skips the lit draw on null, so the result has to be checked there.
const VertexChannelBindings* ApplyActiveSubShaderPass(Material& material, int pass,
                                                      GlobalShaderState& passContext)
{
    Shader* shader = material.GetShader();
    if (shader == nullptr)
        return nullptr;
    return material.SetPass(pass, passContext, shader->GetActiveSubShaderIndex());
}

// Everything one lighting pass keeps while it draws its lights.
struct LightPassContext
{
    DeferredLightingInputs* inputs = nullptr;
    // False adds up light in a separate buffer that is created on demand; true draws into a target
    // that exists before the first light.
    bool shading = false;
    Material* material = nullptr;
    // Lighting: the light buffer (made by the first light); shading: the lighting target.
    RenderTexture* lightTarget = nullptr;
    const DeviceStencilState* disabledStencil = nullptr;
    // Captured once before the lights. Shadow map rendering changes the device matrices, so they
    // are restored after each light's shadow setup and again at the end of the pass.
    DeviceMatricesState savedMatrices;
    int qualityShadows = 0;
    int lightmapsMode = 0;
    // The render loop's shadow culling data, copied for the shadow maps of this pass.
    ShadowCullData shadowData;
    // While this is false the copied shadow data holds nothing usable, and lights draw unshadowed.
    bool haveShadowData = false;
};

// The depth surface is the camera target's whatever the colour is, because the stencil bits that
// select the lit pixels live there. Without a light target the camera target's colour takes its
// place.
void MakeLightTargetActive(LightPassContext& context, int flags)
{
    RenderTexture* cameraTarget = context.inputs->cameraTarget;
    RenderTexture* target = context.lightTarget != nullptr ? context.lightTarget : cameraTarget;
    RenderSurfaceHandle color = target != nullptr ? target->GetColorSurfaceHandle() : RenderSurfaceHandle();
    RenderSurfaceHandle depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurfaceHandle() : RenderSurfaceHandle();
    RenderTexture::SetActiveSurfaces(1, &color, depth, target, 0, -1, flags);
}

// The light's shadow map set up for its passes; answers the map to release after the light (null
// when there is none, or it was cached for the leftovers' forward passes).
RenderTexture* RenderLightShadows(LightPassContext& context, const ActiveLight& record, int lightType)
{
    DeferredLightingInputs& inputs = *context.inputs;
    RenderLoop& loop = *inputs.loop;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();
    const Light& light = *record.light;
    const bool receiversExist = inputs.receiverBounds != nullptr && !inputs.receiverBounds->IsEmpty();
    // Leaves before any device state or target has changed, so there is nothing to restore.
    // Without a receiver no pixel could show the shadow, and rendering the map would be wasted
    // work.
    if (record.casterResults == nullptr || !receiversExist || context.qualityShadows == 0 ||
        !context.haveShadowData)
    {
        ClearShadowKeywords(passContext.keywords.keywords);
        return nullptr;
    }
    // 7.1
    const int shadowType = context.qualityShadows == 1 ? 1 : light.GetShadowType();
    // Quality level 1 turns every shadow into type 1, while higher levels follow the light. The
    // keywords go on before the map is rendered and are cleared again further down if no map
    // results.
    SetShadowKeywords(passContext.keywords.keywords, lightType, shadowType, false, true);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    // The previous light has left its own stencil test on the device, and the shadow map's draws
    // must not be subject to it.
    device.SetStencilState(context.disabledStencil, 0);

    // 7.2
    ShadowMapCache* cache = loop.GetShadowMapCache();
    ShadowMapCacheEntry* cached = cache != nullptr ? cache->Find(&light) : nullptr;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f matrices[kMaxShadowCascades];
    for (Matrix4x4f& matrix : matrices)
        matrix.SetIdentity();
    // A cached map belongs to the cache: its matrices are copied, nothing is rendered, the active
    // targets stay as they are, and the map is not released after the light.
    if (cached != nullptr)
    {
        shadowMap = cached->shadowMap;
        for (int i = 0; i < kMaxShadowCascades; ++i)
            matrices[i] = cached->shadowMatrices[i];
    }
    else
    {
        device.ClearActiveTargetsPendingFlag();
        const MinMaxAABB receivers(inputs.receiverBounds->min, inputs.receiverBounds->max);
        shadowMap = ShadowMapRender(context.shadowData, record, receivers, passContext, matrices);
    }

    // 7.3
    if (shadowMap != nullptr)
    {
        // x is the light that remains in full shadow, so a strength of 0.8 gives 0.2. The lighting
        // pass writes this vector again with the fade terms; until then this value serves the
        // screen-space collection.
        passContext.sheet.SetVector(FastPropertyName("_LightShadowData"),
                                    Vector4f(1.0f - light.GetShadows().m_Strength, 0.0f, 0.0f, 0.0f));
        // One matrix is enough for a light with a single map. A directional light passes the whole
        // array through SetShadowShaderParams below.
        device.GetBuiltinParamValues().GetMatrix(kShaderMatWorldToShadow) = matrices[0];
        if (lightType == kLightDirectional)
        {
            SetShadowShaderParams(matrices, context.shadowData, passContext.keywords.keywords);
            // A directional entry that this function put in the cache was stored after the
            // collection and already holds its result, so collecting again would process it twice.
            if (cached == nullptr)
            {
                // The collection has released the map whatever it answers. Null means no
                // screen-space map: the light draws unshadowed, and nothing is cached or released.
                shadowMap = ScreenSpaceShadowCollect(loop.GetCamera(), shadowMap, shadowType, passContext);
                if (shadowMap == nullptr)
                    ClearShadowKeywords(passContext.keywords.keywords);
            }
        }
    }
    else
        ClearShadowKeywords(passContext.keywords.keywords);

    RenderTexture* releaseAtEnd = nullptr;
    if (shadowMap != nullptr)
    {
        // 7.4
        const float fx = 0.5f / float(std::max(shadowMap->GetGLWidth(), 1));
        // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024, about 0.00049.
        // The four offsets are the corners of a one-texel square around the sample. The maximum
        // with 1 prevents a division by zero.
        const float fy = 0.5f / float(std::max(shadowMap->GetGLHeight(), 1));
        ShaderLab::PropertySheet& globals = passContext.sheet;
        globals.SetVector(FastPropertyName("_ShadowOffsets0"), Vector4f(-fx, -fy, 0.0f, 0.0f));
        globals.SetVector(FastPropertyName("_ShadowOffsets1"), Vector4f(fx, -fy, 0.0f, 0.0f));
        globals.SetVector(FastPropertyName("_ShadowOffsets2"), Vector4f(-fx, fy, 0.0f, 0.0f));
        globals.SetVector(FastPropertyName("_ShadowOffsets3"), Vector4f(fx, fy, 0.0f, 0.0f));
        static const int32_t shadowMapID = FastPropertyName("_ShadowMapTexture").index;
        context.material->SetTexture(shadowMapID, shadowMap);
        // 7.5 A map rendered here serves the leftovers' forward passes too when they receive shadows.
        if (cached == nullptr)
        {
            // Ownership is settled here. The cache keeps a map that the leftovers will need; in
            // the other case, and whenever there is no cache, the caller releases it once the
            // light has drawn.
            if (inputs.leftoverReceivers && cache != nullptr)
                cache->Insert(context.shadowData, light.GetInstanceID(), shadowMap, matrices);
            else
                releaseAtEnd = shadowMap;
        }
    }
    // Rendering a map has switched the active targets, even if it ended with no map to use, so the
    // light's own target comes back. A cached map switched nothing.
    if (cached == nullptr)
        MakeLightTargetActive(context, 0);
    // 7.6
    context.savedMatrices.Restore();
    // Has to follow the restore above, so that the planes match the camera's matrices and not
    // those of the shadow map.
    UpdateDeviceFrustumPlanes(device);
    device.SetUserBackfaceMode(false);
    return releaseAtEnd;
}

// The steps depend on their order. The light's keywords come first and the shadow setup adjusts
// the shadow ones, and both must be final before the material's pass is applied. The optional
// marking draw then sets the scratch stencil bit that the lit draw tests and clears.
void RenderOneLight(LightPassContext& context, const ActiveLight& record)
{
    DeferredLightingInputs& inputs = *context.inputs;
    RenderLoop& loop = *inputs.loop;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();
    const Light& light = *record.light;
    const int lightType = light.GetType();
    const bool directional = lightType == kLightDirectional;
    // An area light is neither local nor directional, so it is never marked and never drawn by its
    // back faces.
    const bool local = lightType == kLightPoint || lightType == kLightSpot;

    // 1.
    const int lightClass = DeferredRenderLoop::GetLightmappingClass(light);
    const Matrix4x4f lightToWorld = LightToWorldMatrix(light);
    const Vector3f position = lightToWorld.GetPosition();
    const Vector3f forward = lightToWorld.GetAxisZ();

    // 2. The light buffer is made by the first light that draws.
    if (!context.shading && context.lightTarget == nullptr)
    {
        int targetWidth = -1;
        int targetHeight = -1;
        GetDeferredTargetSize(loop, targetWidth, targetHeight);
        const int format = inputs.hdr ? int(device.GetDefaultHDRRTFormat()) : 0;
        context.lightTarget =
            GetTempBufferPool().GetTempBuffer(targetWidth, targetHeight, 0, format, 0, 1, 1);
        if (context.lightTarget != nullptr)
        {
            context.lightTarget->SetName("Light Buffer");
            context.lightTarget->SetFilterMode(kDeferredPointFilter);
            context.lightTarget->Create();
            MakeLightTargetActive(context, 4);
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            device.Clear(kGfxClearColor, inputs.hdr ? black : white, 1.0f, 0);
        }
    }

    // 3.
    light.SetLightKeywords();

    // 4.
    const int lightMatrixIndex = BuiltinMatrixIndex("_LightMatrix0");
    // An area light leaves the matrix as it was; so does a device without a parameter of this
    // name.
    if (lightMatrixIndex >= 0 && lightType != kLightArea)
    {
        Matrix4x4f& out = device.GetBuiltinParamValues().GetMatrix(lightMatrixIndex);
        const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
        if (lightType == kLightPoint)
            out = worldToLight;
        else if (directional)
        {
            Matrix4x4f translate;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            // Maps the cookie's width to 0..1 around the light's axis. With size 10 a point 5
            // units to the side gives 5 * 0.1 + 0.5 = 1, and one at -5 gives 0. Size 0 scales
            // everything to the centre instead of dividing by zero.
            const float inverseSize = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 0.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
            out = translate * scale * worldToLight;
        }
        else
        {
            // Builds a perspective lookup for the spot cone. For a light-space point the result
            // after the divide is 0.5 * cotangent * x / z + 0.5. With cotangent 1 the axis gives
            // 0.5, and a point on the cone's edge, where x equals z, gives 1.
            Matrix4x4f translate;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            Matrix4x4f projection;
            projection.SetZero();
            const float cotangent = light.GetCotanHalfSpotAngle();
            // With the near plane at 0 the (2, 2) term is -1 and the (2, 3) term vanishes, so the
            // projected depth equals w at any distance.
            const float nearZ = 0.0f;
            const float farZ = light.GetRange();
            projection.Get(0, 0) = cotangent;
            projection.Get(1, 1) = cotangent;
            projection.Get(2, 2) = (nearZ + farZ) / (nearZ - farZ);
            projection.Get(3, 2) = -1.0f;
            projection.Get(2, 3) = 2.0f * nearZ * farZ / (nearZ - farZ);
            Matrix4x4f scale;
            // The halves shrink the projected range from -1..1 to -0.5..0.5, and the minus signs
            // cancel the negative w that the projection produces in front of the light.
            scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
            out = translate * projection * scale * worldToLight;
        }
    }

    // 5.
    DeferredRenderLoop::SetLightCookie(light, *context.material);

    // 6.
    const bool asQuad = (record.intersectsNear && record.intersectsFar) || directional;
    ShaderLab::PropertySheet& globals = passContext.sheet;
    // Besides directional lights, a light that crosses both the near and the far plane is drawn as
    // a quad, because clipping would cut into the front and the back of its volume.
    globals.SetFloat(FastPropertyName("_LightAsQuad"), asQuad ? 1.0f : 0.0f);
    // The w component is the inverse squared range: range 10 gives 0.01, so a squared distance
    // times w reaches 1 exactly at the range. Range 0 gives 0 instead of a division by zero.
    const float range = light.GetRange();
    globals.SetVector(FastPropertyName("_LightPos"), Vector4f(position.x, position.y, position.z,
                                                              range != 0.0f ? 1.0f / (range * range) : 0.0f));
    globals.SetVector(FastPropertyName("_LightDir"), Vector4f(forward.x, forward.y, forward.z, 0.0f));
    const ColorRGBAf& color = light.GetFinalColor();
    globals.SetVector(FastPropertyName("_LightColor"), Vector4f(color.r, color.g, color.b, color.a));
    static const int32_t attenuationID = FastPropertyName("_LightTextureB0").index;
    context.material->SetTexture(attenuationID, GetAttenuationTexture());

    // 7.
    const float shadowStrength = light.GetShadows().m_Strength;
    RenderTexture* releaseAtEnd = RenderLightShadows(context, record, lightType);
    // The G-buffer pass left all four targets active: lights add into the lighting target only.
    if (context.shading && GetActiveRenderTexture() != context.lightTarget)
        MakeLightTargetActive(context, 0);

    // 8. Marking: local lights wholly between the near and far planes, not baked.
    const uint32_t layerMask = DeferredRenderLoop::GetLightLayerStencilMask(light, *inputs.table);
    const bool marked = local && !record.intersectsNear && !record.intersectsFar && lightClass == 0;
    if (marked)
    {
        // Any simple pass will do, since the marking draw writes no colour. The render states
        // below are set after it so that they replace the pass's own.
        if (Material* defaultMaterial = Material::GetDefaultMaterial())
            ApplyActiveSubShaderPass(*defaultMaterial, 0, passContext);
        GfxBlendState blend;
        blend.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        GfxRasterState raster;
        // With culling off, each face that fails the depth test flips the scratch bit. A surface
        // inside the volume hides only the back face, which is one flip, and the bit is set. A
        // surface in front hides both faces and the flips cancel; one behind the volume hides
        // neither.
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth;
        depth.depthWrite = 0;
        depth.depthFunc = kFuncLEqual;
        device.SetDepthState(device.CreateDepthState(depth));
        // The write mask limits the inversion to the scratch bit, so the object, distance and
        // layer bits from the base pass survive for the lights that follow.
        const GfxStencilState mark =
            MakeStencil(0xFF, kDeferredStencilScratch, layerMask != 0 ? kFuncNotEqual : kFuncAlways,
                        kStencilOpKeep, kStencilOpKeep, kStencilOpInvert);
        device.SetStencilState(device.CreateStencilState(mark), int32_t(layerMask | 0xC0u));
        static const VertexChannelBindings kNoChannels;
        DeferredRenderLoop::DrawLightGeometry(loop, record, position, lightToWorld, false, &kNoChannels);
        // Colour writes were off for marking only, and the lit draw needs them back.
        blend.renderTargetWriteMask = kColorWriteAll;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    }

    // 9.
    const int passCount = lightClass == 2 || (lightClass == 1 && context.lightmapsMode == 1) ? 2 : 1;
    // The stencil test compares only the bits in the read mask. A light of class 0 reads 0x80 and
    // accepts pixels of 0x80 and 0xC0 alike; a light of class 1 reads both bits, and its first
    // pass accepts 0xC0 alone.
    const uint32_t readBase = lightClass == 1 ? 0xC0u : 0x80u;
    const Vector4f& p = inputs.shadowProjectionParams;
    static const int32_t srcBlendID = FastPropertyName("_SrcBlend").index;
    static const int32_t dstBlendID = FastPropertyName("_DstBlend").index;
    for (int pass = 0; pass < passCount; ++pass)
    {
        const uint32_t refBase = pass == 0 ? (lightClass != 0 ? 0xC0u : 0x80u) : 0x80u;
        // 9.1
        if (pass == 0 || lightClass == 0)
        {
            // The z and w fade terms go to just one of the two vectors: to the shadow data in the
            // first pass, to the lightmap fade in the second.
            SetDeferredBuiltinVector(device, "orvex_LightmapFade", Vector4f(p.x, p.y, 0.0f, 0.0f));
            globals.SetVector(FastPropertyName("_LightShadowData"),
                              Vector4f(1.0f - shadowStrength, p.y, p.z, p.w));
        }
        else
        {
            SetDeferredBuiltinVector(device, "orvex_LightmapFade", Vector4f(p.x, p.y, p.z, p.w));
            globals.SetVector(FastPropertyName("_LightShadowData"),
                              Vector4f(1.0f - shadowStrength, p.y, 0.0f, 0.0f));
        }
        // 9.2 Cookies are sampled at the top mip: the light volume's derivatives are meaningless.
        if (ShaderLab::PropertySheet* sheet = context.material->GetPropertySheet())
        {
            static const int32_t cookieID = FastPropertyName("_LightTexture0").index;
            if (ShaderLab::TexEnv* cookie = sheet->FindTexEnv(cookieID))
                cookie->m_MipBias = -8.0f;
        }
        // 9.3
        const VertexChannelBindings* channels = nullptr;
        if (context.shading)
        {
            // The blend factors are material values that depend on the target, so they must be
            // written before the pass is applied. The light buffer path selects a different pass
            // for HDR instead.
            context.material->SetFloat(srcBlendID, inputs.hdr ? 1.0f : 2.0f);
            context.material->SetFloat(dstBlendID, inputs.hdr ? 1.0f : 0.0f);
            channels = ApplyActiveSubShaderPass(*context.material, 0, passContext);
        }
        else
            channels = ApplyActiveSubShaderPass(*context.material, inputs.hdr ? 1 : 0, passContext);
        // 9.4
        uint8_t readMask =
            uint8_t(readBase | (pass == 1 && lightClass == 1 ? kDeferredStencilFar : 0u) | layerMask);
        uint8_t writeMask = 0xFF;
        // The layer bits are in the read mask but not in the reference, so pixels of an excluded
        // layer fail. With layer mask 0x08 and class 0, the mask is 0x88 and the reference 0x80: a
        // pixel of 0x80 is lit, one of 0x88 is not.
        uint32_t reference = refBase;
        GfxStencilState lit =
            MakeStencil(readMask, writeMask, kFuncEqual, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
        if (marked)
        {
            reference |= kDeferredStencilScratch;
            lit.readMask = uint8_t(readMask | kDeferredStencilScratch);
            lit.writeMask = kDeferredStencilScratch;
            // Passing, failing and depth-failing all zero the scratch bit, so the next light finds
            // it clear under this volume. A bit left over would be flipped the wrong way by that
            // light's marking.
            lit.stencilPassOpFront = lit.stencilPassOpBack = kStencilOpZero;
            lit.stencilFailOpFront = lit.stencilFailOpBack = kStencilOpZero;
            lit.stencilZFailOpFront = lit.stencilZFailOpBack = kStencilOpZero;
        }
        device.SetStencilState(device.CreateStencilState(lit), int32_t(reference));
        // 9.5 Inside the volume the back faces are what lies behind the lit pixels.
        GfxRasterState raster;
        GfxDepthState depth;
        depth.depthWrite = 0;
        raster.cullMode = kCullBack;
        depth.depthFunc = kFuncLEqual;
        if (record.intersectsNear && !record.intersectsFar && local)
        {
            // The near plane clips the front faces where the camera is within the volume, so the
            // back faces are drawn, and the greater test keeps pixels whose surface lies in front
            // of them.
            raster.cullMode = kCullFront;
            depth.depthFunc = kFuncGreater;
        }
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depth));
        // 9.6
        if (channels != nullptr)
            DeferredRenderLoop::DrawLightGeometry(loop, record, position, lightToWorld, asQuad, channels);
    }

    // 10.
    if (releaseAtEnd != nullptr)
        GetTempBufferPool().ReleaseTempBuffer(releaseAtEnd);
}

// Both paths' lighting pass around their own light drawing.
void RenderLightsCommon(LightPassContext& context)
{
    DeferredLightingInputs& inputs = *context.inputs;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();

    // 1.
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the level is 0, which turns shadows off for the whole pass.
    context.qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    context.lightmapsMode = 0;
    if (const ShadowCullData* shadowData = inputs.loop->GetShadowCullData())
    {
        context.shadowData = *shadowData;
        context.haveShadowData = true;
    }
    // 2.
    if (inputs.receiverBounds != nullptr && !inputs.receiverBounds->IsEmpty())
    {
        // Gives flat receivers some thickness: a floor at y = 0 becomes -0.01 to 0.01. The
        // caller's own bounds are changed, so a second pass over the same inputs would widen them
        // again.
        inputs.receiverBounds->min -= Vector3f(0.01f, 0.01f, 0.01f);
        inputs.receiverBounds->max += Vector3f(0.01f, 0.01f, 0.01f);
    }
    // 4.
    DeferredRenderLoop::LoadLightVolumeMeshes();
    // 5.
    if (GetGraphicsCaps().hasStencilInDepthTexture && inputs.normals != nullptr)
    {
        RenderTexture* cameraTarget = inputs.cameraTarget;
        // The depth texture is known by its id alone, so the size comes from the normals target
        // and the texel size from the camera target.
        passContext.sheet.SetTextureWithID(
            FastPropertyName("_CameraDepthTexture"), inputs.depthTextureID, inputs.normals->GetGLWidth(),
            inputs.normals->GetGLHeight(), cameraTarget != nullptr ? cameraTarget->GetTexelSizeX() : 1.0f,
            cameraTarget != nullptr ? cameraTarget->GetTexelSizeY() : 1.0f, 1.0f, 1.0f);
    }
    if (inputs.normals != nullptr)
        passContext.sheet.SetTexture(FastPropertyName("_CameraNormalsTexture"), inputs.normals);
    if (context.shading)
    {
        // An array rather than a pointer, because the digit before the terminator is overwritten
        // for each buffer: index 3 gives _CameraGBufferTexture3. One digit allows for at most ten
        // buffers.
        char name[] = "_CameraGBufferTexture0";
        for (int i = 0; i < kDeferredGBufferCount; ++i)
        {
            name[sizeof(name) - 2] = char('0' + i);
            if (inputs.gbuffer[i] != nullptr)
                passContext.sheet.SetTexture(FastPropertyName(name), inputs.gbuffer[i]);
        }
    }

    // 6.
    const bool wireframe = device.GetWireframe();
    // Light volumes have to be filled to cover their pixels. The former setting returns at the end
    // of the pass.
    device.SetWireframe(false);
    device.SetUserBackfaceMode(false);
    GfxStencilState disabled;
    context.disabledStencil = device.CreateStencilState(disabled);
    // Has to come before the world matrix is replaced below, so that the state found on entry is
    // what gets restored.
    context.savedMatrices.Capture(device);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    // In the light buffer path the buffer does not exist yet when these commands run; the first
    // light creates it afterwards.
    inputs.loop->GetCamera().ExecuteCommandBuffers(kCameraEventBeforeLighting, passContext);

    // 7. The main light goes last.
    const ActiveLights& lights = *inputs.lights;
    const ActiveLight* mainLight = lights.GetMainLight();
    // Iterates by reference because the main light is recognised by the address of its record,
    // which a copy would never match. The on-screen check applies to this loop only, not to the
    // main light below.
    for (const ActiveLight& record : lights.lights)
        if (record.isOnScreen && &record != mainLight && record.light != nullptr)
            RenderOneLight(context, record);
    if (mainLight != nullptr && mainLight->light != nullptr)
        RenderOneLight(context, *mainLight);

    // 8.
    ClearShadowKeywords(passContext.keywords.keywords);
    if (!context.shading)
    {
        const Vector4f& p = inputs.shadowProjectionParams;
        // The lights have left their own z and w in this vector; whatever draws after them starts
        // from 1.
        SetDeferredBuiltinVector(device, "orvex_LightmapFade", Vector4f(p.x, p.y, 1.0f, 1.0f));
    }
    // Later draws would otherwise be tested against the last light's stencil state.
    device.SetStencilState(context.disabledStencil, 0);

    // 9. (lighting only, below)
    if (!context.shading)
    {
        if (context.lightTarget == nullptr)
        {
            // No light made a buffer. A tiny one filled with the clear colour stands for no light
            // at all, and later passes can sample it like the full-size buffer.
            context.lightTarget = GetTempBufferPool().GetTempBuffer(16, 16, 0, 0, 0, 1, 1);
            if (context.lightTarget != nullptr)
            {
                context.lightTarget->SetName("Fake Light Buffer");
                RenderTexture::SetActive(context.lightTarget, 0, -1, 0);
                const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
                const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                device.Clear(kGfxClearColor, inputs.hdr ? black : white, 1.0f, 0);
                if (inputs.cameraTarget != nullptr)
                    device.ClearSurfacePendingFlag(inputs.cameraTarget->GetDepthSurfaceHandle());
            }
        }
        inputs.loop->SetBuiltinRenderTexture(kBuiltinRTLightBuffer, context.lightTarget);
    }

    // 10.
    inputs.loop->GetCamera().ExecuteCommandBuffers(kCameraEventAfterLighting, passContext);
    // Comes after the command buffers, so matrix changes made by them are undone as well.
    context.savedMatrices.Restore();
    device.SetWireframe(wireframe);
}
} // namespace

// Hands the stencil bits 3 down to 0 to the excluded layers in ascending order. For mask 0x300,
// layer 8 gets bit 3 and layer 9 gets bit 2. From the fifth excluded layer on the entry stays -1,
// yet the count includes it, so a count above 4 shows that the bits ran out.
void BuildLightLayerStencilTable(LightLayerStencilTable& table, uint32_t excludedLayerMask)
{
    table.excludedLayerMask = excludedLayerMask;
    table.excludedLayerCount = 0;
    int nextBit = 3;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.layerStencilBit[layer] = -1;
        if ((excludedLayerMask & (1u << layer)) == 0)
            continue;
        if (nextBit >= 0)
            table.layerStencilBit[layer] = nextBit--;
        ++table.excludedLayerCount;
    }
}

// The corners start inverted, so that the first box grown into them sets both, and IsEmpty can
// recognise untouched bounds.
void DeferredReceiverBounds::Reset()
{
    min = Vector3f(kInfinity, kInfinity, kInfinity);
    max = Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

void DeferredReceiverBounds::Grow(const AABB& box)
{
    const Vector3f low = box.GetCenter() - box.GetExtent();
    const Vector3f high = box.GetCenter() + box.GetExtent();
    // If one operand is not a number, fmin and fmax return the other, so an invalid box coordinate
    // does not spoil the bounds gathered so far.
    min = Vector3f(std::fmin(min.x, low.x), std::fmin(min.y, low.y), std::fmin(min.z, low.z));
    max = Vector3f(std::fmax(max.x, high.x), std::fmax(max.y, high.y), std::fmax(max.z, high.z));
}

bool DeferredReceiverBounds::IsEmpty() const
{
    return (min.x == kInfinity && min.y == kInfinity && min.z == kInfinity) ||
           (max.x == -kInfinity && max.y == -kInfinity && max.z == -kInfinity);
}

// Collects the layers that at least one light leaves out. Culling masks 0xFFFFFFFF and 0xFFFFFEFF
// combine to 0xFFFFFEFF, and the complement 0x100 names layer 8. Without a contributing light the
// answer is 0, not every layer.
uint32_t DeferredRenderLoop::GetLightExcludedLayers()
{
    uint32_t seen = ~0u;
    bool any = false;
    for (Light* light : GetActiveLightList())
    {
        // A light with an empty mask lights nothing. Counting it would make all 32 layers excluded
        // and use up the few stencil bits.
        if (light == nullptr || light->GetCullingMask() == 0)
            continue;
        seen &= light->GetCullingMask();
        any = true;
    }
    return any ? ~seen : 0u;
}

// Gives the stencil bits of the layers that this light leaves out; RenderOneLight rejects pixels
// carrying one of them. If layer 8 holds bit 3, a light that excludes layer 8 gets 0x08. Layers
// without a bit contribute nothing.
uint32_t DeferredRenderLoop::GetLightLayerStencilMask(const Light& light, const LightLayerStencilTable& table)
{
    const uint32_t cullingMask = light.GetCullingMask();
    if (cullingMask == ~0u)
        return 0;
    uint32_t mask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.layerStencilBit[layer] >= 0)
            mask |= 1u << table.layerStencilBit[layer];
    return mask;
}

// Composes the value that an object leaves in the stencil for the lights to test. Probe-lit and
// lightmapped objects go without the realtime bit; a lightmap index of 0xFFFE or 0xFFFF counts as
// not lightmapped. The far bit marks objects outside the shadow distance, and an excluded layer
// adds its own bit.
uint32_t DeferredRenderLoop::ComputeObjectStencilRef(bool lightProbeLit, uint16_t staticLightmapIndex,
                                                     bool nearShadows, int layer,
                                                     const LightLayerStencilTable& table)
{
    uint32_t ref = lightProbeLit || staticLightmapIndex < 0xFFFE
                       ? kDeferredStencilObject
                       : kDeferredStencilObject | kDeferredStencilRealtimeLit;
    if (!nearShadows)
        ref |= kDeferredStencilFar;
    if (layer >= 0 && layer < 32 && table.layerStencilBit[layer] != -1)
        ref |= 1u << table.layerStencilBit[layer];
    return ref;
}

bool DeferredRenderLoop::IsWithinShadowDistance(const RenderObjectData& object,
                                                const Matrix4x4f& worldToCamera, float shadowDistance)
{
    const float viewDepth = object.distanceAlongView;
    if (viewDepth <= shadowDistance)
        return true;
    // Objects whose depth is beyond the limit may still reach into it with their box. The reach is
    // the half extent projected on the view axis: depth 55 with reach 10 gives 45, which is within
    // a distance of 50.
    const Vector3f& extent = object.visibleNode->worldAABB.GetExtent();
    const float reach = std::fabs(worldToCamera.Get(2, 0)) * extent.x +
                        std::fabs(worldToCamera.Get(2, 1)) * extent.y +
                        std::fabs(worldToCamera.Get(2, 2)) * extent.z;
    return viewDepth - reach <= shadowDistance;
}

// Class 0 is a light that is not baked, class 1 a baked light of mode 1, class 2 the other baked
// ones and every area light, whatever its flags. The class decides the stencil masks and the
// number of passes, and only class 0 may be marked.
int DeferredRenderLoop::GetLightmappingClass(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    if (!light.GetActuallyLightmapped())
        return 0;
    return light.GetLightmappingMode() == 1 ? 1 : 2;
}

// The three outputs are written only on success. On another renderer, or when the pool has no
// texture, they keep their values, so the caller has to initialise them.
void DeferredRenderLoop::CreateDepthBuffer(GfxDevice& device, RenderLoop& loop, int depthFormat,
                                           RenderTexture*& depthTexture, TextureID& depthTextureID,
                                           bool& depthTextureReady)
{
    if (device.GetRenderer() != kDeferredRendererGLES3)
        return;
    int targetWidth = -1;
    int targetHeight = -1;
    GetDeferredTargetSize(loop, targetWidth, targetHeight);
    RenderTexture* texture = GetTempBufferPool().GetTempBuffer(
        targetWidth, targetHeight, depthFormat, kRTFormatDepth, kTempBufferDepthCreateHint, 1, 1);
    if (texture == nullptr)
        return;
    texture->SetName("Deferred Depth");
    texture->SetFilterMode(kDeferredPointFilter);
    texture->Create();
    loop.SetBuiltinRenderTexture(kBuiltinRTDeferredDepth, texture);
    device.BindSurfaceForReading(texture->GetColorSurfaceHandle(), texture->GetDepthSurfaceHandle());
    depthTexture = texture;
    depthTextureID = texture->GetTextureID();
    depthTextureReady = true;
}

void DeferredRenderLoop::RenderLeftoverDepth(RenderLoop& loop, RenderTexture* cameraTarget,
                                             RenderObjectList* leftovers, RenderSurfaceHandle color,
                                             RenderSurfaceHandle depth, int width, int height,
                                             bool allObjects)
{
    (void)width;
    (void)height;
    if (leftovers == nullptr || leftovers->empty())
        return;
    RenderObjectList selected;
    // Unless all objects are wanted, only those that receive shadows and have a shadow caster pass
    // are drawn, since that pass is what can write their depth.
    if (!allObjects)
    {
        for (const RenderObjectData& object : *leftovers)
        {
            const BaseRenderer* renderer = object.visibleNode->renderer;
            Shader* shader = object.shader;
            int pass = -1;
            if (renderer != nullptr && renderer->GetReceiveShadows() && shader != nullptr &&
                shader->GetShadowCasterPassIndex(shader->GetActiveSubShaderIndex(), pass) != nullptr)
                selected.push_back(object);
        }
        // Returning before the targets are set leaves the active ones untouched when nothing
        // qualifies.
        if (selected.empty())
            return;
    }
    RenderTexture::SetActiveSurfaces(1, &color, depth, cameraTarget, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    CullResults* results = loop.GetCullResults();
    RenderDepthTextureFromList(
        allObjects ? *leftovers : selected, results != nullptr ? results->replacementShader : nullptr,
        results != nullptr ? results->replacementTagID : -1, false, GetGlobalShaderState());
    // Keeps a depth bias from the depth passes from carrying over into later draws.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

void DeferredRenderLoop::LoadLightVolumeMeshes()
{
    for (int i = 0; i < kLightVolumeMeshCount; ++i)
    {
        // Runs in every lighting pass but loads only what is not there: an id never set, or one
        // whose mesh has since been destroyed. A failed load leaves 0 and is tried again in the
        // next pass.
        if (gLightVolumeMeshIDs[i] != 0 && DereferenceAs<Mesh>(gLightVolumeMeshIDs[i]) != nullptr)
            continue;
        Object* object = GetBuiltinResourceManager().GetResource(kMeshClassID, kLightVolumeMeshNames[i]);
        gLightVolumeMeshIDs[i] = object != nullptr ? object->GetInstanceID() : 0;
    }
}

Mesh* DeferredRenderLoop::GetLightVolumeMesh(int which)
{
    // An index out of range and a mesh that is not loaded both give null, which DrawLightGeometry
    // treats as nothing to draw.
    if (which < 0 || which >= kLightVolumeMeshCount || gLightVolumeMeshIDs[which] == 0)
        return nullptr;
    return DereferenceAs<Mesh>(gLightVolumeMeshIDs[which]);
}

// The height is a share of the viewport. A point light taller than a quarter of it gets the
// icosphere, and one of exactly 0.25 or less the icosahedron.
int DeferredRenderLoop::ChooseLightVolumeMesh(int lightType, float screenRectHeight)
{
    if (lightType == kLightSpot)
        return kLightVolumePyramid;
    return screenRectHeight > 0.25f ? kLightVolumeIcosphere : kLightVolumeIcosahedron;
}

Matrix4x4f DeferredRenderLoop::ComputeLightVolumeMatrix(int lightType, const Vector3f& position,
                                                        const Matrix4x4f& lightToWorld, float range,
                                                        float cotanHalfSpotAngle)
{
    Matrix4x4f matrix;
    if (lightType == kLightSpot)
    {
        matrix = lightToWorld;
        // Range divided by the cotangent is range times the tangent of the half angle. A 60 degree
        // spot of range 10 has cotangent 1.732 and a side of about 5.77. A zero cotangent falls
        // back to the range.
        const float side = cotanHalfSpotAngle != 0.0f ? range / cotanHalfSpotAngle : range;
        matrix.Scale(Vector3f(side, side, range));
        return matrix;
    }
    // A point light needs no rotation, so the matrix is a translation with the range on its
    // diagonal.
    matrix.SetTranslate(position);
    matrix.Get(0, 0) = range;
    matrix.Get(1, 1) = range;
    matrix.Get(2, 2) = range;
    return matrix;
}

void DeferredRenderLoop::DrawLightGeometry(RenderLoop& loop, const ActiveLight& record,
                                           const Vector3f& position, const Matrix4x4f& lightToWorld,
                                           bool asQuad, const VertexChannelBindings* channels)
{
    const Light& light = *record.light;
    const int lightType = light.GetType();
    GfxDevice& device = GetGfxDevice();
    if (asQuad || lightType == kLightDirectional || lightType == kLightArea)
    {
        const Camera& camera = loop.GetCamera();
        // The corners lie just beyond the near plane. Their camera-space positions travel in the
        // normals of the quad, while its vertices stay in viewport units.
        const float z = camera.GetProjectionNear() * 1.001f;
        const Rectf& r = record.screenRect;
        const Vector3f viewport[4] = {Vector3f(r.x, r.y, z), Vector3f(r.x, r.y + r.height, z),
                                      Vector3f(r.x + r.width, r.y + r.height, z),
                                      Vector3f(r.x + r.width, r.y, z)};
        Vector3f cameraSpace[4];
        for (int i = 0; i < 4; ++i)
            cameraSpace[i] = camera.ViewportToCameraPoint(viewport[i]);
        // The orthographic projection serves this quad alone; light volumes drawn afterwards need
        // the camera's matrices back.
        DeviceViewProjectionState saved;
        saved.Capture(device);
        LoadOrthoProjection(0.0f, camera.GetProjectionFar(), true, device);
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (int i = 0; i < 4; ++i)
        {
            device.ImmediateNormal(cameraSpace[i].x, cameraSpace[i].y, cameraSpace[i].z);
            device.ImmediateVertex(viewport[i].x, viewport[i].y, 0.0f);
        }
        device.ImmediateEnd();
        saved.Restore();
        return;
    }
    Mesh* mesh = GetLightVolumeMesh(ChooseLightVolumeMesh(lightType, record.screenRect.height));
    // A volume mesh that did not load draws nothing (the resource manager has said why).
    if (mesh == nullptr)
        return;
    const Matrix4x4f matrix = ComputeLightVolumeMatrix(lightType, position, lightToWorld, light.GetRange(),
                                                       light.GetCotanHalfSpotAngle());
    // The mesh is drawn with its own bindings for position and normal; the channels passed in
    // matter to the quad alone.
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelNormal, 2);
    DrawMeshNowWithMatrix(bindings, *mesh, matrix);
}

// A spot light without a cookie takes the one from the render settings. That texture is remembered
// by id and looked up again only once it no longer exists. Other lights without a cookie leave the
// material's texture unchanged.
void DeferredRenderLoop::SetLightCookie(const Light& light, Material& material)
{
    static const int32_t cookieID = FastPropertyName("_LightTexture0").index;
    Texture* cookie = light.GetCookie();
    if (cookie == nullptr && light.GetType() == kLightSpot)
    {
        static int32_t defaultSpotCookie = 0;
        if (defaultSpotCookie == 0 || DereferenceAs<Texture>(defaultSpotCookie) == nullptr)
        {
            const RenderSettings* settings = GetRenderSettingsPtr();
            Texture* texture = settings != nullptr ? settings->GetSpotCookie() : nullptr;
            defaultSpotCookie = texture != nullptr ? texture->GetInstanceID() : 0;
        }
        cookie = defaultSpotCookie != 0 ? DereferenceAs<Texture>(defaultSpotCookie) : nullptr;
    }
    if (cookie != nullptr)
        material.SetTexture(cookieID, cookie);
}

RenderTexture* RenderDepthNormalsTexture(RenderLoop& loop, RenderObjectList* leftovers)
{
    (void)leftovers;
    Material* material = DereferenceAs<Material>(gDepthNormalsMaterial.GetInstanceID());
    if (material == nullptr)
    {
        // After one lookup the function gives up until the cleanup resets the flag, so callers
        // have to expect null.
        if (gDepthNormalsShaderLooked)
            return nullptr;
        gDepthNormalsShaderLooked = true;
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader =
            mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, kDeferredHideFlags);
        gDepthNormalsMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
        if (material == nullptr)
            return nullptr;
    }
    int targetWidth = -1;
    int targetHeight = -1;
    GetDeferredTargetSize(loop, targetWidth, targetHeight);
    RenderTexture* texture = GetTempBufferPool().GetTempBuffer(targetWidth, targetHeight, 0, 0, 0, 1, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(kDeferredPointFilter);
    texture->SetName("Camera DepthNormals");
    RenderTexture::SetActive(texture, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    const float clearColor[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
    // The blit has no source texture, so whatever the shader samples must be set up before this
    // call.
    BlitWithMaterial(nullptr, texture, *material, 0, false, -1);
    loop.SetBuiltinRenderTexture(kBuiltinRTDepthNormals, texture);
    // The texture is published both as a built-in target and as a shader global. It comes from the
    // pool and is not released here; the caller receives it.
    GetGlobalShaderState().sheet.SetTexture(FastPropertyName("_CameraDepthNormalsTexture"), texture);
    return texture;
}

bool DeferredLightingObjectLess(const RenderObjectData& a, const RenderObjectData& b)
{
    if (const int order = CompareDeferredObjects(a, b))
        return order < 0;
    // Objects equal in the shared keys are ordered by the higher sorting order first, which the
    // shading order below leaves out.
    return a.distanceSortingOrder > b.distanceSortingOrder;
}

bool DeferredShadingObjectLess(const RenderObjectData& a, const RenderObjectData& b)
{
    // Objects equal in the shared keys count as equivalent, so a sort that is not stable may place
    // them either way round.
    return CompareDeferredObjects(a, b) < 0;
}

// Returns the cached state to its starting point, after which the next frame creates everything
// afresh. The materials were made here and are destroyed; the volume meshes come from the built-in
// resources, so only their ids are forgotten.
void CleanupDeferredRenderLoopMaterials()
{
    for (PPtr<Material>* cache : {&gDeferredLightingMaterial, &gDepthNormalsMaterial})
    {
        if (Material* material = DereferenceAs<Material>(cache->GetInstanceID()))
            DestroySingleObject(material);
        cache->SetInstanceID(0);
    }
    gDepthNormalsShaderLooked = false;
    for (int32_t& id : gLightVolumeMeshIDs)
        id = 0;
    CleanupDeferredShadingMaterial();
}

// Follows the sRGB curve up to 1 and a plain 2.2 power from there on, for HDR values: 0.5 gives
// about 0.214, 1 stays 1, and 2 gives about 4.59. Negative input takes the linear branch and never
// reaches the power function.
float DeferredGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.2f);
}

// A name that the device does not know is skipped silently.
void SetDeferredBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        device.GetBuiltinParamValues().GetVector(index) = value;
}

void GetDeferredTargetSize(RenderLoop& loop, int& width, int& height)
{
    const Camera& camera = loop.GetCamera();
    if (const RenderTexture* target = camera.GetCurrentTargetTexture())
    {
        width = target->GetWidth();
        height = target->GetHeight();
        return;
    }
    const Rectf rect = camera.ComputePixelRect();
    // Rounds because a plain cast would cut 799.6 down to 799.
    width = int(std::lround(rect.width));
    height = int(std::lround(rect.height));
    // If either side is empty, both become -1, the value the callers start with, so a half-valid
    // size is never passed on.
    if (width <= 0 || height <= 0)
        width = height = -1;
}

// The centre and type go straight to the device, while the projection parameters are only
// returned. The distances found by the first call feed the second, so the calls cannot be swapped.
Vector4f SetupDeferredShadowFade(GfxDevice& device, const Camera& camera)
{
    Vector4f centerAndType(0.0f, 0.0f, 0.0f, 0.0f);
    float shadowDistance = 0.0f;
    float fadeDistance = 0.0f;
    GetShadowFadeCenterAndType(camera, centerAndType, shadowDistance, fadeDistance);
    SetDeferredBuiltinVector(device, "orvex_ShadowFadeCenterAndType", centerAndType);
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ComputeShadowProjectionParams(camera, 1.0f, shadowDistance, fadeDistance, params);
    return Vector4f(params[0], params[1], params[2], params[3]);
}

void SetDeferredAmbient(GfxDevice& device, bool linear)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return;
    const ColorRGBAf& sky = settings->GetAmbientSkyColor();
    const float intensity = settings->GetAmbientIntensity();
    // The intensity is applied before the conversion, and the order matters: 0.5 at intensity 2
    // becomes 1 and stays 1, whereas converting first would give about 0.43. Alpha is scaled but
    // not converted.
    Vector4f ambient(sky.r * intensity, sky.g * intensity, sky.b * intensity, sky.a * intensity);
    if (linear)
    {
        ambient.x = DeferredGammaToLinear(ambient.x);
        ambient.y = DeferredGammaToLinear(ambient.y);
        ambient.z = DeferredGammaToLinear(ambient.z);
    }
    SetDeferredBuiltinVector(device, "orvex_Ambient", ambient);
}

RenderTexture* DeferredLightingLoop::RenderLighting(DeferredLightingInputs& inputs)
{
    // 3.
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    // The material is resolved from its id after this call, because the setup may fill or replace
    // the cached reference.
    SetupCustomRenderPathMaterial(settings->GetLegacyDeferred().m_Shader, gDeferredLightingMaterial, 2);
    Material* material = DereferenceAs<Material>(gDeferredLightingMaterial.GetInstanceID());
    if (material == nullptr)
        return nullptr;
    LightPassContext context;
    context.inputs = &inputs;
    context.shading = false;
    context.material = material;
    RenderLightsCommon(context);
    // The pooled light buffer goes to the caller without being released here. The result is null
    // when the settings, the material or the pool failed to deliver.
    return context.lightTarget;
}

void DeferredShadingLoop::RenderLighting(DeferredLightingInputs& inputs, Material& shadingMaterial)
{
    LightPassContext context;
    context.inputs = &inputs;
    context.shading = true;
    context.material = &shadingMaterial;
    // The target is chosen before the first light, so RenderOneLight creates no buffer: with HDR
    // the light goes directly to the camera target, otherwise into the fourth G-buffer texture.
    context.lightTarget = inputs.hdr ? inputs.cameraTarget : inputs.gbuffer[3];
    RenderLightsCommon(context);
}
