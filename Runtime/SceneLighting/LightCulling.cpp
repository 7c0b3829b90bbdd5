#include "Runtime/SceneLighting/LightCulling.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/SceneLighting/Light.h"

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

void CullResultsLightingRecords::Release()
{
    CullResultsLightingRecords* self = this;
    ORVEX_DELETE(self, kMemCulling);
}

CullResultsLightingRecords* CreateCullResultsLighting(CullResults& results)
{
    if (CullResultsLightingRecords* existing = GetCullResultsLighting(results))
        return existing;
    CullResultsLightingRecords* records = ORVEX_NEW(CullResultsLightingRecords, kMemCulling);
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

void BeginLightCulling(const ShadowCullData& data, CameraLightCulling& culling, ActiveLights& out,
                       const JobFence& dependsOn)
{
    (void)data, (void)culling, (void)out, (void)dependsOn;
}

void EndLightCulling(const ShadowCullData& data, CameraLightCulling& culling, ActiveLights& out)
{
    (void)data, (void)culling, (void)out;
}
