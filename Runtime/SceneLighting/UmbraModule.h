#pragma once
// The occlusion module: IUmbra over the occlusion kit (Platform/OcclusionKit). It loads a scene
// settings' blob, builds the gate state from the settings' portal references, runs the per-camera
// static queries into visibility buffers and answers the box tests of dynamic renderers, lights and
// shadow casters. The module line "SceneSettings" of the static-module table creates it at start-up
// and frees it at clean-up.

#include "Runtime/ObjectModel/UmbraModuleInterface.h"

class UmbraModule final : public IUmbra
{
public:
    OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size) override;
    void UnloadOcclusionData(OcclusionData* data) override;
    size_t GetOcclusionDataSize(const OcclusionData* data) override;
    int GetStaticObjectCount(const OcclusionData* data) override;
    int GetObjectIndex(const OcclusionData* data, int i) override;
    OcclusionQueryWorkspace* CreateQueryWorkspace() override;
    void DestroyQueryWorkspace(OcclusionQueryWorkspace* workspace) override;
    const OcclusionVisibility* GetVisibility(OcclusionVisibilityBuffer* buffer) override;
    OcclusionVisibilityBuffer* CreateVisibilityBuffer(const OcclusionData* data, int32_t* indexArray,
                                                      MemLabelIdentifier label) override;
    void DestroyVisibilityBuffer(OcclusionVisibilityBuffer* buffer, bool ownsIndexArray,
                                 MemLabelIdentifier label) override;
    void SetPortalState(const OcclusionData* data, OcclusionGateState* gates, int portalIndex,
                        bool open) override;
    OcclusionGateState* CreateGateState() override;
    void CullLights(OcclusionLightCullingRange& range) override;
    int CullStaticShadowCasters(const OcclusionShadowCasterJob& job, int first, int count) override;
    void MergeVisibility(CullResults& results, const OcclusionData* data,
                         OcclusionVisibilityBuffer* const* buffers, int count) override;
    bool QueryStaticVisibility(OcclusionVisibilityBuffer* buffer, const SceneCullingParameters& parameters,
                               const void* occlusionView, int jobIndex, int jobCount) override;
    void QueryShadowCasters(OcclusionShadowCasterQuery* query, const Vector3f& lightDirection,
                            const SceneCullingParameters& parameters, const MinMaxAABB* boxes,
                            const int32_t* indices, int count) override;
    void CullDynamicBoxes(const AABB* boxes, const OcclusionVisibility* visibility,
                          IndexList& visible) override;
};

// The module's start-up and clean-up (the static-module table calls them; tests may too).
void CreateUmbraModule();
void DestroyUmbraModule();
