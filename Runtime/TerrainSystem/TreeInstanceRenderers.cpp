#include "Runtime/TerrainSystem/TreeInstanceRenderers.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(const TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                                                       const std::vector<Material*>& materials)
    : m_Owner(owner), m_Instance(instance), m_Mesh(mesh), m_Materials(&materials)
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

int LegacyTreeInstanceRenderer::GetLayer() const
{
    const int layer = m_Owner.GetLayer();
    return layer >= 0 && layer < 32 ? layer : 0;
}

PPtr<Material> LegacyTreeInstanceRenderer::GetMaterial(int index) const
{
    if (index < 0 || size_t(index) >= m_Materials->size() || (*m_Materials)[size_t(index)] == nullptr)
        return PPtr<Material>();
    return PPtr<Material>((*m_Materials)[size_t(index)]->GetInstanceID());
}

void LegacyTreeInstanceRenderer::ApplyLightProbeRange(int32_t first, int32_t count)
{
    const int64_t loaded = GetLoadedLightProbeCount();
    const bool inside = first >= 0 && int64_t(m_Instance) < int64_t(count) && int64_t(first) + count <= loaded;
    lightProbeMode = inside ? 2 : 1;
    lightProbeIndex = inside ? first + int32_t(m_Instance) : -1;
}

int32_t GetLoadedLightProbeCount()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    return probes != nullptr ? probes->GetProbeCount() : 0;
}
