#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/BillboardBatchManager.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"

#include <utility>

TreeIntermediateRenderer::TreeIntermediateRenderer(int32_t kind, TreeRenderer& owner, uint32_t instance,
                                                   Mesh* mesh)
    : m_Owner(owner), m_Kind(kind), m_Instance(instance), m_Mesh(mesh)
{
}

int TreeIntermediateRenderer::GetLayer() const
{
    const int layer = m_Owner.GetLayer();
    return layer >= 0 && layer < 32 ? layer : 0;
}

void TreeIntermediateRenderer::ApplyLightProbeRange(int32_t first, int32_t count)
{
    if (lightProbeMode == 0)
        return;
    const int64_t loaded = GetLoadedLightProbeCount();
    const bool inside = first >= 0 && int64_t(m_Instance) < int64_t(count) && int64_t(first) + count <= loaded;
    lightProbeMode = inside ? 2 : 1;
    lightProbeIndex = inside ? first + int32_t(m_Instance) : -1;
}

// ---- legacy ----

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                                                       const std::vector<Material*>& materials)
    : TreeIntermediateRenderer(kTreeRendererLegacy, owner, instance, mesh), m_Materials(&materials)
{
}

void LegacyTreeInstanceRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    if (m_PropertyBlock != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_PropertyBlock);
    DrawMeshWithChannels(channels, *m_Mesh, subsetIndex);
}

PPtr<Material> LegacyTreeInstanceRenderer::GetMaterial(int index) const
{
    if (index < 0 || size_t(index) >= m_Materials->size() || (*m_Materials)[size_t(index)] == nullptr)
        return PPtr<Material>();
    return PPtr<Material>((*m_Materials)[size_t(index)]->GetInstanceID());
}

// ---- LOD mesh ----

LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                                                 std::vector<PPtr<Material>> materials)
    : TreeIntermediateRenderer(kTreeRendererLODMesh, owner, instance, mesh), m_Materials(std::move(materials))
{
}

void LODTreeInstanceRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    if (m_PropertyBlock != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_PropertyBlock);
    DrawMeshWithChannels(channels, *m_Mesh, subsetIndex);
}

PPtr<Material> LODTreeInstanceRenderer::GetMaterial(int index) const
{
    if (index < 0 || size_t(index) >= m_Materials.size())
        return PPtr<Material>();
    return m_Materials[size_t(index)];
}

// ---- billboard ----

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, uint32_t instance,
                                                             Mesh* mesh)
    : TreeIntermediateRenderer(kTreeRendererBillboard, owner, instance, mesh)
{
}

void BillboardTreeInstanceRenderer::SetMaterial(Material* material)
{
    m_BatchMaterial = material != nullptr ? PPtr<Material>(material->GetInstanceID()) : PPtr<Material>();
}

void BillboardTreeInstanceRenderer::Render(int, const VertexChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
    {
        device.SetMaterialProperties(manager->GetCameraBlock());
        if (m_PropertyBlock != nullptr && m_PropertyBlock != &manager->GetCameraBlock())
            device.SetMaterialProperties(*m_PropertyBlock);
    }
    else if (m_PropertyBlock != nullptr)
        device.SetMaterialProperties(*m_PropertyBlock);
    static const FastPropertyName s_InstanceData("_InstanceData");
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
    device.SetMaterialProperties(block);
    DrawMeshWithChannels(channels, *m_Mesh, 0);
}

int32_t GetLoadedLightProbeCount()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    return probes != nullptr ? probes->GetProbeCount() : 0;
}
