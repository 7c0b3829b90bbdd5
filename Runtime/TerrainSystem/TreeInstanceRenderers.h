#pragma once
// The renderers each tree instance keeps for the whole life of its tree renderer, so that trees go
// through scene culling, LOD selection, batching and shadows like any renderer. Legacy mesh trees
// get one LegacyTreeInstanceRenderer, whose property block (bend, colour, scale, squash, wind) and
// shadow flags change per frame; LOD-group trees get one LODTreeInstanceRenderer per mesh renderer
// of each mesh level and one BillboardTreeInstanceRenderer for the billboard level, whose wind
// blocks are set after culling for the visible ones. Mesh trees batch through the engine's dynamic
// batching (LOD trees only without per-instance wind). Billboards of LOD-group trees batch: runs of
// them go out through the billboard batch manager, a run cut where its meshes would pass the
// limits of one dynamic batch.

#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"

#include <cstdint>
#include <vector>

class Material;
class Mesh;
class TreeRenderer;

enum TreeRendererKind : int32_t
{
    kTreeRendererLegacy = 0,
    kTreeRendererLODMesh = 1,
    kTreeRendererBillboard = 2,
};

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    TreeIntermediateRenderer(int32_t kind, TreeRenderer& owner, uint32_t instance, Mesh* mesh);
    ~TreeIntermediateRenderer() override = default;

    int GetLayer() const override;
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnUsedObjectDestroyed(Object*) override { m_Mesh = nullptr; }

    // Probe mode 2 with probe first + instance when the instance lies in the range (instance <
    // count and first + count within the loaded probes), else mode 1 with probe -1; a renderer
    // whose probe mode is off stays off.
    void ApplyLightProbeRange(int32_t first, int32_t count);
    uint32_t GetInstance() const { return m_Instance; }
    int32_t GetKind() const { return m_Kind; }
    TreeRenderer& GetOwner() const { return m_Owner; }
    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }

    bool disabled = false;
    int32_t lightProbeMode = 1;
    int32_t lightProbeIndex = -1;
    // LOD and billboard: the instance's wind record (-1 none); whether the source material has no
    // wind, so that the record is not used.
    int32_t windRecord = -1;
    bool hasWind = false;
    bool noWind = true;

protected:
    TreeRenderer& m_Owner;
    int32_t m_Kind;
    uint32_t m_Instance;
    Mesh* m_Mesh;
};

// The render-node kinds of legacy and LOD mesh trees: their runs go through dynamic batching.
constexpr uint8_t kRenderNodeTreeLegacyMesh = kRenderNodeFirstCustomMesh + 7;
constexpr uint8_t kRenderNodeTreeLODMesh = kRenderNodeFirstCustomMesh + 8;

// A mesh tree whose runs go through the engine's dynamic batching: the property block, then the
// mesh's sub-mesh with the pass's channels; legacy and LOD trees differ in kind and materials.
class MeshTreeInstanceRenderer : public TreeIntermediateRenderer, public IBatchRenderNode
{
public:
    using TreeIntermediateRenderer::TreeIntermediateRenderer;

    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    void RenderMultiple(const BatchInstanceData* instances, size_t count,
                        const VertexChannelBindings& channels, bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    IBatchMesh* GetCustomMesh() const override;
    const MaterialPropertyBlock* GetCustomProperties() const override { return m_PropertyBlock; }
    int GetSubsetIndex(int index) const override { return index; }
};

class LegacyTreeInstanceRenderer : public MeshTreeInstanceRenderer
{
public:
    LegacyTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                               const std::vector<Material*>& materials);

    bool SupportsBatching() const override { return m_Mesh != nullptr; }
    uint8_t GetRendererKind() const override { return kRenderNodeTreeLegacyMesh; }
    int GetMaterialCount() const override { return int(m_Materials->size()); }
    PPtr<Material> GetMaterial(int index) const override;

    float fade = 1.0f;

private:
    const std::vector<Material*>* m_Materials;
};

class LODTreeInstanceRenderer : public MeshTreeInstanceRenderer
{
public:
    LODTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                            std::vector<PPtr<Material>> materials);

    // Per-instance wind keeps a tree out of batches.
    bool SupportsBatching() const override { return m_Mesh != nullptr && !hasWind; }
    uint8_t GetRendererKind() const override { return kRenderNodeTreeLODMesh; }
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Material> GetMaterial(int index) const override;
    // The block the wind preparation chose, or none.
    void SetWindBlock(MaterialPropertyBlock* block) { m_PropertyBlock = block; }

private:
    std::vector<PPtr<Material>> m_Materials;
};

// The render-node kind of tree billboards, so that a run's items name their renderers.
constexpr uint8_t kRenderNodeTreeBillboard = kRenderNodeFirstCustomMesh + 9;
// A billboard batch's limits, summed over the first sub-mesh of each entry's mesh.
constexpr uint32_t kTreeBillboardBatchMaxVertices = 65535;
constexpr uint32_t kTreeBillboardBatchMaxIndices = 32000;

class BillboardTreeInstanceRenderer : public TreeIntermediateRenderer, public IBatchRenderNode
{
public:
    BillboardTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance, Mesh* mesh, int32_t assetID);

    // The batch manager's camera block, the renderer's block when there is one, then the single
    // billboard with its instance vector (widthScale, heightScale, rotation, wind value).
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    bool SupportsBatching() const override { return m_Mesh != nullptr; }
    // The camera block and the first entry's own block, then batch by batch (SplitTreeBillboardRuns):
    // one entry drawn singly at its matrix, more through the batch manager.
    void RenderMultiple(const BatchInstanceData* instances, size_t count, const VertexChannelBindings& channels,
                        bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    void SetWindBlock(MaterialPropertyBlock* block) { m_PropertyBlock = block; }
    PPtr<Material> GetMaterial(int) const override { return m_BatchMaterial; }
    void SetMaterial(Material* material);
    int32_t GetAssetID() const { return m_AssetID; }

    // IBatchRenderNode.
    uint8_t GetRendererKind() const override { return kRenderNodeTreeBillboard; }
    IBatchMesh* GetCustomMesh() const override;
    const MaterialPropertyBlock* GetCustomProperties() const override { return m_PropertyBlock; }

    float windValue = 0.0f;

private:
    // The instance vector, then the mesh (world matrix already set).
    void RenderSingle(const VertexChannelBindings& channels);

    PPtr<Material> m_BatchMaterial;
    int32_t m_AssetID;
};

// The batches of a run of billboard entries, as entry counts in order: without batching one
// entry each; otherwise entries join while the running vertex and index sums stay within the
// limits, and the entry that would pass either starts the next batch.
struct TreeBillboardMeshSize
{
    uint32_t vertices = 0;
    uint32_t indices = 0;
};
std::vector<size_t> SplitTreeBillboardRuns(const std::vector<TreeBillboardMeshSize>& entries, bool batching);

// Probes in the loaded light-probe data (0 without).
int32_t GetLoadedLightProbeCount();
