#pragma once
// Light culling per camera: turns the active light list into the camera's ActiveLights records.
// The camera's culling calls, in order: CollectUsableLights, a reservation of records for every
// usable light, AddDirectionalLights, ScheduleLightCullingJob (the local lights' sphere test
// against the culling planes, on the job workers), then after the fence AddLocalLightsForCamera.
// BeginLightCulling and EndLightCulling run that sequence over a CameraLightCulling scratch record.
//
// The records live in the culling results: CreateCullResultsLighting makes them there.

#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/ShadowCullData.h"

#include <cstdint>

class Light;
class Matrix4x4f;

// The sphere test's answer for the local lights: indices into the local lights. The visible and
// off-screen lists hold their counts as their sizes; the fades run parallel to the off-screen list.
struct LightCullingLists
{
    LightCullingLists();
    dynamic_array<int32_t> visible;
    dynamic_array<int32_t> offScreen;
    dynamic_array<float> offScreenFades;
};

// The camera's plane along its view: a point's value is its distance in front of the eye.
struct LightCullingCameraPlane
{
    Plane plane;
    float farDistance;
    // The shadow distance reaches beyond the near clip plane.
    uint8_t shadowsPossible;
};

// Scratch of one camera's light culling, between the schedule and the local pass.
struct CameraLightCulling
{
    CameraLightCulling();
    // Waits for the culling job (its data is freed by its combine step).
    ~CameraLightCulling();
    CameraLightCulling(const CameraLightCulling&) = delete;
    CameraLightCulling& operator=(const CameraLightCulling&) = delete;

    dynamic_array<Light*> directionalLights;
    dynamic_array<Light*> localLights;
    // One per local light: world position and culling radius.
    dynamic_array<Sphere> localSpheres;
    // One per local light: the light has a shadow type.
    dynamic_array<uint8_t> localShadowFlags;
    LightCullingLists lists;
    JobFence fence;
};

// The lighting subsystem's records in a camera's culling results.
struct CullResultsLightingRecords final : CullResultsLighting
{
    CullResultsLightingRecords();
    void Release() override;

    ShadowCullData shadowCullData;
    ActiveLights activeLights;
    CameraLightCulling culling;
};

// Makes the results' lighting records (once) and points results.shadowCullData and
// results.activeLights at them; null when the memory manager refused.
CullResultsLightingRecords* CreateCullResultsLighting(CullResults& results);
// The records CreateCullResultsLighting made, or null.
CullResultsLightingRecords* GetCullResultsLighting(CullResults& results);

// Collects, reserves, adds the directional lights and schedules the local lights' test (after
// dependsOn; with occlusionResults, lights the results' occlusion visibility hides are dropped, so
// dependsOn must cover the occlusion queries).
void BeginLightCulling(const ShadowCullData& data, CameraLightCulling& culling, ActiveLights& out,
                       const JobFence& dependsOn = JobFence(), const CullResults* occlusionResults = nullptr);
// Waits for the local lights' test and adds their four groups.
void EndLightCulling(const ShadowCullData& data, CameraLightCulling& culling, ActiveLights& out);

// The usable lights of the active light list for the data's camera mask, in list order: directional
// lights, and spot and point lights with their culling spheres (range, times the inverse cosine of
// the half angle for spots) and shadow flags. Other types log "Unsupported light type".
void CollectUsableLights(dynamic_array<Light*>& outDirectional, dynamic_array<Light*>& outLocal,
                         dynamic_array<Sphere>& outSpheres, dynamic_array<uint8_t>& outShadowFlags,
                         const ShadowCullData& data);
// Appends the directional lights' records, the brightest (FindBrightestLight) first as the main light.
void AddDirectionalLights(Light* const* lights, int count, ActiveLights& out);
void SetupDirectionalActiveLight(Light& light, ActiveLight& out);
// Schedules the sphere test of `count` local lights against the parameters' culling planes; each
// visible or nearly visible index goes to the lists (which are sized here and trimmed by the combine
// step). Nothing is scheduled and the lists stay empty when count is 0. Runs inline without a
// job scheduler. Answers the number of jobs. When the occlusion module exists and occlusionResults
// use occlusion, each job then hands its visible lights to UmbraModule::CullLights.
int ScheduleLightCullingJob(JobFence& outFence, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                            const Sphere* spheres, const uint8_t* shadowFlags, int count, LightCullingLists& out,
                            const CullResults* occlusionResults = nullptr);
// Builds the camera plane record, then AddLocalLights.
void AddLocalLightsForCamera(const ShadowCullData& data, Light* const* localLights, const Sphere* spheres,
                             LightCullingLists& lists, ActiveLights& out);
// Appends the on-screen spot, on-screen point, off-screen spot and off-screen point groups. Visible
// lights of whose volume nothing remains beyond the near plane join the off-screen list.
void AddLocalLights(const LightCullingCameraPlane& cameraPlane, const ShadowCullData& data, const Sphere* spheres,
                    Light* const* localLights, LightCullingLists& lists, ActiveLights& out);
// The light volume's rectangle in viewport fractions (not clamped beyond the clip-space clamp);
// false when nothing of it lies beyond the near plane.
bool CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld,
                              Rectf& outRect);
void SetupLocalActiveLight(const LightCullingCameraPlane& cameraPlane, const ShadowCullData& data, Light& light,
                           const Matrix4x4f& lightToWorld, const Sphere& cullSphere, const Rectf& screenRect,
                           bool onScreen, int lightIndex, float fade, ActiveLight& out);
