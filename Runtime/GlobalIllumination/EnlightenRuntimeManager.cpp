/*
 * Keeps a realtime global illumination solver, an HLRTManager with its own worker threads, in step
 * with the scene. Lights, the environment and level loads arrive through callbacks, while
 * PostUpdate sends the remaining changes once a frame, runs the solver and then uploads its
 * textures. The solver is created on first use and rebuilt when the worker thread count changes.
 * The guid tables and live lists record what it was given, so they are emptied whenever it is
 * replaced or reset. Its commands are queued, so memory they read must outlive them or be preceded
 * by a flush.
 */
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"

#include "Runtime/GlobalIllumination/GIEnvironmentCapture.h"
#include "Runtime/GlobalIllumination/GIManager.h"
#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/GlobalIllumination/HLRTThreadGroup.h"
#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <cstring>
#include <thread>

namespace
{
// Null when there are no lightmap settings. Callers choose their own fallback:
// RealtimeLightmapsEnabled takes it as off, GetLightmappingMask as both kinds on, and
// UpdateWorkerProperties uses 1.0 for its three values.
const GISettings* RuntimeGISettings()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}

bool RealtimeLightmapsEnabled()
{
    const GISettings* settings = RuntimeGISettings();
    return settings != nullptr && settings->m_EnableRealtimeLightmaps;
}

} // namespace

EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_AtlasTextureRecords(kMemGI), m_ProbeOutput(kMemGI), m_LiveSystems(kMemGI), m_LiveProbeSets(kMemGI),
      m_LiveCubeMaps(kMemGI)
{
    if (HasGIManager())
        GetGIManager()->AddClient(this);
    int processors = ShellGetProcessorCount();
    // hardware_concurrency may itself return 0 when the count is unknown, hence the last fallback
    // to one processor.
    if (processors <= 0)
        processors = int(std::thread::hardware_concurrency());
    m_ProcessorCount = processors > 0 ? processors : 1;
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // Leaving the client list comes first, so the GI manager no longer calls into an object that
    // is being torn down.
    if (HasGIManager())
        GetGIManager()->RemoveClient(this);
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->ShutdownAndDestroy();
        m_UpdateManager = nullptr;
    }
    // Freed only after the solver is gone, because a queued environment commit may still read
    // these faces.
    FreeEnvironmentBuffer();
    // The probes hold a pointer to a member of this object. It is detached only if it is still
    // ours, so a buffer attached by someone else stays.
    if (LightProbes* probes = GetCurrentLightProbes())
        if (probes->GetRealtimeProbeBuffer() == &m_ProbeOutputView)
            probes->AttachRealtimeProbeBuffer(nullptr);
    m_AtlasTextures.clear();
    FreeAtlasTextureRecords();
}

uint32_t EnlightenRuntimeManager::GetUpdateFlags()
{
    if (!RealtimeLightmapsEnabled())
        return 0;
    // The two values differ in one bit: 0x04 is dropped while the world is playing.
    return IsWorldPlaying() ? 0x78u : 0x7Cu;
}

uint32_t EnlightenRuntimeManager::GetLightmappingMask()
{
    const GISettings* settings = RuntimeGISettings();
    const bool baked = settings == nullptr || settings->m_EnableBakedLightmaps;
    const bool realtime = settings == nullptr || settings->m_EnableRealtimeLightmaps;
    // With baked lightmaps off the result is 7 whatever the realtime switch says. With them on it
    // is 4 or 0, and without settings it is 4.
    if (!baked)
        return 7;
    return realtime ? 4 : 0;
}

Hash128 EnlightenRuntimeManager::ComputeEnvironmentHash()
{
    const GISettings* settings = RuntimeGISettings();
    if (settings != nullptr && settings->m_EnvironmentLightingMode == 0 && settings->m_EnableRealtimeLightmaps)
        return HashEnvironmentForGI();
    // The zero hash is a signal rather than a failure: OnEnvironmentChanged answers it by clearing
    // the solver's sky. It is returned when baked lightmaps are on and the first test did not
    // match, and also when there are no settings.
    if (settings == nullptr || settings->m_EnableBakedLightmaps)
        return Hash128();
    return HashEnvironmentForGI();
}

void EnlightenRuntimeManager::ReleaseTextureBuffers()
{
    GISceneManagerClient::ReleaseTextureBuffers();
    m_DataStore.ReleaseTextureBuffers();
}

// ---- Update manager -----------------------------------------------------------------------------

int EnlightenRuntimeManager::ComputeGIWorkerThreadCount(int cpuCount)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const int percent = settings != nullptr ? settings->GetRuntimeCPUUsage() : 25;
    float fraction = float(percent) / 100.0f;
    if (fraction < 0.0f)
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    // The product is cut down to a whole number: 25 percent of 8 processors gives 2 threads, and
    // 25 percent of 6 gives 1.5 and so 1. At least one thread is always returned, even at 0
    // percent.
    int count = int(float(cpuCount) * fraction);
    if (count > cpuCount)
        count = cpuCount;
    return count < 2 ? 1 : count;
}

// Can return null when creation fails; the next call then tries again.
HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    return m_UpdateManager;
}

// Also serves as a rebuild: an existing solver is shut down together with its threads before a new
// one is made.
bool EnlightenRuntimeManager::CreateUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Shutdown();
        m_UpdateManager->ShutdownThreadGroup();
        HLRTManager* old = m_UpdateManager;
        // The member is cleared before the old solver is destroyed, so it never holds a pointer to
        // a dead one.
        m_UpdateManager = nullptr;
        old->ShutdownAndDestroy();
    }
    // The new solver knows none of the old systems, probe sets or cube maps, so the records of
    // them must not survive.
    ClearTables();
    GISceneManagerClient::Reset();

    Enlighten::UpdateManagerProperties properties;
    properties.m_TextureAllocator = &m_TextureAllocator;
    const int threadCount = ComputeGIWorkerThreadCount(m_ProcessorCount);
    m_WorkerThreadCount = threadCount;
    properties.m_ThreadGroup = HLRTThreadGroup::Create(threadCount);
    m_UpdateManager = HLRTManager::Create(properties, this);
    if (m_UpdateManager == nullptr)
    {
        // Without a solver to take the thread group over, it has to be destroyed here.
        properties.m_ThreadGroup->Destroy();
        return false;
    }
    // Forced, because a new solver has received no properties yet, even if the cached values match
    // the settings.
    return UpdateWorkerProperties(true);
}

bool EnlightenRuntimeManager::UpdateWorkerProperties(bool force)
{
    const GISettings* settings = RuntimeGISettings();
    const float bounce = settings != nullptr ? settings->m_BounceScale : 1.0f;
    const float indirect = settings != nullptr ? settings->m_IndirectOutputScale : 1.0f;
    const float coherence = settings != nullptr ? settings->m_TemporalCoherenceThreshold : 1.0f;
    // Returns true without touching the solver when nothing changed, so PostUpdate can call this
    // every frame at little cost.
    if (!force && bounce == m_WorkerProperties.m_BounceScale && indirect == m_WorkerProperties.m_IndirectOutputScale &&
        coherence == m_WorkerProperties.m_TemporalCoherenceThreshold)
        return true;
    m_WorkerProperties.m_BounceScale = bounce;
    m_WorkerProperties.m_IndirectOutputScale = indirect;
    m_WorkerProperties.m_TemporalCoherenceThreshold = coherence;
    m_WorkerProperties.m_Word5 = 0.2f;
    m_WorkerProperties.m_Flag0 = false;
    if (m_UpdateManager == nullptr || !m_UpdateManager->SetWorkerProperties(m_WorkerProperties))
        return false;
    // New scales affect results that are already solved, so a full update is requested rather than
    // waiting for a scene change.
    EnqueueForceUpdate();
    return true;
}

void EnlightenRuntimeManager::EnqueueForceUpdate()
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->ForceUpdate();
}

// Clears the local records and sends nothing to the solver. Reset therefore removes the live
// entries from it first, and CreateUpdateManager has already destroyed it.
void EnlightenRuntimeManager::ClearTables()
{
    m_GuidToDataHash.clear();
    m_Systems.clear();
    m_ProbeSets.clear();
    m_CubeMaps.clear();
    m_CubeMapByTexture.clear();
    m_CubeMapTextures.clear();
    m_LiveSystems.Clear();
    m_LiveProbeSets.Clear();
    m_LiveCubeMaps.Clear();
}

// ---- Per frame ----------------------------------------------------------------------------------

void EnlightenRuntimeManager::PostUpdate()
{
    if (GetUpdateManager() == nullptr)
        return;
    // A changed CPU usage setting matters only if it changes the count: on 8 processors, going
    // from 25 to 30 percent keeps 2 threads, while 50 percent gives 4 and rebuilds the solver.
    if (ComputeGIWorkerThreadCount(m_ProcessorCount) != m_WorkerThreadCount && !CreateUpdateManager())
        return;
    UpdateSystems();
    if (LightProbes* probes = GetCurrentLightProbes())
        UpdateProbeSets(*probes);
    UpdateCubeMaps();
    ProcessAlbedoRequests();
    if (!UpdateWorkerProperties(false))
        ErrorString("EnlightenRuntimeManager: Failed to set worker properties.\n");
    UploadAlbedoRequests();
    // The solver is not null here, since both ways of failing to get one have returned above.
    // Scene changes are sent before this call and its textures are uploaded after it.
    m_UpdateManager->Update();
    UploadAndReleaseTextures();
    CompactAtlasTextureRecords();
}

void EnlightenRuntimeManager::OnLightsChanged(const GILightRecordList& added, const GILightRecordList& removed, int)
{
    HLRTManager* manager = GetUpdateManager();
    bool sent = false;
    // Removals go first, so a hash found in both lists ends up present rather than erased.
    for (const GILightRecord& record : removed)
    {
        const Geo::GeoGuid guid = GIGuidFromHash(record.hash);
        if (manager != nullptr)
            manager->RemoveLight(guid);
        GetLights().Erase(record.hash);
        sent = true;
    }
    for (const GILightRecord& record : added)
    {
        // The record is kept even when the light cannot be found or converted below; in that case
        // the solver is simply not told about it.
        GetLights().Append(record);
        Light* light = GIObjectAsLight(record.instanceID);
        if (light == nullptr)
            continue;
        Enlighten::InputLight converted;
        if (!ConvertLightForGI(*light, converted))
            continue;
        const Geo::GeoGuid guid = GIGuidFromHash(record.hash);
        if (manager != nullptr)
            manager->UpdateLight(guid, converted);
        sent = true;
    }
    // One request covers the whole batch, and none is made if nothing was removed or converted.
    if (sent)
        EnqueueForceUpdate();
}

void EnlightenRuntimeManager::FreeEnvironmentBuffer()
{
    if (m_EnvironmentBuffer != nullptr)
        FreeWithLabel(m_EnvironmentBuffer, kMemGI);
    m_EnvironmentBuffer = nullptr;
    // The size is cleared with the pointer, so the pair never describes memory that has been
    // freed.
    m_EnvironmentBufferSize = 0;
}

void EnlightenRuntimeManager::OnEnvironmentChanged(const Hash128& hash)
{
    if (HLRTManager* manager = GetUpdateManager())
    {
        // Baked environment lighting: the realtime solve gets no sky (a clear and its commit).
        if (hash == Hash128())
        {
            manager->UpdateEnvironment(m_EnvironmentGuid, 0, nullptr);
            manager->CommitEnvironment(m_EnvironmentGuid);
            GISceneManagerClient::OnEnvironmentChanged(hash);
            return;
        }
        const int resolution = m_EnvironmentResolution > 0 ? m_EnvironmentResolution : 8;
        // At the fallback resolution of 8 this is 8 * 8 * 96 = 6144 bytes.
        const size_t bytes = size_t(resolution) * size_t(resolution) * 96;
        // A commit still queued reads the old faces: let it run before they are rewritten.
        if (m_EnvironmentBuffer != nullptr)
            manager->FlushCommands();
        // A buffer of the right size is reused, so repeated sky changes at one resolution do not
        // allocate again.
        if (m_EnvironmentBuffer == nullptr || m_EnvironmentBufferSize != bytes)
        {
            FreeEnvironmentBuffer();
            m_EnvironmentBuffer = static_cast<float*>(ORVEX_MALLOC_ALIGNED(kMemGI, bytes, 16));
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? bytes : 0;
        }
        // A failed capture clears the sky in the same way as the zero hash, instead of sending
        // faces that were not filled.
        if (CaptureGIEnvironment(resolution, m_EnvironmentBuffer))
            manager->UpdateEnvironment(m_EnvironmentGuid, resolution, m_EnvironmentBuffer);
        else
            manager->UpdateEnvironment(m_EnvironmentGuid, 0, nullptr);
        manager->CommitEnvironment(m_EnvironmentGuid);
        manager->ForceUpdate();
    }
    // The base class is told of the new hash even when there is no solver.
    GISceneManagerClient::OnEnvironmentChanged(hash);
}

void EnlightenRuntimeManager::Reset()
{
    GISceneManagerClient::Reset();
    m_AlbedoRenderRequests.Clear();
    m_AlbedoUploadRequests.Clear();
    m_AlbedoUploadCount = 0;
    m_OutputTextureCount = 0;
    if (m_UpdateManager != nullptr)
    {
        // The live lists supply the guids to remove, which is why ClearTables waits until the end
        // of this method.
        for (const GILiveEntry& entry : m_LiveSystems)
            m_UpdateManager->RemoveSystem(entry.guid);
        RemoveAllProbeSets();
        for (const GILiveCubeMap& entry : m_LiveCubeMaps)
            m_UpdateManager->RemoveCubeMap(entry.guid);
        // The queued removals have to run before the solver is cleared and the data store lets go
        // of its data.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->Clear();
    }
    m_DataStore.Clear();
    m_WorkerProperties = Enlighten::UpdateManagerWorkerProperties();
    m_AtlasTextures.clear();
    FreeAtlasTextureRecords();
    m_EnvironmentResolution = 8;
    FreeEnvironmentBuffer();
    m_EnvironmentGuid = Geo::GeoGuid{~0ull, ~0ull};
    ClearTables();
}

void EnlightenRuntimeManager::RemoveAllProbeSets()
{
    if (m_UpdateManager == nullptr)
        return;
    for (const GILiveEntry& entry : m_LiveProbeSets)
    {
        m_UpdateManager->RemoveProbeSet(entry.guid);
        m_GuidToDataHash.erase(entry.guid);
        m_ProbeSets.erase(entry.guid);
    }
    // Emptied after the loop that walks it. The flush that follows makes sure the removals have
    // run by the time this returns.
    m_LiveProbeSets.Clear();
    m_UpdateManager->FlushCommands();
}

// ---- Levels -------------------------------------------------------------------------------------

std::string EnlightenRuntimeManager::GetLevelGIFolder(const std::string& levelPath)
{
    // "Levels/Town.scene" gives "Levels/GI/Town": a folder named after the level, inside a GI
    // folder beside it.
    const std::string folder = PathAppend(DeleteLastPathNameComponent(levelPath), "GI");
    return PathAppend(folder, DeletePathNameExtension(GetLastPathNameComponent(levelPath)));
}

void EnlightenRuntimeManager::OnLevelLoaded(const std::string& path)
{
    LoadLevelGIData(GetLevelGIFolder(path));
}

void EnlightenRuntimeManager::AttachProbeOutput(LightProbes* probes)
{
    if (probes == nullptr)
        return;
    // The view holds a raw pointer into m_ProbeOutput, so this must be called again after each
    // resize. With no probes it becomes a count of 0 and a null pointer.
    m_ProbeOutputView.count = uint32_t(m_ProbeOutput.size());
    m_ProbeOutputView.records = m_ProbeOutput.empty() ? nullptr : &m_ProbeOutput.begin()->sh;
    probes->AttachRealtimeProbeBuffer(&m_ProbeOutputView);
}

void EnlightenRuntimeManager::LoadLevelGIData(const std::string& folder)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    GISortedSet<GIHashEntry> systemHashes(kMemTempAlloc);
    if (settings != nullptr)
    {
        dynamic_array<Hash128> hashes(kMemTempAlloc);
        settings->GetEnlightenSceneMapping().GetRadiositySystemHashes(hashes);
        for (const Hash128& hash : hashes)
            systemHashes.Append(GIHashEntry{hash});
    }
    LightProbes* probes = GetCurrentLightProbes();
    GISortedSet<GIHashEntry> probeSetHashes(kMemTempAlloc);
    if (probes != nullptr)
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
            probeSetHashes.Append(GIHashEntry{set.m_Hash});

    // Each side is compared by one hash over its whole set, so loading a level that wants the same
    // systems and probe sets keeps the solver's current data.
    const bool differs = !(systemHashes.GetHash() == m_DataStore.GetWantedSystems().GetHash()) ||
                         !(probeSetHashes.GetHash() == m_DataStore.GetWantedProbeSets().GetHash());
    if (differs && RealtimeLightmapsEnabled())
    {
        // Everything from the previous level goes before the new data is loaded, since Reset also
        // empties the data store.
        Reset();
        LoadSystemData(folder, systemHashes);
        UpdateSystems();
        if (probes != nullptr)
        {
            probes->RebuildProbeSetMap();
            LoadProbeSetData(folder, *probes);
            m_DataStore.CommitProbeSets();
            UpdateProbeSets(*probes);
            AttachProbeOutput(probes);
        }
    }
    // Done even when the data did not change, because the current probes may be a different object
    // that has no buffer attached yet.
    if (probes != nullptr)
        AttachProbeOutput(probes);
    // Calls the base class version directly, so the solver's sky is not cleared as the override
    // would do for a zero hash.
    GISceneManagerClient::OnEnvironmentChanged(Hash128());
    RequestAlbedoForAllSystems();
    PublishRealtimeLightmaps();
}

void EnlightenRuntimeManager::LoadSystemData(const std::string& folder, GISortedSet<GIHashEntry>& hashes)
{
    hashes.Normalize();
    for (const GIHashEntry& entry : hashes)
    {
        // The chain stops at the first part that fails to load. The error names the system's hash,
        // and the loop goes on with the next system.
        const bool loaded = m_DataStore.LoadInputWorkspace(folder, entry.hash) &&
                            m_DataStore.LoadVisibilityData(folder, entry.hash) &&
                            m_DataStore.LoadSystemCore(folder, entry.hash) &&
                            m_DataStore.LoadAlbedoWorkspace(folder, entry.hash);
        if (!loaded)
            ErrorString(("Failed loading system data for hash: 0x" + Hash128ToString(entry.hash)).c_str());
    }
}

void EnlightenRuntimeManager::LoadProbeSetData(const std::string& folder, LightProbes& probes)
{
    for (const ProbeSetIndex& set : probes.GetData().m_ProbeSets)
        m_DataStore.LoadProbeSet(folder, set.m_Hash);
    // A negative probe count is treated as zero.
    ResizeProbeOutput(size_t(probes.GetProbeCount() > 0 ? probes.GetProbeCount() : 0));
}

void EnlightenRuntimeManager::ResizeProbeOutput(size_t count)
{
    // Live probe sets are removed, and the removal flushed, before the array changes, because
    // resizing may move its storage.
    if (m_UpdateManager != nullptr)
        RemoveAllProbeSets();
    m_ProbeOutput.resize_uninitialized(count);
    // The resize leaves its memory uninitialized, so the records are zeroed to keep readers from
    // seeing garbage before results arrive.
    if (count > 0)
        std::memset(static_cast<void*>(m_ProbeOutput.begin()), 0, count * sizeof(GIRealtimeProbe));
}
