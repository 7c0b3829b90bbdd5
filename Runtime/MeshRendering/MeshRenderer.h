#pragma once
// MeshRenderer (class ID 23): draws the mesh its game object's mesh filter names, one sub-mesh per
// material slot, optionally with a second mesh supplying extra vertex streams. It keeps the
// resolved mesh and sits in that mesh's user list, so the mesh's change and destruction messages
// reach it; nothing resolves the reference while drawing. For the run walk it is a kind-1 render
// node. Main thread only.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/MeshRendering/ObjectUserList.h"

class Mesh;

class MeshRenderer : public Renderer, public IBatchRenderNode
{
    ORVEX_OBJECT_CLASS(MeshRenderer, Renderer, 23, false)
    ORVEX_DECLARE_TRANSFER
public:
    MeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;

    // Renderer.
    void UpdateLocalAABB() override;
    // Of the additional vertex streams when they carry the lightmap UVs (they win in the draw),
    // else of the mesh.
    bool GetLightmapUVBounds(Vector4f& out) const override;

    // BaseRenderer.
    bool SupportsBatching() const override { return true; }
    void RenderMultiple(const BatchInstanceData* instances, size_t count,
                        const VertexChannelBindings& channels, bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    // Subset indices are clamped into the mesh's sub-meshes; a mesh without any draws nothing.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    int32_t GetStaticBatchKey() const override;
    int32_t GetMeshID() const override;

    // IBatchRenderNode (kind 1).
    uint8_t GetRendererKind() const override { return kRenderNodeMeshRenderer; }
    IBatchMesh* GetBatchedMesh() const override;
    int32_t GetBatchedMeshIDIfBatched() const override { return GetStaticBatchKey(); }
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }
    IBatchMesh* GetAdditionalVertexStreams() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreamsMesh() const;
    void SetAdditionalVertexStreams(PPtr<Mesh> mesh) { m_AdditionalVertexStreams = mesh; }
    // Set by the tree wind code: whether the property block holds live wind constants.
    void SetWindFlag(bool on) { m_WindFlag = on; }
    bool GetWindFlag() const { return m_WindFlag; }

    // The mesh messages.
    void OnMeshChanged();
    void OnMeshDestroyed();

    static void InitializeClass();

private:
    void UpdateCachedMesh();

    ObjectUserNode m_MeshUserNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_SharedMesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
    bool m_WindFlag = false;
};
