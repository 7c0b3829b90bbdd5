/*
 * Draws single tree instances, either one at a time or as runs handed over by the batching code.
 * Mesh trees pass their runs to dynamic batching, while billboards cut theirs with
 * SplitTreeBillboardRuns and feed the longer pieces to the billboard batch manager. A renderer
 * stores only its instance's number and, for billboards, reads scale and rotation from the owner's
 * TreeDatabase at draw time. Meshes are borrowed and become null when a used object is destroyed,
 * so drawing checks for that first.
 */
#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/BillboardBatchManager.h"
#include "Runtime/MeshRendering/DynamicBatchRender.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"

#include <utility>

// The owner is held by reference and must outlive the renderer. The instance is an index into the
// database's instance list, so it holds good only while that list keeps its order.
TreeIntermediateRenderer::TreeIntermediateRenderer(int32_t kind, TreeRenderer& owner, uint32_t instance,
                                                   Mesh* mesh)
    : m_Owner(owner), m_Kind(kind), m_Instance(instance), m_Mesh(mesh)
{
}

int TreeIntermediateRenderer::GetLayer() const
{
    const int layer = m_Owner.GetLayer();
    // A layer outside 0..31 falls back to layer 0.
    return layer >= 0 && layer < 32 ? layer : 0;
}

// With first 100, count 50 and 150 loaded probes, instance 7 gets mode 2 and probe 107. With 149
// loaded the range no longer fits and it gets mode 1 and probe -1. Neither result is mode 0, so
// the call can be repeated when the probes change.
void TreeIntermediateRenderer::ApplyLightProbeRange(int32_t first, int32_t count)
{
    if (lightProbeMode == 0)
        return;
    const int64_t loaded = GetLoadedLightProbeCount();
    // The 64-bit sums keep first + count from overflowing, and a negative count fails the instance
    // test.
    const bool inside = first >= 0 && int64_t(m_Instance) < int64_t(count) && int64_t(first) + count <= loaded;
    lightProbeMode = inside ? 2 : 1;
    lightProbeIndex = inside ? first + int32_t(m_Instance) : -1;
}

// ---- mesh trees (legacy and LOD) ----

void MeshTreeInstanceRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    // The block has to be on the device before the draw that uses it.
    if (m_PropertyBlock != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_PropertyBlock);
    DrawMeshWithChannels(channels, *m_Mesh, subsetIndex);
}

// Sets no property block itself; each node offers its own through GetCustomProperties. The items
// are passed by pointer and not copied here.
void MeshTreeInstanceRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                              const VertexChannelBindings& channels, bool dynamicBatchingAllowed)
{
    BatchRenderItemRun run;
    run.items = instances;
    run.count = int32_t(count);
    run.batchingAllowed = dynamicBatchingAllowed;
    DynamicBatchRender(run, channels);
}

// Defined here because turning a Mesh pointer into its IBatchMesh base needs the full Mesh type,
// which the header only declares.
IBatchMesh* MeshTreeInstanceRenderer::GetCustomMesh() const
{
    return m_Mesh;
}

// ---- legacy ----

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                                                       const std::vector<Material*>& materials)
    : MeshTreeInstanceRenderer(kTreeRendererLegacy, owner, instance, mesh), m_Materials(&materials)
{
}

// The list belongs to the prototype record and is read on every call, so replaced copies show up
// at once. After DestroyMaterials it is empty and each index gives an empty reference. The
// record's list must outlive this renderer.
PPtr<Material> LegacyTreeInstanceRenderer::GetMaterial(int index) const
{
    if (index < 0 || size_t(index) >= m_Materials->size() || (*m_Materials)[size_t(index)] == nullptr)
        return PPtr<Material>();
    return PPtr<Material>((*m_Materials)[size_t(index)]->GetInstanceID());
}

// ---- LOD mesh ----

LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                                                 std::vector<PPtr<Material>> materials)
    : MeshTreeInstanceRenderer(kTreeRendererLODMesh, owner, instance, mesh), m_Materials(std::move(materials))
{
}

// Unlike the legacy renderer this one owns its list, so it doesn't depend on the prototype
// record's material lists.
PPtr<Material> LODTreeInstanceRenderer::GetMaterial(int index) const
{
    if (index < 0 || size_t(index) >= m_Materials.size())
        return PPtr<Material>();
    return m_Materials[size_t(index)];
}

// ---- billboard ----

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance,
                                                             Mesh* mesh, int32_t assetID)
    : TreeIntermediateRenderer(kTreeRendererBillboard, owner, instance, mesh), m_AssetID(assetID)
{
}

IBatchMesh* BillboardTreeInstanceRenderer::GetCustomMesh() const
{
    return m_Mesh;
}

// Keeps the instance ID and not the pointer; RenderMultiple looks the material up again when it
// draws.
void BillboardTreeInstanceRenderer::SetMaterial(Material* material)
{
    m_BatchMaterial = material != nullptr ? PPtr<Material>(material->GetInstanceID()) : PPtr<Material>();
}

namespace
{
// Sets the shared camera block first and the renderer's own block after it. When the own block is
// the camera block itself, it isn't set twice.
void ApplyTreeBillboardCameraBlock(GfxDevice& device, const MaterialPropertyBlock* own)
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    if (manager != nullptr)
        device.SetMaterialProperties(manager->GetCameraBlock());
    if (own != nullptr && (manager == nullptr || own != &manager->GetCameraBlock()))
        device.SetMaterialProperties(*own);
}

// The kind test is what makes the static_cast valid. Items of another kind, or without a node,
// give null, which callers skip.
const BillboardTreeInstanceRenderer* TreeBillboardOfItem(const BatchInstanceData& item)
{
    return item.node != nullptr && item.node->GetRendererKind() == kRenderNodeTreeBillboard
               ? static_cast<const BillboardTreeInstanceRenderer*>(item.node)
               : nullptr;
}

// Counts the vertices of the whole mesh but only the indices of sub-mesh 0, the one RenderSingle
// draws. An entry without a renderer or mesh counts as 0 and 0, so it never starts a new batch by
// size.
TreeBillboardMeshSize TreeBillboardSizeOf(const BillboardTreeInstanceRenderer* renderer)
{
    TreeBillboardMeshSize size;
    const Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh != nullptr)
    {
        size.vertices = uint32_t(mesh->GetVertexCount());
        size.indices = mesh->GetSubMeshCount() > 0 ? uint32_t(mesh->GetSubMeshFull(0).indexCount) : 0u;
    }
    return size;
}
} // namespace

// The subset index is ignored, as only sub-mesh 0 is drawn.
void BillboardTreeInstanceRenderer::Render(int, const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    ApplyTreeBillboardCameraBlock(GetGfxDevice(), m_PropertyBlock);
    RenderSingle(channels);
}

// Expects the camera block and world matrix to be set by the caller. It repeats the mesh check
// because RenderMultiple calls it without one.
void BillboardTreeInstanceRenderer::RenderSingle(const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    static const FastPropertyName s_InstanceData("_InstanceData");
    // Unit scale and no rotation stand in when there is no database or the instance number is past
    // the end of its list. The wind value is passed either way.
    float instance[4] = {1.0f, 1.0f, 0.0f, windValue};
    const TreeDatabase* database = m_Owner.GetDatabase();
    if (database != nullptr && m_Instance < database->GetInstances().size())
    {
        const TreeInstance& tree = database->GetInstances()[m_Instance];
        instance[0] = tree.widthScale;
        instance[1] = tree.heightScale;
        instance[2] = tree.rotation;
    }
    MaterialPropertyBlock block;
    block.AddPropertyVector(s_InstanceData.index, instance);
    block.ComputeHash();
    GetGfxDevice().SetMaterialProperties(block);
    DrawMeshWithChannels(channels, *m_Mesh, 0);
}

// Works in three steps: shared blocks for the whole run, a size for each entry, then one draw or
// batch per piece. The pieces are consecutive, so entries go out in the order given.
void BillboardTreeInstanceRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                                   const VertexChannelBindings& channels, bool dynamicBatchingAllowed)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const BillboardTreeInstanceRenderer* first = TreeBillboardOfItem(instances[0]);
    // Only the first entry's own block is used for the run.
    ApplyTreeBillboardCameraBlock(device, first != nullptr ? first->GetPropertyBlock() : nullptr);
    std::vector<TreeBillboardMeshSize> sizes(count);
    for (size_t i = 0; i < count; ++i)
        sizes[i] = TreeBillboardSizeOf(TreeBillboardOfItem(instances[i]));
    const TreeDatabase* database = m_Owner.GetDatabase();
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    size_t start = 0;
    for (size_t length : SplitTreeBillboardRuns(sizes, dynamicBatchingAllowed))
    {
        const BatchInstanceData* run = instances + start;
        // Advanced before any continue below, so a skipped piece doesn't shift the ones after it.
        start += length;
        if (length == 1)
        {
            if (const BillboardTreeInstanceRenderer* renderer = TreeBillboardOfItem(run[0]))
            {
                // RenderSingle doesn't set the matrix, so it must be set here for each entry.
                device.SetWorldMatrixAndType(run[0].worldMatrix, uint32_t(run[0].transformType));
                // The cast only gets past the missing const; RenderSingle changes no member.
                const_cast<BillboardTreeInstanceRenderer*>(renderer)->RenderSingle(channels);
            }
            continue;
        }
        const BillboardTreeInstanceRenderer* lead = TreeBillboardOfItem(run[0]);
        // The first entry's material serves the whole batch.
        Material* material = lead != nullptr ? DereferenceAs<Material>(lead->m_BatchMaterial.GetInstanceID()) : nullptr;
        // A batch whose material is gone draws nothing rather than a wrong batch.
        if (manager == nullptr || !manager->BeginBatch(material, channels))
            continue;
        for (size_t i = 0; i < length; ++i)
        {
            const BillboardTreeInstanceRenderer* renderer = TreeBillboardOfItem(run[i]);
            if (renderer == nullptr)
                continue;
            float widthScale = 1.0f, heightScale = 1.0f, rotation = 0.0f;
            if (database != nullptr && renderer->m_Instance < database->GetInstances().size())
            {
                const TreeInstance& tree = database->GetInstances()[renderer->m_Instance];
                widthScale = tree.widthScale;
                heightScale = tree.heightScale;
                rotation = tree.rotation;
            }
            // Only the position is taken from the world matrix. Scale and rotation go in as
            // separate values.
            manager->AddInstance(renderer->m_AssetID, run[i].worldMatrix.GetPosition(), widthScale, heightScale,
                                 rotation, renderer->windValue);
        }
        // Reached only after BeginBatch succeeded, so each begun batch is flushed before the next
        // begins.
        manager->FlushBatch();
    }
}

// The lengths add up to the number of entries, and no entries give an empty list. Vertex counts of
// 30000, 30000 and 10000 with few indices give 2 and 1, since the third would bring the sum to
// 70000.
std::vector<size_t> SplitTreeBillboardRuns(const std::vector<TreeBillboardMeshSize>& entries, bool batching)
{
    std::vector<size_t> runs;
    if (!batching)
    {
        runs.assign(entries.size(), 1);
        return runs;
    }
    size_t length = 0;
    // 64 bits keep the sums from wrapping when 32-bit counts are added.
    uint64_t vertices = 0, indices = 0;
    for (const TreeBillboardMeshSize& entry : entries)
    {
        // A sum equal to a limit still fits. The length test lets an entry that is too large by
        // itself form its own batch instead of pushing an empty one.
        if (length > 0 && (vertices + entry.vertices > kTreeBillboardBatchMaxVertices ||
                           indices + entry.indices > kTreeBillboardBatchMaxIndices))
        {
            runs.push_back(length);
            length = 0;
            vertices = 0;
            indices = 0;
        }
        ++length;
        vertices += entry.vertices;
        indices += entry.indices;
    }
    // The last batch is still open when the loop ends.
    if (length > 0)
        runs.push_back(length);
    return runs;
}

// A result of 0 makes every range fail in ApplyLightProbeRange, so renderers with probes on fall
// back to mode 1.
int32_t GetLoadedLightProbeCount()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    return probes != nullptr ? probes->GetProbeCount() : 0;
}
