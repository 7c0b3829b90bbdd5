#pragma once
// One terrain's trees for one camera (a member of the terrain's renderer set). Legacy mesh trees
// walk the instance tree each frame: those nearer than the billboard distance are drawn as
// meshes that bend in the wind and squash across the cross-fade band, through per-tree instance
// renderers handed to scene culling; farther ones up to the tree distance are camera-facing
// billboards from the imposter texture, a static mesh per far leaf and one dynamic mesh for the
// rest. Without render textures there are no billboards: trees nearer than the billboard
// distance are meshes and none beyond is drawn. Main thread, inside the camera's culling.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
struct CullResults;
class LegacyTreeInstanceRenderer;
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
    // Appends the scene nodes and bounds of this frame's mesh trees to the culling input.
    void CollectSceneNodes(CullResults& results) const;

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

private:
    void CreateInstanceRenderers();
    void ReleaseInstanceRenderers();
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
    std::unique_ptr<TreeImposterRenderer> m_Imposter;
    bool m_ImposterMadeWithRenderTextures = false;
    bool m_Dirty = false;
    std::vector<int32_t> m_InstanceSlots;
    std::vector<std::unique_ptr<LegacyTreeInstanceRenderer>> m_LegacyRenderers;
    std::vector<AABB> m_LegacyBounds;
    int32_t m_LightProbeFirst = -1;
    int32_t m_LightProbeCount = 0;

    // Per frame.
    Distances m_Distances;
    Plane m_Planes[6];
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    Vector3f m_CameraForward = Vector3f(0, 0, 1);
    std::vector<float> m_SquaredDistances; // per instance, horizontal
};
