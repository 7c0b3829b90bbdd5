/*
 * Turns a directional light's shadow map into a screen texture by drawing one full-screen quad
 * with a cached collector material. ScreenSpaceShadowCollect sets the keywords twice: first for
 * the collector pass that reads the shadow map, then for the light passes that read the result.
 * Each quad corner carries a view-space ray to the far plane, which
 * LightingCamera::ViewportToWorldPoint supplies. The material is shared between calls through its
 * instance ID, and CleanupScreenSpaceShadows destroys it.
 */
#include "Runtime/SceneLighting/ScreenSpaceShadows.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

Vector3f LightingCamera::ViewportToWorldPoint(const Vector3f& point) const
{
    Matrix4x4f clipToWorld;
    Matrix4x4f::Invert(GetWorldToClipMatrix(), clipToWorld);
    // The clip-space depth of the distance along the view: unproject the near and far points and
    // interpolate by distance.
    const Vector3f clip(point.x * 2.0f - 1.0f, point.y * 2.0f - 1.0f, -1.0f);
    Vector3f nearPoint, farPoint;
    clipToWorld.PerspectiveMultiplyPoint3(clip, nearPoint);
    clipToWorld.PerspectiveMultiplyPoint3(Vector3f(clip.x, clip.y, 1.0f), farPoint);
    const Vector3f eye = GetPosition();
    // The ray from the eye to the near-plane point spans exactly the near distance in depth, so
    // scaling it by point.z / near reaches depth point.z. With near 0.3 and point.z 30 the factor
    // is 100. A near distance of zero or less cannot be divided by, so the far-plane point is
    // returned and point.z is ignored.
    const Vector3f ray = nearPoint - eye;
    const float nearDistance = GetNear();
    return nearDistance > 0.0f ? eye + ray * (point.z / nearDistance) : farPoint;
}

namespace
{
// The collector material's instance ID (0: none yet); looked up each time, so a material destroyed
// with the shader layer is made again rather than used.
int32_t s_CollectorMaterialID = 0;
constexpr int kCollectorHideFlags = 0x3d;

Material* GetCollectorMaterial()
{
    if (Material* material = DereferenceAs<Material>(s_CollectorMaterialID))
        return material;
    // Forgets the stale ID first, so the early return for a missing shader leaves no dead ID
    // behind and the next call tries again.
    s_CollectorMaterialID = 0;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader =
        mapper != nullptr ? mapper->FindShader("Hidden/Internal-PrePassCollectShadows") : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kCollectorHideFlags);
    s_CollectorMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
} // namespace

bool ScreenSpaceShadowsSupported()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Both conditions are needed: a depth texture that can be sampled, and a render target format
    // to produce it.
    return caps.hasNativeDepthTexture && caps.supportsRenderTextureFormat[kRTFormatDepth];
}

int ChooseShadowCollectorSubShader(int shadowType, int pcfSubShaderIndex)
{
    // The index must be above 0, so a negative search result and the first subshader both end in
    // the default 0. For type 2 with soft shadows enabled and shader level 30, index 1 gives 1; at
    // level 20 the same call gives 0.
    if (shadowType == 2 && SoftShadowsEnabled() && GetGraphicsCaps().shaderLevel >= 30 &&
        pcfSubShaderIndex > 0)
        return pcfSubShaderIndex;
    return 0;
}

RenderTexture* ScreenSpaceShadowCollect(const LightingCamera& camera, RenderTexture* shadowMap,
                                        int shadowType, GlobalShaderState& passContext)
{
    ShaderKeywordSet& keywords = passContext.keywords.keywords;
    TempBufferPool& pool = GetTempBufferPool();
    // 1.
    Material* material = GetCollectorMaterial();
    RenderTexture* screenMap = material != nullptr
                                   ? pool.GetTempBuffer(-1, -1, 0, kRTFormatARGB32, 0, kRTReadWriteLinear, 1)
                                   : nullptr;
    if (screenMap == nullptr)
    {
        // Without a target the collector would draw over the frame: the light goes unshadowed.
        ClearShadowKeywords(keywords);
        // Ownership of the shadow map passes to this function, so the failure path must release it
        // as well as the normal one.
        pool.ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    // 2.
    SetShadowKeywords(keywords, kLightDirectional, shadowType, false, false);
    // 3.
    screenMap->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(screenMap);
    GfxDevice& device = GetGfxDevice();
    const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
    // 4.
    LoadOrthoProjection(-1.0f, 100.0f, false, device);
    // 5.
    const ShadowPropertyNames names = InitShadowPropertyNames();
    // The texture is bound before SetPass, which applies the material's properties to the device.
    material->SetTexture(names.shadowMapTexture.index, shadowMap);
    // 6.
    int subShader = 0;
    if (Shader* shader = material->GetShader())
        subShader = ChooseShadowCollectorSubShader(
            shadowType, shader->FindSubShaderWithTagValue(ShaderLab::InternTagName("ShadowmapFilter"),
                                                          ShaderLab::InternTagName("PCF_5x5")));
    // 7.
    const VertexChannelBindings* channels = material->SetPass(0, passContext, subShader);
    // 8.
    if (channels != nullptr)
    {
        // When SetPass gives no channels the quad is skipped but the remaining steps still run, so
        // the caller receives a texture holding just the clear colour.
        const float farPlane = camera.GetProjectionFar();
        Matrix4x4f flipZ;
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        // Negates the z row of the camera matrix, so the rays handed to the shader have the
        // opposite z sign to the camera matrix's own space.
        const Matrix4x4f view = flipZ * camera.GetWorldToCameraMatrix();
        static const float kCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        device.ImmediateBegin(kPrimitiveQuads, channels);
        for (const auto& uv : kCorners)
        {
            // Texture coordinate and normal are set before the vertex call, because that call
            // emits the vertex with the current attributes. The normal slot carries the
            // unnormalised far-plane ray, which interpolates linearly across the quad.
            device.ImmediateTexCoordAll(uv[0], uv[1], 0.0f);
            const Vector3f ray =
                view.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(uv[0], uv[1], farPlane)));
            device.ImmediateNormal(ray.x, ray.y, ray.z);
            device.ImmediateVertex(uv[0], uv[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    // 9.
    pool.ReleaseTempBuffer(shadowMap);
    // 10.
    SetShadowKeywords(keywords, kLightDirectional, shadowType, true, true);
    // 11.
    return screenMap;
}

void CleanupScreenSpaceShadows()
{
    // Resolving the ID instead of keeping a pointer means a material that is already gone is not
    // destroyed a second time.
    if (Material* material = DereferenceAs<Material>(s_CollectorMaterialID))
        DestroySingleObject(material);
    s_CollectorMaterialID = 0;
}
