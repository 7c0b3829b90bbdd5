// A camera's culling pass: validation, the pre-cull notifications, the culling parameters, the
// scene culling and gathering jobs and what the main thread does with their answer.

#include "Runtime/CameraRendering/CameraCulling.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Renderers/SceneCulling.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/SceneLighting/LightCulling.h"
#include "Runtime/SceneLighting/PerObjectLights.h"
#include "Runtime/SceneLighting/ShadowCasterCulling.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <cmath>
#include <cstdlib>


namespace
{
// Visible lists into visible nodes and will-render renderers; the transform info is copied later
// on the main thread (the renderers may refresh it there).
void GatherVisibleNodesJob(void* data, uint32_t)
{
    CullResults& results = *static_cast<CullResults*>(data);
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    const size_t lodManagerCount = results.lodDataArrays.size();
    for (int source = 0; source < kVisibleListCount; ++source)
    {
        const IndexList& list = results.visibleLists[source];
        const CullingNodeSource& nodes = parameters.renderers[source];
        if (list.size == 0)
            continue;
        results.nodes.reserve(results.nodes.size() + size_t(list.size));
        for (int32_t k = 0; k < list.size; ++k)
        {
            const SceneNode& node = nodes.nodes[list.indices[k]];
            if (node.needsWillRender)
                results.willRenderRenderers.push_back(node.renderer);
            VisibleNode* visible = results.nodes.push_back_slot();
            if (visible == nullptr)
                return;
            visible->renderer = node.renderer;
            visible->lightData = 0;
            visible->lodFade = 0.0f;
            if (node.lodMask != 0 && node.lodIndexTable < lodManagerCount)
            {
                const LODDataArray& lod = results.lodDataArrays[node.lodIndexTable];
                if (node.lodGroupIndex < lod.count)
                    visible->lodFade =
                        LODGroupManager::ComputeLODFade(node.lodGroupIndex, node.lodMask, lod.masks, lod.fades);
            }
        }
    }
}

bool IsCameraActiveAndEnabled(const Camera& camera)
{
    // Active in the hierarchy, not only by its own switch.
    return camera.IsActive() && camera.GetEnabled();
}

// The near and far planes of an implicit view rebuilt along the camera's forward axis, the far plane at
// farDistance; outBase is the forward distance of the camera's position (a far plane at distance D
// has the term D + outBase).
void SetViewDepthPlanes(const Camera& camera, float farDistance, Plane planes[6], float& outBase)
{
    const Vector3f forward = NormalizeSafe(-camera.GetCameraToWorldMatrix().GetAxisZ());
    const Vector3f p = camera.GetPosition();
    const float along = Dot(forward, p);
    planes[4] = Plane(forward, -along - camera.GetNear());
    planes[5] = Plane(-forward, along + farDistance);
    outBase = along;
}

void SendPreCullNotifications(Camera& camera)
{
    camera.SendMessage(kPreCull);
    if (const CommonScriptingClasses* common = FindCommonScriptingClasses())
    {
        if (common->camera_FireOnPreCull)
            InvokeCameraCallback(common->camera_FireOnPreCull.method, &camera);
    }
}
} // namespace

void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullFlag = kCullFlagNeedsLighting | (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    Cull(parameters, results);
}

void Camera::CullWithReplacement(Shader* replacementShader, const std::string& replacementTag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.replacementShader = replacementShader;
    parameters.replacementTagID = replacementTag.empty() ? -1 : ShaderLab::InternTagName(replacementTag.c_str());
    parameters.cullFlag = kCullFlagNeedsLighting | kCullFlagForceEvenIfCameraIsNotActive |
                          (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    Cull(parameters, results);
}

void Camera::Cull(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidForRendering())
        return;

    // The flag is up while the pre-cull handlers run, so a handler that culls this camera again
    // meets the recursion check instead of recursing without end.
    m_IsCulling = true;
    SendPreCullNotifications(*this);
    if (!IsCameraActiveAndEnabled(*this) && (parameters.cullFlag & kCullFlagForceEvenIfCameraIsNotActive) == 0)
    {
        m_IsCulling = false;
        return;
    }

    // Terrains put their patches into this camera's intermediate renderers before they are
    // gathered, and their near trees into the tree list; the terrain code reads the camera as the
    // render manager's current one.
    results.treeNodeCount = 0;
    if (ITerrainManager* terrains = GetTerrainManager(); terrains != nullptr && m_CullingMask != 0)
    {
        RenderManager& manager = GetRenderManager();
        RenderManagerCamera* previous = manager.GetCurrentCamera();
        manager.SetCurrentCamera(this);
        terrains->CullAllTerrains(m_CullingMask);
        terrains->CollectTreeRenderers(results);
        manager.SetCurrentCamera(previous);
    }
    RendererScene& scene = GetRendererScene();
    scene.UpdateDirtyBounds();

    PrepareCullingParameters(parameters, CalculateRenderingPath(), results);

    if (parameters.replacementShader != nullptr)
    {
        results.replacementShader = parameters.replacementShader;
        results.replacementTagID = parameters.replacementTagID;
    }
    else
    {
        results.replacementShader = DereferenceAs<Shader>(m_ReplacementShader.GetInstanceID());
        results.replacementTagID =
            m_ReplacementTag.empty() ? -1 : ShaderLab::InternTagName(m_ReplacementTag.c_str());
    }

    if (results.sceneCullParameters.needsLighting)
    {
        // Without the records (the memory manager has reported it) the camera culls no lights.
        if (CullResultsLightingRecords* lighting = CreateCullResultsLighting(results))
            SetupShadowCullData(*this, GetPosition(), results.replacementShader, results.replacementTagID,
                                results.sceneCullParameters, lighting->shadowCullData);
    }

    CullScene(results.sceneCullParameters, results);

    results.isValid = true;
    m_IsCulling = false;
}

void Camera::BuildProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    CalculateProjectionMatrix(nearPlane, farPlane, out);
}

float Camera::GetShadowDistanceForCamera() const
{
    return ::GetShadowDistanceForCamera(*this);
}

void Camera::CalculateShadowCullPlanes(const Matrix4x4f& worldToClip, float shadowDistance, Plane outPlanes[6],
                                       float& outFarPlaneOffset) const
{
    ExtractProjectionPlanes(worldToClip, outPlanes);
    if (IsImplicitWorldToCameraMatrix())
        SetViewDepthPlanes(*this, shadowDistance, outPlanes, outFarPlaneOffset);
    else
    {
        // A custom view: the extracted far plane keeps its normal and moves to the shadow distance.
        outFarPlaneOffset = outPlanes[5].d - m_FarClip;
        outPlanes[5].d = outFarPlaneOffset + shadowDistance;
    }
}

bool Camera::IsValidForRendering() const
{
    const Rectf& viewport = m_NormalizedViewPortRect;
    if (!(viewport.width > 1e-5f) || !(viewport.height > 1e-5f))
        return false;
    if (!(viewport.x < 1.0f) || !(viewport.x + viewport.width > 0.0f))
        return false;
    if (!(viewport.y < 1.0f) || !(viewport.y + viewport.height > 0.0f))
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

void CalculateCullingParameters(const Camera& camera, SceneCullingParameters& out)
{
    out.isOrthographic = camera.GetOrthographic();
    out.lodPosition = camera.GetPosition();
    out.lodFieldOfView = camera.GetFov();
    out.orthoSize = camera.GetOrthographicSize();
    out.cameraPixelHeight = int32_t(camera.ComputePixelRect(false).height);

    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    ExtractProjectionPlanes(worldToClip, out.cullingPlanes);
    out.cullingPlaneCount = 6;

    out.cullingMask = camera.GetCullingMask();
    out.layerCull = kLayerCullNone;
    out.worldToClipMatrix = worldToClip;
    out.position = camera.GetPosition();

    const float farClip = camera.GetFar();
    float baseDistance;
    if (camera.IsImplicitWorldToCameraMatrix())
        SetViewDepthPlanes(camera, camera.GetFar(), out.cullingPlanes, baseDistance);
    else
        baseDistance = out.cullingPlanes[5].d - farClip;

    // Packed from the final list, so the box test sees the planes the list holds.
    out.packedPlaneCount = PrepareSIMDPlanes(out.cullingPlanes, out.cullingPlaneCount, out.packedPlanes);

    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        for (int i = 0; i < kLayerCount; ++i)
            out.layerFarCullDistances[i] = distances[i];
        out.layerCull = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < kLayerCount; ++i)
            out.layerFarCullDistances[i] = (distances[i] != 0.0f ? distances[i] : farClip) + baseDistance;
        out.layerCull = kLayerCullPlanar;
    }
}

float GetShadowDistanceForCamera(const Camera& camera)
{
    // Without quality settings (tests, tools) only the far plane limits it.
    const QualitySettings* quality = GetQualitySettingsPtr();
    float distance = quality != nullptr ? quality->GetShadowDistance() : camera.GetFar();
    if (camera.GetFar() < distance)
        distance = camera.GetFar();
    return distance;
}

void PrepareCullingParameters(const CameraCullingParameters& parameters, int32_t renderPath, CullResults& results)
{
    Camera& camera = *parameters.camera;
    RendererScene& scene = GetRendererScene();
    SceneCullingParameters& cull = results.sceneCullParameters;

    // List 0 is the scene's static part whenever it has one; the camera culls it through the
    // precomputed visibility only when it asks for occlusion culling.
    IUmbra* umbra = GetUmbraModule();
    const int staticCount = scene.GetStaticObjectCount();
    OcclusionData* occlusionData = (parameters.cullFlag & kCullFlagOcclusionCull) != 0 && staticCount > 0 && umbra != nullptr
                                       ? scene.GetOcclusionData()
                                       : nullptr;
    cull.renderers[kStaticRenderers] = {scene.GetBounds(), scene.GetNodes(), staticCount};
    cull.renderers[kDynamicRenderers] = {scene.GetBounds() + staticCount, scene.GetNodes() + staticCount,
                                         scene.GetNodeCount() - staticCount};
    // The frame's intermediate renderers: those for every camera, then this camera's own (terrain
    // patches among them).
    const IntermediateRenderers& sceneIntermediate = scene.GetIntermediateRenderers();
    const IntermediateRenderers& cameraIntermediate = camera.GetIntermediateRenderers();
    cull.renderers[kSceneIntermediate] = {sceneIntermediate.GetBounds(), sceneIntermediate.GetNodes(),
                                          sceneIntermediate.GetCount()};
    cull.renderers[kCameraIntermediate] = {cameraIntermediate.GetBounds(), cameraIntermediate.GetNodes(),
                                           cameraIntermediate.GetCount()};
    cull.renderers[kTreeRenderers] = {results.treeBounds.data(), results.treeNodes.data(), results.treeNodeCount};

    for (int i = 0; i < kVisibleListCount; ++i)
        CreateIndexList(results.visibleLists[i], cull.renderers[i].size);

    CalculateCullingParameters(camera, cull);

    cull.sceneVisibilityLists = results.visibleLists;
    cull.callerWords[0] = parameters.callerWords[0];
    cull.callerWords[1] = parameters.callerWords[1];
    cull.occlusionData = occlusionData;
    cull.portalData = occlusionData != nullptr ? scene.GetGateState() : nullptr;
    cull.needsLighting = (parameters.cullFlag & kCullFlagNeedsLighting) != 0;
    // No lightmap settings report full baking yet.
    cull.useLightsWithoutLightmaps = renderPath == kRenderPathForward;
    cull.renderPath = renderPath;
    if (occlusionData != nullptr && results.occlusionQueryData == nullptr)
        results.occlusionQueryData = umbra->CreateVisibilityBuffer(occlusionData, nullptr, kMemCulling);
    results.useOcclusionCulling = occlusionData != nullptr && results.occlusionQueryData != nullptr;

    CalculateLODs(results, false);
}

void CalculateLODs(CullResults& results, bool skipTerrain)
{
    const size_t managerCount = GetLODGroupManagerCount();
    results.lodMasks.resize(managerCount, dynamic_array<uint8_t>(kMemCulling));
    results.lodFades.resize(managerCount, dynamic_array<float>(kMemCulling));
    results.lodDataArrays.resize_initialized(managerCount, LODDataArray());
    for (size_t i = 0; i < managerCount; ++i)
        results.lodDataArrays[i] = LODDataArray();
    results.sceneCullParameters.lodDataArrays = results.lodDataArrays.data();
    results.sceneCullParameters.lodDataArrayCount = managerCount;

    // Slot 0 is the main manager's; the terrains' tree LOD sets take the slots of their IDs.
    // On the stack for the usual few managers: a steady frame asks the memory manager for nothing.
    StackDynamicArray<LODGroupManager*, 8> managerSlots(kMemTempAlloc);
    dynamic_array<LODGroupManager*>& managers = *managerSlots;
    managers.resize_initialized(managerCount, nullptr);
    if (managerCount > 0)
        managers[0] = GetLODGroupManagerPtr();
    if (ITerrainManager* terrains = GetTerrainManager(); terrains != nullptr && !skipTerrain && managerCount > 0)
        terrains->CollectTreeLODData(managers.data(), managerCount);
    const size_t listCount = managerCount;

    const SceneCullingParameters& cull = results.sceneCullParameters;
    LODCameraRecord camera;
    camera.orthographic = cull.isOrthographic ? 1 : 0;
    camera.position = cull.lodPosition;
    camera.fieldOfView = cull.lodFieldOfView;
    camera.orthoSize = cull.orthoSize;

    for (size_t k = 0; k < listCount; ++k)
    {
        LODGroupManager* manager = managers[k];
        if (manager == nullptr)
            continue;
        const size_t index = k;
        const size_t groups = manager->GetEntryCount();
        dynamic_array<uint8_t>& masks = results.lodMasks[index];
        dynamic_array<float>& fades = results.lodFades[index];
        if (!masks.resize_uninitialized(groups) || !fades.resize_uninitialized(groups))
            continue;
        if (groups > 0)
        {
            // Entry 0 is no group: nothing is controlled by it.
            masks[0] = 0;
            manager->ComputeLODMasks(camera, masks.data(), fades.data());
        }
        results.lodDataArrays[index] = {masks.data(), fades.data(), groups};
    }
}

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    // The scene culling jobs (the static part's occlusion queries first when the camera uses them),
    // and the gathering after them.
    JobFence occlusionFence;
    ::CullScene(occlusionFence, results.sceneCullingFence, parameters, results);
    JobFence gatherFence;
    const bool useJobs = JobSchedulerExists();
    if (useJobs)
        GetJobScheduler().ScheduleJob(gatherFence, &GatherVisibleNodesJob, &results, results.sceneCullingFence);

    // Light culling: the directional lights now, the local lights' plane test on the workers beside
    // the scene culling, their records once the gathering is done.
    CullResultsLightingRecords* lighting = parameters.needsLighting ? GetCullResultsLighting(results) : nullptr;
    if (lighting != nullptr)
        BeginLightCulling(lighting->shadowCullData, lighting->culling, lighting->activeLights, occlusionFence,
                          &results);

    results.sceneCullingFence.Sync();
    occlusionFence.Sync();
    GlobalCallbacks::Get().afterCulling.Invoke(parameters, results);
    if (useJobs)
        gatherFence.Sync();
    else
        GatherVisibleNodesJob(&results, 0);
    if (lighting != nullptr)
    {
        EndLightCulling(lighting->shadowCullData, lighting->culling, lighting->activeLights);
        // The shadowed lights' casters, on the workers until their map is rendered.
        const int shadowLights = PrepareShadowCullingEntries(results);
        ScheduleShadowCasterCullingWithOcclusion(shadowLights, parameters, results);
    }

    if (!results.willRenderRenderers.empty())
    {
        RendererScene& scene = GetRendererScene();
        scene.SetInsideWillRenderObject(true);
        for (BaseRenderer* renderer : results.willRenderRenderers)
        {
            // Only renderer components ask for the message (intermediate renderers never do).
            if (renderer->GetRendererType() == kRendererIntermediate)
                continue;
            static_cast<Renderer*>(renderer)->SendMessage(kOnWillRenderObject);
        }
        scene.SetInsideWillRenderObject(false);
    }

    for (VisibleNode& node : results.nodes)
    {
        const TransformInfo& info = node.renderer->GetTransformInfo();
        static_cast<TransformInfo&>(node) = info;
    }

    // Each visible renderer's lights by importance; the results' destructor waits for the jobs.
    if (lighting != nullptr)
        CullPerObjectLights(results.lightAssignmentFence, parameters.renderPath, results.nodes.data(),
                            results.nodes.size(), lighting->activeLights, results.perObjectLights,
                            results.perObjectLightOffsets);
}
