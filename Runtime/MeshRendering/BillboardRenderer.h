#pragma once
// BillboardRenderer (class ID 227): places one billboard asset in the scene. It draws through the
// billboard batch manager: while in the scene it holds a reference to its asset's entry, and it
// receives the entry's batch material and single-draw mesh from the per-asset registry, which a
// camera callback refreshes. Scale comes from the transform (x, y, x), rotation only about y.
// Main thread only.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"

#include <cstdint>

class BillboardAsset;
class Camera;
class Mesh;

class BillboardRenderer : public Renderer, public IBatchRenderNode
{
    ORVEX_OBJECT_CLASS(BillboardRenderer, Renderer, 227, false)
    ORVEX_DECLARE_TRANSFER
public:
    BillboardRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BillboardRenderer() override;

    void PrepareForDestroy() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int index) const override;
    void UpdateSceneState() override;
    int AddToScene() override;
    void RemoveFromScene() override;

    // BaseRenderer.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    bool SupportsBatching() const override { return m_BatchMaterial != nullptr; }
    void RenderMultiple(const BatchInstanceData* instances, size_t count,
                        const VertexChannelBindings& channels, bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    uint8_t GetRendererKind() const override { return kRendererBillboard; }
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }

    // Draws the single-draw mesh with "_InstanceData" (1, 1, angle, extra).
    void RenderSingle(const VertexChannelBindings& channels);

    void SetBillboard(PPtr<BillboardAsset> asset);
    PPtr<BillboardAsset> GetBillboard() const { return m_Billboard; }
    bool IsRegistered() const { return m_Registered; }
    Material* GetBatchMaterial() const { return m_BatchMaterial; }
    Mesh* GetBillboardMesh() const { return m_BillboardMesh; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    float GetAngle() const { return m_Angle; }
    // Set by the tree wind code: the time stamp of the wind it last took.
    void SetWindData(float value) { m_WindData = value; }
    float GetWindData() const { return m_WindData; }
    // The batch material and mesh from the registry (the camera callback hands them out).
    void SetBatchData(Material* material, Mesh* mesh);

    // The per-asset registry: the renderers of each asset and the values they were last given.
    // Empty nodes go; changed values reach every renderer of the node.
    static void RefreshRegistry();
    static void RefreshRegistryCallback(Camera& camera);
    // Renderers registered for an asset (tests).
    static size_t CountRegistered(int32_t assetID);
    static size_t CountRegistryNodes();

    static void InitializeClass();
    static void CleanupClass();

private:
    void Register();
    void Unregister();

    PPtr<BillboardAsset> m_Billboard;
    bool m_Registered = false;
    int32_t m_RegisteredAssetID = 0;
    Material* m_BatchMaterial = nullptr;
    Mesh* m_BillboardMesh = nullptr;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Angle = 0.0f;
    float m_Extra = 0.0f;
    float m_WindData = 0.0f;
};
