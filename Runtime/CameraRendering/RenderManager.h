#pragma once
// RenderManager: the process-wide registry of cameras and the driver of each frame's camera
// rendering. Cameras are kept sorted by depth in two lists (on-screen, and those with a target
// texture); list changes made while cameras render are queued and applied after the pass, so the
// walked lists never change under the walk. It holds the display's window rectangle, which the
// shell sets, and the current viewport.
//
// Cameras reach it through the narrow RenderManagerCamera interface. A camera adds itself when it
// becomes enabled and active and removes itself before it goes away, so every listed pointer is
// alive; instance IDs let callers that hold a camera across frames look it up again.
//
// Until cameras draw their own background, RenderCameras clears the window rectangle to the
// camera's default background colour (49, 77, 121)/255 with depth 1 and stencil 0, so every frame
// has a known colour.

#include "Runtime/GraphicsResources/Renderers/QueueRenderable.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include "Runtime/ObjectModel/BehaviourManager.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
struct CullResults;
class GfxDevice;
struct GlobalShaderState;

// The script behaviours with an "OnRenderObject" method; their nodes leave by unlinking
// themselves, so the walk (each node moved back once visited) survives additions and removals.
class RenderObjectBehaviourList : public BaseBehaviourManager
{
public:
    // Calls "OnRenderObject" on every listed behaviour in list order.
    void Update() override;
};

// What the render manager and the screenshot capture need of a camera.
class RenderManagerCamera
{
public:
    virtual ~RenderManagerCamera() = default;

    virtual int32_t GetInstanceID() const = 0;
    virtual float GetDepth() const = 0;
    virtual bool HasTargetTexture() const = 0;
    // Enabled and its game object active.
    virtual bool IsEnabled() const = 0;
    // Set while the camera renders (its passes select their own targets meanwhile).
    virtual bool IsCurrentlyRendering() const { return false; }
    virtual int32_t GetTargetDisplay() const { return 0; }
    // The window rectangle changed (SetWindowRect).
    virtual void OnWindowSizeChanged() {}
    // The render manager's per-camera pass: cull into fresh results, then (still enabled) render
    // them with the shared pass context and flags 2.
    virtual void Cull(CullResults& results) = 0;
    virtual void Render(CullResults& results, GlobalShaderState& passContext, uint32_t renderFlags) = 0;

    // Used by the enlarged screenshot capture.
    virtual Rectf GetNormalizedViewportRect() const = 0;
    virtual void SetNormalizedViewportRect(const Rectf& rect) = 0;
    // Drops the cached matrices so they are computed again from the camera's settings.
    virtual void ResetCachedMatrices() = 0;
    virtual Rectf ComputePixelRect() const = 0;
    // What the camera renders into now: the whole of an intermediate target, else its pixel
    // rectangle (what grab passes copy).
    virtual Rectf GetCameraRenderRect() const { return ComputePixelRect(); }
    // Renders into a high-dynamic-range target (grab passes then take HDR textures).
    virtual bool GetHDR() const { return false; }
    virtual Matrix4x4f GetProjectionMatrix() const = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual bool GetOrthographic() const = 0;
};

class RenderManager
{
public:
    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Queued while inside rendering; else inserted after every camera of equal or lower depth.
    void AddCamera(RenderManagerCamera* camera);
    // Queued while inside rendering; else removed at once. A removed current camera is replaced
    // by the first camera of the list (null when empty).
    void RemoveCamera(RenderManagerCamera* camera);
    // The queued removals, then the queued additions (the player's camera-list update).
    void ApplyPendingChanges();
    void UpdateCameraLists() { ApplyPendingChanges(); }

    // Renders the cameras with a target texture (before the on-screen ones).
    void RenderOffscreenCameras();
    // Clears the window (see above), then culls and renders each enabled on-screen camera of
    // display 0 in depth order.
    void RenderCameras();

    // Stores the rectangle and tells each on-screen camera that the window size changed.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetCurrentViewport(const int32_t viewport[4]);
    const int32_t* GetCurrentViewport() const { return m_CurrentViewport; }

    RenderManagerCamera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(RenderManagerCamera* camera) { m_CurrentCamera = camera; }
    // The camera is going away: it leaves every list at once. Inside rendering its entries in the
    // walked lists become empty slots that the walks skip and ApplyPendingChanges drops.
    void ForgetCamera(RenderManagerCamera* camera);
    bool IsInsideRendering() const { return m_InsideRendering; }
    const std::vector<RenderManagerCamera*>& GetOnscreenCameras() const { return m_Cameras; }
    const std::vector<RenderManagerCamera*>& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // A listed camera (on-screen or off-screen) by instance ID; null when none.
    RenderManagerCamera* FindCamera(int32_t instanceID) const;
    // The on-screen cameras, then the off-screen ones (what scripts enumerate).
    int32_t GetCameraCount() const
    {
        return static_cast<int32_t>(m_Cameras.size() + m_OffscreenCameras.size());
    }

    // The camera enumeration for scripts: the on-screen cameras, the off-screen ones, then the
    // cameras queued to join (each list in its order). The count is the sum of the three sizes.
    int32_t GetAllCamerasCount() const;
    // Appends the cameras in the enumeration's order (entries that are not Camera objects, such as
    // test stand-ins, are left out).
    void GetAllCameras(std::vector<Camera*>& out) const;

    // Render-queue renderables: entries with equal queues keep their insertion order.
    using QueueRenderables = std::multimap<int32_t, RenderManagerQueueRenderable*>;
    void AddQueueRenderable(RenderManagerQueueRenderable* renderable, int32_t queue);
    // Erases every entry of the renderable.
    void RemoveQueueRenderable(RenderManagerQueueRenderable* renderable);
    const QueueRenderables& GetQueueRenderables() const { return m_QueueRenderables; }

    // Joins the "OnRenderObject" list (ScriptingModuleHooks::addOnRenderObject).
    void AddOnRenderObject(BehaviourListNode& node);
    void CallRenderObjectCallbacks();
    int32_t CountRenderObjectBehaviours() const { return m_RenderObjectBehaviours.CountBehaviours(); }

    // How many on-screen cameras the last RenderCameras rendered (0: the window got the default
    // clear instead).
    int32_t GetOnscreenCamerasRenderedLastPass() const { return m_OnscreenCamerasRendered; }

    // Back to the initial state: empty lists, window and viewport (0, 0, 128, 128). Tests.
    void Reset();

private:
    RenderManagerCamera* FirstCamera() const;
    // Cull, then render when still enabled; true when the camera rendered.
    bool CullAndRenderCamera(RenderManagerCamera& camera);
    void InsertSorted(std::vector<RenderManagerCamera*>& list, RenderManagerCamera* camera);
    // Whether the add queue's entry is a camera in no list and not earlier in the queue.
    bool IsQueuedOnly(size_t queueIndex) const;

    RenderManagerCamera* m_CurrentCamera = nullptr;
    std::vector<RenderManagerCamera*> m_Cameras;
    std::vector<RenderManagerCamera*> m_OffscreenCameras;
    std::vector<RenderManagerCamera*> m_CamerasToAdd;
    std::vector<RenderManagerCamera*> m_CamerasToRemove;
    bool m_InsideRendering = false;
    int32_t m_OnscreenCamerasRendered = 0;
    Rectf m_WindowRect{0.0f, 0.0f, 128.0f, 128.0f};
    int32_t m_CurrentViewport[4] = {0, 0, 128, 128};
    QueueRenderables m_QueueRenderables;
    RenderObjectBehaviourList m_RenderObjectBehaviours;
};

// The instance (made on first use when the graphics settings' class initialisation has not made it).
RenderManager& GetRenderManager();
// The instance, or null.
RenderManager* GetRenderManagerPtr();
// Graphics settings' class callbacks: make and free the instance. The window rectangle survives a
// clean-up and the next initialisation (the shell set it for the display).
void InitializeRenderManager();
void CleanupRenderManager();
// Fills ScriptingModuleHooks::addOnRenderObject with the render manager's list (player start-up).
void InstallRenderManagerScriptingHooks();

// Installs the render manager's answers for render-target activation and the temporary pool.
void InstallRenderTargetHooks();
// Installs the render manager's queue renderables and current camera as lighting's render hooks
// (projectors join the queue list and read the camera being rendered).
void InstallLightingRenderHooks();
// Installs the current camera's and a camera callback's matrices and culling mask as the query
// lines, trails and billboards read (RenderCameraQuery.h).
void InstallRenderCameraQuery();

// The camera's default background colour, which RenderCameras clears to: (49, 77, 121)/255, opaque.
void GetDefaultCameraBackgroundColor(float out[4]);

// The renderers' per-frame update before rendering: the particles module first, then every
// renderer queued to join the scene (Renderer::UpdatePendingRenderers).
void UpdateAllRenderers();
