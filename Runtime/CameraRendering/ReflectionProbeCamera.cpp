/*
 * Supplies the camera side of reflection probe rendering as a table of four functions: create the
 * probe camera, configure it, render it to a cubemap and render it standalone. The callers hold it
 * only as a LightingCamera, and each hook casts it back to Camera.
 */
#include "Runtime/CameraRendering/ReflectionProbeCamera.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/SceneLighting/ReflectionProbeRendering.h"
#include "Runtime/SceneLighting/Skybox.h"

#include <string>

namespace
{
// Returns null if the object or its camera component could not be made.
LightingCamera* CreateProbeCameraHook()
{
    GameObject* gameObject = CreateGameObject("Reflection Probes Camera", 1, 61, "Camera", nullptr);
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    // Only explicit renders draw it.
    camera->SetEnabled(false);
    return camera;
}

void SetupProbeCameraHook(LightingCamera& lightingCamera, const ReflectionProbeCameraSetup& setup)
{
    // An unchecked cast: the hooks must be given only cameras such as the one
    // CreateProbeCameraHook returns.
    Camera& camera = static_cast<Camera&>(lightingCamera);
    if (Transform* transform = camera.QueryComponent<Transform>())
        transform->SetPositionAndRotation(setup.position, setup.rotation);
    camera.SetOrthographic(setup.orthographic);
    camera.SetNear(setup.nearClip);
    camera.SetFar(setup.farClip);
    camera.SetClearFlags(setup.clearFlags);
    camera.SetBackgroundColor(setup.backgroundColor);
    camera.SetCullingMask(setup.cullingMask);
    camera.SetAspect(setup.aspect);
    camera.SetUseOcclusionCulling(setup.occlusionCulling);
    // A perspective setup leaves the size and viewport as they were.
    if (setup.orthographic)
    {
        camera.SetOrthographicSize(setup.orthographicSize);
        camera.SetNormalizedViewportRect(setup.viewport);
    }
    // A null target keeps the buffers the camera already has.
    if (setup.target != nullptr)
        camera.SetTargetBuffersFromTexture(setup.target);
}

bool RenderToCubemapHook(LightingCamera& lightingCamera, RenderTexture& target, uint32_t faceMask)
{
    return static_cast<Camera&>(lightingCamera).RenderToCubemap(&target, int(faceMask));
}

void StandaloneRenderHook(LightingCamera& lightingCamera, uint32_t renderFlags)
{
    static_cast<Camera&>(lightingCamera).StandaloneRender(renderFlags, nullptr, std::string());
}
} // namespace

// Must run before probes can render through these hooks. The table is a local, so its address is
// valid only during the call.
void InstallReflectionProbeRenderHooks()
{
    ReflectionProbeRenderHooks hooks;
    hooks.createProbeCamera = &CreateProbeCameraHook;
    hooks.setupCamera = &SetupProbeCameraHook;
    hooks.renderToCubemap = &RenderToCubemapHook;
    hooks.standaloneRender = &StandaloneRenderHook;
    SetReflectionProbeRenderHooks(&hooks);
}

void ReleaseLightingGpuObjects()
{
    // The cube materials are engine objects: the registry frees them with the rest.
    ReleaseSkyboxBuffers();
}
