/*
 * Draws the sub-meshes of one mesh and computes their bounding box. The mesh arrives as a
 * reference through SetSharedMesh; UpdateCachedMesh resolves it to the pointer that drawing,
 * bounds and IDs use, and links a node into that mesh's user list. Change and delete messages come
 * back through OnMeshChanged and OnMeshDestroyed, which mark the bounds dirty and, on deletion,
 * drop the pointer. Without a mesh the pointer is null and Render does nothing.
 */
#include "Runtime/MeshRendering/MeshRenderer.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/DynamicBatchRender.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(MeshRenderer)

namespace
{
// The object model cannot see this class: this module provides the class table's line 23.
const bool s_MeshRendererProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{MeshRenderer::kClassID, &MeshRenderer::RegisterClass,
                                                     &MeshRenderer::InitializeClass, nullptr, nullptr});
    return true;
}();

void HandleMeshRendererMeshChanged(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshChanged();
}

void HandleMeshRendererMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDestroyed();
}

// Subset indices come from stored data and scripts: anything outside the mesh's sub-meshes (a
// negative one too) names the nearest end. The caller has checked that there is a sub-mesh.
int ClampedSubMesh(const Mesh& mesh, int index)
{
    return std::clamp(index, 0, mesh.GetSubMeshCount() - 1);
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode)
{
    m_MeshUserNode.object = this;
}

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidModifyMeshBounds, &HandleMeshRendererMeshChanged,
                           kDidModifyMeshBounds.parameterClassId);
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &HandleMeshRendererMeshDeleted, kDidDeleteMesh.parameterClassId);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &HandleMeshRendererMeshChanged, kDidModifyMesh.parameterClassId);
}

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", TransferMetaFlags(1));
}

ORVEX_IMPLEMENT_TRANSFER(MeshRenderer)

void MeshRenderer::PrepareForDestroy()
{
    // The node is a member of this renderer, so it must leave the mesh's list before the renderer
    // goes away.
    m_MeshUserNode.Unlink();
    m_CachedMesh = nullptr;
    Super::PrepareForDestroy();
}

void MeshRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = DereferenceAs<Mesh>(m_SharedMesh.GetInstanceID());
    // The same object needs no new link; changes inside the mesh arrive through OnMeshChanged
    // instead.
    if (mesh == m_CachedMesh)
        return;
    // With no earlier mesh, as on the first assignment after loading, the subset indices are kept,
    // so stored static batch indices survive.
    if (m_CachedMesh != nullptr)
    {
        // Static batches were built from the old mesh; the renderer leaves them.
        ClearSubsetIndices();
        MarkBoundsDirty();
    }
    m_CachedMesh = mesh;
    m_TransformDirty = 1;
    MarkBoundsDirty();
    // The node leaves the old mesh's list before joining the new one, so the renderer is a user of
    // one mesh at most.
    m_MeshUserNode.Unlink();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

void MeshRenderer::OnMeshChanged()
{
    m_TransformDirty = 1;
    MarkBoundsDirty();
}

void MeshRenderer::OnMeshDestroyed()
{
    // The mesh unlinks the node itself. The bounds are marked too, so the old mesh's box does not
    // outlive it.
    m_CachedMesh = nullptr;
    MarkBoundsDirty();
}

Mesh* MeshRenderer::GetAdditionalVertexStreamsMesh() const
{
    // Resolved by ID at each call and not cached, so no pointer is kept here that could outlive
    // the mesh.
    return DereferenceAs<Mesh>(m_AdditionalVertexStreams.GetInstanceID());
}

bool MeshRenderer::GetLightmapUVBounds(Vector4f& out) const
{
    // Additional streams with a second texture coordinate set take over entirely: their answer is
    // returned even when it is false, without trying the mesh itself.
    if (const Mesh* streams = GetAdditionalVertexStreamsMesh();
        streams != nullptr && (streams->GetAvailableChannels() & kShaderChannelTexCoord1Bit) != 0)
        return streams->GetLightmapUVBounds(out);
    return m_CachedMesh != nullptr && m_CachedMesh->GetLightmapUVBounds(out);
}

IBatchMesh* MeshRenderer::GetBatchedMesh() const
{
    return m_CachedMesh;
}

IBatchMesh* MeshRenderer::GetAdditionalVertexStreams() const
{
    return GetAdditionalVertexStreamsMesh();
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& out = m_TransformInfo.localAABB;
    const dynamic_array<uint32_t>& subsets = GetSubsetIndices();
    // Subsets without any sub-mesh must stop here, because ClampedSubMesh would call std::clamp
    // with an upper bound of -1 below its lower bound of 0, which is undefined.
    if (m_CachedMesh == nullptr || (!subsets.empty() && m_CachedMesh->GetSubMeshCount() <= 0))
    {
        out = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    if (subsets.empty())
    {
        out = m_CachedMesh->GetLocalAABB();
        return;
    }
    const Mesh& mesh = *m_CachedMesh;
    if (subsets.size() == 1)
    {
        // Through the signed cast a stored 0xFFFFFFFF becomes -1 and clamps to sub-mesh 0.
        out = mesh.GetSubMeshFull(uint32_t(ClampedSubMesh(mesh, int32_t(subsets[0])))).localAABB;
        return;
    }
    Vector3f low, high;
    for (size_t i = 0; i < subsets.size(); ++i)
    {
        const AABB& box = mesh.GetSubMeshFull(uint32_t(ClampedSubMesh(mesh, int32_t(subsets[i])))).localAABB;
        const Vector3f boxLow = box.GetCenter() - box.GetExtent();
        const Vector3f boxHigh = box.GetCenter() + box.GetExtent();
        low = i == 0 ? boxLow : Vector3f(std::min(low.x, boxLow.x), std::min(low.y, boxLow.y), std::min(low.z, boxLow.z));
        high = i == 0 ? boxHigh
                      : Vector3f(std::max(high.x, boxHigh.x), std::max(high.y, boxHigh.y), std::max(high.z, boxHigh.z));
    }
    // Turns the corners back into centre and half size: boxes centred at x 0 and 4 with extent 1
    // span -1 to 5, giving centre 2 and extent 3.
    out = AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

void MeshRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() <= 0)
        return;
    const int subMesh = ClampedSubMesh(*mesh, subsetIndex);
    GfxDevice& device = GetGfxDevice();
    if (m_PropertyBlock != nullptr)
        device.SetMaterialProperties(*m_PropertyBlock);
    DrawMeshWithChannels(channels, *mesh, subMesh, GetAdditionalVertexStreamsMesh());
}

void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                  const VertexChannelBindings& channels, bool dynamicBatchingAllowed)
{
    // Wraps the caller's array without copying it, so the array must live until the call returns.
    // Nothing of this renderer is read; the items alone say what is drawn.
    BatchRenderItemRun run;
    run.items = instances;
    run.count = int32_t(count);
    run.batchingAllowed = dynamicBatchingAllowed;
    DynamicBatchRender(run, channels);
}

int32_t MeshRenderer::GetStaticBatchKey() const
{
    // The key is 0 for a renderer without a mesh or without subset indices. Renderers that show
    // subsets of the same mesh get the same key.
    return m_CachedMesh != nullptr && !GetSubsetIndices().empty() ? m_CachedMesh->GetInstanceID() : 0;
}

int32_t MeshRenderer::GetMeshID() const
{
    // This is the mesh's internal ID, not the instance ID that serves as the static batch key; 0
    // stands for no mesh.
    return m_CachedMesh != nullptr ? int32_t(m_CachedMesh->GetInternalMeshID()) : 0;
}
