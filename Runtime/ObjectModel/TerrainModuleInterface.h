#pragma once
// What the rest of the engine asks of the terrain module. The module installs its manager with
// SetTerrainManager at start-up (ModuleInterfaces.h); null means no terrain module, and every
// caller then skips its terrain step. All operations run on the main thread except
// GetInterpolatedHeight, which navigation calls from its worker jobs and which only reads.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Component;
class GameObject;
class Heightmap;
class Material;
class Mesh;
class Object;
class Terrain;
class TerrainData;
struct LODDataArray;
class LODGroupManager;
struct PhysicsHeightField;
struct CullResults;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;

    // The heightmap's physics height field, made on first use (null without a physics module).
    virtual PhysicsHeightField* GetPhysicsHeightField(Heightmap& heightmap) = 0;
    virtual Vector3f GetHeightmapSize(const Heightmap& heightmap) const = 0;
    // The height under a world position of a terrain placed at terrainPosition; false outside
    // (both edges inclusive), for anything but terrain data, or for a terrain without extent.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                                       const Vector3f& position, float& outHeight) const = 0;
    // Puts the patches and details of every registered terrain of the mask's layers into the
    // render manager's current camera.
    virtual void CullAllTerrains(uint32_t cullingMask) = 0;
    virtual void ResetLightmaps() = 0;
    virtual void AddTerrain(Terrain& terrain) = 0;
    virtual void RemoveTerrain(Terrain& terrain) = 0;
    // The first registered terrain, or null.
    virtual Terrain* GetActiveTerrain() const = 0;
    virtual const std::vector<Terrain*>& GetActiveTerrains() const = 0;
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
    // The next four take a Terrain component (anything else answers none or a zero box).
    virtual Material* GetBaseMapMaterial(const Component& terrain) const = 0;
    virtual const int32_t* GetMainTexPropertyID() const = 0;
    virtual AABB GetTerrainBounds(const Component& terrain) const = 0;
    virtual AABB GetTerrainBoundsForProbes(const Component& terrain) const = 0;
    virtual Mesh* GetTerrainQuadMesh(Component& terrain) = 0;
    // The terrain's own realtime-lightmap scale-offset (scale u, v, offset u, v) by its instance
    // ID; false when that is no live terrain.
    virtual bool GetDynamicLightmapUVScaleOffset(int32_t terrainInstanceID, float outScaleOffset[4]) const
    {
        (void)terrainInstanceID;
        (void)outScaleOffset;
        return false;
    }
    // Appends the tree instance renderers' scene nodes and bounds to the results' tree lists.
    virtual void CollectTreeRenderers(CullResults& results) = 0;
    // Each tree renderer's LOD set goes into managers[its ID] when the ID is below count, so that
    // culling evaluates it beside the LOD group manager.
    virtual void CollectTreeLODData(LODGroupManager** managers, size_t count) = 0;
    virtual GameObject* CreateTerrainGameObject(TerrainData* terrainData) = 0;
    virtual void ReregisterTerrains() = 0;
};

// The terrain-collider module's side, installed with SetTerrainPhysicsModule.
class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;
    virtual void AddTerrainCollider(GameObject& gameObject, TerrainData* terrainData) = 0;
};
