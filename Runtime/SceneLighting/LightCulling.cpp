#include "Runtime/SceneLighting/LightCulling.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Jobs/JobDataCache.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Frustum.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/PerObjectLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace
{
// Fewest local lights per culling job.
constexpr int kMinimumLightsPerCullingJob = 16;

// One schedule's job data, freed by its combine step.
struct LightCullingJobData
{
    Plane planes[kMaxCullingPlanes];
    int planeCount;
    const Sphere* spheres;
    const uint8_t* shadowFlags;
    LightCullingLists* out;
    // The camera's results, for their occlusion step (null: none).
    const CullResults* results;
    BlockRange ranges[kMaxJobBatchRanges];
    int visibleCounts[kMaxJobBatchRanges];
    int offScreenCounts[kMaxJobBatchRanges];
    int jobCount;
};

// Every camera's light culling makes one each frame.
JobDataCache<LightCullingJobData> s_LightCullingJobData(kMemCulling);

void LightCullingJob(void* userData, uint32_t jobIndex)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
    const BlockRange& range = data.ranges[jobIndex];
    // Each job writes only its own slice (from its range's first index on) of the full-size lists.
    int32_t* visible = data.out->visible.data() + range.startIndex;
    int32_t* offScreen = data.out->offScreen.data() + range.startIndex;
    float* fades = data.out->offScreenFades.data() + range.startIndex;
    int visibleCount = 0;
    int offScreenCount = 0;
    for (int i = range.startIndex; i < range.startIndex + range.itemCount; ++i)
    {
        const Sphere& sphere = data.spheres[i];
        const float r = sphere.radius;
        const float d = PointPlanesPenetration(sphere.center, data.planes, data.planeCount);
        if (d < r)
            visible[visibleCount++] = i;
        else if (d < 2.0f * r)
        {
            offScreen[offScreenCount] = i;
            fades[offScreenCount] = 1.0f - (d - r) / r;
            ++offScreenCount;
        }
    }
    data.offScreenCounts[jobIndex] = offScreenCount;
    // Lights in cells the camera cannot see leave; the shadowed ones come first.
    IUmbra* umbra = GetUmbraModule();
    if (umbra != nullptr && data.results != nullptr && data.results->useOcclusionCulling)
    {
        OcclusionLightCullingRange occlusion;
        occlusion.spheres = data.spheres;
        occlusion.shadowFlags = data.shadowFlags;
        occlusion.visible = visible;
        occlusion.visibleCount = visibleCount;
        occlusion.useOcclusion = true;
        occlusion.visibility = umbra->GetVisibility(data.results->occlusionQueryData);
        umbra->CullLights(occlusion);
        visibleCount = occlusion.visibleCount;
    }
    data.visibleCounts[jobIndex] = visibleCount;
}

void LightCullingJobCombine(void* userData)
{
    LightCullingJobData* data = static_cast<LightCullingJobData*>(userData);
    LightCullingLists& out = *data->out;
    int visibleTotal = 0;
    int offScreenTotal = 0;
    for (int job = 0; job < data->jobCount; ++job)
    {
        const int start = data->ranges[job].startIndex;
        // Moving down within one array: the destination never passes the source.
        std::memmove(out.visible.data() + visibleTotal, out.visible.data() + start,
                     size_t(data->visibleCounts[job]) * sizeof(int32_t));
        std::memmove(out.offScreen.data() + offScreenTotal, out.offScreen.data() + start,
                     size_t(data->offScreenCounts[job]) * sizeof(int32_t));
        std::memmove(out.offScreenFades.data() + offScreenTotal, out.offScreenFades.data() + start,
                     size_t(data->offScreenCounts[job]) * sizeof(float));
        visibleTotal += data->visibleCounts[job];
        offScreenTotal += data->offScreenCounts[job];
    }
    out.visible.resize_uninitialized(size_t(visibleTotal));
    out.offScreen.resize_uninitialized(size_t(offScreenTotal));
    out.offScreenFades.resize_uninitialized(size_t(offScreenTotal));
    s_LightCullingJobData.Delete(data);
}

float BaseImportance(const Light& light)
{
    const ColorRGBAf& c = light.GetColor();
    return light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
}

int32_t LightmappingKind(const Light& light)
{
    if (light.GetType() == kLightArea)
        return kActiveLightBaked;
    if (!light.GetActuallyLightmapped())
        return kActiveLightRealtime;
    return light.GetLightmappingMode() == kLightmappingAuto ? kActiveLightLightmappedRealtime : kActiveLightBaked;
}

// The light's translation and rotation (scale ignored).
Matrix4x4f LightToWorldNoScale(const Light& light)
{
    Matrix4x4f m;
    const GameObject* gameObject = light.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        transform->LocalToWorldMatrixNoScale(m);
    else
        Matrix4x4f::InvertAffine(light.GetWorldToLocalMatrix(), m);
    return m;
}

// The face lists of a light volume for the screen rectangle: spot: the far quad and four side
// triangles; point: the six quads of its range cube. Answers the face count.
int LightVolumeFaces(const Light& light, const Matrix4x4f& lightToWorld, Vector3f* vertices, uint8_t* counts)
{
    if (light.GetType() == kLightSpot)
    {
        Vector3f p[5];
        GetSpotLightPyramid(light.GetRange(), light.GetCotanHalfSpotAngle(), lightToWorld, p);
        int v = 0;
        for (int i = 1; i <= 4; ++i)
            vertices[v++] = p[i];
        counts[0] = 4;
        for (int i = 0; i < 4; ++i)
        {
            vertices[v++] = p[0];
            vertices[v++] = p[1 + i];
            vertices[v++] = p[1 + (i + 1) % 4];
            counts[1 + i] = 3;
        }
        return 5;
    }
    if (light.GetType() == kLightPoint)
    {
        const float r = light.GetRange();
        const Vector3f& c = light.GetWorldPosition();
        Vector3f corners[8];
        MinMaxAABB(c - Vector3f(r, r, r), c + Vector3f(r, r, r)).GetCorners(corners);
        // Ring order bottom then top (MinMaxAABB::GetCorners): the two caps and four sides.
        static const uint8_t kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1},
                                             {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
        int v = 0;
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                vertices[v++] = corners[kFaces[f][k]];
            counts[f] = 4;
        }
        return 6;
    }
    return 0;
}
} // namespace

void CollectUsableLights(dynamic_array<Light*>& outDirectional, dynamic_array<Light*>& outLocal,
                         dynamic_array<Sphere>& outSpheres, dynamic_array<uint8_t>& outShadowFlags,
                         const ShadowCullData& data)
{
    const uint32_t cameraMask = data.camera != nullptr ? data.camera->GetCullingMask() : 0u;
    for (Light* light : GetActiveLightList())
    {
        if (!light->IsUsableForCamera(cameraMask))
            continue;
        switch (light->GetType())
        {
        case kLightDirectional:
            outDirectional.push_back(light);
            break;
        case kLightSpot:
        case kLightPoint:
        {
            float radius = light->GetRange();
            if (light->GetType() == kLightSpot)
                radius *= light->GetInvCosHalfSpotAngle();
            outLocal.push_back(light);
            outSpheres.push_back(Sphere{light->GetWorldPosition(), radius});
            outShadowFlags.push_back(light->GetShadowType() != ShadowSettings::kShadowNone ? 1 : 0);
            break;
        }
        default:
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
            break;
        }
    }
}

void SetupDirectionalActiveLight(Light& light, ActiveLight& out)
{
    // Fields the directional record leaves unset are zero rather than whatever the array held.
    out = ActiveLight{};
    out.light = &light;
    out.shadowsVisible = 1;
    out.isOnScreen = 1;
    out.lightmappingKind = LightmappingKind(light);
    out.cullingMask = light.GetCullingMask();
    const float inf = std::numeric_limits<float>::infinity();
    out.boundingBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
    out.screenRect = Rectf{0.0f, 0.0f, 1.0f, 1.0f};
    out.hasCookie = light.GetCookie() != nullptr ? 1 : 0;
    out.renderMode = light.GetRenderMode();
    out.lightType = light.GetType();
    out.isOffscreenGroup = 0;
    out.fade = 1.0f;
    out.baseImportance = BaseImportance(light);
}

void AddDirectionalLights(Light* const* lights, int count, ActiveLights& out)
{
    out.hasDirectionalShadowLights = 0;
    const int main = FindBrightestLight(lights, count);
    if (main >= 0)
    {
        if (ActiveLight* record = out.AddRecord())
        {
            SetupDirectionalActiveLight(*lights[main], *record);
            out.hasMainLight = 1;
        }
        else
            out.hasMainLight = 0;
    }
    else
        out.hasMainLight = 0;
    for (int i = 0; i < count; ++i)
    {
        if (lights[i]->GetShadowType() != ShadowSettings::kShadowNone)
            out.hasDirectionalShadowLights = 1;
        if (i == main)
            continue;
        if (ActiveLight* record = out.AddRecord())
            SetupDirectionalActiveLight(*lights[i], *record);
    }
    out.numLights[kActiveLightGroupDirectional] = int32_t(out.lights.size());
}

int ScheduleLightCullingJob(JobFence& outFence, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                            const Sphere* spheres, const uint8_t* shadowFlags, int count, LightCullingLists& out,
                            const CullResults* occlusionResults)
{
    out.visible.resize_uninitialized(0);
    out.offScreen.resize_uninitialized(0);
    out.offScreenFades.resize_uninitialized(0);
    if (count <= 0)
        return 0;
    if (!out.visible.resize_uninitialized(size_t(count)) || !out.offScreen.resize_uninitialized(size_t(count)) ||
        !out.offScreenFades.resize_uninitialized(size_t(count)))
    {
        // The memory manager has reported it; the camera sees no local lights.
        out.visible.clear();
        out.offScreen.clear();
        out.offScreenFades.clear();
        return 0;
    }
    LightCullingJobData* data = s_LightCullingJobData.New();
    if (data == nullptr)
    {
        out.visible.clear();
        out.offScreen.clear();
        out.offScreenFades.clear();
        return 0;
    }
    // The planes are copied: the job must not depend on the parameters staying untouched.
    data->planeCount = std::min(parameters.cullingPlaneCount, int32_t(kMaxCullingPlanes));
    for (int i = 0; i < data->planeCount; ++i)
        data->planes[i] = parameters.cullingPlanes[i];
    data->spheres = spheres;
    data->shadowFlags = shadowFlags;
    data->out = &out;
    data->results = occlusionResults;
    const bool useJobs = JobSchedulerExists();
    data->jobCount = useJobs ? JobBatchSetup(data->ranges, count, kMinimumLightsPerCullingJob)
                             : JobBatchSetup(data->ranges, count, kMinimumLightsPerCullingJob, 0);
    const int jobCount = data->jobCount;
    if (useJobs)
        GetJobScheduler().ScheduleJobForEach(outFence, &LightCullingJob, data, jobCount, dependsOn,
                                             &LightCullingJobCombine);
    else
    {
        for (int job = 0; job < jobCount; ++job)
            LightCullingJob(data, uint32_t(job));
        LightCullingJobCombine(data);
    }
    return jobCount;
}

bool CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld,
                              Rectf& outRect)
{
    Vector3f vertices[24];
    uint8_t counts[6];
    const int faceCount = LightVolumeFaces(light, lightToWorld, vertices, counts);

    const float d0 = Dot(data.viewDir, data.eyePos + data.viewDir * data.projectionNear);
    // Pulled a hair towards the eye so a volume ending on the near plane keeps its rectangle.
    const Plane nearPlane(data.viewDir, -d0 - 0.0001f * std::fabs(d0));

    MinMaxAABB rect;
    if (faceCount > 0)
        ClippedPolyhedronScreenRect(vertices, counts, faceCount, nearPlane, data.cameraWorldToClip, rect);
    const Vector3f& mn = rect.GetMin();
    const Vector3f& mx = rect.GetMax();
    outRect = Rectf{(mn.x + 1.0f) * 0.5f, (mn.y + 1.0f) * 0.5f, (mx.x - mn.x) * 0.5f, (mx.y - mn.y) * 0.5f};
    return mx.x > mn.x || mx.y > mn.y;
}

void SetupLocalActiveLight(const LightCullingCameraPlane& cameraPlane, const ShadowCullData& data, Light& light,
                           const Matrix4x4f& lightToWorld, const Sphere& cullSphere, const Rectf& screenRect,
                           bool onScreen, int lightIndex, float fade, ActiveLight& out)
{
    out = ActiveLight{};
    out.light = &light;
    out.isOnScreen = onScreen ? 1 : 0;
    out.isOffscreenGroup = onScreen ? 0 : 1;
    out.screenRect = screenRect;
    out.fade = fade;
    out.lightIndex = lightIndex;
    out.spherePosition = light.GetWorldPosition();
    out.sphereRange = light.GetRange();
    out.baseImportance = BaseImportance(light);
    out.lightmappingKind = LightmappingKind(light);
    out.cullingMask = light.GetCullingMask();
    out.hasCookie = light.GetCookie() != nullptr ? 1 : 0;
    out.renderMode = light.GetRenderMode();
    out.lightType = light.GetType();

    const float nearClip = data.camera->GetNear();
    const float farClip = data.camera->GetFar();
    const float dist = cameraPlane.plane.GetDistanceToPoint(cullSphere.center);
    const float r = cullSphere.radius;
    float nearDistance;
    if (light.GetType() == kLightSpot)
    {
        Vector3f p[5];
        GetSpotLightPyramid(light.GetRange(), light.GetCotanHalfSpotAngle(), lightToWorld, p);
        float nearest = std::numeric_limits<float>::infinity();
        float farthest = -std::numeric_limits<float>::infinity();
        MinMaxAABB box;
        for (const Vector3f& point : p)
        {
            const float value = cameraPlane.plane.GetDistanceToPoint(point);
            nearest = std::min(nearest, value);
            farthest = std::max(farthest, value);
            box.Encapsulate(point);
        }
        nearDistance = std::max(nearest, dist - r);
        out.intersectsNear = nearDistance <= nearClip * 1.001f ? 1 : 0;
        out.intersectsFar = farthest >= farClip * 0.999f ? 1 : 0;
        if (nearDistance > cameraPlane.farDistance)
        {
            out.isOnScreen = 0;
            out.screenRect = Rectf{0.0f, 0.0f, 0.0f, 0.0f};
        }
        out.boundingBox = AABB(box);
    }
    else
    {
        out.boundingBox = AABB(cullSphere.center, Vector3f(r, r, r));
        nearDistance = dist - r;
        out.intersectsNear = dist - 1.27f * r <= nearClip * 1.001f ? 1 : 0;
        out.intersectsFar = dist + 1.27f * r >= farClip * 0.999f ? 1 : 0;
    }

    if (nearDistance < data.shadowDistance)
    {
        out.shadowsVisible = cameraPlane.shadowsPossible;
        if (cameraPlane.shadowsPossible && data.useSphereCulling)
        {
            const float reach = r + data.shadowCullRadius;
            if (SqrMagnitude(cullSphere.center - data.shadowCullCenter) > reach * reach)
                out.shadowsVisible = 0;
            else if (!CullingTestAABB(data, out.boundingBox))
                out.shadowsVisible = 0;
        }
    }
    else
        out.shadowsVisible = 0;

    // Lightmapped where the lightmap reaches: without visible shadows the lightmap has it all.
    if (out.lightmappingKind == kActiveLightLightmappedRealtime && !out.shadowsVisible)
    {
        out.isOnScreen = 0;
        out.screenRect = Rectf{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void AddLocalLights(const LightCullingCameraPlane& cameraPlane, const ShadowCullData& data, const Sphere* spheres,
                    Light* const* localLights, LightCullingLists& lists, ActiveLights& out)
{
    static const LightType kTypes[2] = {kLightSpot, kLightPoint};
    static const int kOnScreenGroups[2] = {kActiveLightGroupOnScreenSpot, kActiveLightGroupOnScreenPoint};
    static const int kOffScreenGroups[2] = {kActiveLightGroupOffScreenSpot, kActiveLightGroupOffScreenPoint};

    // The visible list does not change below, but the off-screen list grows: walk it by index.
    const size_t visibleCount = lists.visible.size();
    for (int t = 0; t < 2; ++t)
    {
        for (size_t k = 0; k < visibleCount; ++k)
        {
            const int index = lists.visible[k];
            Light& light = *localLights[index];
            if (light.GetType() != kTypes[t])
                continue;
            const Matrix4x4f lightToWorld = LightToWorldNoScale(light);
            Rectf rect{0.0f, 0.0f, 0.0f, 0.0f};
            if (CalculateLightScreenRect(data, light, lightToWorld, rect))
            {
                // Lights too small to light a pixel are dropped.
                if (rect.width > 0.00001f && rect.height > 0.00001f)
                {
                    if (ActiveLight* record = out.AddRecord())
                    {
                        SetupLocalActiveLight(cameraPlane, data, light, lightToWorld, spheres[index], rect, true, index,
                                              1.0f, *record);
                        ++out.numLights[kOnScreenGroups[t]];
                    }
                }
            }
            else
            {
                // Nothing of it beyond the near plane: it may still light what the camera sees.
                lists.offScreen.push_back(index);
                lists.offScreenFades.push_back(1.0f);
            }
        }
    }
    for (int t = 0; t < 2; ++t)
    {
        for (size_t k = 0; k < lists.offScreen.size(); ++k)
        {
            const int index = lists.offScreen[k];
            Light& light = *localLights[index];
            if (light.GetType() != kTypes[t])
                continue;
            if (ActiveLight* record = out.AddRecord())
            {
                SetupLocalActiveLight(cameraPlane, data, light, LightToWorldNoScale(light), spheres[index],
                                      Rectf{0.0f, 0.0f, 0.0f, 0.0f}, false, index, lists.offScreenFades[k], *record);
                ++out.numLights[kOffScreenGroups[t]];
            }
        }
    }
}

void AddLocalLightsForCamera(const ShadowCullData& data, Light* const* localLights, const Sphere* spheres,
                             LightCullingLists& lists, ActiveLights& out)
{
    LightCullingCameraPlane cameraPlane;
    cameraPlane.plane = Plane(data.viewDir, -Dot(data.viewDir, data.eyePos));
    cameraPlane.farDistance = data.camera->GetFar();
    cameraPlane.shadowsPossible = data.shadowDistance > data.camera->GetNear() ? 1 : 0;
    AddLocalLights(cameraPlane, data, spheres, localLights, lists, out);
}

void BeginLightCulling(const ShadowCullData& data, CameraLightCulling& culling, ActiveLights& out,
                       const JobFence& dependsOn, const CullResults* occlusionResults)
{
    culling.fence.Sync();
    // Emptied with their storage kept: every camera culls its lights every frame.
    culling.directionalLights.resize_uninitialized(0);
    culling.localLights.resize_uninitialized(0);
    culling.localSpheres.resize_uninitialized(0);
    culling.localShadowFlags.resize_uninitialized(0);
    out.Clear();
    // Without a set-up record there is no camera to cull for.
    if (data.camera == nullptr || data.sceneCullParameters == nullptr)
        return;

    CollectUsableLights(culling.directionalLights, culling.localLights, culling.localSpheres,
                        culling.localShadowFlags, data);
    // Every record is made in place: room for all usable lights up front.
    out.lights.reserve(culling.directionalLights.size() + culling.localLights.size());
    AddDirectionalLights(culling.directionalLights.data(), int(culling.directionalLights.size()), out);
    ScheduleLightCullingJob(culling.fence, dependsOn, *data.sceneCullParameters, culling.localSpheres.data(),
                            culling.localShadowFlags.data(), int(culling.localLights.size()), culling.lists,
                            occlusionResults);
}

void EndLightCulling(const ShadowCullData& data, CameraLightCulling& culling, ActiveLights& out)
{
    culling.fence.Sync();
    if (data.camera == nullptr || culling.localLights.empty())
        return;
    AddLocalLightsForCamera(data, culling.localLights.data(), culling.localSpheres.data(), culling.lists, out);
}

LightCullingLists::LightCullingLists() : visible(kMemCulling), offScreen(kMemCulling), offScreenFades(kMemCulling)
{
}

CameraLightCulling::CameraLightCulling()
    : directionalLights(kMemCulling), localLights(kMemCulling), localSpheres(kMemCulling), localShadowFlags(kMemCulling)
{
}

CameraLightCulling::~CameraLightCulling()
{
    fence.Sync();
}

CullResultsLightingRecords::CullResultsLightingRecords() = default;

namespace
{
// One released record per thread, made afresh in place, for the next camera's cull: every camera
// makes one each frame.
struct SpareLightingRecords
{
    CullResultsLightingRecords* records = nullptr;
    ~SpareLightingRecords()
    {
        if (records != nullptr)
            ORVEX_DELETE(records, kMemCulling);
    }
};

SpareLightingRecords& ThreadSpareLightingRecords()
{
    static thread_local SpareLightingRecords s_Spare;
    return s_Spare;
}
} // namespace

void CullResultsLightingRecords::Release()
{
    CullResultsLightingRecords* self = this;
    SpareLightingRecords& spare = ThreadSpareLightingRecords();
    if (spare.records == nullptr)
    {
        // The culling jobs write into these lists until their fence is done: they move only after.
        culling.fence.Sync();
        // The light lists keep their storage for the next cull.
        dynamic_array<Light*> directional = std::move(culling.directionalLights);
        dynamic_array<Light*> local = std::move(culling.localLights);
        dynamic_array<Sphere> spheres = std::move(culling.localSpheres);
        dynamic_array<uint8_t> shadowFlags = std::move(culling.localShadowFlags);
        dynamic_array<ActiveLight> active = std::move(activeLights.lights);
        dynamic_array<int32_t> visible = std::move(culling.lists.visible);
        dynamic_array<int32_t> offScreen = std::move(culling.lists.offScreen);
        dynamic_array<float> offScreenFades = std::move(culling.lists.offScreenFades);
        self->~CullResultsLightingRecords();
        CullResultsLightingRecords* fresh = new (self) CullResultsLightingRecords();
        const auto keep = [](auto& into, auto& from) {
            from.resize_uninitialized(0);
            into = std::move(from);
        };
        keep(fresh->culling.directionalLights, directional);
        keep(fresh->culling.localLights, local);
        keep(fresh->culling.localSpheres, spheres);
        keep(fresh->culling.localShadowFlags, shadowFlags);
        keep(fresh->activeLights.lights, active);
        keep(fresh->culling.lists.visible, visible);
        keep(fresh->culling.lists.offScreen, offScreen);
        keep(fresh->culling.lists.offScreenFades, offScreenFades);
        spare.records = fresh;
        return;
    }
    ORVEX_DELETE(self, kMemCulling);
}

CullResultsLightingRecords* CreateCullResultsLighting(CullResults& results)
{
    if (CullResultsLightingRecords* existing = GetCullResultsLighting(results))
        return existing;
    SpareLightingRecords& spare = ThreadSpareLightingRecords();
    CullResultsLightingRecords* records = spare.records;
    spare.records = nullptr;
    if (records == nullptr)
        records = ORVEX_NEW(CullResultsLightingRecords, kMemCulling);
    if (records == nullptr)
        return nullptr;
    results.lighting = records;
    results.shadowCullData = &records->shadowCullData;
    results.activeLights = &records->activeLights;
    return records;
}

CullResultsLightingRecords* GetCullResultsLighting(CullResults& results)
{
    // Only this subsystem makes the records, so the results' owner is always of this type.
    return static_cast<CullResultsLightingRecords*>(results.lighting);
}

