#pragma once
// Terrain (class 218): places a TerrainData asset in a scene. It keeps the drawing settings,
// joins the terrain manager while enabled on an active game object (with its material set and as
// a user of its asset), and keeps one renderer set per camera that draws it, created on demand and
// discarded after 100 unrequested frames, when its camera is gone, or when the terrain moves or
// its data changes. The terrain is drawn at its transform's world position, without rotation or
// scale. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class DetailRenderer;
class Material;
class Mesh;
class TerrainData;
class TerrainMaterials;
class TerrainRenderer;
class TreeRenderer;

// The renderers of one camera. The camera is held by instance ID: a destroyed camera reads as
// none and the set is discarded. The tree renderer, declared last, goes first.
struct TerrainRendererSet
{
    int32_t cameraID = 0;
    std::unique_ptr<TerrainRenderer> terrainRenderer;
    std::unique_ptr<DetailRenderer> detailRenderer;
    int32_t lastUsedFrame = 0;
    std::unique_ptr<TreeRenderer> treeRenderer;

    TerrainRendererSet();
    ~TerrainRendererSet();
    TerrainRendererSet(TerrainRendererSet&&) noexcept;
    TerrainRendererSet& operator=(TerrainRendererSet&&) noexcept;
};

enum TerrainRenderFlags : int32_t
{
    kTerrainRenderHeightmap = 1,
    kTerrainRenderTrees = 2,
    kTerrainRenderDetails = 4,
    kTerrainRenderAll = 7,
};

class Terrain : public Behaviour
{
    ORVEX_OBJECT_CLASS(Terrain, Behaviour, 218, false)
    ORVEX_DECLARE_TRANSFER
public:
    Terrain(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Terrain() override;
    // Registers the "OnTerrainChanged" handler.
    static void InitializeClass();

    void PrepareForDestroy() override;
    void Reset() override;
    void ResetWithContext() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    PPtr<TerrainData> GetTerrainDataReference() const { return m_TerrainData; }
    TerrainData* GetTerrainData() const;
    void SetMaterialTemplate(PPtr<Material> materialTemplate);
    PPtr<Material> GetMaterialTemplate() const { return m_MaterialTemplate; }

    void OnTerrainChanged(int32_t flags);
    void ApplyPendingChanges();
    void CollectUnusedRenderers();
    void ClearRenderers();
    // The set of the render manager's current camera, created when missing; null when the
    // terrain's layer is not in that camera's mask, without a camera, or without terrain data.
    TerrainRendererSet* GetRenderersForCamera();
    TerrainRenderer* FindRendererForCamera() const;

    Vector3f GetPosition() const;
    AABB GetWorldBounds() const;
    Material* GetBaseMapMaterial() const;
    Mesh* GetQuadMesh();

    // -1 and values outside 16 bits store 65535 (none); the latter logs an error.
    void SetLightmapIndex(int value, int which);
    void ShiftLightmapIndex(int offset);
    void SetLightmapTilingOffset(const Vector4f& scaleOffset, int which);
    Vector4f GetLightmapScaleOffset(int which) const;
    uint16_t GetLightmapIndex(int which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }

    int GetLayer() const;
    bool IsRegistered() const { return m_Registered; }
    TerrainMaterials* GetMaterialSet() const { return m_MaterialSet.get(); }
    std::vector<TerrainRendererSet>& GetRendererSets() { return m_RendererSets; }
    int32_t GetPendingChanges() const { return m_PendingChanges; }

    // Settings the manager reads.
    Vector3f m_CachedPosition = Vector3f(0, 0, 0);
    float m_HeightmapPixelError = 5.0f;
    int32_t m_HeightmapMaximumLOD = 0;
    float m_SplatMapDistance = 1000.0f;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int32_t m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    bool m_CastShadows = true;
    bool m_DrawHeightmap = true;
    bool m_DrawTreesAndFoliage = true;
    bool m_CollectDetailPatches = true; // not stored
    int32_t m_ReflectionProbeUsage = 1;
    int32_t m_MaterialType = 0;
    ColorRGBA32 m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    float m_LegacyShininess = 0.078125f;
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    Vector4f m_DynamicUVST = Vector4f(1, 1, 0, 0);
    Vector4f m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    bool m_BakeLightProbesForTrees = true;
    // Left (-x), right (+x), bottom (-z), top (+z).
    PPtr<Terrain> m_LeftNeighbor, m_RightNeighbor, m_BottomNeighbor, m_TopNeighbor;
    int32_t m_RenderFlags = kTerrainRenderAll; // not stored

private:
    void ResetSettings();
    void HandOnLightmapData();

    bool m_Registered = false;
    PPtr<TerrainData> m_TerrainData;
    PPtr<Material> m_MaterialTemplate;
    std::unique_ptr<TerrainMaterials> m_MaterialSet;
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    Mesh* m_QuadMesh = nullptr;
    int32_t m_PendingChanges = 0;
    std::vector<TerrainRendererSet> m_RendererSets;
};

// The render manager's current camera when it is a Camera, else null.
Camera* GetCurrentTerrainCamera();
