// Bringing the kit's systems, probe sets and cube maps in line with the wanted data hashes.
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"

#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <cstring>

namespace
{
constexpr int32_t kRepairEnvironmentResolution = 8;

} // namespace

void EnlightenRuntimeManager::UpdateSystems()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    GISortedSet<GIHashEntry> none(kMemTempAlloc);
    const bool realtime = settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps;
    int count = 0;
    RepairSystemState(m_LiveSystems, realtime ? m_DataStore.GetWantedSystems() : none, count);
    if (count > 0)
        EnqueueForceUpdate();
}

void EnlightenRuntimeManager::UpdateProbeSets(LightProbes& probes)
{
    int count = 0;
    RepairProbeSetState(m_LiveProbeSets, m_DataStore.GetWantedProbeSets(), count, probes);
    if (count > 0)
        EnqueueForceUpdate();
}

void EnlightenRuntimeManager::RepairSystemState(GISortedSet<GILiveEntry>& live, GISortedSet<GIHashEntry>& wanted,
                                                int& count)
{
    count = 0;
    if (live.GetHash() == wanted.GetHash())
        return;
    dynamic_array<GIHashEntry> add(kMemTempAlloc);
    dynamic_array<GILiveEntry> remove(kMemTempAlloc);
    GISortedSet<GILiveEntry>::Diff(live, wanted, add, remove);
    if ((!add.empty() || !remove.empty()) && !ApplySystemChanges(add, remove))
        ErrorString("EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems.");
    count = int(add.size() + remove.size());
}

void EnlightenRuntimeManager::RepairProbeSetState(GISortedSet<GILiveEntry>& live, GISortedSet<GIHashEntry>& wanted,
                                                  int& count, LightProbes& probes)
{
    count = 0;
    if (live.GetHash() == wanted.GetHash())
        return;
    dynamic_array<GIHashEntry> add(kMemTempAlloc);
    dynamic_array<GILiveEntry> remove(kMemTempAlloc);
    GISortedSet<GILiveEntry>::Diff(live, wanted, add, remove);
    // The light probes of another level: nothing is applied until they match.
    for (const GIHashEntry& entry : wanted)
        if (probes.GetProbeSetOffset(entry.hash) < 0)
            return;
    if ((!add.empty() || !remove.empty()) && !ApplyProbeSetChanges(add, remove, probes))
        ErrorString("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes.");
    count = int(add.size() + remove.size());
}

void EnlightenRuntimeManager::UpdateCubeMaps()
{
    GISortedSet<GIHashWithTexture>& wanted = m_DataStore.GetWantedCubeMaps();
    if (m_LiveCubeMaps.GetHash() == wanted.GetHash())
        return;
    dynamic_array<GIHashWithTexture> add(kMemTempAlloc);
    dynamic_array<GILiveCubeMap> remove(kMemTempAlloc);
    GISortedSet<GILiveCubeMap>::Diff(m_LiveCubeMaps, wanted, add, remove);
    if (add.empty() && remove.empty())
        return;
    if (!ApplyCubeMapChanges(add, remove))
        ErrorString("EnlightenRuntimeManager::UpdateCubeMaps - Failed to update cube maps.");
    else
        EnqueueForceUpdate();
}

bool EnlightenRuntimeManager::ApplySystemChanges(const dynamic_array<GIHashEntry>& add,
                                                 const dynamic_array<GILiveEntry>& remove)
{
    HLRTManager* manager = GetUpdateManager();
    if (manager == nullptr)
        return false;
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    bool result = true;
    for (const GILiveEntry& entry : remove)
    {
        if (mapping != nullptr && mapping->HasRadiositySystem(entry.hash) && m_LiveSystems.Find(entry.hash) != m_LiveSystems.end())
        {
            auto known = m_GuidToDataHash.find(entry.guid);
            if (known != m_GuidToDataHash.end() && known->second == entry.hash)
            {
                manager->RemoveSystem(entry.guid);
                manager->FlushCommands();
                m_GuidToDataHash.erase(entry.guid);
                m_Systems.erase(entry.guid);
            }
        }
        m_LiveSystems.Erase(entry.hash);
    }
    for (const GIHashEntry& entry : add)
    {
        SystemRadiosityData* data = m_DataStore.FindSystem(entry.hash);
        if (data == nullptr || data->system == nullptr)
        {
            ErrorString("Error adding system: No precomputed data present.");
            result = false;
            continue;
        }
        const Geo::GeoGuid guid = Enlighten::GetSystemGuid(*data->system);
        if (mapping == nullptr || !mapping->HasRadiositySystem(entry.hash))
        {
            // Wanted but not in this scene's mapping: tracked without a kit object.
            m_LiveSystems.Append(GILiveEntry{entry.hash, guid});
            continue;
        }
        if (Enlighten::GetEnvironmentResolution(*data->system) != kRepairEnvironmentResolution)
        {
            ErrorString("Error adding system: Environment resolution is not matching.");
            result = false;
            continue;
        }
        if (manager->IsSystemPresent(guid))
        {
            manager->RemoveSystem(guid);
            manager->FlushCommands();
            m_GuidToDataHash.erase(guid);
            m_Systems.erase(guid);
        }
        Enlighten::CpuSystem* system = manager->AllocateSystem(data->system, data->inputWorkspace, data->visibilityData);
        if (system == nullptr)
        {
            ErrorString("Error adding system: Failed to allocate system.");
            result = false;
            continue;
        }
        if (!manager->AddSystem(system))
        {
            manager->RemoveSystem(guid);
            Enlighten::MultithreadCpuUpdateManager::FreeObject(system);
            ErrorString("Error adding system: Failed to add system to manager.");
            result = false;
            continue;
        }
        manager->Send(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
            guid, m_EnvironmentGuid, &Enlighten::BaseSystem::SetEnvironment));
        m_LiveSystems.Append(GILiveEntry{entry.hash, guid});
        m_Systems[guid] = static_cast<AtlasedSystem*>(system);
        m_GuidToDataHash[guid] = entry.hash;
        RenderSystemAlbedo(guid);
    }
    return result;
}

bool EnlightenRuntimeManager::ApplyProbeSetChanges(const dynamic_array<GIHashEntry>& add,
                                                   const dynamic_array<GILiveEntry>& remove, LightProbes& probes)
{
    HLRTManager* manager = GetUpdateManager();
    if (manager == nullptr)
        return false;
    bool result = true;
    for (const GILiveEntry& entry : remove)
    {
        auto known = m_GuidToDataHash.find(entry.guid);
        if (known != m_GuidToDataHash.end() && known->second == entry.hash)
        {
            manager->RemoveProbeSet(entry.guid);
            manager->FlushCommands();
            m_GuidToDataHash.erase(entry.guid);
            m_ProbeSets.erase(entry.guid);
        }
        m_LiveProbeSets.Erase(entry.hash);
    }
    for (const GIHashEntry& entry : add)
    {
        Enlighten::RadProbeSetCore** core = m_DataStore.FindProbeSet(entry.hash);
        if (core == nullptr || *core == nullptr)
        {
            ErrorString("Error adding probeSet: No precomputed data present.");
            result = false;
            continue;
        }
        const Geo::GeoGuid guid = Enlighten::GetProbeSetGuid(**core);
        if (manager->IsProbeSetPresent(guid))
        {
            manager->RemoveProbeSet(guid);
            manager->FlushCommands();
        }
        if (AddProbeSet(entry.hash, *core, probes))
            m_LiveProbeSets.Append(GILiveEntry{entry.hash, guid});
        else
            result = false;
    }
    return result;
}

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, Enlighten::RadProbeSetCore* core, LightProbes& probes)
{
    HLRTManager* manager = GetUpdateManager();
    const int32_t offset = probes.GetProbeSetOffset(hash);
    const int32_t probeCount = Enlighten::GetProbeCount(*core);
    // The kit writes probeCount records from the offset: loaded numbers must stay in the buffer.
    const bool fits = offset >= 0 && probeCount >= 0 && size_t(offset) + size_t(probeCount) <= m_ProbeOutput.size();
    Enlighten::BaseProbeSet* probeSet =
        manager != nullptr && fits ? manager->AllocateProbeSet(core, &m_ProbeOutput[size_t(offset)].sh[0][0]) : nullptr;
    if (probeSet == nullptr)
    {
        ErrorString("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    if (Enlighten::GetEnvironmentResolution(*core) != kRepairEnvironmentResolution)
    {
        Enlighten::MultithreadCpuUpdateManager::FreeObject(probeSet);
        ErrorString("Error adding probe set: Environment resolution is not matching.");
        return false;
    }
    if (!manager->AddProbeSet(probeSet))
    {
        Enlighten::MultithreadCpuUpdateManager::FreeObject(probeSet);
        ErrorString("Error adding probe set: Failed to add probe set to manager.");
        return false;
    }
    const Geo::GeoGuid guid = probeSet->GetGuid();
    manager->Send(Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
        guid, m_EnvironmentGuid, &Enlighten::BaseProbeSet::SetEnvironment));
    m_ProbeSets[guid] = probeSet;
    m_GuidToDataHash[guid] = hash;
    return true;
}

bool EnlightenRuntimeManager::ApplyCubeMapChanges(const dynamic_array<GIHashWithTexture>& add,
                                                  const dynamic_array<GILiveCubeMap>& remove)
{
    HLRTManager* manager = GetUpdateManager();
    if (manager == nullptr)
        return false;
    bool result = true;
    for (const GILiveCubeMap& entry : remove)
    {
        if (manager->IsCubeMapPresent(entry.guid))
        {
            manager->RemoveCubeMap(entry.guid);
            manager->FlushCommands();
        }
        m_DataStore.RemoveCubeMap(entry.hash);
        m_CubeMaps.erase(entry.guid);
        m_LiveCubeMaps.Erase(entry.hash);
        m_CubeMapTextures.erase(entry.hash);
        auto byTexture = m_CubeMapByTexture.find(entry.textureInstanceID);
        if (byTexture != m_CubeMapByTexture.end() && byTexture->second == entry.hash)
            m_CubeMapByTexture.erase(byTexture);
    }
    for (const GIHashWithTexture& entry : add)
    {
        Enlighten::RadCubeMapCore** core = m_DataStore.FindCubeMap(entry.hash);
        if (core == nullptr || *core == nullptr)
        {
            ErrorString("Error adding cubeMap: No precomputed data present.");
            result = false;
            continue;
        }
        const Geo::GeoGuid guid = Enlighten::GetCubeMapGuid(**core);
        if (manager->IsCubeMapPresent(guid))
        {
            manager->RemoveCubeMap(guid);
            manager->FlushCommands();
            LogString(("EnlightenRuntimeManager: Cube map already present, removing Guid: " + Hash128ToString(GIHashFromGuid(guid)) + "\n")
                          .c_str());
        }
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Enlighten::BaseCubeMap* cubeMap = manager->AllocateCubeMap(*core, kIdentity);
        if (cubeMap == nullptr)
        {
            ErrorString("Error adding cube map: Failed to allocate cube map.");
            result = false;
            continue;
        }
        if (Enlighten::GetEnvironmentResolution(**core) != kRepairEnvironmentResolution)
        {
            Enlighten::MultithreadCpuUpdateManager::FreeObject(cubeMap);
            ErrorString("Error adding cube map: Environment resolution is not matching.");
            result = false;
            continue;
        }
        if (!manager->AddCubeMap(cubeMap))
        {
            Enlighten::MultithreadCpuUpdateManager::FreeObject(cubeMap);
            ErrorString("Error adding cube map: Failed to add cube map to manager.");
            result = false;
            continue;
        }
        manager->Send(Enlighten::SetParameterCommand<Enlighten::BaseCubeMap, Geo::GeoGuid>(
            guid, m_EnvironmentGuid, &Enlighten::BaseCubeMap::SetEnvironment));
        m_LiveCubeMaps.Append(GILiveCubeMap{entry.hash, guid, entry.textureInstanceID});
        m_CubeMaps[guid] = cubeMap;
        if (const auto* texture = static_cast<const OrvexGPUTexture*>(cubeMap->GetGpuTexture()))
        {
            const int32_t id = texture->GetCubeMapUpdater()->GetCubemapInstanceID();
            m_CubeMapTextures[entry.hash] = GICubeMapTexture{id};
            m_CubeMapByTexture[id] = entry.hash;
        }
        else
        {
            ErrorString(("Failed to allocate texture for cube map: 0x" + Hash128ToString(entry.hash)).c_str());
        }
        m_GuidToDataHash[guid] = entry.hash;
    }
    return result;
}
