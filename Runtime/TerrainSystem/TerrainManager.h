#pragma once
// The terrain module's one service object behind ITerrainManager: the registered terrains, the
// per-camera culling that selects, stitches and queues their patches and details, the answers to
// physics, navigation, global illumination and reflection probes, and the module's start-up and
// shutdown (RegisterTerrainModuleCallbacks puts them into the module lists).

#include "Runtime/ObjectModel/TerrainModuleInterface.h"

#include <cstdint>
#include <utility>
#include <vector>

class AfterLoadQueue;

class TerrainManager : public ITerrainManager
{
public:
    // Registers the after-culling hook (nothing when its 22 entries are taken).
    TerrainManager();
    ~TerrainManager() override;

    PhysicsHeightField* GetPhysicsHeightField(Heightmap& heightmap) override;
    Vector3f GetHeightmapSize(const Heightmap& heightmap) const override;
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position,
                               float& outHeight) const override;
    void CullAllTerrains(uint32_t cullingMask) override;
    void ResetLightmaps() override;
    void AddTerrain(Terrain& terrain) override;
    void RemoveTerrain(Terrain& terrain) override;
    Terrain* GetActiveTerrain() const override;
    const std::vector<Terrain*>& GetActiveTerrains() const override { return m_Registered; }
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    Material* GetBaseMapMaterial(const Component& terrain) const override;
    const int32_t* GetMainTexPropertyID() const override;
    AABB GetTerrainBounds(const Component& terrain) const override;
    AABB GetTerrainBoundsForProbes(const Component& terrain) const override;
    bool GetDynamicLightmapUVScaleOffset(int32_t terrainInstanceID, float outScaleOffset[4]) const override;
    Mesh* GetTerrainQuadMesh(Component& terrain) override;
    void CollectTreeRenderers(CullResults& results) override;
    void CollectTreeLODData(LODGroupManager** managers, size_t count) override;
    GameObject* CreateTerrainGameObject(TerrainData* terrainData) override;
    void ReregisterTerrains() override;

    // The terrains the last CullAllTerrains took into its camera.
    const std::vector<Terrain*>& GetCulledTerrains() const { return m_Active; }
    // The terrain's baked light-probe set for its trees, (first probe, count); (-1, 0) when the
    // terrain bakes none, has no data, or the loaded probes hold no set for it.
    static std::pair<int32_t, int32_t> TreeLightProbeRange(const Terrain& terrain);
    // One byte per tree node of the current culling pass: 1 once prepared.
    std::vector<uint8_t>& GetPreparedNodeFlags() { return m_PreparedNodes; }

private:
    std::vector<Terrain*> m_Active;
    std::vector<Terrain*> m_Registered;
    std::vector<uint8_t> m_PreparedNodes;
};

// Module start-up, in the order the engine runs them.
void RegisterTerrainModuleCallbacks();
void RegisterTerrainClasses();
void InitializeTerrainModule();
void CleanupTerrainModule();
// Level integration: terrains of a level added on top (load modes 1 and 5) move their lightmap
// indices past the lightmaps already loaded.
void OffsetTerrainLightmapIndices(const char* levelName, AfterLoadQueue& loadedObjects, int loadMode);
