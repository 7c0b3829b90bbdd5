#pragma once
// The renderer each legacy tree instance keeps for the whole life of its tree renderer, so that
// near mesh trees go through scene culling, batching and shadows like any renderer; only its
// property block (bend, colour, scale, squash, wind) and shadow flags change per frame.

#include "Runtime/CameraRendering/IntermediateRenderer.h"

#include <cstdint>
#include <vector>

class Material;
class Mesh;
class TreeRenderer;

class LegacyTreeInstanceRenderer : public IntermediateRenderer
{
public:
    LegacyTreeInstanceRenderer(const TreeRenderer& owner, uint32_t instance, Mesh* mesh,
                               const std::vector<Material*>& materials);
    ~LegacyTreeInstanceRenderer() override = default;

    // The property block, then the mesh's sub-mesh with the pass's channels.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    bool SupportsBatching() const override { return m_Mesh != nullptr; }
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials->size()); }
    PPtr<Material> GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnUsedObjectDestroyed(Object*) override { m_Mesh = nullptr; }

    // Probe mode 2 with probe first + instance when the instance lies in the range (instance <
    // count and first + count within the loaded probes), else mode 1 with probe -1.
    void ApplyLightProbeRange(int32_t first, int32_t count);
    uint32_t GetInstance() const { return m_Instance; }

    int32_t kind = 0;
    bool disabled = false;
    float fade = 1.0f;
    int32_t lightProbeMode = 1;
    int32_t lightProbeIndex = -1;

private:
    const TreeRenderer& m_Owner;
    uint32_t m_Instance;
    Mesh* m_Mesh;
    const std::vector<Material*>* m_Materials;
};

// Probes in the loaded light-probe data (0 without).
int32_t GetLoadedLightProbeCount();
