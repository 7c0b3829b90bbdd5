#pragma once
// One terrain's trees for one camera (a member of the terrain's renderer set). Legacy mesh trees
// walk the instance tree each frame: those nearer than the billboard distance are drawn as
// meshes that bend in the wind and squash across the cross-fade band, through per-tree instance
// renderers handed to scene culling; farther ones up to the tree distance are camera-facing
// billboards from the imposter texture, a static mesh per far leaf and one dynamic mesh for the
// rest. Without render textures there are no billboards: trees nearer than the billboard
// distance are meshes and none beyond is drawn. LOD-group trees are not walked: each keeps
// instance renderers for its prefab's mesh levels and billboard, with an entry in the renderer's
// LOD set, and reaches the screen through scene culling and LOD selection. Main thread, inside the
// camera's culling.

#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/SceneLighting/SpeedTreeWindManager.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/TerrainSystem/TreeBlockAllocator.h"

#include <cstdint>
#include <memory>
#include <vector>

class BillboardTreeInstanceRenderer;
class Camera;
struct CullResults;
class LegacyTreeInstanceRenderer;
class LODTreeInstanceRenderer;
class Renderer;
class SpeedTreeWindAsset;
class TreeIntermediateRenderer;
class TreeLODDataSet;
class Light;
class Material;
class Mesh;
class TerrainData;
class TreeDatabase;
class TreeImposterRenderer;
class TreeInstanceTreeNode;

class TreeRenderer
{
public:
    // The distances of one frame after clamping.
    struct Distances
    {
        float tree = 0.0f;
        float billboard = 0.0f;
        float crossFade = 0.0f;
        float meshRange = 0.0f;
    };
    static Distances ComputeDistances(float treeDistance, float billboardDistance, float crossFade,
                                      bool renderTextures);
    // 1 up to the billboard distance, easing to 0 at the mesh range.
    static float ComputeFade(float distance, float meshRange, float crossFade);
    // The wind's bend of a mesh tree at the world position (identity without wind).
    static Matrix4x4f ComputeBendMatrix(const Vector3f& position, const Vector4f& wind, float fade, float bendFactor,
                                        float time);

    TreeRenderer(TerrainData& terrainData, const Vector3f& terrainPosition);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // maximumFullLODCount is accepted and not used.
    void Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance, float billboardDistance,
                float crossFade, int maximumFullLODCount, int layer);
    void SetLightProbeRange(int32_t first, int32_t count);
    void OnTerrainChanged();
    // Appends the scene nodes and bounds of this frame's mesh trees and of every LOD-group tree to
    // the culling input, and lets every wind record refresh once in the coming culling pass.
    void CollectSceneNodes(CullResults& results);
    // After culling, for a visible LOD-group tree's renderer: its wind block and wind flag.
    void PrepareLODRenderer(LODTreeInstanceRenderer& renderer);
    void PrepareBillboardRenderer(BillboardTreeInstanceRenderer& renderer);

    int GetLayer() const { return m_Layer; }
    bool IsEmpty() const { return m_Database == nullptr; }
    const std::vector<uint32_t>& GetMeshList() const { return m_MeshList; }
    const std::vector<uint32_t>& GetBillboardList() const { return m_BillboardList; }
    const std::vector<TreeInstanceTreeNode*>& GetUsedCells() const { return m_UsedCells; }
    const TreeInstanceTreeNode* GetInstanceTree() const { return m_InstanceTree.get(); }
    const TreeImposterRenderer* GetImposter() const { return m_Imposter.get(); }
    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const MaterialPropertyBlock& GetBillboardProperties() const { return m_BillboardProperties; }
    const Distances& GetLastDistances() const { return m_Distances; }
    // The legacy instance renderer of an instance; null when it has none.
    LegacyTreeInstanceRenderer* GetInstanceRenderer(uint32_t instance) const;
    int32_t GetLightProbeFirst() const { return m_LightProbeFirst; }
    int32_t GetLightProbeCount() const { return m_LightProbeCount; }
    const TreeDatabase* GetDatabase() const { return m_Database; }
    // The LOD set of the LOD-group trees; null without any.
    TreeLODDataSet* GetLODData() const { return m_LODData.get(); }
    // The renderers of LOD-group trees with their scene nodes, in creation order.
    size_t GetLODRendererCount() const { return m_LODRenderers.size(); }
    TreeIntermediateRenderer* GetLODRenderer(size_t index) const { return m_LODRenderers[index].get(); }
    // The instance renderers' storage.
    const TreeBlockAllocator& GetRendererBlocks() const { return m_RendererBlocks; }
    const SceneNode& GetLODNode(size_t index) const { return m_LODNodes[index]; }
    const AABB& GetLODBounds(size_t index) const { return m_LODBounds[index]; }
    size_t GetWindRecordCount() const { return m_WindRecords.size(); }
    // Bit 0: refreshed in this culling pass; bit 1: wind data found.
    uint32_t GetWindRecordFlags(size_t index) const { return m_WindRecords[index].flags; }

private:
    // Per prototype of LOD-group trees: the group's mesh renderers with their matrix relative to
    // the prefab and LOD mask, and the wind asset of the group's first tree that has one.
    struct PrototypeLODInfo
    {
        struct Member
        {
            const Renderer* renderer = nullptr;
            Matrix4x4f matrix;
            uint32_t lodMask = 0;
        };
        std::vector<Member> members;
        PPtr<SpeedTreeWindAsset> windAsset;
        SpeedTreeWindAsset* resolvedWindAsset = nullptr;
        Vector3f lossyScale = Vector3f(1, 1, 1);
    };
    // One per LOD-group tree whose prototype has a wind asset.
    struct WindRecord
    {
        uint32_t flags = 0; // bit 0 refreshed in this culling pass, bit 1 wind data found
        int32_t prototype = 0;
        AABB bounds;
        SpeedTreeWindParams params;
        std::unique_ptr<MaterialPropertyBlock> meshBlock;
        std::unique_ptr<MaterialPropertyBlock> billboardBlock;
    };
    // One per distinct billboard asset of the prototypes.
    struct BillboardAssetRecord
    {
        int32_t assetID = 0;
        Material* material = nullptr;
        Mesh* mesh = nullptr;
        std::vector<uint32_t> nodes; // into the LOD renderers
    };

    void CreateInstanceRenderers();
    void ReleaseInstanceRenderers();
    void BuildPrototypeLODInfo();
    void CreateLegacyInstanceRenderer(size_t instance);
    void CreateLODInstanceRenderers(size_t instance);
    void RefreshWindAssets();
    void UpdateLODSettings(int layer);
    // Refreshes the record's wind once per culling pass; the mesh or billboard block.
    MaterialPropertyBlock* UpdateWindRecord(int32_t record, bool billboard, bool& outHasWind, float& outWindValue);
    const BillboardAssetRecord* FindBillboardAsset(int32_t assetID) const;
    void CullInstanceTree(TreeInstanceTreeNode& node);
    void SetBillboardShaderProperties(const Camera& camera, float treeDistanceSquared);
    void DrawBillboardMesh(Mesh& mesh, Camera& camera);
    void UpdateMeshTrees(const Camera& camera);

    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_BillboardProperties;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    int32_t m_Layer = -1;
    Vector3f m_TerrainOrigin = Vector3f(0, 0, 0);
    std::unique_ptr<TreeInstanceTreeNode> m_InstanceTree;
    Mesh* m_DynamicBillboardMesh = nullptr;
    std::vector<uint32_t> m_MeshList;
    std::vector<uint32_t> m_BillboardList;
    std::vector<TreeInstanceTreeNode*> m_UsedCells;
    std::vector<TreeInstanceTreeNode*> m_PreviousCells; // last frame's, kept for its storage
    std::unique_ptr<TreeImposterRenderer> m_Imposter;
    bool m_ImposterMadeWithRenderTextures = false;
    bool m_Dirty = false;
    std::vector<int32_t> m_InstanceSlots;
    // Before the renderers: they live in its blocks.
    TreeBlockAllocator m_RendererBlocks;
    std::vector<TreeBlockPtr<LegacyTreeInstanceRenderer>> m_LegacyRenderers;
    std::vector<AABB> m_LegacyBounds;
    int32_t m_LightProbeFirst = -1;
    int32_t m_LightProbeCount = 0;
    std::unique_ptr<TreeLODDataSet> m_LODData;
    std::vector<TreeBlockPtr<TreeIntermediateRenderer>> m_LODRenderers;
    std::vector<SceneNode> m_LODNodes;
    std::vector<AABB> m_LODBounds;
    std::vector<PrototypeLODInfo> m_PrototypeLOD;
    std::vector<WindRecord> m_WindRecords;
    std::vector<BillboardAssetRecord> m_BillboardAssets;

    // Per frame.
    Distances m_Distances;
    Plane m_Planes[6];
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    Vector3f m_CameraForward = Vector3f(0, 0, 1);
    std::vector<float> m_SquaredDistances; // per instance, horizontal
};
