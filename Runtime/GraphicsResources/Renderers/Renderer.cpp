/*
 * Connects a renderer component to the renderer scene and keeps its scene node, bounds, materials,
 * property block and sorting key up to date. Entering the scene is deferred: the renderer links
 * itself into a global pending list, and UpdatePendingRenderers later decides with ShouldBeInScene
 * and adds or removes it. Leaving through disabling or deactivation happens at once. m_SceneHandle
 * is -1 outside the scene, so code that touches the node checks membership first. Transform and
 * material changes mostly set dirty flags, from which UpdateTransformInfo derives the matrix and
 * boxes.
 */
#include "Runtime/GraphicsResources/Renderers/Renderer.h"

#include "Runtime/GraphicsResources/Renderers/RendererAnimationBinding.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <cassert>

namespace
{
// The object model cannot see this class: this module provides the class table's line 25.
const bool s_RendererProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{Renderer::kClassID, &Renderer::RegisterClass,
                                                     &Renderer::InitializeClass, &Renderer::PostInitializeClass,
                                                     &Renderer::CleanupClass});
    return true;
}();

constexpr int kIdentityTransformHideFlags = 61;
// Tested against the game object's supported messages to fill the scene node's needsWillRender.
constexpr int kWillRenderMessageBit = 16;
constexpr int kAfterLoadRuntimeMode = 4;

// The pending list's sentinel: circular, so an empty list points at itself.
Renderer::PendingNode s_PendingSentinel;
// Shared by all renderers; made by GetIdentityTransform on first use and forgotten in
// CleanupClass.
GameObject* s_IdentityGameObject = nullptr;

// A null next means the sentinel was never set up. Later calls change nothing, so the list's
// contents survive, and each user of the list can call this without relying on class set-up having
// run.
void EnsurePendingSentinel()
{
    if (s_PendingSentinel.next == nullptr)
    {
        s_PendingSentinel.next = &s_PendingSentinel;
        s_PendingSentinel.prev = &s_PendingSentinel;
    }
}

// The cast holds because the handler is registered for Renderer's class ID.
void HandleRendererTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->SetTransformDirty();
}

void HandleRendererLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->RefreshSceneNodeLayer();
}
} // namespace

ORVEX_IMPLEMENT_OBJECT_CLASS(Renderer)

Renderer::Renderer(RendererType type, MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), BaseRenderer(type), m_Materials(label), m_SubsetIndices(label)
{
    m_UseLightProbes = 1;
    m_ReflectionProbeUsage = 1;
    // Lets a walk over the list get from a node back to its renderer. The list heads are never
    // asked for an owner.
    m_PendingNode.owner = this;
}

Renderer::~Renderer()
{
    // Only the property block is released here. The pending list still points into this object
    // while it is linked, so unlinking has to happen earlier, in Deactivate or PrepareForDestroy.
    ClearPropertyBlock();
}

// --- Serialization -------------------------------------------------------------------------------

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flags are held as bytes but stored as bool: the type tree (and its hash) names them so.
    bool enabled = m_Enabled != 0;
    transfer.Transfer(enabled, "m_Enabled", TransferMetaFlags(1));
    // Needed for reading, where the local holds the loaded value; when writing it merely turns any
    // non-zero byte into 1. m_ReceiveShadows works the same way.
    m_Enabled = enabled ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    bool receiveShadows = m_ReceiveShadows != 0;
    transfer.Transfer(receiveShadows, "m_ReceiveShadows");
    m_ReceiveShadows = receiveShadows ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_LightmapIndex[0], "m_LightmapIndex", TransferMetaFlags(0x800001));
    transfer.Transfer(m_LightmapIndex[1], "m_LightmapIndexDynamic", TransferMetaFlags(0x800001));
    transfer.Transfer(m_LightmapST[0], "m_LightmapTilingOffset", TransferMetaFlags(0x800001));
    transfer.Transfer(m_LightmapST[1], "m_LightmapTilingOffsetDynamic", TransferMetaFlags(0x800001));
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", TransferMetaFlags(1));
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", TransferMetaFlags(1));
    // Held as a 32-bit value, stored as a bool: anything but 1 is written as false.
    bool useLightProbes = m_UseLightProbes == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    // Assigned when writing too, so a value such as 2 becomes 0 in memory as well as in the data.
    m_UseLightProbes = useLightProbes ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", TransferMetaFlags(1));
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", TransferMetaFlags(1));
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(Renderer)

// --- Class set-up --------------------------------------------------------------------------------

void Renderer::InitializeClass()
{
    EnsurePendingSentinel();
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleRendererTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kLayersChanged, &HandleRendererLayersChanged, 0);
    RegisterRendererAnimationBindings();
}

void Renderer::PostInitializeClass() {}

void Renderer::CleanupClass()
{
    // Forgotten, not destroyed: the object registry tears its objects down itself.
    s_IdentityGameObject = nullptr;
    CleanupRendererAnimationBindings();
    // If the list was never used, the sentinel's next would still be null and the loop would
    // follow it.
    EnsurePendingSentinel();
    // Each unlink moves the sentinel's next on, so the loop ends. Clearing every node also means a
    // renderer destroyed later finds itself unlinked and leaves the list alone.
    while (s_PendingSentinel.next != &s_PendingSentinel)
        s_PendingSentinel.next->owner->UnlinkPending();
}

// The result is null when the object could not be made; the next call then tries again.
Transform* Renderer::GetIdentityTransform()
{
    // Made on first use rather than at class set-up, when the object registry may not be ready.
    if (s_IdentityGameObject == nullptr)
        s_IdentityGameObject = CreateGameObject("", 1, kIdentityTransformHideFlags, "Transform", nullptr);
    return s_IdentityGameObject != nullptr ? s_IdentityGameObject->QueryComponent<Transform>() : nullptr;
}

// --- Object / Component --------------------------------------------------------------------------

void Renderer::PrepareForDestroy()
{
    Super::PrepareForDestroy();
    UnlinkPending();
    if (m_LODGroup != nullptr)
    {
        IRendererLODGroup* group = m_LODGroup;
        // Cleared before the call, so whatever the group asks of this renderer while removing it
        // already finds no group.
        m_LODGroup = nullptr;
        group->RemoveRendererFromGroup(*this);
    }
}

void Renderer::AfterLoad(int mode)
{
    // The player's loader runs no consistency pass: stored subset indices shorter than the
    // materials would otherwise be read past their end.
    CheckConsistency();
    Super::AfterLoad(mode);
    if ((mode & 1) == 0)
        UpdateVisibleInScene(m_IsRenderable != 0);
    // The transfer stores only the layer's ID, so the index has to be looked up again after
    // loading.
    if ((mode & (1 | 4 | 8)) != 0)
        RecomputeSortingLayerIndex();
    GameObject* gameObject = GetGameObjectPtr();
    // An active object queues its renderer even when that renderer is disabled; UpdateSceneState
    // makes the final decision when the list is drained.
    SetInGlobalList(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    // Comes after the layer index, from which the key is built.
    RecomputeSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    SyncSubsetIndices();
}

void Renderer::ResetWithContext()
{
    Super::ResetWithContext();
    // A reset renderer gets one material slot; if it had none, the new slot is an empty reference.
    SetMaterialCount(1);
}

void Renderer::SetMessageInterest(int supportedMessages)
{
    Super::SetMessageInterest(supportedMessages);
    // Outside the scene there is no node to update; RefreshSceneNode works the flag out again on
    // entry.
    if (!IsInScene() || GetGameObjectPtr() == nullptr)
        return;
    GetRendererScene().GetNode(m_SceneHandle).needsWillRender =
        (GetGameObjectPtr()->GetSupportedMessages() & kWillRenderMessageBit) != 0 ? 1 : 0;
}

void Renderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    RemoveFromScene();
    UnlinkPending();
}

// --- Scene membership ----------------------------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    // The game object is tested before IsActive, so a component without one is simply outside the
    // scene.
    return m_Enabled != 0 && m_IsRenderable != 0 && GetGameObjectPtr() != nullptr && IsActive();
}

// Entry waits in the pending list, while leaving takes effect immediately.
void Renderer::UpdateVisibleInScene(bool isRenderable)
{
    m_IsRenderable = isRenderable ? 1 : 0;
    const bool should = ShouldBeInScene();
    // A renderer that is queued but not yet in the scene and is then disabled returns here and
    // stays queued. That is harmless to the result, because UpdateSceneState tests ShouldBeInScene
    // again.
    if (should == IsInScene())
        return;
    if (should)
    {
        LinkPending();
        return;
    }
    RemoveFromScene();
    UnlinkPending();
    Object::InvokeEventCallbacks(this, kBecameInvisibleEvent);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    UpdateVisibleInScene(m_IsRenderable != 0);
}

// The list is circular, so a linked node's next is never null. This also answers true while
// UpdatePendingRenderers holds the node in its local batch.
bool Renderer::IsInGlobalList() const
{
    return m_PendingNode.next != nullptr;
}

void Renderer::SetInGlobalList(bool linked)
{
    if (IsInGlobalList() == linked)
        return;
    if (linked)
        LinkPending();
    else
        UnlinkPending();
}

// Inserts at the front, moving the node there if it is already linked elsewhere. Renderers linked
// in the order A, B, C are therefore updated as C, B, A.
void Renderer::LinkPending()
{
    EnsurePendingSentinel();
    if (s_PendingSentinel.next == &m_PendingNode)
        return;
    // Without this, a node linked further back would keep its old neighbours pointing at it, and
    // the list would be corrupted.
    UnlinkPending();
    m_PendingNode.prev = &s_PendingSentinel;
    m_PendingNode.next = s_PendingSentinel.next;
    s_PendingSentinel.next->prev = &m_PendingNode;
    s_PendingSentinel.next = &m_PendingNode;
}

// Touches only the two neighbours, so it works both for the global list and for a local batch. The
// pointers are nulled because IsInGlobalList reads next.
void Renderer::UnlinkPending()
{
    if (m_PendingNode.next == nullptr)
        return;
    m_PendingNode.prev->next = m_PendingNode.next;
    m_PendingNode.next->prev = m_PendingNode.prev;
    m_PendingNode.prev = nullptr;
    m_PendingNode.next = nullptr;
}

void Renderer::UpdatePendingRenderers()
{
    EnsurePendingSentinel();
    // Required for correctness as well: taking over an empty list would make batch.next the
    // sentinel, and the loop would treat it as a renderer.
    if (s_PendingSentinel.next == &s_PendingSentinel)
        return;
    // The queued renderers move to a local list first, so an update that queues a renderer again
    // leaves it for the next pass instead of running it twice now. A renderer unlinked meanwhile
    // (destroyed or deactivated by another's update) simply leaves the local list.
    PendingNode batch;
    batch.next = s_PendingSentinel.next;
    batch.prev = s_PendingSentinel.prev;
    // The first and last nodes must point at the batch before the sentinel is reset, or they would
    // still lead back to the global list.
    batch.next->prev = &batch;
    batch.prev->next = &batch;
    s_PendingSentinel.next = &s_PendingSentinel;
    s_PendingSentinel.prev = &s_PendingSentinel;
    while (batch.next != &batch)
    {
        Renderer* renderer = batch.next->owner;
        // Unlinked before the update, so a renderer that queues itself again lands in the global
        // list. It also empties the batch, leaving no node pointing at this stack variable after
        // return.
        renderer->UnlinkPending();
        renderer->UpdateSceneState();
    }
}

// AddToScene keeps an existing handle, so a renderer already in the scene just has its node
// refreshed.
void Renderer::UpdateSceneState()
{
    if (ShouldBeInScene())
    {
        AddToScene();
        RefreshSceneNode();
    }
    else
    {
        RemoveFromScene();
    }
}

int Renderer::AddToScene()
{
    if (m_SceneHandle != -1)
        return m_SceneHandle;
    m_SceneHandle = GetRendererScene().AddRenderer(*this);
    return m_SceneHandle;
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Remembered before the removal, while the notice goes out last: its receivers then see a
    // handle of -1 and treat the renderer as outside.
    const bool wasVisible = m_IsVisibleInScene != 0;
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::RefreshSceneNode()
{
    if (!IsInScene())
        return;
    RendererScene& scene = GetRendererScene();
    // Writes the box straight into the scene's own bounds slot, which is why the node's dirty mark
    // can be cleared next.
    GetWorldAABB(scene.GetBounds(m_SceneHandle));
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.dirtyAABB = 0;
    GameObject* gameObject = GetGameObjectPtr();
    node.needsWillRender =
        gameObject != nullptr && (gameObject->GetSupportedMessages() & kWillRenderMessageBit) != 0 ? 1 : 0;
    node.layer = uint32_t(GetLayer());
    RefreshSceneNodeLOD();
}

// Without a LOD group the index is 0, the manager's placeholder entry that is never evaluated, and
// the mask is 0.
void Renderer::RefreshSceneNodeLOD()
{
    if (!IsInScene())
        return;
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.lodIndexTable = 0;
    node.lodGroupIndex = m_LODGroup != nullptr ? m_LODGroup->GetLODGroupIndex() : 0;
    node.lodMask = m_LODGroup != nullptr ? m_LODGroup->GetLODMaskForRenderer(*this) : 0;
}

// A renderer outside the scene needs nothing here, since RefreshSceneNode reads the layer on
// entry.
void Renderer::RefreshSceneNodeLayer()
{
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).layer = uint32_t(GetLayer());
}

// --- Bounds and transform ------------------------------------------------------------------------

void Renderer::MarkBoundsDirty()
{
    m_BoundsDirty = 1;
    if (IsInScene())
        GetRendererScene().SetDirty(m_SceneHandle);
}

// The world box depends on the matrix, so a moved transform makes the bounds dirty too.
void Renderer::SetTransformDirty()
{
    m_TransformDirty = 1;
    MarkBoundsDirty();
}

// Subset indices mark a renderer whose geometry is placed relative to the static batch root
// instead of its own transform. If that root is unset or gone, the identity transform stands in
// for it.
Transform& Renderer::GetTransformForRendering()
{
    if (m_SubsetIndices.empty())
        return GetTransform();
    if (Transform* root = DereferenceAs<Transform>(m_StaticBatchRoot.GetInstanceID()))
        return *root;
    Transform* identity = GetIdentityTransform();
    assert(identity != nullptr);
    return *identity;
}

void Renderer::UpdateLocalAABB() {}

// The matrix and the local box must both be current before the world box is derived from them.
// Those two are recomputed only when dirty, the world box on each call.
void Renderer::UpdateTransformInfo()
{
    Transform& transform = GetTransformForRendering();
    if (m_TransformDirty)
        m_TransformInfo.transformType = transform.LocalToWorldMatrix(m_TransformInfo.worldMatrix);
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBByMatrix(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

// --- Visibility ----------------------------------------------------------------------------------

void Renderer::RendererBecameVisible()
{
    // Event first and message second here; RendererBecameInvisible sends them in the opposite
    // order.
    BaseRenderer::RendererBecameVisible();
    Object::InvokeEventCallbacks(this, kBecameVisibleEvent);
    SendMessage(kBecameVisible);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    SendMessage(kBecameInvisible);
    Object::InvokeEventCallbacks(this, kBecameInvisibleEvent);
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

// --- Materials and sub-meshes --------------------------------------------------------------------

int Renderer::GetMaterialCount() const
{
    return int(m_Materials.size());
}

// The range is checked by the assert alone, so callers must pass an existing slot.
PPtr<Material> Renderer::GetMaterial(int index) const
{
    assert(index >= 0 && index < GetMaterialCount());
    return m_Materials[size_t(index)];
}

void Renderer::SetMaterial(PPtr<Material> material, int index)
{
    assert(index >= 0 && index < GetMaterialCount());
    m_Materials[size_t(index)] = material;
}

// A negative or unchanged count is ignored. Added slots hold empty references, and the subset
// indices are resized to match.
void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize_initialized(size_t(count), PPtr<Material>());
    SyncSubsetIndices();
    MarkBoundsDirty();
}

// An empty list stays empty, since it means that every slot maps to itself. Otherwise it follows
// the material count: {5, 6} grown to four slots becomes {5, 6, 2, 3}, and shrinking cuts the
// tail.
void Renderer::SyncSubsetIndices()
{
    const size_t count = m_Materials.size();
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == count)
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(count);
    // The resize leaves the new elements uninitialised, so each must be written before anything
    // reads it.
    for (size_t i = old; i < count; ++i)
        m_SubsetIndices[i] = uint32_t(i);
    MarkBoundsDirty();
}

// The first call turns the implied mapping into a real list: with three materials, index 1 and
// subset 7 give {0, 7, 2}. A list that is not empty also makes GetTransformForRendering use the
// batch root. An index out of range changes no element, though the list may still be created.
void Renderer::SetSubsetIndex(int index, int subset)
{
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(index)] = uint32_t(subset);
    MarkBoundsDirty();
}

int Renderer::GetSubsetIndex(int index) const
{
    if (m_SubsetIndices.empty())
        return index;
    // Kept in step with the materials by SyncSubsetIndices; a slot past them maps to itself.
    if (index < 0 || size_t(index) >= m_SubsetIndices.size())
        return index;
    return int(m_SubsetIndices[size_t(index)]);
}

// Afterwards each slot maps to itself again and GetTransformForRendering returns the renderer's
// own transform.
void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    MarkBoundsDirty();
}

Material* Renderer::GetMaterialInstance(int index, bool quiet)
{
    Material* current = nullptr;
    // A slot past the end leaves current null, which is still handed to InstantiateForRenderer.
    if (index >= 0 && index < GetMaterialCount())
        current = DereferenceAs<Material>(m_Materials[size_t(index)].GetInstanceID());
    Material* instance = Material::InstantiateForRenderer(current, GetInstanceID(), quiet);
    // Getting the same material back means the slot already holds the right one, so the list is
    // left alone.
    if (instance == nullptr || instance == current)
        return instance;
    // Grows the list if needed but never shrinks it: index 3 with one material gives four slots,
    // of which 1 and 2 stay empty.
    SetMaterialCount(std::max(GetMaterialCount(), index + 1));
    SetMaterial(PPtr<Material>(instance->GetInstanceID()), index);
    return instance;
}

// --- Property block ------------------------------------------------------------------------------

MaterialPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    if (m_PropertyBlock == nullptr)
    {
        m_PropertyBlock = ORVEX_NEW(MaterialPropertyBlock, GetMemoryLabel());
        // Hashed at once so that a block nobody has filled yet also carries a computed hash.
        m_PropertyBlock->ComputeHash();
    }
    return *m_PropertyBlock;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    MaterialPropertyBlock& own = GetOrCreatePropertyBlock();
    // The caller may pass this renderer's own block after editing it; the copy is then skipped,
    // but the hash is still renewed below.
    if (&own != &block)
        own = block;
    own.ComputeHash();
}

void Renderer::ClearPropertyBlock()
{
    if (m_PropertyBlock == nullptr)
        return;
    // Uses the same memory label as the allocation in GetOrCreatePropertyBlock; the two must stay
    // matched.
    ORVEX_DELETE(m_PropertyBlock, GetMemoryLabel());
    // Keeps the destructor from deleting the block twice and lets the next request make a new one.
    m_PropertyBlock = nullptr;
}

// --- Sorting -------------------------------------------------------------------------------------

void Renderer::RecomputeSortingLayerIndex()
{
    // Without a tag manager the index falls back to 0.
    const TagManager* tags = GetTagManager();
    m_SortingLayerIndex =
        int16_t(tags != nullptr ? tags->SortingLayerIndexFromUniqueID(uint32_t(m_SortingLayerID)) : 0);
}

// The key is a cached result, so it has to be rebuilt after any change to the layer index or the
// order.
void Renderer::RecomputeSortingKey()
{
    m_SortingKey = ComputeSortingKey(m_SortingLayerIndex, m_SortingOrder);
}

void Renderer::SetSortingLayerID(int32_t id)
{
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The index must be renewed before the key, or the key would still describe the old layer.
    RecomputeSortingLayerIndex();
    RecomputeSortingKey();
}

// The layer is unaffected, so only the key is rebuilt.
void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    RecomputeSortingKey();
}
