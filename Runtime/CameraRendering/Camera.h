#pragma once
// Camera (class ID 20): the component that renders the scene from its game object's transform.
// It keeps its matrices cached behind dirty flags (transform changes and parameter setters mark
// them), its pixel rectangle and aspect, and its place in the render manager, which it joins
// while enabled and active. Culling lives in CameraCulling.cpp, rendering in CameraRender.cpp.
// Main thread only.
//
// An "implicit" matrix or aspect is computed from the camera's parameters; a script or the engine
// that sets one directly clears the implicit flag until it resets it.

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/SceneLighting/LightingCamera.h"

#include <cstdint>
#include <string>

struct CullResults;
class CameraCommandBuffers;
class Cubemap;
class ImageFilters;
class IntermediateRenderers;
class MonoBehaviour;
class RenderingCommandBuffer;
class Texture;
class RenderLoop;
class RenderTexture;
class Shader;
class ShadowMapCache;
struct CameraCullingParameters;
struct GlobalShaderState;
struct SceneCullingParameters;

enum CameraClearFlags : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

enum RenderingPath : int32_t
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathDeferredLighting = 2,
    kRenderPathDeferredShading = 3,
};

enum DepthTextureModeBits : uint32_t
{
    kDepthTexDepthBit = 1,
    kDepthTexDepthNormalsBit = 2,
};

// Flags of Camera::Render, SetupRenderState and the render loops.
enum CameraRenderFlags : uint32_t
{
    kRenderFlagExplicitRender = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagSecondImageFilterTexture = 0x10,
    kRenderFlagDontRestoreRenderState = 0x20, // no pre/post-render notifications, no GUI layer
    kRenderFlagKeepIntermediateRenderers = 0x40,
    // StandaloneRender: leave the device state as the render leaves it.
    kRenderFlagStandaloneKeepDeviceState = 8,
};

// The bits of CameraCullingParameters::cullFlag (CameraCullFlags) are declared with the culling
// records (Runtime/GraphicsResources/Renderers/CullResults.h).

class Camera : public Behaviour, public RenderManagerCamera, public LightingCamera
{
    ORVEX_OBJECT_CLASS(Camera, Behaviour, 20, false)
    ORVEX_DECLARE_TRANSFER
public:
    Camera(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Camera() override;

    // ---- Object / Behaviour ----
    void Reset() override;
    void CheckConsistency() override;
    // Runs CheckConsistency first: the player's loader runs no consistency pass.
    void AfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void PrepareForDestroy() override;

    // The "OnTransformChanged" handler, the old field name of "orthographic", the keywords and
    // property names the camera sets.
    static void InitializeClass();
    static void CleanupClass();
    // Called after the post-render message of an explicit render or an enabled camera; the GI
    // module installs its debug view here (null: nothing).
    using AfterRenderDebugHook = void (*)();
    static void SetAfterRenderDebugHook(AfterRenderDebugHook hook);

    // ---- RenderManagerCamera ----
    int32_t GetInstanceID() const override { return Object::GetInstanceID(); }
    float GetDepth() const override { return m_Depth; }
    bool HasTargetTexture() const override;
    // Enabled and its game object active.
    bool IsEnabled() const override;
    bool IsCurrentlyRendering() const override { return m_IsRendering; }
    int32_t GetTargetDisplay() const override { return static_cast<int32_t>(m_TargetDisplay); }
    void OnWindowSizeChanged() override;
    Rectf GetNormalizedViewportRect() const override { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect) override;
    void ResetCachedMatrices() override;
    // Without the window-origin flag (back-buffer coordinates).
    Rectf ComputePixelRect() const override { return ComputePixelRect(false); }
    Rectf GetCameraRenderRect() const override;
    bool GetHDR() const override { return m_IsRenderingWithHDR; }
    Matrix4x4f GetProjectionMatrix() const override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    bool GetOrthographic() const override { return m_Orthographic; }
    // Cull (CameraCulling.cpp) and Render (CameraRender.cpp) below are the render manager's
    // per-camera pass as well.

    // ---- matrices (recomputed on demand when implicit and dirty) ----
    const Matrix4x4f& GetWorldToCameraMatrix() const override;
    const Matrix4x4f& GetWorldToClipMatrix() const override;
    Matrix4x4f GetCameraToWorldMatrix() const override;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    // The "OnTransformChanged" handler: world-to-camera and world-to-clip are dirty.
    void ResetCachedWorldToCamera();
    // The implicit projection with another near and far (shadows).
    void CalculateProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    // The non-oblique projection at another near plane and the camera's far plane.
    void GetNonObliqueProjection(float nearPlane, Matrix4x4f& out) const;
    // The projection's near plane is tilted (elements (2, 0) or (2, 1) are not zero): depth does not
    // give positions as an ordinary projection's does.
    bool HasObliqueProjection() const;
    float GetProjectionNear() const override;
    float GetProjectionFar() const override;
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    // ---- LightingCamera (the rest are the getters of the sections around) ----
    // CalculateProjectionMatrix.
    void BuildProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const override;
    // The free GetShadowDistanceForCamera below.
    float GetShadowDistanceForCamera() const override;
    // CalculateCullingParameters' planes with the far plane at shadowDistance (CameraCulling.cpp).
    void CalculateShadowCullPlanes(const Matrix4x4f& worldToClip, float shadowDistance, Plane outPlanes[6],
                                   float& outFarPlaneOffset) const override;

    // ---- parameters ----
    float GetNear() const override { return m_NearClip; }
    float GetFar() const override { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetFov() const override { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    void SetOrthographic(bool orthographic);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    // Back to the pixel rectangle's width / height, implicit again.
    void ResetAspect();
    void SetDepth(float depth);
    Rectf GetScreenViewportRect() const { return ComputePixelRect(true); }
    // A pixel rectangle converted into the normalized viewport of the current target size.
    void SetPixelRect(const Rectf& pixels);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const override { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    bool GetHDRSetting() const { return m_HDR; }
    void SetHDR(bool value) { m_HDR = value; }
    // The deferred loops clear the stencil once their lights are drawn (a run-time choice, never stored).
    bool GetClearStencilAfterLighting() const { return m_ClearStencilAfterLighting; }
    void SetClearStencilAfterLighting(bool value) { m_ClearStencilAfterLighting = value; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    const float* GetLayerCullDistances() const override { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const override { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    Vector3f GetPosition() const override;

    PPtr<Shader> GetReplacementShader() const { return m_ReplacementShader; }
    const std::string& GetReplacementShaderTag() const { return m_ReplacementTag; }
    void SetReplacementShader(PPtr<Shader> shader, const std::string& tag);
    void ResetReplacementShader();

    // ---- target ----
    PPtr<RenderTexture> GetTargetTexture() const { return m_TargetTexture; }
    // SetTargetBuffersFromTexture.
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, int colorCount, const RenderSurfaceHandle* colors,
                          RenderSurfaceHandle depth, RenderTexture* explicitOwner);
    // The texture's surfaces, or the device's back buffer for null; count 1, no explicit owner.
    void SetTargetBuffersFromTexture(RenderTexture* texture);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    // The camera's own target surfaces. Without a target texture or explicit buffers these are the
    // device's current back-buffer surfaces (looked up each time: the shell may replace them).
    RenderSurfaceHandle GetTargetColorBuffer(int index) const;
    RenderSurfaceHandle GetTargetDepthBuffer() const;
    // The surfaces as last set, without the back-buffer lookup (null when never set).
    RenderSurfaceHandle GetAssignedTargetColorBuffer() const { return m_TargetColorBuffer[0]; }
    RenderSurfaceHandle GetAssignedTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    // No target texture, no explicit buffers: the camera renders to the back buffer.
    bool TargetsBackBuffer() const;
    // Stores the device's current back-buffer surfaces when the camera renders to the back buffer
    // (made, added to the render manager, and before each of its passes).
    void RefreshBackBufferTargets();
    PPtr<RenderTexture> GetTargetBuffersOwner() const { return m_TargetBuffersOriginatedFrom; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }

    // Origin + viewport x target size, clamped to the target. With windowOrigin the rectangle is
    // relative to the window's own corner (screen coordinates); without, the window rectangle's
    // x and y are its origin (back-buffer coordinates).
    Rectf ComputePixelRect(bool windowOrigin) const;

    // ---- coordinate conversions (screen: pixels of the target, origin bottom-left) ----
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const override;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(float x, float y) const;
    Ray ViewportPointToRay(float x, float y) const;
    float GetFarPlaneWorldWidth() const;

    // ---- culling (CameraCulling.cpp) ----
    // Flags 4, plus 2 with occlusion culling; no replacement.
    void Cull(CullResults& results) override;
    void Cull(const CameraCullingParameters& parameters, CullResults& results);
    // Flags 5, plus 2 with occlusion culling; the tag text interned (empty: -1).
    void CullWithReplacement(Shader* replacementShader, const std::string& replacementTag, CullResults& results);
    bool IsValidForRendering() const;
    bool IsCulling() const { return m_IsCulling; }

    // ---- rendering (CameraRender.cpp) ----
    // The render loop, or a replacement for it, run by DoRender.
    using PerformRenderFunction = void (*)(Camera& camera, RenderLoop& loop, CullResults& results);
    // The render manager passes flags 2.
    void Render(CullResults& results, GlobalShaderState& passContext, uint32_t renderFlags) override;
    void DoRender(CullResults& results, PerformRenderFunction callback, uint32_t renderFlags);
    void SetupRenderState(GlobalShaderState& passContext, uint32_t renderFlags);
    // The render manager's current camera := this, then SetupRenderState with flags 3.
    void SetupRenderStateAsCurrent(GlobalShaderState& passContext);
    // The same with the global shader state (a camera made current again after an internal render).
    void MakeCurrent();
    void SetCameraShaderProps(GlobalShaderState& passContext);
    void Clear(bool colorOnly);
    void RenderSkybox();
    int32_t CalculateRenderingPath() const;
    bool GetRenderingWithHDR() const;
    bool NeedsImageEffectTarget() const;
    int GetTargetAntiAliasing() const;
    bool RendersDirectly(bool needsImageEffectTarget) const;
    // Type 2: the current render target; the render loop's types otherwise.
    RenderTexture* GetBuiltinRenderTexture(int type) const;
    // The HDR warnings (logged at load when HDR is set).
    void DisplayHDRWarnings() const;
    // The per-render clean-up (temporary textures back to the pool, shadow maps emptied).
    void CleanupAfterRendering();
    bool IsRendering() const { return m_IsRendering; }
    bool IsRenderingWithHDR() const { return m_IsRenderingWithHDR; }
    RenderLoop* GetRenderLoop() const { return m_RenderLoop; }
    ShadowMapCache* GetShadowMapCache() const { return m_ShadowMapCache; }
    // The renderers queued for this camera only; emptied after it renders (unless
    // kRenderFlagKeepIntermediateRenderers).
    IntermediateRenderers& GetIntermediateRenderers() const { return *m_IntermediateRenderers; }

    // ---- depth textures and special renders (CameraExtraRenders.cpp) ----
    // Step 9 of Render: the depth and depth-normals textures the camera (and its path) need.
    void RenderDepthTextures(CullResults& results, GlobalShaderState& passContext);
    // Renders outside the render manager (scripts, reflection probes); kRenderFlagStandaloneKeepDeviceState
    // leaves the device as the render leaves it.
    void StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const std::string& replacementTag);
    // Renders the faces of faceMask into a readable RGB24/ARGB32 Cubemap or a cube RenderTexture;
    // cullCallback and its argument become the culling request's two caller words.
    using CubemapCullCallback = void (*)(void* argument, CullResults& results);
    bool RenderToCubemap(Texture* target, int faceMask, CubemapCullCallback cullCallback = nullptr,
                         void* callbackArgument = nullptr);
    // Two eyes through the device's stereo targets (never asked for on this platform).
    void RenderStereo(GlobalShaderState& passContext, uint32_t renderFlags);
    // "Hidden/Camera-DepthNormalTexture" when found and supported, else null.
    static Shader* GetCameraDepthNormalsShader();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }

    // ---- image effects ----
    void AddImageEffect(MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque);
    void RemoveImageEffect(MonoBehaviour& behaviour);
    ImageFilters& GetImageFilters() const;

    // ---- command buffers ----
    // The camera takes a reference at event (0..20); Remove drops it.
    void AddCommandBuffer(int event, RenderingCommandBuffer& buffer);
    void RemoveCommandBuffer(int event, RenderingCommandBuffer& buffer);
    void RemoveCommandBuffers(int event);
    void RemoveAllCommandBuffers();
    // Runs the buffers of event (the render loops' and the camera's event points).
    void ExecuteCommandBuffers(int event, GlobalShaderState& passContext) const;
    const CameraCommandBuffers& GetCommandBuffers() const { return *m_CommandBuffers; }

private:
    void SetDirtyProjection();
    void SetDirtyWorldToCamera();
    // ResetAspect when the aspect is implicit.
    void ResetImplicitAspect();
    // Remove from and add to the render manager (re-sorted, moved between its lists).
    void ReaddToManager();
    // The target size and origin ComputePixelRect and SetPixelRect use.
    void GetTargetRect(bool windowOrigin, Rectf& out) const;
    // clip-space projection of a point into the rounded pixel rectangle.
    bool ProjectPoint(const Vector3f& point, const Rectf& rect, Vector3f& out) const;
    bool UnprojectPoint(const Vector3f& point, const Rectf& rect, Vector3f& out) const;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_NonObliqueProjection;

    // Made by the constructor (CreateCameraRenderLoop); the shadow map cache belongs to the
    // lighting subsystem and stays null until it exists.
    RenderLoop* m_RenderLoop = nullptr;
    ShadowMapCache* m_ShadowMapCache = nullptr;
    IntermediateRenderers* m_IntermediateRenderers = nullptr;
    CameraCommandBuffers* m_CommandBuffers = nullptr;

    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorBuffer[kMaxSupportedRenderTargets];
    int m_TargetColorBufferCount = 1;
    RenderSurfaceHandle m_TargetDepthBuffer;
    PPtr<RenderTexture> m_TargetBuffersOriginatedFrom;

    // Temporary textures of the current frame.
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    // What the current render actually renders into.
    RenderTexture* m_CurrentTargetTexture = nullptr;

    uint32_t m_TargetDisplay = 0;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;

    uint32_t m_ClearFlags = kCameraClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect{0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int32_t m_RenderingPath = kRenderPathUsePlayerSettings;
    float m_LayerCullDistances[32] = {};
    float m_Aspect = 1.0f;
    int32_t m_TransparencySortMode = 0;
    uint32_t m_DepthTextureMode = 0;
    bool m_ClearStencilAfterLighting = false;

    mutable bool m_DirtyWorldToCameraMatrix = true;
    mutable bool m_DirtyProjectionMatrix = true;
    mutable bool m_DirtyWorldToClipMatrix = true;
    mutable bool m_DirtyNonObliqueProjection = true;
    bool m_ImplicitWorldToCameraMatrix = true;
    bool m_ImplicitProjectionMatrix = true;
    bool m_ImplicitNonObliqueProjection = true;
    bool m_ImplicitAspect = true;

    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;

    bool m_IsRenderingWithHDR = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;

    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
};

// The camera's own render loop: made with the camera, freed with it (the render loop's file).
RenderLoop* CreateCameraRenderLoop(Camera& camera);
void DeleteCameraRenderLoop(RenderLoop* loop);

// Culling helpers (CameraCulling.cpp).
// Frustum planes, layer distances and LOD inputs of a camera.
void CalculateCullingParameters(const Camera& camera, SceneCullingParameters& out);
// The quality settings' shadow distance, or the camera's far plane when that is smaller.
float GetShadowDistanceForCamera(const Camera& camera);

// Number of displays the platform reports: only display 0 exists here.
int32_t GetCameraDisplayCount();
