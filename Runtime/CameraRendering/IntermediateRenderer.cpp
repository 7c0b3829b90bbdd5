/*
 * Makes pooled one-frame mesh renderers, fills them and hands them to a camera's list or the
 * renderer scene's list. A creation call takes a block from the class's pool, runs Init to join
 * the mesh's user list and set the matrix and bounds, and queues the renderer last, so that a list
 * receives only filled ones. Both pools share one live count, which decides at clean-up whether
 * the scene's list must be emptied first. Property block storage is recycled separately, through a
 * main-thread stack of spares that constructors take from and destructors give back to.
 */
#include "Runtime/CameraRendering/IntermediateRenderer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/DynamicBatchRender.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/MemoryPool.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <new>
#include <pthread.h>

namespace
{
// Renderers are made and dropped every frame in numbers: a bubble holds many blocks.
constexpr int kIntermediatePoolBubbleSize = 32 * 1024;

MemoryPool* s_MeshIntermediatePool = nullptr;
MemoryPool* s_MeshIntermediateDistancePool = nullptr;
// Counts blocks handed out by either pool and not yet returned; it changes only in the two block
// helpers below.
int s_LiveMeshIntermediateRenderers = 0;

// Each pool is tested by itself, so a repeated call makes only what is missing. That matters
// because both the static initialiser and the first allocation can call this.
void CreateIntermediateRendererPools()
{
    if (s_MeshIntermediatePool == nullptr)
        s_MeshIntermediatePool =
            ORVEX_NEW(MemoryPool, kMemPoolAlloc, true, "MeshIntermediateRenderer",
                      int(sizeof(MeshIntermediateRenderer)), kIntermediatePoolBubbleSize, kMemRenderer, 16);
    if (s_MeshIntermediateDistancePool == nullptr)
        s_MeshIntermediateDistancePool =
            ORVEX_NEW(MemoryPool, kMemPoolAlloc, true, "MeshIntermediateRendererWithDistanceSortingOrder",
                      int(sizeof(MeshIntermediateRendererWithDistanceSortingOrder)),
                      kIntermediatePoolBubbleSize, kMemRenderer, 16);
}

void DestroyIntermediateRendererPools()
{
    // Renderers still queued for every camera would hand their blocks back to freed pools.
    if (s_LiveMeshIntermediateRenderers > 0)
        GetRendererScene().ClearIntermediateRenderers();
    ORVEX_DELETE(s_MeshIntermediatePool, kMemPoolAlloc);
    // Null again, so that a later allocation makes new pools instead of using a freed one.
    s_MeshIntermediatePool = nullptr;
    ORVEX_DELETE(s_MeshIntermediateDistancePool, kMemPoolAlloc);
    s_MeshIntermediateDistancePool = nullptr;
}

// Order 1: made after the renderer scene (order 0) and so freed before it, while the scene can
// still drop what it holds.
const bool s_IntermediatePoolsRegistered = []
{
    RegisterStaticInitCleanup(&CreateIntermediateRendererPools, &DestroyIntermediateRendererPools, 1);
    return true;
}();

// The pool is a reference to the static pointer itself: the creation call below assigns that
// static, and the parameter then sees the new pool. Passed by value, it would still be null at the
// Allocate call.
void* AllocateIntermediateBlock(MemoryPool*& pool, size_t size)
{
    // Programs that never run the static initialisers (tests) get the pools on first use.
    if (pool == nullptr)
        CreateIntermediateRendererPools();
    // Only a block that was really obtained is counted, which keeps the count in step with the
    // decrement on release.
    void* block = pool->Allocate(size);
    if (block != nullptr)
        ++s_LiveMeshIntermediateRenderers;
    return block;
}

void DeallocateIntermediateBlock(MemoryPool* pool, void* block)
{
    if (block == nullptr)
        return;
    --s_LiveMeshIntermediateRenderers;
    pool->Deallocate(block);
}

AABB MeshBoundsOrZero(const Mesh* mesh)
{
    return mesh != nullptr ? mesh->GetLocalAABB() : AABB::zero;
}
// The inline blocks' storage of released renderers, for the next ones: canvases copy a block into
// a renderer of every batch each frame. Main thread only; other threads make and free their own.
struct SpareInlineBlocks
{
    // Bounds the storage kept for reuse: when 64 blocks are spare, the next released renderer
    // simply destroys its own.
    static constexpr int kCapacity = 64;
    // Used as a stack: the entries below count are cleared blocks that kept their storage, and the
    // entries from count upwards are free slots.
    MaterialPropertyBlock blocks[kCapacity];
    int count = 0;
};

SpareInlineBlocks& GetSpareInlineBlocks()
{
    // Built on the first call, so nothing here depends on the order in which static objects are
    // constructed.
    static SpareInlineBlocks s_Spares;
    return s_Spares;
}

bool OnMainThread()
{
    return pthread_equal(pthread_self(), GetMainThreadID()) != 0;
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate)
{
    // The node carries the renderer as its user, so the node must be set up before Init links it
    // into a mesh's list.
    m_UserNode.user = this;
    if (!OnMainThread())
        return;
    // Takes the top spare. With count 3 the swap uses blocks[2] and leaves count at 2; the
    // renderer's fresh block goes into that slot, which is free from then on.
    SpareInlineBlocks& spares = GetSpareInlineBlocks();
    if (spares.count > 0)
        m_Properties.Swap(spares.blocks[--spares.count]);
}

IntermediateRenderer::~IntermediateRenderer()
{
    if (!OnMainThread())
        return;
    SpareInlineBlocks& spares = GetSpareInlineBlocks();
    if (spares.count == SpareInlineBlocks::kCapacity)
        return;
    // Cleared before it is stored, so the next renderer does not inherit this one's properties.
    // With count 2 the block goes to blocks[2] and count becomes 3.
    m_Properties.Clear();
    m_Properties.Swap(spares.blocks[spares.count++]);
}

// UpdateTransformInfo is empty for these renderers, so the transform data set here stays until the
// next call. The layer has to stay below 32 because GetLayerMask shifts a 32-bit one by it.
void IntermediateRenderer::SetMatrixAndBounds(const Matrix4x4f& matrix, const AABB& localBounds,
                                              PPtr<Material> material, int layer, uint8_t castShadows,
                                              bool receiveShadows)
{
    m_Material = material;
    // Unsigned, so negative layers become 0 as well.
    m_Layer = uint32_t(layer) < 32u ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows ? 1 : 0;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.transformType = uint32_t(ComputeTransformType(matrix));
    m_TransformInfo.localAABB = localBounds;
    // The world box is derived from the local one, so later changes to the mesh do not move it.
    TransformAABBByMatrix(localBounds, matrix, m_TransformInfo.worldAABB);
    RendererBecameVisible();
    // Cleared last, so both flags end at 0 whatever the calls above did to them.
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // The node lives inside this renderer's block, so the mesh's list must let go of it before the
    // block returns to the pool.
    m_UserNode.Unlink();
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null,
// which the creation functions below test for.
void* MeshIntermediateRenderer::operator new(size_t size) noexcept
{
    return AllocateIntermediateBlock(s_MeshIntermediatePool, size);
}

// The destructor is virtual, so deleting through a base pointer still picks the operator delete of
// the actual class, and the block returns to the pool it came from.
void MeshIntermediateRenderer::operator delete(void* block) noexcept
{
    DeallocateIntermediateBlock(s_MeshIntermediatePool, block);
}

void MeshIntermediateRenderer::Init(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                    PPtr<Material> material, int layer, uint8_t castShadows,
                                    bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    // Joining the user list is what later lets OnUsedObjectDestroyed clear m_Mesh. With a mesh of
    // 3 sub-meshes, index 2 is kept while 3 and -1 both become 0; here -1 does not mean every
    // sub-mesh.
    if (mesh != nullptr)
    {
        mesh->AddIntermediateUser(m_UserNode);
        if (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
    SetMatrixAndBounds(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const VertexChannelBindings& channels)
{
    // Null when queued without a mesh, or when the mesh was destroyed after queuing.
    if (m_Mesh == nullptr)
        return;
    // Null until UseInlinePropertyBlock is called, so filling the inline block alone has no effect
    // on the draw.
    if (m_PropertyBlock != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_PropertyBlock);
    DrawMeshWithChannels(channels, *m_Mesh, m_SubMeshIndex);
}

void MeshIntermediateRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                              const VertexChannelBindings& channels,
                                              bool dynamicBatchingAllowed)
{
    // The run only describes the caller's instances; DynamicBatchRender does the drawing before
    // this returns.
    BatchRenderItemRun run;
    run.items = instances;
    run.count = int32_t(count);
    run.batchingAllowed = dynamicBatchingAllowed;
    DynamicBatchRender(run, channels);
}

IBatchMesh* MeshIntermediateRenderer::GetCustomMesh() const
{
    // Defined here because the conversion from Mesh to its base IBatchMesh needs the full Mesh
    // type, which the header only declares.
    return m_Mesh;
}

// A separate pool is needed because this class adds a field and each pool is created for the size
// of one class.
void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size) noexcept
{
    return AllocateIntermediateBlock(s_MeshIntermediateDistancePool, size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block) noexcept
{
    DeallocateIntermediateBlock(s_MeshIntermediateDistancePool, block);
}

// The list drops the renderer later, so the caller must not delete it after this call.
void QueueIntermediateRenderer(IntermediateRenderer& renderer, Camera* camera)
{
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer);
    else
        GetRendererScene().AddIntermediateRenderer(renderer);
}

void AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer,
                                 uint8_t castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    // The returned pointer is ignored, so a failed allocation just means that the mesh is not
    // drawn.
    CreateMeshIntermediateRenderer(matrix, mesh, MeshBoundsOrZero(mesh), material, layer, castShadows,
                                   receiveShadows, subMeshIndex, camera);
}

MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                         const AABB& localBounds, PPtr<Material> material,
                                                         int layer, uint8_t castShadows, bool receiveShadows,
                                                         int subMeshIndex, Camera* camera)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    if (renderer == nullptr)
        return nullptr;
    renderer->Init(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    QueueIntermediateRenderer(*renderer, camera);
    // Borrowed by the caller: the pointer is good only until the list drops the renderer.
    return renderer;
}

MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithDistanceSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material, int layer,
    uint8_t castShadows, bool receiveShadows, int subMeshIndex, Camera* camera, uint16_t distanceSortingOrder)
{
    // The order is fixed at construction, unlike the sorting key and property block, which can be
    // set on the returned renderer.
    auto* renderer = new MeshIntermediateRendererWithDistanceSortingOrder(distanceSortingOrder);
    if (renderer == nullptr)
        return nullptr;
    renderer->Init(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    QueueIntermediateRenderer(*renderer, camera);
    return renderer;
}

int GetLiveMeshIntermediateRendererCount()
{
    return s_LiveMeshIntermediateRenderers;
}
