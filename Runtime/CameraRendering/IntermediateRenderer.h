#pragma once
// Intermediate renderers: renderers without a component that code queues to draw a mesh for one
// frame (script-drawn meshes, canvas batches, terrain patches). They are culled and drawn like any
// renderer through BaseRenderer, and they live until the list that holds them drops them: the
// renderer scene's list once per frame, a camera's own list after that camera has rendered. Mesh
// intermediate renderers come from fixed-size pools ("MeshIntermediateRenderer",
// "MeshIntermediateRendererWithDistanceSortingOrder"), not the general heap, and carry their
// property block inline; they sit in their mesh's intermediate user list, so a mesh destroyed
// before the frame ends leaves them drawing nothing. Main thread only.

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/MeshRendering/ObjectUserList.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <cstddef>
#include <cstdint>

class Camera;
class Mesh;

class IntermediateRenderer : public BaseRenderer, public IObjectUser
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Material, layer (0 to 31, anything else becomes 0), shadow bytes, the matrix with its transform
    // type, the local bounds and the world bounds through the matrix; then visible, nothing dirty.
    void SetMatrixAndBounds(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material,
                            int layer, uint8_t castShadows, bool receiveShadows);

    // BaseRenderer.
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return m_Material; }
    // The matrix and bounds are set explicitly.
    void UpdateTransformInfo() override {}

    uint32_t GetLayerMask() const { return 1u << uint32_t(m_Layer); }
    virtual Mesh* GetMesh() const { return nullptr; }

    // IObjectUser: changes of the used object are ignored (the bounds stay as queued).
    void OnUsedObjectChanged(Object*) override {}

    // The inline block for per-object properties; UseInlinePropertyBlock makes the renderer hand it
    // to the device when it draws.
    MaterialPropertyBlock& GetInlinePropertyBlock() { return m_Properties; }
    void UseInlinePropertyBlock() { m_PropertyBlock = &m_Properties; }
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }

protected:
    ObjectUserNode m_UserNode;

private:
    PPtr<Material> m_Material;
    MaterialPropertyBlock m_Properties;
    int32_t m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer, public IBatchRenderNode
{
public:
    MeshIntermediateRenderer() = default;
    // Unlinks from the mesh's user list.
    ~MeshIntermediateRenderer() override;

    // Blocks of the pool "MeshIntermediateRenderer"; null (logged by the pool) when none is had.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Stores the mesh and joins its user list; a sub-mesh index outside the mesh's sub-meshes becomes
    // 0 (kept as given without a mesh). Then SetMatrixAndBounds.
    void Init(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material,
              int layer, uint8_t castShadows, bool receiveShadows, int subMeshIndex);

    // BaseRenderer. The renderer's own sub-mesh is drawn, whatever subset it is asked for.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    bool SupportsBatching() const override { return m_Mesh != nullptr; }
    void RenderMultiple(const BatchInstanceData* instances, size_t count,
                        const VertexChannelBindings& channels, bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }

    Mesh* GetMesh() const override { return m_Mesh; }
    void OnUsedObjectDestroyed(Object*) override { m_Mesh = nullptr; }

    // IBatchRenderNode: a kind that answers its mesh itself.
    uint8_t GetRendererKind() const override { return kRenderNodeFirstCustomMesh; }
    IBatchMesh* GetCustomMesh() const override;
    const MaterialPropertyBlock* GetCustomProperties() const override { return m_PropertyBlock; }

private:
    Mesh* m_Mesh = nullptr;
    int32_t m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(uint16_t order) : m_DistanceSortingOrder(order)
    {
    }

    // Blocks of the pool "MeshIntermediateRendererWithDistanceSortingOrder".
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    int32_t GetDistanceSortingOrder() const override { return m_DistanceSortingOrder; }

private:
    uint16_t m_DistanceSortingOrder;
};

// Into the camera's own list, or the renderer scene's (every camera) when the camera is null.
void QueueIntermediateRenderer(IntermediateRenderer& renderer, Camera* camera);

// A mesh renderer for this frame with the mesh's bounds (a zero box without a mesh), queued.
void AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer,
                                 uint8_t castShadows, bool receiveShadows, int subMeshIndex, Camera* camera);
// The same with the bounds given; the queued renderer (null when the pool had no block).
MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                         const AABB& localBounds, PPtr<Material> material,
                                                         int layer, uint8_t castShadows, bool receiveShadows,
                                                         int subMeshIndex, Camera* camera);
// The same with a distance sorting order; the caller may then fill the inline property block and
// set the sorting key (canvas batches do).
MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithDistanceSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material, int layer,
    uint8_t castShadows, bool receiveShadows, int subMeshIndex, Camera* camera,
    uint16_t distanceSortingOrder);

// Pooled mesh intermediate renderers alive now (tests, leak checks).
int GetLiveMeshIntermediateRendererCount();
