// Camera rendering: the rendering path and HDR decisions, the render target, viewport and matrices
// of a render, the camera's built-in shader parameters, its clear, and the order of one render.
// Image effects, depth textures, command buffers, lens flares, the GUI layer, the skybox draw,
// realtime GI and shadows arrive with their own subsystems; their steps are marked below.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/GUILayer.h"
#include "Runtime/CameraRendering/LensFlare.h"

#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeUnits.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/ShadowMapCache.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/Skybox.h"
#include "Runtime/ShadersAndMaterials/BuiltinTimeShaderParams.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ViewportClear.h"

#include <cmath>

namespace
{
bool IsLinearColorSpace()
{
    // Without player settings the answer is gamma, so colours are then passed on unconverted.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ActiveColorSpace == 1;
}

int QualityAntiAliasing()
{
    // Missing quality settings read as 0, which the HDR decision treats as anti-aliasing off.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

bool IsDeferredPath(int32_t path)
{
    return path == kRenderPathDeferredLighting || path == kRenderPathDeferredShading;
}

// Multisampled back buffers whose render textures cannot be multisampled: anti-aliasing then
// needs the camera to render straight into the back buffer. Every device here that multisamples
// also makes multisampled render-texture surfaces, so this never holds on this platform.
bool MultisamplesOnlyTheBackBuffer()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool multisampledRenderTextures = caps.hasMultiSample && caps.hasRenderToTexture;
    return caps.hasMultiSample && QualityAntiAliasing() >= 2 && !multisampledRenderTextures;
}

// Also called for warnings and decisions before a device exists, hence the first test. The range
// check on the format has to precede the capability lookup, as the format is used directly as an
// array index.
bool SupportsDefaultHDRRenderTexture()
{
    if (!GfxDeviceExists())
        return false;
    const int format = ActiveGfxDevice().GetDefaultHDRRTFormat();
    return RenderTexturesAvailable() && format >= 0 && format < kRTFormatCount &&
           GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// sRGB to linear, per channel of a colour the CPU computed.
float GammaToLinear(float c)
{
    // The straight segment near black also takes negative input, which the power function below
    // could not handle.
    if (c <= 0.04045f)
        return c / 12.92f;
    // The usual sRGB curve: 0.5 becomes (0.555 / 1.055) to the power 2.4, about 0.214.
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    // Values from 1 upwards lie outside the sRGB curve and use a plain power. The two meet at 1,
    // which maps to 1; an input of 2 gives about 4.59.
    return std::pow(c, 2.2f);
}

// Tells the components on the camera's object first and the static script event second. The
// pointer to member selects which of the common script entries to call, so one helper serves both
// the pre-render and the post-render event.
void SendCameraNotification(Camera& camera, MessageIdentifier& message, ScriptingMethodEntry CommonScriptingClasses::*entry)
{
    camera.SendMessage(message);
    if (const CommonScriptingClasses* common = FindCommonScriptingClasses())
    {
        // The entry may be empty when the scripts lack the method; the message above has been sent
        // all the same.
        if (common->*entry)
            InvokeCameraCallback((common->*entry).method, &camera);
    }
}

void SetKeyword(GlobalShaderState& passContext, const char* name, bool enabled)
{
    const int index = ShaderKeyword::Create(name);
    if (enabled)
        passContext.keywords.keywords.Enable(index);
    else
        passContext.keywords.keywords.Disable(index);
}
} // namespace

// Resolves the player-settings default first and then checks whether a deferred path can really be
// used. Other methods ask this one instead of reading m_RenderingPath, so they agree on the
// fallback.
int32_t Camera::CalculateRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kRenderPathForward;
    }
    // Forward and other non-deferred paths have no requirements and are returned without asking
    // the device.
    if (!IsDeferredPath(path))
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == kRenderPathDeferredLighting ? caps.hasDeferredLighting : caps.hasDeferredShading;
    // Deferred needs device support, a perspective camera, render textures and an ordinary
    // projection; if one is missing, the camera silently falls back to forward.
    if (!supported || m_Orthographic || !RenderTexturesAvailable() || HasObliqueProjection())
        return kRenderPathForward;
    return path;
}

// Being asked for HDR is not enough: the format must be supported and the path must fit. With
// anti-aliasing 4, a forward camera gets false, while a deferred lighting camera can still get
// true.
bool Camera::GetRenderingWithHDR() const
{
    if (!m_HDR || !SupportsDefaultHDRRenderTexture())
        return false;
    const int32_t path = CalculateRenderingPath();
    if (QualityAntiAliasing() != 0 && !IsDeferredPath(path))
        return false;
    // Deferred shading draws into several targets at once, and with HDR these differ in bit depth,
    // which not every device allows. Deferred lighting has no such condition.
    return path != kRenderPathDeferredShading || GetGraphicsCaps().hasMixedBitDepthMRTs;
}

// The three conditions are tested independently, so one call can log more than one warning. m_HDR
// is not looked at, so the caller decides whether the camera wanted HDR in the first place.
void Camera::DisplayHDRWarnings() const
{
    const int32_t path = CalculateRenderingPath();
    if (QualityAntiAliasing() >= 1 && path == kRenderPathForward)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you "
                            "want to use HDR.",
                            GetInstanceID());
    if (!SupportsDefaultHDRRenderTexture())
        WarningStringObject(
            "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.",
            GetInstanceID());
    if (path == kRenderPathDeferredShading && !GetGraphicsCaps().hasMixedBitDepthMRTs)
        WarningStringObject("HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs, "
                            "which are not available on this platform. This camera will render without HDR buffers.",
                            GetInstanceID());
}

// Answers whether the camera must draw into an intermediate target. The deferred test comes first
// because those paths need one even without any image effect.
bool Camera::NeedsImageEffectTarget() const
{
    if (IsDeferredPath(CalculateRenderingPath()))
        return true;
    if (MultisamplesOnlyTheBackBuffer())
        return false;
    // A camera without a render loop has no filters and therefore needs no target for them.
    return m_RenderLoop != nullptr && m_RenderLoop->GetImageFilters().HasFilters();
}

// Sample count for the intermediate targets. It is 1, meaning no multisampling, when the camera
// has no target texture, the device cannot multisample or the path is deferred.
int Camera::GetTargetAntiAliasing() const
{
    RenderTexture* target = DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID());
    if (target == nullptr || !GetGraphicsCaps().hasMultiSample || IsDeferredPath(CalculateRenderingPath()))
        return 1;
    return target->GetAntiAliasing();
}

// True when the camera can draw straight into the back buffer: no image effects, no target
// texture, and colour buffer 0 is the back buffer.
bool Camera::RendersDirectly(bool needsImageEffectTarget) const
{
    if (needsImageEffectTarget || HasTargetTexture())
        return false;
    const RenderSurfaceBase* color = GetTargetColorBuffer(0).object;
    if (color == nullptr || color->backBuffer == 0)
        return false;
    if (MultisamplesOnlyTheBackBuffer())
        return true;
    // A camera that clears only depth, or nothing, draws over what the back buffer already holds,
    // so it stays there. One that clears colour does not need the old contents and may use an
    // intermediate target.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

// The camera's own target changes with each SetupRenderState, so it is answered here; the other
// types belong to the render loop, and null means that there is none at present.
RenderTexture* Camera::GetBuiltinRenderTexture(int type) const
{
    if (type == kBuiltinRTCameraTarget)
        return m_CurrentTargetTexture;
    return m_RenderLoop != nullptr ? m_RenderLoop->GetBuiltinRenderTexture(type) : nullptr;
}

// One complete render from finished culling results: notifications, depth textures, state, render
// loop, image effects, GUI layer and last command buffers, then the release of what was borrowed.
// Invalid results or a camera that cannot render leave everything untouched.
void Camera::Render(CullResults& results, GlobalShaderState& passContext, uint32_t renderFlags)
{
    if (!IsValidForRendering() || !results.isValid)
        return;
    // The callbacks below run scripts, which may try to render this same camera again. The inner
    // call is refused, because both would share the same target, filters and depth textures.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camera.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    GfxDevice& device = ActiveGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    // the time manager's inverse delta turns the displacement since the last render into a speed
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // A camera that moved 0.5 units in a frame of 0.02 seconds has an inverse delta of 50 and so a
    // speed of 25 units per second. Without a time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    m_LastPosition = position;

    GetRenderManager().SetCurrentCamera(this);
    GlobalCallbacks::Get().cameraRender.Invoke(*this);
    // Sent before the state is set up, so changes a script makes to the camera here still reach
    // the matrices and shader parameters. The culling is already done and does not follow them.
    if ((renderFlags & kRenderFlagDontRestoreRenderState) == 0)
        SendCameraNotification(*this, kPreRender, &CommonScriptingClasses::camera_FireOnPreRender);

    // Goes before the main setup because each depth target binds itself and runs SetupRenderState
    // with flags of 0; the call with the real flags has to come last before drawing.
    RenderDepthTextures(results, passContext);
    SetupRenderState(passContext, renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(results, nullptr, renderFlags);

    // Evaluated after the drawing on purpose: a script may have disabled the camera during its own
    // render, and then the remaining steps are skipped unless the render was explicit.
    const bool explicitOrEnabled = (renderFlags & kRenderFlagExplicitRender) != 0 || IsEnabled();
    if (explicitOrEnabled)
    {
        // Flares and render-object callbacks belong to an ordinary picture and are left out of a
        // replacement render; the image effects below still run.
        if (results.replacementShader == nullptr)
        {
            FlareLayer* flares = QueryComponent<FlareLayer>();
            if (flares != nullptr && flares->GetEnabled())
                GetFlareManager().RenderFlares();
            GetRenderManager().CallRenderObjectCallbacks();
        }
        RenderImageEffects(*m_RenderLoop, DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID()), false);
    }

    // The image effects have finished with the intermediate target, so the camera points back at
    // its real target before the GUI layer and the last command buffers.
    m_CurrentTargetTexture = DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID());
    m_IsRendering = false;

    if (explicitOrEnabled)
    {
        if ((renderFlags & kRenderFlagDontRestoreRenderState) == 0)
        {
            // Drawn after the image effects, so the effects do not alter the GUI.
            GUILayer* layer = QueryComponent<GUILayer>();
            if (layer != nullptr && layer->GetEnabled())
                layer->RenderGUILayer();
        }
        ExecuteCommandBuffers(kCameraEventAfterEverything, passContext);
    }
    // the culling jobs that may still run (light assignment) are done before the clean-up
    results.lightAssignmentFence.Sync();
    // Left in place for the first eye of a stereo render, whose second eye still has to draw them.
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        m_IntermediateRenderers->Clear();
    // Comes last because the command buffers above may still read the depth textures and
    // temporaries that are released here.
    CleanupAfterRendering();
}

namespace
{
// Shared by the cameras, not kept per camera, and null while nobody listens.
Camera::AfterRenderDebugHook s_AfterRenderDebugHook = nullptr;
}

// Replaces the previous hook; passing null switches it off.
void Camera::SetAfterRenderDebugHook(AfterRenderDebugHook hook)
{
    s_AfterRenderDebugHook = hook;
}

// Draws the scene through the given callback or, without one, through the camera's render loop,
// using the path stored in the culling results. That path was fixed at cull time, so drawing
// agrees with what was culled even if the camera's setting has changed since.
void Camera::DoRender(CullResults& results, PerformRenderFunction callback, uint32_t renderFlags)
{
    if (!IsValidForRendering())
        return;
    if (callback != nullptr)
        callback(*this, *m_RenderLoop, results);
    else if (m_RenderLoop != nullptr)
        m_RenderLoop->Run(results.sceneCullParameters.renderPath, results, m_ShadowMapCache);
    // Runs after the scene but before the image effects, which Render applies once this method has
    // returned.
    if ((renderFlags & kRenderFlagDontRestoreRenderState) == 0)
        SendCameraNotification(*this, kPostRender, &CommonScriptingClasses::camera_FireOnPostRender);
    if (s_AfterRenderDebugHook != nullptr && ((renderFlags & kRenderFlagExplicitRender) != 0 || IsEnabled()))
        s_AfterRenderDebugHook();
    if (GfxDeviceExists())
        ActiveGfxDevice().SetUserBackfaceMode(false);
}

// Picks the target, binds it if the flags ask for that, and sets viewport, matrices and shader
// parameters. It runs several times within one render, so the flags decide which of the costly or
// binding steps are repeated.
void Camera::SetupRenderState(GlobalShaderState& passContext, uint32_t renderFlags)
{
    GfxDevice& device = ActiveGfxDevice();
    // Stored, so that the keyword and the image filters of this render work from the same
    // decision.
    m_IsRenderingWithHDR = GetRenderingWithHDR();
    SetKeyword(passContext, "ORVEX_HDR_ON", m_IsRenderingWithHDR);
    SetKeyword(passContext, "ORVEX_COLORSPACE_GAMMA", !IsLinearColorSpace());

    const bool needsImageEffectTarget = NeedsImageEffectTarget();
    ImageFilters& filters = m_RenderLoop->GetImageFilters();
    // Has to precede the requests for a filter texture below, which rely on the size, HDR and
    // sample choices made here.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        filters.Prepare(needsImageEffectTarget, m_IsRenderingWithHDR, GetTargetAntiAliasing());
    RenderTexture* targetTexture = DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID());
    // Null stands for no intermediate or target texture, in which case the camera's own colour and
    // depth buffers are bound further down.
    m_CurrentTargetTexture = nullptr;
    if (!RendersDirectly(needsImageEffectTarget))
    {
        m_CurrentTargetTexture = (renderFlags & kRenderFlagSecondImageFilterTexture) != 0
                                     ? filters.GetSecondTemp()
                                     : filters.GetSourceTexture(needsImageEffectTarget, false);
        // With these clear flags the camera draws over existing contents. The intermediate target
        // does not hold them, so they are copied in first; otherwise the earlier picture would be
        // lost.
        if (m_CurrentTargetTexture != nullptr && targetTexture != nullptr &&
            (m_ClearFlags == kCameraClearDepth || m_ClearFlags == kCameraClearNothing))
            Blit(targetTexture, m_CurrentTargetTexture);
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = targetTexture;
    }

    int32_t pixelRect[4];
    RoundRectToInt(ComputePixelRect(false), pixelRect);
    // The render manager gets the rectangle before it is flipped for the active target; the flip
    // applies to a separate copy.
    GetRenderManager().SetCurrentViewport(pixelRect);

    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        // (Only display 0 exists on this platform: no other display to switch the device to.)
        if (m_CurrentTargetTexture != nullptr && RenderTexture::EnsureCreated(m_CurrentTargetTexture) == nullptr)
            m_CurrentTargetTexture = nullptr;
        if (m_CurrentTargetTexture != nullptr)
            RenderTexture::SetActive(m_CurrentTargetTexture);
        else
        {
            RenderTexture* owner = DereferenceAs<RenderTexture>(m_TargetBuffersOriginatedFrom.GetInstanceID());
            RenderTexture::SetActiveSurfaces(m_TargetColorBufferCount, m_TargetColorBuffer, GetTargetDepthBuffer(),
                                             owner, 0, -1, 0);
        }
        if (m_TargetDisplay == 0)
        {
            int32_t viewport[4] = {pixelRect[0], pixelRect[1], pixelRect[2], pixelRect[3]};
            const RenderSurfaceBase* color = GetTargetColorBuffer(0).object;
            const bool backBuffer = color != nullptr && color->backBuffer != 0;
            // An intermediate target holds just this camera's picture, so the offset on screen
            // must not apply. For a right-hand view at (960, 0) drawn into a 960 by 1080
            // intermediate, the viewport becomes (0, 0, 960, 1080).
            if (!backBuffer && m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != targetTexture)
            {
                viewport[0] = 0;
                viewport[1] = 0;
                viewport[2] = m_CurrentTargetTexture->GetWidth();
                viewport[3] = m_CurrentTargetTexture->GetHeight();
            }
            // Follows the binding above, because whether the rectangle is flipped depends on the
            // target that is active.
            FlipRectForActiveTarget(device, viewport);
            device.SetViewport(viewport);
        }
    }

    // Set even when no target is bound, as the depth passes need the matrices without a change of
    // target.
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps(passContext);
}

void Camera::SetupRenderStateAsCurrent(GlobalShaderState& passContext)
{
    // Made current before the setup, which reports the viewport to the render manager.
    GetRenderManager().SetCurrentCamera(this);
    SetupRenderState(passContext, kRenderFlagExplicitRender | kRenderFlagSetRenderTarget);
}

void Camera::MakeCurrent()
{
    SetupRenderStateAsCurrent(GetGlobalShaderState());
}

// Fills the device's built-in shader values from the camera. It reads the device's
// inverted-projection setting, so that has to be set before.
void Camera::SetCameraShaderProps(GlobalShaderState& passContext)
{
    GfxDevice& device = ActiveGfxDevice();
    SetBuiltinTimeShaderParams(-1.0f);
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();

    const Vector3f position = GetPosition();
    builtins.GetVector(kShaderVecWorldSpaceCameraPos) = Vector4f(position.x, position.y, position.z, 0.0f);

    // The camera's view space looks down negative z, while these shader matrices count depth ahead
    // as positive: a point at view z -5 gets +5.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flipZ * GetWorldToCameraMatrix();
    Matrix4x4f cameraToWorld;
    // The affine inverse is sufficient, since a view matrix and a scale contain no perspective
    // part.
    Matrix4x4f::InvertAffine(worldToCamera, cameraToWorld);
    builtins.GetMatrix(kShaderMatWorldToCamera) = worldToCamera;
    builtins.GetMatrix(kShaderMatCameraToWorld) = cameraToWorld;

    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    // The y mirror stands on the right, so it applies to the world position before the view does.
    const Matrix4x4f reflection = worldToCamera * flipY;
    passContext.sheet.SetMatrix(FastPropertyName("_Reflection"), reflection);

    UpdateDeviceFrustumPlanes(device);

    const float n = GetProjectionNear();
    const float f = GetProjectionFar();
    // Avoids a division by zero; a far distance of 0 yields 1.
    const float invFar = f == 0.0f ? 1.0f : 1.0f / f;
    builtins.GetVector(kShaderVecProjectionParams) =
        Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, invFar);

    const Rectf screen = ComputePixelRect(true);
    // The last two components are one plus the size of a pixel: a width of 1920 gives about
    // 1.00052.
    builtins.GetVector(kShaderVecScreenParams) =
        Vector4f(screen.width, screen.height, 1.0f + 1.0f / screen.width, 1.0f + 1.0f / screen.height);

    const float farOverNear = f / n;
    // Constants that let shaders turn a depth value d back into a distance. With near 1 and far
    // 100 they are -99, 100, -0.99 and 1: 1 / (x * d + y) runs from 0.01 at d = 0 to 1 at d = 1,
    // and 1 / (z * d + w) runs from 1 to 100.
    builtins.GetVector(kShaderVecZBufferParams) =
        Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) / f, farOverNear / f);

    const Matrix4x4f projection = GetProjectionMatrix();
    // Judged by the matrix and not by m_Orthographic, so a custom projection is classified
    // correctly: a last row of 0, 0, 0, 1 means no perspective divide.
    const bool orthographicProjection = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                                        projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    // Half the view's width and height: size 5 with aspect 1.6 gives 8 and 5. Both are filled in
    // for perspective cameras too, so shaders must check the last component.
    builtins.GetVector(kShaderVecOrthoParams) =
        Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographicProjection ? 1.0f : 0.0f);

    builtins.GetMatrix(kShaderMatCameraProjection) = projection;
    Matrix4x4f inverseProjection;
    // Needs the general inverse, as a perspective matrix is not affine.
    Matrix4x4f::Invert(projection, inverseProjection);
    builtins.GetMatrix(kShaderMatCameraInvProjection) = inverseProjection;
}

// Clears the camera's part of the active target according to its clear flags. A skybox camera
// clears colour as well, so pixels are defined even where no skybox material is found.
void Camera::Clear(bool colorOnly)
{
    uint32_t flags;
    switch (m_ClearFlags)
    {
    case kCameraClearSkybox:
    case kCameraClearSolidColor: flags = kGfxClearAll; break;
    case kCameraClearDepth: flags = kGfxClearDepthStencil; break;
    case kCameraClearNothing: flags = 0; break;
    default: flags = kGfxClearAll; break;
    }
    // Drops depth and stencil. For a camera that clears only depth nothing remains, and the method
    // returns below without touching the target.
    if (colorOnly)
        flags &= kGfxClearColor;
    if (flags == 0 || !GfxDeviceExists())
        return;

    GfxDevice& device = ActiveGfxDevice();
    RenderTexture* targetTexture = DereferenceAs<RenderTexture>(m_TargetTexture.GetInstanceID());
    Rectf rect = ComputePixelRect(false);
    // An intermediate target belongs wholly to this camera and is cleared in full; on a shared
    // target only the camera's rectangle may be cleared.
    if (m_CurrentTargetTexture != targetTexture && m_CurrentTargetTexture != nullptr)
        rect = Rectf(0.0f, 0.0f, float(m_CurrentTargetTexture->GetWidth()), float(m_CurrentTargetTexture->GetHeight()));

    float color[4] = {m_BackGroundColor.r, m_BackGroundColor.g, m_BackGroundColor.b, m_BackGroundColor.a};
    // The background colour is stored in gamma space, so linear rendering converts its three
    // colour channels. Alpha is coverage, not colour, and stays as it is.
    if (IsLinearColorSpace())
        for (int i = 0; i < 3; ++i)
            color[i] = GammaToLinear(color[i]);

    int32_t scissor[4];
    RoundRectToInt(rect, scissor);
    FlipRectForActiveTarget(device, scissor);
    // The scissor confines the clear to the camera's rectangle; without it a split-screen camera
    // would wipe its neighbour's picture.
    device.SetScissorRect(scissor);
    const uint64_t clearStart = GetAbsoluteTimeTicks();
    ClearViewport(flags, color, 1.0f, 0, nullptr);
    // The clear is the frame's scissored drawing step: its time goes to the shell with the present.
    device.GetFrameStats().m_ScissoredDrawTime += int64_t(GetAbsoluteTimeTicks() - clearStart);
    // Must be switched off again, or the scene's draws would be clipped to the clear rectangle.
    device.DisableScissor();
}

// Finds the material, then draws it between its two command-buffer events. The events run only
// when there is a skybox to draw.
void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    // The camera's own Skybox component while enabled with a material, else the render settings'.
    Material* material = nullptr;
    const Skybox* skybox = GetGameObjectPtr() != nullptr ? QueryComponent<Skybox>() : nullptr;
    if (skybox != nullptr && skybox->GetEnabled())
        material = skybox->GetMaterial();
    // Also reached when the camera has an enabled Skybox component without a material, which
    // therefore does not hide the scene-wide one.
    if (material == nullptr)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            material = DereferenceAs<Material>(settings->GetSkyboxMaterialID());
    if (material == nullptr)
        return;
    GlobalShaderState& passContext = GetGlobalShaderState();
    ExecuteCommandBuffers(kCameraEventBeforeSkybox, passContext);
    ::RenderSkybox(material, *this);
    ExecuteCommandBuffers(kCameraEventAfterSkybox, passContext);
}

// Returns what one render borrowed. Each part is tested for null, so it also works on a camera
// that has only some of them.
void Camera::CleanupAfterRendering()
{
    if (m_ShadowMapCache != nullptr)
        m_ShadowMapCache->Clear();
    // Releases temporaries that command buffers requested and did not give back themselves, so
    // they do not outlive the render.
    if (m_CommandBuffers != nullptr)
        m_CommandBuffers->ReleaseTemporaryRTs();
    if (m_RenderLoop != nullptr)
    {
        m_RenderLoop->ReleaseBuiltinRenderTextures();
        // A camera disabled during its own render skips the chain's final run, which is what
        // returns the two temporaries: without this they stay taken for good.
        m_RenderLoop->GetImageFilters().ReleaseTemporaries();
    }
    // Kept until now because image effects and late command buffers may sample the depth textures.
    if (m_DepthTexture != nullptr)
        GetTempBufferPool().ReleaseTempBuffer(m_DepthTexture);
    if (m_DepthNormalsTexture != nullptr)
        GetTempBufferPool().ReleaseTempBuffer(m_DepthNormalsTexture);
    // Cleared after the release, as RenderCameraDepthTarget releases any slot that is not null and
    // would otherwise return the same temporary twice.
    m_DepthTexture = nullptr;
    m_DepthNormalsTexture = nullptr;
}
