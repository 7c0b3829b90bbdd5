#pragma once
// The runtime manager: the one GI scene client that drives the kit. Each frame it brings the
// kit's systems, probe sets and cube maps in line with the loaded level's GI data (repair), sends
// light and environment changes, runs one kit update on the worker threads and publishes the
// realtime lightmaps and probe output. Main thread only; the kit works on its own threads.

#include "Platform/GIKit/GIKit.h"
#include "Runtime/GlobalIllumination/GIContainers.h"
#include "Runtime/GlobalIllumination/GIOutputTextures.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/ObjectModel/EnlightenModuleInterface.h"
#include "Runtime/SceneLighting/LightProbes.h"

#include <cstdint>
#include <map>
#include <string>

class Renderer;
class Texture2D;

// What is live in the kit: data hash (the key), then the kit's GUID.
struct GILiveEntry
{
    Hash128 hash;
    Geo::GeoGuid guid;
};

struct GILiveCubeMap
{
    Hash128 hash;
    Geo::GeoGuid guid;
    int32_t textureInstanceID = 0;
};

struct GICubeMapTexture
{
    int32_t textureInstanceID = 0;
};

// One copied input-lighting sample: a tag word, the lighting (RGBA), six words of the kit's.
struct GIInputLightingRecord
{
    uint32_t tag;
    float color[4];
    uint32_t extra[6];
};

// One realtime probe record: per colour channel the constant term and three first-order terms.
struct GIRealtimeProbe
{
    float sh[3][4];
};

class EnlightenRuntimeManager : public GISceneManagerClient, public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    int32_t GetPriority() override { return 3; }
    uint32_t GetUpdateFlags() override;
    void OnGlobalCallbackA() override { RequestAlbedoForAllSystems(); }
    void OnGlobalCallbackB() override { RequestAlbedoForAllSystems(); }
    void OnLevelLoaded(const std::string& path) override;
    bool ClientHook6() override { return true; }
    void ClientHook7() override {}
    bool IsGIEnabled() override { return false; }
    void OnLightsChanged(const GILightRecordList& added, const GILightRecordList& removed, int lightCount) override;
    void OnEnvironmentChanged(const Hash128& hash) override;
    uint32_t GetLightmappingMask() override;
    void PostUpdate() override;
    void Reset() override;
    int32_t GetOrderHint() override { return 1; }
    void ReleaseTextureBuffers() override;
    Hash128 ComputeEnvironmentHash() override;
    bool IsUpdateEnabled() override { return true; }

    // Albedo and emission changes: an animated emission colour is written straight into the
    // emission buffer; an albedo change queues a render of the renderer's system.
    bool UpdateEmissiveColor(Renderer* renderer, const ColorRGBAf& color) override;
    bool UpdateRendererAlbedo(int instanceID) override;

    // The level's GI folder: "mainData" -> "GI/mainData", "Data/level1.data" -> "Data/GI/level1".
    static std::string GetLevelGIFolder(const std::string& levelPath);
    void LoadLevelGIData(const std::string& folder);
    void LoadSystemData(const std::string& folder, GISortedSet<GIHashEntry>& hashes);
    void LoadProbeSetData(const std::string& folder, LightProbes& probes);
    void ResizeProbeOutput(size_t count);

    // Null when the kit gives no manager (tried again on the next call).
    HLRTManager* GetUpdateManager();
    bool CreateUpdateManager();
    bool UpdateWorkerProperties(bool force);
    static int ComputeGIWorkerThreadCount(int cpuCount);
    void ClearTables();
    bool RequestAlbedoForAllSystems();
    bool RenderSystemAlbedo(Geo::GeoGuid systemGuid);
    bool RenderSystemAlbedoAndEmission(Geo::GeoGuid systemGuid, bool renderEmission, bool bakedOff);
    bool SendSystemAlbedo(Geo::GeoGuid systemGuid);
    bool ProcessAlbedoRequests();
    // The upload step of the frame: every queued system's buffers go to the kit.
    void UploadAlbedoRequests();
    const GIGuidRequestList& GetAlbedoRenderRequests() const { return m_AlbedoRenderRequests; }
    const GIGuidRequestList& GetAlbedoUploadRequests() const { return m_AlbedoUploadRequests; }

    // Repair (the change count comes back through `count`).
    void UpdateSystems();
    void UpdateProbeSets(LightProbes& probes);
    void UpdateCubeMaps();
    void RepairSystemState(GISortedSet<GILiveEntry>& live, GISortedSet<GIHashEntry>& wanted, int& count);
    void RepairProbeSetState(GISortedSet<GILiveEntry>& live, GISortedSet<GIHashEntry>& wanted, int& count,
                             LightProbes& probes);
    bool ApplySystemChanges(const dynamic_array<GIHashEntry>& add, const dynamic_array<GILiveEntry>& remove);
    bool ApplyProbeSetChanges(const dynamic_array<GIHashEntry>& add, const dynamic_array<GILiveEntry>& remove,
                              LightProbes& probes);
    bool ApplyCubeMapChanges(const dynamic_array<GIHashWithTexture>& add, const dynamic_array<GILiveCubeMap>& remove);
    bool AddProbeSet(const Hash128& hash, Enlighten::RadProbeSetCore* core, LightProbes& probes);
    void RemoveAllProbeSets();

    // System textures.
    uint8_t* AcquireAtlasTextures(Geo::GeoGuid systemGuid, GIAtlasTextures*& outRecord, int index);
    int32_t GetAtlasRowBytes(Geo::GeoGuid systemGuid);
    void MarkAtlasTextureDirty(Geo::GeoGuid systemGuid, int index);
    Texture2D* GetOutputTexture(Geo::GeoGuid systemGuid, int index);
    void PublishRealtimeLightmaps();
    void FreeAtlasTextureRecords();
    // Post-update steps 8 and 9.
    void UploadAndReleaseTextures();
    void CompactAtlasTextureRecords();

    // Debug textures.
    Hash128 GetDebugTextureHash(Geo::GeoGuid systemGuid, int type) const;
    bool GetDebugTextureSize(Geo::GeoGuid systemGuid, int type, int& width, int& height);
    int GetInputSampleCount(Geo::GeoGuid systemGuid);
    bool CopyInputLighting(Geo::GeoGuid systemGuid, dynamic_array<GIInputLightingRecord>& out);
    Texture2D* CreateDebugTexture(Geo::GeoGuid systemGuid, int type);

    // State for the runtime's neighbours and tests.
    RadiosityDataStore& GetDataStore() { return m_DataStore; }
    GISortedSet<GILiveEntry>& GetLiveSystems() { return m_LiveSystems; }
    GISortedSet<GILiveEntry>& GetLiveProbeSets() { return m_LiveProbeSets; }
    GISortedSet<GILiveCubeMap>& GetLiveCubeMaps() { return m_LiveCubeMaps; }
    GIGuidMap<Geo::GeoGuid, Hash128>& GetGuidToDataHash() { return m_GuidToDataHash; }
    GIGuidMap<Geo::GeoGuid, AtlasedSystem*>& GetSystems() { return m_Systems; }
    GIGuidMap<Geo::GeoGuid, Enlighten::BaseProbeSet*>& GetProbeSets() { return m_ProbeSets; }
    GIGuidMap<Geo::GeoGuid, Enlighten::BaseCubeMap*>& GetCubeMaps() { return m_CubeMaps; }
    GIGuidMap<Hash128, GICubeMapTexture>& GetCubeMapTextures() { return m_CubeMapTextures; }
    GIGuidMap<Hash128, GIAtlasTextures*>& GetAtlasTextures() { return m_AtlasTextures; }
    const dynamic_array<GIAtlasTextures*>& GetAtlasTextureRecords() const { return m_AtlasTextureRecords; }
    const dynamic_array<GIRealtimeProbe>& GetProbeOutput() const { return m_ProbeOutput; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    OrvexGPUTextureAllocator& GetTextureAllocator() { return m_TextureAllocator; }
    HLRTManager* PeekUpdateManager() const { return m_UpdateManager; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    int32_t GetAlbedoUploadCount() const { return m_AlbedoUploadCount; }
    int32_t GetOutputTextureCount() const { return m_OutputTextureCount; }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    Geo::GeoGuid GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    int32_t GetEnvironmentResolution() const { return m_EnvironmentResolution; }
    // The bytes of the captured faces sent with the environment (0 before the first capture).
    size_t GetEnvironmentBufferSize() const { return m_EnvironmentBufferSize; }
    // Tests: the counters the debug hash reads.
    void SetCountersForTests(int32_t albedoUploads, int32_t outputTextures)
    {
        m_AlbedoUploadCount = albedoUploads;
        m_OutputTextureCount = outputTextures;
    }

private:
    void AttachProbeOutput(LightProbes* probes);
    void FreeEnvironmentBuffer();
    void EnqueueForceUpdate();
    bool FillDebugImage(Geo::GeoGuid systemGuid, int type, uint32_t* pixels, size_t pixelCount);

    GIGuidRequestList m_AlbedoRenderRequests;
    GIGuidRequestList m_AlbedoUploadRequests;
    int32_t m_AlbedoUploadCount = 0;
    int32_t m_OutputTextureCount = 0;
    RadiosityDataStore m_DataStore;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    OrvexGPUTextureAllocator m_TextureAllocator;
    GIGuidMap<Geo::GeoGuid, Hash128> m_GuidToDataHash;
    GIGuidMap<Geo::GeoGuid, AtlasedSystem*> m_Systems;
    dynamic_array<GIAtlasTextures*> m_AtlasTextureRecords;
    GIGuidMap<Hash128, GIAtlasTextures*> m_AtlasTextures;
    GIGuidMap<Geo::GeoGuid, Enlighten::BaseProbeSet*> m_ProbeSets;
    dynamic_array<GIRealtimeProbe> m_ProbeOutput;
    RealtimeProbeBuffer m_ProbeOutputView;
    GIGuidMap<Geo::GeoGuid, Enlighten::BaseCubeMap*> m_CubeMaps;
    std::map<int32_t, Hash128> m_CubeMapByTexture;
    GIGuidMap<Hash128, GICubeMapTexture> m_CubeMapTextures;
    GISortedSet<GILiveEntry> m_LiveSystems;
    GISortedSet<GILiveEntry> m_LiveProbeSets;
    GISortedSet<GILiveCubeMap> m_LiveCubeMaps;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    size_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentGuid{0, 8};
    int32_t m_ProcessorCount = 1;
};
