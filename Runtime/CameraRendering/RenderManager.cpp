#include "Runtime/CameraRendering/RenderManager.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/MeshRendering/RenderCameraQuery.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ParticlesModuleInterface.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/LightingRenderHooks.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
void EraseCamera(std::vector<RenderManagerCamera*>& list, RenderManagerCamera* camera)
{
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

// The camera would clear the window to its background; it does not render yet, so the render
// manager does it once for the frame.
void ClearWindow(const Rectf& window)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = ActiveGfxDevice();
    const int32_t viewport[4] = {
        static_cast<int32_t>(std::lround(window.x)), static_cast<int32_t>(std::lround(window.y)),
        static_cast<int32_t>(std::lround(window.width)), static_cast<int32_t>(std::lround(window.height))};
    device.SetViewport(viewport);
    float color[4];
    GetDefaultCameraBackgroundColor(color);
    device.Clear(kGfxClearAll, color, 1.0f, 0);
}
} // namespace

RenderManager::RenderManager() = default;
RenderManager::~RenderManager() = default;

void RenderManager::InsertSorted(std::vector<RenderManagerCamera*>& list, RenderManagerCamera* camera)
{
    const float depth = camera->GetDepth();
    auto at = std::find_if(list.begin(), list.end(), [depth](const RenderManagerCamera* other) {
        return other != nullptr && other->GetDepth() > depth;
    });
    list.insert(at, camera);
}

void RenderManager::AddCamera(RenderManagerCamera* camera)
{
    assert(camera != nullptr);
    if (m_InsideRendering)
    {
        EraseCamera(m_CamerasToRemove, camera);
        m_CamerasToAdd.push_back(camera);
        return;
    }
    EraseCamera(m_CamerasToAdd, camera);
    EraseCamera(m_CamerasToRemove, camera);
    EraseCamera(m_Cameras, camera);
    EraseCamera(m_OffscreenCameras, camera);
    InsertSorted(camera->HasTargetTexture() ? m_OffscreenCameras : m_Cameras, camera);
}

void RenderManager::RemoveCamera(RenderManagerCamera* camera)
{
    EraseCamera(m_CamerasToAdd, camera);
    EraseCamera(m_CamerasToRemove, camera);
    if (m_InsideRendering)
    {
        m_CamerasToRemove.push_back(camera);
    }
    else
    {
        EraseCamera(m_Cameras, camera);
        EraseCamera(m_OffscreenCameras, camera);
    }
    if (m_CurrentCamera == camera)
        m_CurrentCamera = FirstCamera();
}

void RenderManager::ForgetCamera(RenderManagerCamera* camera)
{
    EraseCamera(m_CamerasToAdd, camera);
    EraseCamera(m_CamerasToRemove, camera);
    for (auto* list : {&m_Cameras, &m_OffscreenCameras})
    {
        if (m_InsideRendering)
            std::replace(list->begin(), list->end(), camera, static_cast<RenderManagerCamera*>(nullptr));
        else
            EraseCamera(*list, camera);
    }
    if (m_CurrentCamera == camera)
        m_CurrentCamera = FirstCamera();
}

RenderManagerCamera* RenderManager::FirstCamera() const
{
    for (RenderManagerCamera* camera : m_Cameras)
        if (camera != nullptr)
            return camera;
    return nullptr;
}

void RenderManager::ApplyPendingChanges()
{
    // slots of cameras that went away during the pass
    EraseCamera(m_Cameras, nullptr);
    EraseCamera(m_OffscreenCameras, nullptr);
    // removals first, so a camera removed and added again in one pass ends in its sorted place
    std::vector<RenderManagerCamera*> remove;
    remove.swap(m_CamerasToRemove);
    for (RenderManagerCamera* camera : remove)
        RemoveCamera(camera);
    std::vector<RenderManagerCamera*> add;
    add.swap(m_CamerasToAdd);
    for (RenderManagerCamera* camera : add)
        AddCamera(camera);
}

bool RenderManager::CullAndRenderCamera(RenderManagerCamera& camera)
{
    if (!camera.IsEnabled())
        return false;
    if (Camera* real = dynamic_cast<Camera*>(&camera))
        real->RefreshBackBufferTargets();
    // A shader whose programs failed earlier in the frame draws in its error form from this camera on.
    Shader::ProcessPendingShaders();
    RendererScene& scene = GetRendererScene();
    // the static part follows the scene's occlusion data before any camera reads it
    scene.RecomputeStaticMappingIfNeeded();
    bool rendered = false;
    {
        // the results live in this block from just before the cull to just after the render
        CullResults results;
        camera.Cull(results);
        // a camera disabled by its own pre-cull handlers is culled but not rendered
        if (camera.IsEnabled())
        {
            camera.Render(results, GetGlobalShaderState(), kRenderFlagSetRenderTarget);
            rendered = true;
        }
    }
    // removals the renderers asked for while they were called back, now that no results point at them
    scene.ApplyPendingRemovals();
    return rendered;
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRendering = true;
    int32_t saved[4];
    std::copy(m_CurrentViewport, m_CurrentViewport + 4, saved);
    // indices: the list does not change while inside rendering, but slots may empty
    for (size_t i = 0; i < m_OffscreenCameras.size(); ++i)
    {
        RenderManagerCamera* camera = m_OffscreenCameras[i];
        m_CurrentCamera = camera;
        if (camera != nullptr)
            CullAndRenderCamera(*camera);
    }
    std::copy(saved, saved + 4, m_CurrentViewport);
    m_InsideRendering = false;
    ApplyPendingChanges();
    // Probes render after the off-screen cameras, so their textures are fresh for the screen.
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->Update();
}

void RenderManager::RenderCameras()
{
    m_InsideRendering = true;
    int32_t rendered = 0;
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
        RenderManagerCamera* camera = m_Cameras[i];
        // only display 0 is active on this platform
        if (camera != nullptr && camera->GetTargetDisplay() != 0)
            continue;
        m_CurrentCamera = camera;
        if (camera != nullptr && CullAndRenderCamera(*camera))
            ++rendered;
    }
    m_InsideRendering = false;
    m_OnscreenCamerasRendered = rendered;
    ApplyPendingChanges();
    // with no camera on screen the frame still gets a known colour
    if (rendered == 0)
        ClearWindow(m_WindowRect);
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (size_t i = 0; i < m_Cameras.size(); ++i)
        if (RenderManagerCamera* camera = m_Cameras[i])
            camera->OnWindowSizeChanged();
}

void RenderManager::SetCurrentViewport(const int32_t viewport[4])
{
    std::copy(viewport, viewport + 4, m_CurrentViewport);
}

RenderManagerCamera* RenderManager::FindCamera(int32_t instanceID) const
{
    for (const auto* list : {&m_Cameras, &m_OffscreenCameras})
        for (RenderManagerCamera* camera : *list)
            if (camera != nullptr && camera->GetInstanceID() == instanceID)
                return camera;
    return nullptr;
}

void RenderManager::Reset()
{
    m_CurrentCamera = nullptr;
    m_Cameras.clear();
    m_OffscreenCameras.clear();
    m_CamerasToAdd.clear();
    m_CamerasToRemove.clear();
    m_InsideRendering = false;
    m_OnscreenCamerasRendered = 0;
    m_WindowRect = Rectf(0.0f, 0.0f, 128.0f, 128.0f);
    const int32_t initial[4] = {0, 0, 128, 128};
    SetCurrentViewport(initial);
}

// A camera re-added while cameras render (a new depth or target from a render callback) waits in
// the add queue while still listed: the scripts see it once.
bool RenderManager::IsQueuedOnly(size_t queueIndex) const
{
    RenderManagerCamera* camera = m_CamerasToAdd[queueIndex];
    for (const auto* list : {&m_Cameras, &m_OffscreenCameras})
        if (std::find(list->begin(), list->end(), camera) != list->end())
            return false;
    const auto queued = m_CamerasToAdd.begin() + std::ptrdiff_t(queueIndex);
    return std::find(m_CamerasToAdd.begin(), queued, camera) == queued;
}

int32_t RenderManager::GetAllCamerasCount() const
{
    size_t count = m_Cameras.size() + m_OffscreenCameras.size();
    for (size_t i = 0; i < m_CamerasToAdd.size(); ++i)
        count += IsQueuedOnly(i) ? 1 : 0;
    return static_cast<int32_t>(count);
}

void RenderManager::GetAllCameras(std::vector<Camera*>& out) const
{
    for (const auto* list : {&m_Cameras, &m_OffscreenCameras})
        for (RenderManagerCamera* camera : *list)
            if (Camera* real = dynamic_cast<Camera*>(camera))
                out.push_back(real);
    for (size_t i = 0; i < m_CamerasToAdd.size(); ++i)
        if (Camera* real = dynamic_cast<Camera*>(m_CamerasToAdd[i]); real != nullptr && IsQueuedOnly(i))
            out.push_back(real);
}

void RenderManager::AddQueueRenderable(RenderManagerQueueRenderable* renderable, int32_t queue)
{
    // a multimap inserts after the entries of an equal key, so registration order holds
    m_QueueRenderables.insert({queue, renderable});
}

void RenderManager::RemoveQueueRenderable(RenderManagerQueueRenderable* renderable)
{
    for (auto it = m_QueueRenderables.begin(); it != m_QueueRenderables.end();)
        it = it->second == renderable ? m_QueueRenderables.erase(it) : std::next(it);
}

void RenderManager::AddOnRenderObject(BehaviourListNode& node)
{
    m_RenderObjectBehaviours.AddBehaviour(node, 0);
}

void RenderManager::CallRenderObjectCallbacks()
{
    m_RenderObjectBehaviours.Update();
}

void RenderObjectBehaviourList::Update()
{
    // only script behaviours join this list (MonoBehaviour::AddToManager)
    CommonUpdate(static_cast<void (Behaviour::*)()>(&MonoBehaviour::RenderObject));
}

namespace
{
RenderManager* s_RenderManager = nullptr;
// Kept across a clean-up: the shell set it for the display, not for one render manager.
Rectf s_KeptWindowRect{0.0f, 0.0f, 128.0f, 128.0f};
bool s_HasKeptWindowRect = false;

void AddOnRenderObjectHook(BehaviourListNode& node)
{
    GetRenderManager().AddOnRenderObject(node);
}
} // namespace

void InitializeRenderManager()
{
    if (s_RenderManager != nullptr)
        return;
    s_RenderManager = new RenderManager();
    if (s_HasKeptWindowRect)
        s_RenderManager->SetWindowRect(s_KeptWindowRect);
}

void CleanupRenderManager()
{
    if (s_RenderManager == nullptr)
        return;
    s_KeptWindowRect = s_RenderManager->GetWindowRect();
    s_HasKeptWindowRect = true;
    delete s_RenderManager;
    s_RenderManager = nullptr;
}

RenderManager& GetRenderManager()
{
    if (s_RenderManager == nullptr)
        InitializeRenderManager();
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

namespace
{
void AddImageFilterHook(Object& camera, MonoBehaviour& behaviour, bool transformsToLDR, bool opaque)
{
    if (camera.GetClassID() == Camera::GetClassIDStatic())
        static_cast<Camera&>(camera).AddImageEffect(behaviour, transformsToLDR, opaque);
}

void RemoveImageFilterHook(Object& camera, MonoBehaviour& behaviour)
{
    if (camera.GetClassID() == Camera::GetClassIDStatic())
        static_cast<Camera&>(camera).RemoveImageEffect(behaviour);
}
} // namespace

void InstallRenderManagerScriptingHooks()
{
    ScriptingModuleHooks hooks = GetScriptingModuleHooks();
    hooks.addOnRenderObject = &AddOnRenderObjectHook;
    hooks.addImageFilter = &AddImageFilterHook;
    hooks.removeImageFilter = &RemoveImageFilterHook;
    SetScriptingModuleHooks(&hooks);
}

void GetDefaultCameraBackgroundColor(float out[4])
{
    out[0] = 49.0f / 255.0f;
    out[1] = 77.0f / 255.0f;
    out[2] = 121.0f / 255.0f;
    out[3] = 1.0f;
}

void UpdateAllRenderers()
{
    // The particle jobs finish first: their post-update hands bounds to the renderers.
    if (IParticleSystem* particles = GetParticlesModule())
        particles->SyncAndPostUpdate();
    Renderer::UpdatePendingRenderers();
}

namespace
{
bool CurrentCameraPixelRect(int32_t out[4])
{
    RenderManagerCamera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    RoundRectToInt(camera->ComputePixelRect(), out);
    return true;
}

bool CurrentCameraRenderRect(int32_t out[4])
{
    RenderManagerCamera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return false;
    RoundRectToInt(camera->GetCameraRenderRect(), out);
    return true;
}

bool CurrentCameraHDR()
{
    RenderManagerCamera* camera = GetRenderManager().GetCurrentCamera();
    return camera != nullptr && camera->GetHDR();
}

bool CurrentCameraIsRendering()
{
    RenderManagerCamera* camera = GetRenderManager().GetCurrentCamera();
    return camera != nullptr && camera->IsCurrentlyRendering();
}

void CurrentViewport(int32_t out[4])
{
    const int32_t* viewport = GetRenderManager().GetCurrentViewport();
    std::copy(viewport, viewport + 4, out);
}

void WindowRect(int32_t out[4])
{
    RoundRectToInt(GetRenderManager().GetWindowRect(), out);
}

void FlipRectForBackBuffer(int32_t rect[4])
{
    if (GfxDeviceExists())
        FlipRectForActiveTarget(GetGfxDevice(), rect);
}
} // namespace

namespace
{
void AddQueueRenderableHook(RenderManagerQueueRenderable* renderable, int32_t queue)
{
    GetRenderManager().AddQueueRenderable(renderable, queue);
}

void RemoveQueueRenderableHook(RenderManagerQueueRenderable* renderable)
{
    // Nothing to leave once the manager is gone (a projector destroyed after clean-up).
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveQueueRenderable(renderable);
}

// Test stand-ins of the render manager's camera are no lighting cameras: they answer null.
LightingCamera* CurrentLightingCameraHook()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? dynamic_cast<LightingCamera*>(manager->GetCurrentCamera()) : nullptr;
}
} // namespace

void InstallLightingRenderHooks()
{
    LightingRenderHooks hooks;
    hooks.addQueueRenderable = &AddQueueRenderableHook;
    hooks.removeQueueRenderable = &RemoveQueueRenderableHook;
    hooks.currentCamera = &CurrentLightingCameraHook;
    SetLightingRenderHooks(&hooks);
}

void InstallRenderTargetHooks()
{
    RenderTargetHooks hooks;
    hooks.currentCameraPixelRect = &CurrentCameraPixelRect;
    hooks.currentCameraIsRendering = &CurrentCameraIsRendering;
    hooks.currentViewport = &CurrentViewport;
    hooks.windowRect = &WindowRect;
    hooks.flipRectForBackBuffer = &FlipRectForBackBuffer;
    hooks.currentCameraRenderRect = &CurrentCameraRenderRect;
    hooks.currentCameraHDR = &CurrentCameraHDR;
    SetRenderTargetHooks(&hooks);
}

namespace
{
void FillRenderCameraMatrices(const Camera& camera, RenderCameraMatrices& out)
{
    out.worldToCamera = camera.GetWorldToCameraMatrix();
    out.cameraToWorld = camera.GetCameraToWorldMatrix();
    out.cullingMask = camera.GetCullingMask();
}

// Test stand-ins of the render manager's camera are no Camera objects: no current camera then.
bool CurrentRenderCameraHook(RenderCameraMatrices& out)
{
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera =
        manager != nullptr ? dynamic_cast<const Camera*>(manager->GetCurrentCamera()) : nullptr;
    if (camera == nullptr)
        return false;
    FillRenderCameraMatrices(*camera, out);
    return true;
}

void RenderCameraHook(Camera& camera, RenderCameraMatrices& out)
{
    FillRenderCameraMatrices(camera, out);
}
} // namespace

void InstallRenderCameraQuery()
{
    RenderCameraQuery query;
    query.currentCamera = &CurrentRenderCameraHook;
    query.camera = &RenderCameraHook;
    SetRenderCameraQuery(query);
}
