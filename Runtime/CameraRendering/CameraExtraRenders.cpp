// The camera's renders outside the ordinary per-frame road: its depth textures, stand-alone renders,
// cubemap faces and the two-eye render; and its image-effect and command-buffer lists.

#include "Runtime/CameraRendering/Camera.h"

#include "Runtime/CameraRendering/CameraRenderOldState.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/DepthTexturePasses.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ScreenSpaceShadows.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <cmath>

namespace
{
// Depth selectors handed to the temporary pool, not bit counts: the pool receives 1 or 2, so a
// literal 16 or 24 must not be passed in their place.
constexpr int kDepthKind16 = 1;
constexpr int kDepthKind24 = 2;

// Expects the result of CalculateRenderingPath, not the raw m_RenderingPath, because that method
// has already replaced a deferred path the camera cannot use with forward.
bool IsDeferredRenderPath(int32_t path)
{
    return path == kRenderPathDeferredLighting || path == kRenderPathDeferredShading;
}

bool SoftParticlesOn(const Camera& camera)
{
    // Missing quality settings count as soft particles off, and so does an orthographic camera,
    // whatever the quality level says.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return !camera.GetOrthographic() && quality != nullptr && quality->GetCurrent().softParticles;
}

// The keyword lives in the shared pass context, so a value left by one camera stays until somebody
// writes it again. Both states are therefore written explicitly.
void SetSoftParticlesKeyword(GlobalShaderState& passContext, bool enabled)
{
    const int index = ShaderKeyword::Create("SOFTPARTICLES_ON");
    if (enabled)
        passContext.keywords.keywords.Enable(index);
    else
        passContext.keywords.keywords.Disable(index);
}

// The deferred loops read depth back from their own depth buffer where the device allows it.
bool ReadsDeferredDepthBuffer()
{
    return GetGraphicsCaps().hasNativeDepthTexture;
}

// A forward camera collects a directional light's shadows in screen space from its depth texture:
// not with a replacement shader that cannot run, only where the device collects, a directional
// light with shadows is visible, the shadow settings allow directional shadows and the projection
// is not oblique (the collector reconstructs positions from an ordinary projection's depth).
bool UsesScreenSpaceShadows(const Camera& camera, const CullResults& results)
{
    // No replacement shader at all is fine here; one that is set but unsupported rules
    // screen-space collection out.
    if (results.replacementShader != nullptr && !results.replacementShader->IsSupported())
        return false;
    // The entry list decides, not the light list: a visible light without a shadow entry does not
    // ask for the depth texture.
    if (results.activeLights == nullptr || results.shadowCullingEntries.empty() ||
        !ScreenSpaceShadowsSupported())
        return false;
    bool directional = false;
    for (const ShadowCullingEntry& entry : results.shadowCullingEntries)
    {
        // lightIndex points into the active lights of the same CullResults, so entries and lights
        // from two different culls must not be mixed.
        const ActiveLight& light = results.activeLights->lights[size_t(entry.lightIndex)];
        if (light.light != nullptr && light.light->GetType() == kLightDirectional)
        {
            directional = true;
            break;
        }
    }
    return directional && ShadowsSupportedForLightType(kLightDirectional) && !camera.HasObliqueProjection();
}

// The camera's image-effect callback: the behaviour's render-image method with the two textures.
void MonoBehaviourImageFilterCallback(Object* component, RenderTexture* source, RenderTexture* destination)
{
    if (MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component))
        behaviour->RenderImageFilter(source, destination);
}

// Rows right, up and forward of the six face cameras.
const float kCubeFaceBases[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Moves the world so that the camera sits at the origin, then turns it into the face's axes; the
// translation has to apply first, hence its place on the right. With the camera at (10, 0, 0), the
// world point (13, 0, 0) becomes (3, 0, 0) and, for face 0, (0, 0, -3): three units ahead, since
// view space looks down negative z.
Matrix4x4f CubeFaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f basis;
    basis.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            basis.Get(row, column) = kCubeFaceBases[face][row][column];
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
    return basis * translation;
}

// What differs between the camera's depth and depth-normals textures.
struct CameraDepthTargetDesc
{
    int depthKind;
    int format;
    const char* name;
    // Borrowed pointer to four floats in the caller's scope; it is read during the call and not
    // kept in the slot.
    const float* clearColor;
    // The two events bracket the draw, so command buffers registered for them run with the depth
    // target bound and the camera's matrices set.
    int beforeEvent;
    int afterEvent;
    const char* propertyName;
};

// Renews `slot` as a fresh temporary, clears it, draws it between its two command-buffer events and
// publishes it to shaders. Nothing is drawn when no temporary is to be had.
template <typename DrawFn>
void RenderCameraDepthTarget(Camera& camera, RenderTexture*& slot, const CameraDepthTargetDesc& desc,
                             GlobalShaderState& passContext, DrawFn&& draw)
{
    TempBufferPool& pool = GetTempBufferPool();
    // The slot may still hold a temporary from an earlier call; it goes back to the pool before
    // the pointer is overwritten, or it would stay taken.
    if (slot != nullptr)
        pool.ReleaseTempBuffer(slot);
    slot = pool.GetTempBuffer(-1, -1, desc.depthKind, desc.format, 0, 0, 1);
    // The slot is null at this point, so the clean-up after the render has nothing to release, and
    // the shader property is not touched.
    if (slot == nullptr)
        return;
    slot->SetName(desc.name);
    slot->SetFilterMode(0);
    // Must be bound before the clear, which acts on the active target.
    RenderTexture::SetActive(slot);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, desc.clearColor, 1.0f, 0);
    // Flags of 0 leave out the render-target step of SetupRenderState, so the slot stays bound
    // while the matrices and camera shader parameters are set for the draw. They also leave the
    // image filters unprepared; Render does that later with its own flags.
    camera.SetupRenderState(passContext, 0);
    camera.ExecuteCommandBuffers(desc.beforeEvent, passContext);
    draw();
    camera.ExecuteCommandBuffers(desc.afterEvent, passContext);
    // The draw or a command buffer may have changed the user backface mode, and the next pass must
    // not inherit it.
    device.SetUserBackfaceMode(false);
    // Published after the draw, so this call does not offer the texture to shaders while it is
    // still being written.
    passContext.sheet.SetTexture(FastPropertyName(desc.propertyName), slot);
}
} // namespace

// Returns null when the script mapper is missing, the shader is not found or the device cannot run
// it; the caller then skips the depth-normals texture without an error.
Shader* Camera::GetCameraDepthNormalsShader()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// Starts from the bits requested in m_DepthTextureMode, adds depth where the path or the shadows
// need it, removes what the deferred paths supply themselves, and then draws what is left. The
// change is made to a local copy, so the camera's own setting survives.
void Camera::RenderDepthTextures(CullResults& results, GlobalShaderState& passContext)
{
    // Switched off first because several early exits follow; otherwise a keyword left on by
    // another camera would make particles sample a depth texture that this camera does not have.
    SetSoftParticlesKeyword(passContext, false);
    const bool softParticles = SoftParticlesOn(*this);
    uint32_t mode = m_DepthTextureMode;
    const int32_t path = CalculateRenderingPath();
    const bool deferred = IsDeferredRenderPath(path);
    // Deferred cameras have scene depth in either case, from their own depth buffer or from the
    // pass forced below, so the keyword does not wait for the depth bit.
    if (deferred && softParticles)
        SetSoftParticlesKeyword(passContext, true);
    if (deferred && !ReadsDeferredDepthBuffer())
        mode |= kDepthTexDepthBit;
    // This can add a depth pass that nobody requested: a forward camera with mode 0 and one
    // visible shadowed directional light still ends up with the depth bit set.
    if (!deferred && UsesScreenSpaceShadows(*this, results))
        mode |= kDepthTexDepthBit;
    if (deferred)
    {
        // A readable deferred depth buffer makes the separate pass redundant, even when a script
        // asked for the depth texture.
        if (ReadsDeferredDepthBuffer())
            mode &= ~uint32_t(kDepthTexDepthBit);
        mode &= ~uint32_t(kDepthTexDepthNormalsBit);
    }
    // The depth format is a condition for both textures: without it the depth-normals texture is
    // skipped too, although its own colour format is a different one.
    if (mode == 0 || !GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] ||
        !IsValidForRendering() || !RenderTexturesAvailable())
        return;
    // A forward camera gets soft particles only when a depth texture is drawn anyway; the quality
    // setting alone does not force the extra pass.
    if ((mode & kDepthTexDepthBit) != 0 && softParticles)
        SetSoftParticlesKeyword(passContext, true);

    if ((mode & kDepthTexDepthBit) != 0)
    {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        RenderCameraDepthTarget(
            *this, m_DepthTexture,
            {kDepthKind24, kRTFormatDepth, "Camera DepthTexture", white, kCameraEventBeforeDepthTexture,
             kCameraEventAfterDepthTexture, "_CameraDepthTexture"},
            passContext,
            [&]
            {
                // Draws from the nodes of the existing cull, so no second culling is needed, and
                // hands on the replacement shader and tag so that the depth matches the objects
                // that will be drawn.
                RenderDepthTextureFromCulling(results.nodes, results.replacementShader,
                                              results.replacementTagID, false, passContext);
            });
    }
    if ((mode & kDepthTexDepthNormalsBit) != 0)
    {
        if (Shader* shader = GetCameraDepthNormalsShader())
        {
            const float flatNormal[4] = {0.5f, 0.5f, 1.0f, 1.0f};
            RenderCameraDepthTarget(
                *this, m_DepthNormalsTexture,
                {kDepthKind16, kRTFormatARGB32, "Camera DepthNormalsTexture", flatNormal,
                 kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture,
                 "_CameraDepthNormalsTexture"},
                passContext,
                [&] { RenderReplacementFromCulling(results.nodes, *shader, "RenderType", passContext); });
        }
    }
    GfxDevice& device = GetGfxDevice();
    const int32_t renderer = device.GetRenderer();
    // The depth passes left their own texture active. On the OpenGL ES renderers the camera's
    // target is bound again here; on the others the active target stays as it is.
    if (renderer == kGfxRendererGLES20 || renderer == kGfxRendererGLES30)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

// Runs one camera outside the player loop: it brings renderers, shaders and canvases up to date,
// culls, opens a device frame if none is open, renders and puts the device state back unless the
// flags ask to keep it.
void Camera::StandaloneRender(uint32_t renderFlags, Shader* replacementShader,
                              const std::string& replacementTag)
{
    // Has to come before the cull, which works from the renderers' current state.
    UpdateAllRenderers();
    // As before the player loop's cameras; inside another camera's render its shaders stay as they are.
    if (!GetRenderManager().IsInsideRendering())
        Shader::ProcessPendingShaders();
    // The canvases place themselves and let the scripts rebuild before this camera draws them.
    if (PlayerLoopHooks.CanvasPreRender1 != nullptr)
        PlayerLoopHooks.CanvasPreRender1();
    if (PlayerLoopHooks.CanvasPreRender2 != nullptr)
        PlayerLoopHooks.CanvasPreRender2();
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);

    GlobalShaderState& passContext = GetGlobalShaderState();
    const bool keepDeviceState = (renderFlags & kRenderFlagStandaloneKeepDeviceState) != 0;
    GfxDevice& device = GetGfxDevice();
    CameraRenderOldState oldState;
    // Captured before the render changes the device; with the keep flag nothing is captured, and
    // the matching restore below is skipped as well.
    if (!keepDeviceState)
        oldState.Capture(device);

    GetRenderManager().SetCurrentCamera(this);
    // An aspect that was not set explicitly follows the target, whose size may have changed since
    // the last render, and the cull needs the right projection.
    if (m_ImplicitAspect)
        ResetAspect();

    CullResults results;
    CullWithReplacement(replacementShader, replacementTag, results);

    // A call from inside another camera's render finds the frame already open and must leave it
    // open, so only the call that began the frame ends it.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return;
    }
    // The explicit flag lets a disabled camera complete its render: without it, Render would skip
    // the image effects, the GUI layer and the last command buffers.
    uint32_t flags = renderFlags | kRenderFlagExplicitRender;
    // For a replacement render this flag also suppresses the pre-render and post-render
    // notifications and the GUI layer, as Render and DoRender test it for each of those steps.
    if (replacementShader != nullptr)
        flags |= kRenderFlagDontRestoreRenderState;
    Render(results, passContext, flags);
    if (!keepDeviceState)
        oldState.Restore(passContext);
    if (beganFrame)
        device.EndFrame();
}

// Renders the chosen faces one after another into a square temporary and copies each into the
// target, by pixel read-back for a Cubemap and by a blit for a render texture. The return value is
// true when the faces were processed and false when the target or the device does not allow it.
bool Camera::RenderToCubemap(Texture* target, int faceMask, CubemapCullCallback cullCallback,
                             void* callbackArgument)
{
    // The class IDs are compared for equality, so a target of another texture class leaves both
    // pointers null and ends in the error branch.
    Cubemap* cubemap = target != nullptr && target->GetClassID() == Cubemap::GetClassIDStatic()
                           ? static_cast<Cubemap*>(target)
                           : nullptr;
    RenderTexture* cubeTexture =
        target != nullptr && target->GetClassID() == RenderTexture::GetClassIDStatic()
            ? static_cast<RenderTexture*>(target)
            : nullptr;
    // The device may not exist yet. The format then falls back to ARGB32, so that a wrong target
    // is still reported before the missing device makes the call return false.
    GfxDevice* devicePtr = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    int format = devicePtr != nullptr ? int(devicePtr->GetDefaultRTFormat()) : int(kRTFormatARGB32);
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const int textureFormat = cubemap->GetTextureFormat();
        if (cubemap->GetRawImageData() != nullptr && textureFormat != kTexFormatRGB24 &&
            textureFormat != kTexFormatARGB32)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCUBE)
        {
            ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
        // The temporary takes the colour format of the target, so that the copy does not lose
        // range or precision on the way.
        format = cubeTexture->GetColorFormat();
    }
    else
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (devicePtr == nullptr || !RenderTexturesAvailable() || !caps.hasRenderToCubemap)
        return false;
    GfxDevice& device = *devicePtr;

    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    UpdateAllRenderers();

    // One edge length serves for width and height, as cube faces are square.
    const int size = target->GetDataWidth();
    RenderTexture* temporary = GetTempBufferPool().GetTempBuffer(size, size, kDepthKind24, format, 0, 0, 1);
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture",
                          GetInstanceID());
        // This exit comes after the frame was begun but before any camera field was changed, so
        // only the frame has to be closed.
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    GlobalShaderState& passContext = GetGlobalShaderState();
    CameraRenderOldState oldState;
    oldState.Capture(device);
    GetRenderManager().SetCurrentCamera(this);

    // The fields below are borrowed for the faces and written back after the loop. The old target
    // is kept as an object reference and looked up again at the end, because scripts run during
    // the render and could destroy it.
    const PPtr<RenderTexture> oldTarget = m_TargetTexture;
    const float oldFov = m_FieldOfView;
    const float oldAspect = m_Aspect;
    const bool oldImplicitAspect = m_ImplicitAspect;
    const int32_t oldPath = m_RenderingPath;
    SetTargetTexture(temporary);
    // Six square views of 90 degrees meet exactly at their edges and cover the whole sphere;
    // another angle or aspect would leave gaps or overlaps.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    SetDirtyProjection();
    if (m_RenderingPath >= kRenderPathDeferredLighting)
        m_RenderingPath = kRenderPathForward;

    const bool oldInvert = device.GetInvertProjectionMatrix();
    // While this is on, SetCameraShaderProps writes -1 into the first component of the projection
    // parameters, and the read-back below receives the same setting.
    device.SetInvertProjectionMatrix(true);
    // Read once, so that the faces share one centre even if a script moves the camera between
    // them.
    const Vector3f position = GetPosition();
    for (int face = 0; face < 6; ++face)
    {
        // Bit n selects face n: a mask of 5, binary 101, renders faces 0 and 2, and 63 renders the
        // whole cube. With a mask of 0 the loop draws nothing and the method still returns true.
        if ((faceMask & (1 << face)) == 0)
            continue;
        RenderTexture::SetActive(temporary);
        SetWorldToCameraMatrix(CubeFaceWorldToCamera(face, position));
        // Declared inside the loop because each face looks in another direction and needs visible
        // lists of its own.
        CullResults results;
        CameraCullingParameters parameters;
        parameters.camera = this;
        // The force flag lets a camera that is not active be culled; occlusion culling stays the
        // camera's own choice.
        parameters.cullFlag = kCullFlagNeedsLighting | kCullFlagForceEvenIfCameraIsNotActive |
                              (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
        // The callback and its argument travel through the culling parameters as plain words, so
        // whoever reads them back must use the same order and cast to the same types.
        parameters.callerWords[0] = reinterpret_cast<uintptr_t>(cullCallback);
        parameters.callerWords[1] = reinterpret_cast<uintptr_t>(callbackArgument);
        Cull(parameters, results);
        // A full render for every selected face, with the pre-render and post-render
        // notifications, so scripts see up to six of them in one call.
        Render(results, passContext, kRenderFlagExplicitRender | kRenderFlagSetRenderTarget);
        if (cubemap != nullptr)
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        else
        {
            RenderTexture::SetActive(cubeTexture, 0, face, 0);
            SetSRGBWriteForTarget(cubeTexture);
            // the copy keeps the face active: a plain Blit would target the whole texture
            if (Material* copy = GetBlitCopyMaterial())
                BlitWithMaterial(temporary, cubeTexture, *copy, -1, true, face);
        }
    }

    ResetWorldToCameraMatrix();
    m_RenderingPath = oldPath;
    m_FieldOfView = oldFov;
    m_Aspect = oldAspect;
    m_ImplicitAspect = oldImplicitAspect;
    // The projection depends on the field of view and aspect just restored, so it is marked dirty
    // again after them.
    SetDirtyProjection();
    // The camera has to let go of the temporary before it is released to the pool further down.
    SetTargetTexture(DereferenceAs<RenderTexture>(oldTarget.GetInstanceID()));
    oldState.Restore(passContext);
    device.SetInvertProjectionMatrix(oldInvert);
    GetTempBufferPool().ReleaseTempBuffer(temporary);

    if (cubemap != nullptr)
    {
        cubemap->SetStoredColorSpaceNoApply(1);
        // Done once after the last face rather than per face, since it handles the image as a
        // whole.
        cubemap->UpdateImageData();
    }
    if (beganFrame)
        device.EndFrame();
    return true;
}

// Renders the camera twice from shifted copies of its view and projection. Both eyes are culled
// before either is drawn, and the overrides are dropped at the end.
void Camera::RenderStereo(GlobalShaderState& passContext, uint32_t renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    // Taken before the loop sets any override; reading the camera again inside it would add the
    // second eye's shift on top of the first.
    const Matrix4x4f view = GetWorldToCameraMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    const float separation = m_StereoSeparation;
    const float convergence = m_StereoConvergence;
    // Half the vertical angle, from degrees to radians: a field of view of 90 gives 45 degrees and
    // a tangent of 1.
    const float tanHalfFov = std::tan(m_FieldOfView * 0.5f * 3.14159265358979f / 180.0f);

    Matrix4x4f eyeViews[2];
    Matrix4x4f eyeProjections[2];
    CullResults eyeResults[2];
    for (int e = 0; e < 2; ++e)
    {
        const float eye = e == 0 ? -1.0f : 1.0f;
        eyeViews[e] = view;
        eyeViews[e].Get(0, 3) += eye * separation * 0.5f;
        eyeProjections[e] = projection;
        const float denominator = convergence * tanHalfFov * m_Aspect;
        // A convergence, field of view or aspect of 0 would divide by zero, so the projection then
        // stays unshifted. With separation 0.06, convergence 10, a tangent of 1 and aspect 1.5,
        // the shift is 0.03 / 15 = 0.002, added for the first eye and subtracted for the second.
        if (denominator != 0.0f)
            eyeProjections[e].Get(0, 2) += eye * -(separation * 0.5f) / denominator;
        SetWorldToCameraMatrix(eyeViews[e]);
        SetProjectionMatrix(eyeProjections[e]);
        Cull(eyeResults[e]);
    }
    for (int e = 0; e < 2; ++e)
    {
        device.SetStereoTarget(e == 0 ? 1 : 2);
        // The culling loop ended with the second eye's matrices in place, so each eye's own pair
        // has to be set again before it is drawn.
        SetWorldToCameraMatrix(eyeViews[e]);
        SetProjectionMatrix(eyeProjections[e]);
        // Render clears the intermediate renderers at its end unless told otherwise. The second
        // eye's results were culled earlier and may still refer to them, so the first eye keeps
        // them and the second lets them go.
        Render(eyeResults[e], passContext,
               renderFlags | kRenderFlagSetRenderTarget |
                   (e == 0 ? kRenderFlagKeepIntermediateRenderers : 0u));
    }
    // Takes the device out of per-eye drawing, so that later cameras do not land in the second
    // eye's target.
    device.SetStereoTarget(0);
    ResetWorldToCameraMatrix();
    ResetProjectionMatrix();
}

ImageFilters& Camera::GetImageFilters() const
{
    // The filters belong to the render loop, so this and the two image-effect methods need a
    // camera whose render loop already exists.
    return m_RenderLoop->GetImageFilters();
}

// Registers the behaviour together with a plain function pointer, through which the filter chain
// calls back without knowing about scripts.
void Camera::AddImageEffect(MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque)
{
    ImageFilter filter;
    filter.component = &behaviour;
    filter.callback = &MonoBehaviourImageFilterCallback;
    filter.transformsHDRToLDR = transformsToLDR;
    filter.afterOpaque = afterOpaque;
    GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageEffect(MonoBehaviour& behaviour)
{
    // Component and callback identify the effect here; the two flags are not known to the caller
    // and keep their defaults, so removal must not depend on them.
    ImageFilter filter;
    filter.component = &behaviour;
    filter.callback = &MonoBehaviourImageFilterCallback;
    GetImageFilters().RemoveImageFilter(filter);
}

void Camera::AddCommandBuffer(int event, RenderingCommandBuffer& buffer)
{
    m_CommandBuffers->Add(event, buffer);
}

void Camera::RemoveCommandBuffer(int event, RenderingCommandBuffer& buffer)
{
    m_CommandBuffers->Remove(event, buffer);
}

void Camera::RemoveCommandBuffers(int event)
{
    m_CommandBuffers->RemoveEvent(event);
}

void Camera::RemoveAllCommandBuffers()
{
    m_CommandBuffers->RemoveAll();
}

// The leading colons in the body are needed: inside the class the plain name finds this
// two-argument member and hides the free function that does the work.
void Camera::ExecuteCommandBuffers(int event, GlobalShaderState& passContext) const
{
    ::ExecuteCommandBuffers(*m_CommandBuffers, event, passContext);
}
