/*
 * Keeps visible, active renderers in an update list and turns mesh, bones and blend weights into
 * job records, whose deformed vertices go to a device buffer or, for cloth, to a CPU copy.
 * PrepareSkin builds a record and SubmitSkin takes it over for the device. Bone matrices come from
 * the renderer's own bone transforms or, when it has none, from the Animator bound to it. The
 * Animator's pose job reads the renderer's index array, so its fence must be synced before that
 * array changes. Bounds are recomputed lazily, when a dirty flag is set.
 */
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/MeshRendering/BlendshapePropertyBinding.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/PhysicsModule.h"
#include "Runtime/MeshRendering/SkinMeshInfo.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/AnimationModuleInterface.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/MatrixKernels.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

ORVEX_IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer)

// Every renderer the per-frame pass considers, in insertion order; a self-linked sentinel.
struct SkinnedMeshUpdateList
{
    // The sentinel is linked to itself on first use. An empty list is therefore root.next ==
    // &root, and neither Append nor Unlink needs a special case for the ends.
    static SkinnedMeshRenderer::UpdateListNode& Sentinel()
    {
        static SkinnedMeshRenderer::UpdateListNode s_Sentinel = []
        {
            SkinnedMeshRenderer::UpdateListNode node;
            return node;
        }();
        if (s_Sentinel.next == nullptr)
            s_Sentinel.next = s_Sentinel.prev = &s_Sentinel;
        return s_Sentinel;
    }
    // Unlink sets both links back to null, so a node's next pointer doubles as its membership
    // flag.
    static bool Contains(const SkinnedMeshRenderer::UpdateListNode& node) { return node.next != nullptr; }
    // Inserts just before the sentinel, which is the tail. The node must not be listed already, or
    // its old neighbours would keep links that no longer match.
    static void Append(SkinnedMeshRenderer::UpdateListNode& node)
    {
        SkinnedMeshRenderer::UpdateListNode& root = Sentinel();
        node.prev = root.prev;
        node.next = &root;
        root.prev->next = &node;
        root.prev = &node;
    }
    // Does nothing for a node that is not listed, so callers can use it without asking first.
    static void Unlink(SkinnedMeshRenderer::UpdateListNode& node)
    {
        if (node.next == nullptr)
            return;
        node.prev->next = node.next;
        node.next->prev = node.prev;
        node.next = node.prev = nullptr;
    }
};

namespace
{
// Null until SetGPUSkinningSetting installs one; CanUseGPUSkinning treats null as off.
bool (*s_GPUSkinningSetting)() = nullptr;
// Created at most once by InitializeClass and owned here until CleanupClass deletes it.
BlendshapePropertyBinding* s_BlendshapeBinding = nullptr;
constexpr int kBlendshapeBindingType = 20;
constexpr int kAnimatorClassID = 95;
constexpr size_t kSkinStackBytes = 2000;

// Registration happens while static objects are initialised; the bool exists only to give the
// initialiser something to fill.
const bool s_SkinnedMeshRendererProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{
        SkinnedMeshRenderer::kClassID, &SkinnedMeshRenderer::RegisterClass,
        &SkinnedMeshRenderer::InitializeClass, &SkinnedMeshRenderer::CleanupClass, nullptr});
    return true;
}();

void HandleSkinnedBecameVisible(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnBecameVisible();
}
void HandleSkinnedBecameInvisible(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnBecameInvisible();
}
void HandleSkinnedMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}
void HandleSkinnedMeshModified(Object*, int, MessageData&) {}

// Bone matrix scratch: on the stack below the limit, else on the heap.
class SkinMatrixScratch
{
public:
    explicit SkinMatrixScratch(int count)
    {
        // The 15 spare bytes leave room to round the start up to a 16-byte boundary. With 64-byte
        // matrices, 31 of them need 1984 + 15 = 1999 bytes and stay on the stack, while 32 need
        // 2063 and go to the heap. A count of zero still gets one matrix, so Get never returns
        // null.
        const size_t bytes = size_t(std::max(count, 1)) * sizeof(Matrix4x4f) + 15;
        if (bytes < kSkinStackBytes)
            m_Matrices =
                reinterpret_cast<Matrix4x4f*>((reinterpret_cast<uintptr_t>(m_Stack) + 15) & ~uintptr_t(15));
        else
        {
            m_Heap.resize(size_t(std::max(count, 1)));
            m_Matrices = m_Heap.data();
        }
    }
    Matrix4x4f* Get() { return m_Matrices; }

private:
    alignas(16) unsigned char m_Stack[kSkinStackBytes];
    std::vector<Matrix4x4f> m_Heap;
    Matrix4x4f* m_Matrices = nullptr;
};

// A box that has enclosed no point still has its minimum at plus infinity or its maximum at minus
// infinity on all three axes. Callers test for this before a transform or a union can spread the
// infinities.
bool BoxIsEmpty(const MinMaxAABB& box)
{
    const Vector3f& mn = box.GetMin();
    const Vector3f& mx = box.GetMax();
    return (mn.x == Vector3f::infinityVec.x && mn.y == Vector3f::infinityVec.y &&
            mn.z == Vector3f::infinityVec.z) ||
           (mx.x == -Vector3f::infinityVec.x && mx.y == -Vector3f::infinityVec.y &&
            mx.z == -Vector3f::infinityVec.z);
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode)
{
    // Both list nodes are embedded in the renderer, so these back pointers must be set before
    // either list can lead back to it.
    m_MeshUserNode.object = this;
    m_UpdateListNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kBecameVisible, &HandleSkinnedBecameVisible,
                           kBecameVisible.parameterClassId);
    RegisterMessageHandler(kClassID, kBecameInvisible, &HandleSkinnedBecameInvisible,
                           kBecameInvisible.parameterClassId);
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &HandleSkinnedMeshDeleted,
                           kDidDeleteMesh.parameterClassId);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &HandleSkinnedMeshModified,
                           kDidModifyMesh.parameterClassId);
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    if (IAnimation* animation = GetMecanimAnimation())
    {
        if (s_BlendshapeBinding == nullptr)
            s_BlendshapeBinding = new BlendshapePropertyBinding();
        animation->RegisterBinding(kClassID, kBlendshapeBindingType, s_BlendshapeBinding);
    }
}

void SkinnedMeshRenderer::CleanupClass()
{
    delete s_BlendshapeBinding;
    s_BlendshapeBinding = nullptr;
    // Nodes left over are unlinked one by one, so none keeps pointing at the sentinel or at a
    // neighbour.
    SkinnedMeshRenderer::UpdateListNode& root = SkinnedMeshUpdateList::Sentinel();
    while (root.next != &root)
        SkinnedMeshUpdateList::Unlink(*root.next);
}

void SkinnedMeshRenderer::SetGPUSkinningSetting(bool (*setting)())
{
    s_GPUSkinningSetting = setting;
}

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of the fields and the Align calls define the serialized layout. Moving a field, or
    // dropping the alignment after a bool, would make existing data read wrongly.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality");
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB");
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(SkinnedMeshRenderer)

// --- Lifecycle -----------------------------------------------------------------------------------

void SkinnedMeshRenderer::PrepareForDestroy()
{
    // A pending write targets the vertex buffer and a pose job reads the skeleton indices, so both
    // are settled before the lists are left and the buffers deleted.
    FinishPendingSkin(*this);
    UnbindAnimatorSkeleton(*this);
    // UnbindAnimatorSkeleton syncs the fence only while an Animator is bound; this covers the case
    // where none is.
    m_PoseJobFence.Sync();
    SkinnedMeshUpdateList::Unlink(m_UpdateListNode);
    m_MeshUserNode.Unlink();
    m_CachedMesh = nullptr;
    ReleaseDeviceObjects();
    Super::PrepareForDestroy();
}

// The fields are reset whether or not a device exists. Size 0 and mode -1 match nothing
// PrepareSkin asks for, so the next buffer is set up from scratch.
void SkinnedMeshRenderer::ReleaseDeviceObjects()
{
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_SkinnedVertexBuffer)
            device.DeleteVertexBuffer(m_SkinnedVertexBuffer);
        if (m_GPUPoseBuffer)
            device.DeleteGPUSkinPoseBuffer(m_GPUPoseBuffer);
    }
    m_SkinnedVertexBuffer = nullptr;
    m_SkinnedVertexBufferSize = 0;
    m_SkinnedVertexBufferMode = -1;
    m_GPUPoseBuffer = nullptr;
}

void SkinnedMeshRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (m_GPUPoseBuffer == nullptr && GfxDeviceExists())
        m_GPUPoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    // Resolves the loaded mesh ID to an object, registers this renderer as its user and marks the
    // bounds stale.
    UpdateCachedMesh();
    UpdateSkinListMembership(IsActive());
}

void SkinnedMeshRenderer::ResetWithContext()
{
    Super::ResetWithContext();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::Deactivate(int mode)
{
    // Outstanding work ends before the buffers it uses are released. PrepareSkin makes the buffers
    // again when the renderer is next skinned.
    FinishPendingSkin(*this);
    UnbindAnimatorSkeleton(*this);
    Super::Deactivate(mode);
    // Passing false takes the renderer off the list whatever IsActive reports at this moment.
    UpdateSkinListMembership(false);
    ReleaseDeviceObjects();
}

void SkinnedMeshRenderer::UpdateSceneState()
{
    const bool active = IsActive();
    // Bounds that follow the bones or a separate root bone can change while the renderer's own
    // transform stands still, so the transform is marked dirty here.
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        SetInGlobalList(true);
        SetTransformDirty();
    }
    UpdateSkinListMembership(active);
    Super::UpdateSceneState();
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
}

void SkinnedMeshRenderer::OnBecameVisible()
{
    m_Visible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = 1;
    UpdateSkinListMembership(IsActive());
    // Hidden renderers are off the update list, so the last skin may be out of date. The flag
    // makes Render skin at once if it draws before the next update pass.
    m_SkinDirty = true;
}

void SkinnedMeshRenderer::OnBecameInvisible()
{
    // Cleared first, because UpdateSkinListMembership looks at visibility before anything else.
    m_Visible = false;
    UpdateSkinListMembership(IsActive());
}

// Drops the cached pointer without touching the mesh. With no channels left, blend weights read as
// 0 and writing one is refused until another mesh is cached.
void SkinnedMeshRenderer::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
    MarkBoundsDirty();
}

// A renderer is listed while it is visible, active and enabled. An invisible one is removed
// whatever the argument says.
void SkinnedMeshRenderer::UpdateSkinListMembership(bool active)
{
    if (!m_Visible)
    {
        SkinnedMeshUpdateList::Unlink(m_UpdateListNode);
        return;
    }
    const bool wanted = active && GetEnabled();
    // Returning when nothing changes also keeps Append from linking a node that is already in the
    // list.
    if (SkinnedMeshUpdateList::Contains(m_UpdateListNode) == wanted)
        return;
    if (wanted)
        SkinnedMeshUpdateList::Append(m_UpdateListNode);
    else
        SkinnedMeshUpdateList::Unlink(m_UpdateListNode);
}

bool SkinnedMeshRenderer::IsInSkinUpdateList() const
{
    return SkinnedMeshUpdateList::Contains(m_UpdateListNode);
}

int SkinnedMeshRenderer::CountInSkinUpdateList()
{
    int count = 0;
    SkinnedMeshRenderer::UpdateListNode& root = SkinnedMeshUpdateList::Sentinel();
    for (UpdateListNode* node = root.next; node != &root; node = node->next)
        ++count;
    return count;
}

// --- Mesh, bones, weights ------------------------------------------------------------------------

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return DereferenceAs<Mesh>(m_Mesh.GetInstanceID());
}

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::SetBones(std::vector<PPtr<Transform>> bones)
{
    m_Bones = std::move(bones);
    m_TransformDirty = 1;
    MarkBoundsDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool on)
{
    m_UpdateWhenOffscreen = on;
    // The flag takes part in the scene-state decision on marking the transform dirty, so that pass
    // runs again right away.
    UpdateSceneState();
}

// Falls back to the renderer's own transform when no root bone is set or the lookup finds no
// Transform, so callers get a reference in either case.
Transform& SkinnedMeshRenderer::GetRootBone() const
{
    if (m_RootBone.GetInstanceID() != 0)
    {
        if (Transform* root = dynamic_cast<Transform*>(FindObjectInMemory(m_RootBone.GetInstanceID())))
            return *root;
    }
    return const_cast<SkinnedMeshRenderer*>(this)->GetTransformForRendering();
}

// Registration, dirty flags and cloth skinning run only when the mesh object differs. The channel
// count and the skeleton binding are refreshed on each call, because both are derived from the
// mesh's content.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        MarkBoundsDirty();
        m_TransformDirty = 1;
        // The node can hang in one user list at a time, so it leaves the old mesh before it joins
        // the new one.
        m_MeshUserNode.Unlink();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshUserNode);
        // Cloth is given vertices of the new mesh now instead of at the next update pass.
        if (m_Cloth != nullptr)
            SkinImmediatelyForCloth(*this);
    }
    m_BlendShapeChannelCount = m_CachedMesh ? m_CachedMesh->GetBlendShapeChannelCount() : 0;
    // The skeleton indices were looked up from a mesh's bone name hashes. They are dropped here
    // and looked up again when a pose is next needed.
    UnbindAnimatorSkeleton(*this);
}

// Limited by both the stored weights and the mesh's channels: with 5 stored weights on a 3-channel
// mesh, index 3 answers 0.
float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    const size_t usable = std::min(m_BlendShapeWeights.size(), size_t(std::max(m_BlendShapeChannelCount, 0)));
    return index < usable ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    if (index >= uint32_t(std::max(m_BlendShapeChannelCount, 0)))
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Array index (%d) is out of bounds (size=%d)", int(index),
                      int(m_BlendShapeWeights.size()));
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    // Storage grows on the first write that needs it, straight to the channel count. Setting index
    // 1 on a 4-channel mesh with nothing stored creates four weights, the other three 0.
    if (m_BlendShapeWeights.size() < size_t(index) + 1)
        m_BlendShapeWeights.resize(size_t(m_BlendShapeChannelCount), 0.0f);
    m_BlendShapeWeights[index] = value;
}

// A quality of 0 defers to the current quality level, or to four bones when there are no levels. A
// value of 3 from either source becomes 4.
int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    int quality = m_Quality;
    if (quality == 0)
    {
        const QualitySettings* settings = GetQualitySettingsPtr();
        quality =
            settings != nullptr && !settings->GetLevels().empty() ? settings->GetCurrent().blendWeights : 4;
    }
    // Anything but one or two bones has the four-bone influences.
    return quality == 1 || quality == 2 ? quality : 4;
}

// A renderer without a mesh counts as skinned, which keeps UpdateTransformInfo off the path for
// plain meshes.
bool SkinnedMeshRenderer::IsSkinned() const
{
    return m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();
}

// --- Bounds and transform ------------------------------------------------------------------------

AABB SkinnedMeshRenderer::GetLocalAABB()
{
    // One recomputation brings the matrix and both boxes up to date together, so both flags are
    // cleared after it.
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = m_BoundsDirty = 0;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& aabb)
{
    m_AABB = aabb;
    // Keeps a box set by the caller from being replaced by a computed one at the next update.
    m_DirtyAABB = false;
}

// Fills the world matrix, the transform type and the world and local boxes. The boxes come from
// the posed bones when m_UpdateWhenOffscreen asks for that and it succeeds; otherwise they are
// derived from m_AABB, which is first recalculated if it is marked dirty.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform& root = GetRootBone();
    Vector3f position;
    Quaternionf rotation;
    uint32_t rootType = root.GetPositionRotationAndScaleKind(position, rotation);
    const bool skinned = IsSkinned();
    Matrix4x4f& world = m_TransformInfo.worldMatrix;
    uint32_t type;
    // Only an unskinned mesh without cloth is drawn with the root's scale in its matrix. For the
    // others PrepareSkin leaves the scale in the deformed vertices, so the matrix carries position
    // and rotation alone; adding scale here would apply it twice.
    if (!skinned && m_Cloth == nullptr && rootType != 0)
    {
        root.LocalToWorldMatrix(world);
        rootType = uint32_t(ComputeTransformType(world, 1e-5f));
        type = rootType;
    }
    else
    {
        type = rootType & 4;
        world.SetTR(position, rotation);
    }
    if (GetBonesPerVertex() != 1)
        type += 2;
    m_TransformInfo.transformType = type;

    // Any failure on the way, such as no bind poses, no pose, bone indices that do not fit or an
    // empty box, falls through to the stored box below.
    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const int n = int(m_CachedMesh->GetBindPoses().size());
        SkinMatrixScratch scratch(n);
        MinMaxAABB box;
        if (n > 0 && GetBoneWorldMatrices(*this, scratch.Get(), n) &&
            CalculateBoundsFromBones(*this, scratch.Get(), n, box) && !BoxIsEmpty(box))
        {
            m_TransformInfo.worldAABB = AABB(box);
            // The bone matrices are world matrices, so the world box comes first here and the
            // local one is derived from it.
            InverseTransformAABBByRotation(m_TransformInfo.worldAABB, position, rotation,
                                           m_TransformInfo.localAABB);
            return;
        }
    }
    // The recalculated box is kept until it is marked dirty again. After a failure the flag stays
    // set and a zero box is used meanwhile, so the next update tries once more.
    if (m_DirtyAABB)
    {
        if (!skinned && m_CachedMesh != nullptr)
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else
        {
            MinMaxAABB box;
            if (CalculateRootBoneBounds(*this, box) && !BoxIsEmpty(box))
            {
                m_AABB = AABB(box);
                m_DirtyAABB = false;
            }
            else
                m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        }
    }
    // Without scale m_AABB already is the local box, and rotation and translation are enough to
    // place it in the world.
    if (rootType == 0)
    {
        m_TransformInfo.localAABB = m_AABB;
        TransformAABBByRotation(m_AABB, position, rotation, m_TransformInfo.worldAABB);
    }
    else
    {
        Matrix4x4f full;
        root.LocalToWorldMatrix(full);
        TransformAABBByMatrix(m_AABB, full, m_TransformInfo.worldAABB);
        // Taking position and rotation back out of the full matrix leaves the root's scale: with a
        // uniform scale of 2, a half size of 1 in m_AABB becomes 2 in the local box.
        Matrix4x4f inverseTR;
        inverseTR.SetTRInverse(position, rotation);
        Matrix4x4f toLocal = inverseTR;
        toLocal *= full;
        TransformAABBByMatrix(m_AABB, toLocal, m_TransformInfo.localAABB);
    }
}

// --- Bones ---------------------------------------------------------------------------------------

bool SkinnedMeshRenderer::GetBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count)
{
    // The pose has two sources: the renderer's own bone transforms or, when that list is empty and
    // the mesh has bind poses, the Animator's skeleton. On false the matrices are not a usable
    // pose, and the callers drop them.
    Mesh* mesh = renderer.m_CachedMesh;
    if (renderer.m_Bones.empty() && mesh != nullptr && !mesh->GetBindPoses().empty())
    {
        // The Animator's pose, here and now.
        SkeletonPoseJob* job = CreateSkeletonPoseJob(renderer, out, count, false);
        if (job == nullptr)
            return false;
        // The pose job is called directly on this thread, so the Animator work it depends on has
        // to be finished first.
        if (JobFence* fence = GetMecanimAnimation()->GetAnimatorJobFence(*job->animator))
            fence->Sync();
        GetSkeletonPoseJobFunction()(job, 0);
        return true;
    }
    // A mesh with more bind poses than the renderer has bones fails here instead of reading past
    // the bone list.
    if (count < 1 || size_t(count) > renderer.m_Bones.size())
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = DereferenceAs<Transform>(renderer.m_Bones[size_t(i)].GetInstanceID());
        if (bone == nullptr)
        {
            // A missing bone gets the identity and the rest still count. The call fails only if
            // not one bone could be found.
            out[i].SetIdentity();
            continue;
        }
        bone->LocalToWorldMatrix(out[i]);
        found = true;
    }
    return found;
}

// Combines, for each bone, the root's world-to-local matrix, the bone's world matrix and its bind
// pose, which takes a vertex from bind space into the root's space. out is both input and result,
// so the bone world matrices are overwritten.
bool SkinnedMeshRenderer::CalculateSkinMatrices(SkinnedMeshRenderer& renderer,
                                                const Matrix4x4f& rootWorldToLocal, Matrix4x4f* out,
                                                int count)
{
    if (!GetBoneWorldMatrices(renderer, out, count))
        return false;
    const std::vector<Matrix4x4f>& bindPoses = renderer.m_CachedMesh->GetBindPoses();
    if (bindPoses.size() < size_t(count))
        return false;
    MultiplyMatrixArrayNeon(rootWorldToLocal.GetPtr(), out[0].GetPtr(), bindPoses[0].GetPtr(),
                            out[0].GetPtr(), count);
    return true;
}

// Moves each bone's cached box by that bone's matrix and unites the results. The box is in
// whatever space the matrices lead to: world space for UpdateTransformInfo, the root's space for
// CalculateRootBoneBounds.
bool SkinnedMeshRenderer::CalculateBoundsFromBones(SkinnedMeshRenderer& renderer, const Matrix4x4f* matrices,
                                                   int count, MinMaxAABB& out)
{
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr || !mesh->ValidateBoneIndices(count))
        return false;
    const std::vector<MinMaxAABB>& bones = mesh->GetCachedBonesBounds();
    if (bones.size() < size_t(count))
        return false;
    out = MinMaxAABB();
    for (int i = 0; i < count; ++i)
    {
        // An empty box adds nothing, and its infinite corners would otherwise get into the union.
        if (BoxIsEmpty(bones[size_t(i)]))
            continue;
        AABB moved;
        TransformAABBByMatrix(AABB(bones[size_t(i)]), matrices[i], moved);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    // Also true when no bone had a box, which is why callers still test the result with
    // BoxIsEmpty.
    return true;
}

bool SkinnedMeshRenderer::CalculateRootBoneBounds(SkinnedMeshRenderer& renderer, MinMaxAABB& out)
{
    if (renderer.m_CachedMesh == nullptr)
        return false;
    const int count = int(renderer.m_CachedMesh->GetBindPoses().size());
    if (count == 0)
        return false;
    SkinMatrixScratch scratch(count);
    Matrix4x4f* matrices = scratch.Get();
    if (!GetBoneWorldMatrices(renderer, matrices, count))
        return false;
    Matrix4x4f rootWorldToLocal;
    // The inverse includes the root's scale, so the resulting box is in unscaled root space, the
    // form in which m_AABB is stored.
    renderer.GetRootBone().GetWorldToLocalMatrix(rootWorldToLocal);
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f m = rootWorldToLocal;
        m *= matrices[i];
        matrices[i] = m;
    }
    return CalculateBoundsFromBones(renderer, matrices, count, out);
}

// Hashes the names below ancestor down to leaf, joined by slashes: for Hips under the ancestor and
// Spine under Hips the text is Hips/Spine. The ancestor's own name is left out, and when both are
// the same transform the path is empty.
uint32_t SkinnedMeshRenderer::ComputeTransformPathHash(const Transform& ancestor, const Transform& leaf)
{
    std::vector<const Transform*> chain;
    for (const Transform* t = &leaf; t != nullptr && t != &ancestor; t = t->GetParent())
        chain.push_back(t);
    std::string path;
    // The chain was gathered from the leaf upwards, so it is walked backwards to put the topmost
    // name first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.empty())
            path += '/';
        path += (*it)->GetName();
    }
    uint32_t crc = Crc32Begin();
    crc = Crc32Update(crc, path.data(), path.size());
    return Crc32End(crc);
}

// Finds the Animator and looks up one skeleton index per bone of the mesh. When the bone lookup
// fails, the Animator stays bound with an empty index list, so callers have to test both before
// using the binding.
void SkinnedMeshRenderer::BindAnimatorSkeleton(SkinnedMeshRenderer& renderer)
{
    UnbindAnimatorSkeleton(renderer);
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr)
        return;
    // Hash i and bind pose i describe the same bone, so differing counts would pair bones with the
    // wrong matrices.
    if (mesh->GetBoneNameHashes().size() != mesh->GetBindPoses().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    IAnimation* animation = GetMecanimAnimation();
    Transform* own = renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObjectPtr()->QueryTransform() : nullptr;
    Object* animator = nullptr;
    Transform* animatorTransform = nullptr;
    // Walks up from the renderer's own object and stops at the first Animator, so the nearest one
    // wins.
    for (Transform* t = own; t != nullptr && animator == nullptr; t = t->GetParent())
        if (GameObject* owner = t->GetGameObjectPtr())
            if (Component* found = owner->QueryComponentByClassID(kAnimatorClassID))
            {
                animator = static_cast<Object*>(found);
                animatorTransform = t;
            }
    if (animator == nullptr || animation == nullptr)
        return;
    uint16_t root = 0;
    // With the Animator on the renderer's own object the root index stays 0. Otherwise the root is
    // looked up by the mesh's stored hash or, when that is 0, by the hash of the path from the
    // Animator down to this object.
    if (animatorTransform != own)
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        if (rootHash == 0)
            rootHash = ComputeTransformPathHash(*animatorTransform, *own);
        if (rootHash == 0 || animation->GetBoneIndices(*animator, &rootHash, 1, &root) == 0)
            return;
    }
    const std::vector<uint32_t>& hashes = mesh->GetBoneNameHashes();
    renderer.m_RootSkeletonIndex = root;
    // Sized beforehand, because the lookup writes one index per hash into it.
    renderer.m_SkeletonIndices.resize(hashes.size());
    if (animation->GetBoneIndices(*animator, hashes.data(), int(hashes.size()), renderer.m_SkeletonIndices.data()) == 0)
        renderer.m_SkeletonIndices.clear();
    renderer.m_BoundAnimator = animator;
    // The callback carries a plain pointer to this renderer, so UnbindAnimatorSkeleton must remove
    // it before the renderer goes away or binds again.
    Object::AddEventCallback(animator, &SkinnedMeshRenderer::OnAnimatorObjectEvent, &renderer);
}

void SkinnedMeshRenderer::OnAnimatorObjectEvent(void* userData, Object*, int eventCode)
{
    OnAnimatorEvent(userData, eventCode);
}

void SkinnedMeshRenderer::UnbindAnimatorSkeleton(SkinnedMeshRenderer& renderer)
{
    if (renderer.m_BoundAnimator == nullptr)
        return;
    Object::RemoveEventCallback(static_cast<Object*>(renderer.m_BoundAnimator),
                                &SkinnedMeshRenderer::OnAnimatorObjectEvent, &renderer);
    // No pose job may read the indices being replaced.
    renderer.m_PoseJobFence.Sync();
    renderer.m_SkeletonIndices.clear();
    renderer.m_BoundAnimator = nullptr;
}

// Binds the skeleton if needed and returns a job ready to run, or null when there is no binding,
// no animation module or too few indices. The job borrows both the renderer's index array and out,
// so both must stay in place until it has run.
SkeletonPoseJob* SkinnedMeshRenderer::CreateSkeletonPoseJob(SkinnedMeshRenderer& renderer, Matrix4x4f* out,
                                                             int count, bool withBindPoses)
{
    if (renderer.m_SkeletonIndices.empty() || renderer.m_BoundAnimator == nullptr)
        BindAnimatorSkeleton(renderer);
    if (renderer.m_SkeletonIndices.empty() || renderer.m_BoundAnimator == nullptr ||
        GetSkeletonPoseJobFunction() == nullptr || GetMecanimAnimation() == nullptr || count < 0 ||
        size_t(count) > renderer.m_SkeletonIndices.size())
        return nullptr;
    void* block = ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SkeletonPoseJob), 16);
    if (block == nullptr)
        return nullptr;
    auto* job = new (block) SkeletonPoseJob();
    job->animator = static_cast<Object*>(renderer.m_BoundAnimator);
    job->boneIndices = renderer.m_SkeletonIndices.data();
    job->rootIndex = renderer.m_RootSkeletonIndex;
    job->boneCount = count;
    // Skinning asks for bind poses, and the acquired reference keeps them alive while the job
    // runs. GetBoneWorldMatrices passes false because it needs the bones' world matrices alone.
    job->sharedMeshData = withBindPoses && renderer.m_CachedMesh != nullptr
                              ? renderer.m_CachedMesh->AcquireSharedMeshData()
                              : nullptr;
    job->outMatrices = out;
    return job;
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, int eventCode)
{
    if (eventCode == 3 && userData != nullptr)
        UnbindAnimatorSkeleton(*static_cast<SkinnedMeshRenderer*>(userData));
}

// --- Skinning ------------------------------------------------------------------------------------

namespace
{
// After the Animator's own work; the Animator's next work then waits for this job.
void SchedulePoseJob(SkinnedMeshRenderer& renderer, SkeletonPoseJob& job, JobBatchDispatcher* dispatcher)
{
    JobFence* animatorFence = GetMecanimAnimation()->GetAnimatorJobFence(*job.animator);
    // Copied by value, because the Animator's fence is overwritten further down with the fence of
    // this job.
    const JobFence dependency = animatorFence != nullptr ? *animatorFence : JobFence();
    JobFence& fence = renderer.GetPoseJobFence();
    if (dispatcher != nullptr)
        dispatcher->ScheduleJobDepends(fence, GetSkeletonPoseJobFunction(), &job, dependency);
    else if (JobSchedulerExists())
        GetJobScheduler().ScheduleJob(fence, GetSkeletonPoseJobFunction(), &job, dependency);
    else
    {
        // A player without workers: the Animator's work is done, the job runs here.
        if (animatorFence != nullptr)
            animatorFence->Sync();
        GetSkeletonPoseJobFunction()(&job, 0);
        return;
    }
    if (animatorFence != nullptr)
        *animatorFence = fence;
}
} // namespace

// Cloth is left out because its simulation is handed vertices in CPU memory. The rest needs a pose
// buffer, the installed setting switched on and a device that supports it.
bool SkinnedMeshRenderer::CanUseGPUSkinning(const SkinnedMeshRenderer& renderer)
{
    return renderer.m_Cloth == nullptr && renderer.m_GPUPoseBuffer != nullptr &&
           s_GPUSkinningSetting != nullptr && s_GPUSkinningSetting() && GetGraphicsCaps().hasGPUSkinning;
}

// Builds the record for one skin, which the caller then owns; null means there is nothing to skin,
// and a half-built record has been freed. Mode bit 8 allows the GPU path, bit 2 deforms into the
// renderer's cloth copy and bit 1 leaves the device vertex buffer alone. The plain pass uses 8,
// the cloth pass 2, SkinImmediatelyForCloth 3 and SkinNow 0.
SkinMeshInfo* SkinnedMeshRenderer::PrepareSkin(SkinnedMeshRenderer& renderer, int mode, JobBatchDispatcher* dispatcher)
{
    renderer.m_SkinDirty = false;
    // Made on load; again after a deactivation released it.
    if (renderer.m_GPUPoseBuffer == nullptr && (mode & 8) != 0 && GfxDeviceExists() &&
        GetGraphicsCaps().hasGPUSkinning)
        renderer.m_GPUPoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    Mesh* mesh = renderer.m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    int boneCount = int(mesh->GetBindPoses().size());
    std::shared_ptr<const BlendShapeData> shapes = mesh->GetBlendShapeSnapshot();
    const int channelCount = shapes != nullptr ? renderer.m_BlendShapeChannelCount : 0;
    const int usableWeights = std::min(int(renderer.m_BlendShapeWeights.size()), channelCount);
    // Trailing inactive weights are cut off here, so a renderer whose weights are all near zero
    // gets 0 and stays eligible for the GPU path.
    const int blendCount = CountActiveBlendShapes(renderer.m_BlendShapeWeights.data(), usableWeights);

    bool boneSkinning = false;
    if (boneCount >= 1)
    {
        // SkinMeshGeneric indexes the matrices without checking, so influences that point past the
        // bone count have to be caught before a record exists.
        if (!mesh->ValidateBoneIndices(boneCount))
        {
            ErrorStringObject("Bone influences do not match bones.", renderer.GetInstanceID());
            return nullptr;
        }
        boneSkinning = !mesh->GetSkin().empty();
        // Without bones of its own the renderer needs the Animator's skeleton. If that cannot be
        // bound the mesh is still drawn, just not skinned.
        if (boneSkinning && renderer.m_Bones.empty() && renderer.m_SkeletonIndices.empty())
        {
            BindAnimatorSkeleton(renderer);
            boneSkinning = !renderer.m_SkeletonIndices.empty();
        }
    }
    if (!boneSkinning)
        boneCount = 0;
    const bool copyWeights = blendCount > 0;
    // Blend shapes are applied on the CPU, so a single active one moves the whole renderer off the
    // GPU path.
    const bool gpu = boneSkinning && blendCount == 0 && (mode & 8) != 0 && CanUseGPUSkinning(renderer);
    // Cloth on an unskinned mesh still needs the root's scale in its vertices, because
    // UpdateTransformInfo leaves it out of the world matrix.
    const bool scaleMatrix = !boneSkinning && renderer.m_Cloth != nullptr;

    SkinMeshInfo* info =
        AllocateSkinMeshInfo(boneCount > 0 ? boneCount : (scaleMatrix ? 1 : 0), copyWeights ? blendCount : 0);
    if (info == nullptr)
        return nullptr;
    info->boneCount = boneCount;
    info->blendCount = copyWeights ? blendCount : 0;
    info->vertexCount = int(mesh->GetVertexCount());
    info->gpu = gpu;
    if (boneSkinning)
    {
        // The influence format follows this number: bare indices for one bone, weight and index
        // records for two or four. Both fields must therefore come from the same value.
        info->bonesPerVertex = renderer.GetBonesPerVertex();
        info->influences = mesh->GetBoneWeights(info->bonesPerVertex);
        Matrix4x4f rootWorldToLocal;
        // Only position and rotation are undone, so the root's scale stays in the skinned
        // vertices, matching a world matrix that has none.
        renderer.GetRootBone().WorldToLocalMatrixNoScale(rootWorldToLocal);
        if (!renderer.m_Bones.empty() || mesh->GetBindPoses().empty())
        {
            if (!CalculateSkinMatrices(renderer, rootWorldToLocal, info->boneMatrices, boneCount))
            {
                FreeSkinMeshInfo(info);
                return nullptr;
            }
        }
        else
        {
            // The job writes straight into the record's matrix block. Copying the fence into the
            // record below lets DeformSkinnedMesh and FreeSkinMeshInfo wait for it.
            SkeletonPoseJob* job = CreateSkeletonPoseJob(renderer, info->boneMatrices, boneCount, true);
            if (job == nullptr)
            {
                FreeSkinMeshInfo(info);
                return nullptr;
            }
            SchedulePoseJob(renderer, *job, dispatcher);
            info->poseJobFence = renderer.m_PoseJobFence;
        }
    }
    else if (scaleMatrix)
    {
        Matrix4x4f scale;
        renderer.GetRootBone().GetWorldScaleMatrix4x4(scale);
        // Clears the translation column, so the matrix does nothing but scale.
        scale.SetColumn(3, Vector4f(0, 0, 0, 1));
        *info->boneMatrices = scale;
        info->hasScaleMatrix = true;
    }
    if (copyWeights)
    {
        // The weights are copied, so a later SetBlendShapeWeight does not reach a job that is
        // already under way.
        std::memcpy(info->blendWeights, renderer.m_BlendShapeWeights.data(),
                    size_t(blendCount) * sizeof(float));
        // The raw pointer is read before the next line moves the snapshot out of shapes.
        info->blendShapes = shapes.get();
        info->blendShapesHold = std::move(shapes);
    }
    const VertexData& data = mesh->GetVertexDataRecord();
    const StreamInfo& stream = data.GetStream(0);
    info->source = data.GetDataPtr() != nullptr ? data.GetDataPtr() + stream.offset : nullptr;
    info->inStride = info->outStride = int(stream.stride);
    if (info->source == nullptr || info->inStride <= 0 || !data.HasChannel(kShaderChannelVertex))
    {
        FreeSkinMeshInfo(info);
        return nullptr;
    }
    if ((mode & 1) == 0 && GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        if (renderer.m_SkinnedVertexBuffer == nullptr)
            renderer.m_SkinnedVertexBuffer = device.CreateVertexBuffer();
        const int wantedMode = gpu ? 3 : 1;
        const uint32_t size = uint32_t(info->vertexCount) * uint32_t(info->inStride);
        // Storage is redone only when the mode or the size changes. 1000 vertices of 40 bytes ask
        // for 40000 bytes once and reuse them afterwards, but a switch between CPU and GPU
        // skinning sets the buffer up again even at the same size.
        if (renderer.m_SkinnedVertexBuffer &&
            (renderer.m_SkinnedVertexBufferMode != wantedMode || renderer.m_SkinnedVertexBufferSize != size))
        {
            device.UpdateVertexBuffer(renderer.m_SkinnedVertexBuffer, wantedMode, 0, size, nullptr);
            renderer.m_SkinnedVertexBufferMode = wantedMode;
            renderer.m_SkinnedVertexBufferSize = size;
        }
    }
    if (gpu)
    {
        // The GPU path returns before the channel offsets and the destination are filled in, since
        // only the CPU deformation reads them.
        info->gpuInfluenceBuffer = mesh->GetSkinWeightBuffer(info->bonesPerVertex);
        return info;
    }
    // Only the first stream's skinned channels are deformed; the others stay in their streams.
    if (data.HasChannel(kShaderChannelNormal) && data.GetChannel(kShaderChannelNormal).stream == 0)
    {
        info->skinNormals = true;
        info->normalOffset = int(data.GetChannel(kShaderChannelNormal).offset);
    }
    if (data.HasChannel(kShaderChannelTangent) && data.GetChannel(kShaderChannelTangent).stream == 0)
    {
        info->skinTangents = true;
        info->tangentOffset = int(data.GetChannel(kShaderChannelTangent).offset);
    }
    // The copy belongs to the renderer and is resized before its address is taken; resizing it
    // again would leave the record with a dead pointer. In the other modes the destination stays
    // null until the device supplies one.
    if ((mode & 2) != 0)
    {
        renderer.m_ClothVertices.resize(size_t(info->outStride) * size_t(info->vertexCount));
        info->destination = renderer.m_ClothVertices.data();
    }
    return info;
}

// Takes ownership of info. GPU records, and records whose renderer has no vertex buffer, are freed
// here; the rest are appended to entries and freed by DeformSkinnedMeshJob. The array needs room
// for one more entry.
void SkinnedMeshRenderer::SubmitSkin(SkinnedMeshRenderer& renderer, SkinMeshInfo* info, bool isLastGPU,
                                     GfxDevice& device, AsyncCommandArgs** entries, int& entryCount)
{
    // An earlier write may still target the same buffer, and m_PendingVertexWrite can hold only
    // one handle, so the old one is settled first.
    FinishPendingSkin(renderer);
    Mesh* mesh = renderer.m_CachedMesh;
    if (info->gpu)
    {
        // The matrices are uploaded from this thread, so the pose job that fills them must be
        // done.
        info->poseJobFence.Sync();
        device.UpdateSkinPoseBuffer(renderer.m_GPUPoseBuffer, info->boneMatrices, info->boneCount);
        mesh->CreateSharedMeshBuffers();
        SkinSourceBuffers source;
        source.vertexBuffer = mesh->GetDeviceBuffers().streams[0].buffer;
        source.skinBuffer = info->gpuInfluenceBuffer;
        const VertexData& data = mesh->GetVertexDataRecord();
        if (source.vertexBuffer && source.skinBuffer && renderer.m_SkinnedVertexBuffer)
        {
            device.SkinOnGPU(source, info->vertexCount, renderer.m_GPUPoseBuffer,
                             renderer.m_SkinnedVertexBuffer, info->inStride, info->bonesPerVertex,
                             data.GetStream(0).channelMask, isLastGPU);
        }
        FreeSkinMeshInfo(info);
        return;
    }
    if (renderer.m_SkinnedVertexBuffer == nullptr)
    {
        FreeSkinMeshInfo(info);
        return;
    }
    // Source vertices and influences are read from the mesh's shared data. This reference keeps
    // them alive until FreeSkinMeshInfo releases it.
    info->sharedMeshData = mesh->AcquireSharedMeshData();
    const uint32_t handle = device.AllocateAsyncCommandHandle();
    // Kept on the renderer so that FinishPendingSkin can settle the write before the buffer is
    // drawn, written again or deleted.
    renderer.m_PendingVertexWrite = int32_t(handle);
    AsyncCommandArgs& entry = info->asyncArgs;
    entry.handle = handle;
    entry.userData = info;
    entry.buffer = renderer.m_SkinnedVertexBuffer;
    entry.offset = 0;
    entry.size = renderer.m_SkinnedVertexBufferSize;
    entries[entryCount++] = &entry;
}

// A handle of 0 means no write is pending, so repeated calls return at once. Without a device the
// handle is simply forgotten.
void SkinnedMeshRenderer::FinishPendingSkin(SkinnedMeshRenderer& renderer)
{
    if (renderer.m_PendingVertexWrite == 0)
        return;
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        device.ReleaseAsyncCommand(renderer.m_PendingVertexWrite);
        device.FreeAsyncCommandHandle(uint32_t(renderer.m_PendingVertexWrite));
    }
    renderer.m_PendingVertexWrite = 0;
}

// Skins one renderer outside the update pass, by the CPU path because mode 0 does not allow the
// GPU. True means the record went to SubmitSkin, not that the vertices are finished.
bool SkinnedMeshRenderer::SkinNow(SkinnedMeshRenderer& renderer)
{
    SkinMeshInfo* info = PrepareSkin(renderer, 0, nullptr);
    if (info == nullptr)
        return false;
    if (!GfxDeviceExists())
    {
        FreeSkinMeshInfo(info);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    AsyncCommandArgs* entry = nullptr;
    int count = 0;
    SubmitSkin(renderer, info, true, device, &entry, count);
    // The count stays 0 when SubmitSkin freed the record itself, and then there is no job to
    // start.
    if (count > 0)
        device.ExecuteAsync(&DeformSkinnedMeshJob, &entry, count);
    return true;
}

// One call handles either the plain renderers or those with cloth, so a full update takes one call
// of each kind. Plain records are all prepared before the first is submitted.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(bool processNonCloth,
                                                 std::vector<SkinnedMeshRenderer*>* clothRenderers)
{
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<SkinMeshInfo*> records;
    const int listed = CountInSkinUpdateList();
    renderers.reserve(size_t(listed));
    records.reserve(size_t(listed));
    const int mode = processNonCloth ? 8 : 2;
    SkinMeshInfo* lastGPU = nullptr;
    UpdateListNode& root = SkinnedMeshUpdateList::Sentinel();
    for (UpdateListNode* node = root.next; node != &root; node = node->next)
    {
        SkinnedMeshRenderer& renderer = *node->owner;
        if ((renderer.m_Cloth == nullptr) != processNonCloth)
            continue;
        if (SkinMeshInfo* info = PrepareSkin(renderer, mode, nullptr))
        {
            renderers.push_back(&renderer);
            records.push_back(info);
            // SubmitSkin has to tell the device which GPU skin is the last, and that is known only
            // after the whole list has been prepared.
            if (info->gpu)
                lastGPU = info;
        }
    }
    if (!renderers.empty() && processNonCloth)
    {
        if (!GfxDeviceExists())
        {
            for (SkinMeshInfo* info : records)
                FreeSkinMeshInfo(info);
        }
        else
        {
            GfxDevice& device = GetGfxDevice();
            std::vector<AsyncCommandArgs*> entries(records.size());
            int entryCount = 0;
            // The array has room for every record, but only CPU records fill it: GPU, CPU, GPU
            // leaves one entry and an entryCount of 1.
            for (size_t i = 0; i < records.size(); ++i)
                SubmitSkin(*renderers[i], records[i], records[i] == lastGPU, device, entries.data(),
                           entryCount);
            if (entryCount > 0)
                device.ExecuteAsync(&DeformSkinnedMeshJob, entries.data(), entryCount);
        }
    }
    else if (!renderers.empty())
    {
        // Cloth records deform into the renderers' cloth copies, each handed over once done.
        for (size_t i = 0; i < records.size(); ++i)
        {
            DeformSkinnedMesh(*records[i]);
            HandSkinToCloth(*renderers[i], *records[i], false);
            FreeSkinMeshInfo(records[i]);
        }
    }
    // The caller's list is replaced, also by an empty one, and holds just the renderers for which
    // a record was prepared.
    if (clothRenderers != nullptr)
        *clothRenderers = renderers;
}

void SkinnedMeshRenderer::HandSkinToCloth(SkinnedMeshRenderer& renderer, const SkinMeshInfo& info, bool immediate)
{
    IPhysics* physics = GetPhysicsModule();
    if (physics == nullptr || renderer.m_Cloth == nullptr || info.destination == nullptr)
        return;
    auto* destination = static_cast<uint8_t*>(info.destination);
    // Positions, normals and tangents are interleaved in one stream, so they share a stride and
    // differ only in their start. A channel that was not skinned is passed as null.
    physics->UpdateSkinnedCloth(*renderer.m_Cloth, destination, info.skinNormals ? destination + info.normalOffset : nullptr,
                                info.skinTangents ? destination + info.tangentOffset : nullptr, info.outStride,
                                immediate ? 1 : 0);
}

void SkinnedMeshRenderer::SkinImmediatelyForCloth(SkinnedMeshRenderer& renderer)
{
    if (renderer.m_Cloth == nullptr)
        return;
    // Mode 3 joins bits 2 and 1: deform into the cloth copy and touch no device buffer. The
    // vertices outlast the record, since they are stored in m_ClothVertices.
    SkinMeshInfo* info = PrepareSkin(renderer, 3, nullptr);
    if (info == nullptr)
        return;
    DeformSkinnedMesh(*info);
    HandSkinToCloth(renderer, *info, true);
    FreeSkinMeshInfo(info);
}

// Uploads each renderer's cloth copy to its vertex buffer and takes over the cloth's bounds. Null
// entries and renderers without a cloth copy are skipped.
void SkinnedMeshRenderer::ApplyClothResults(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    IPhysics* physics = GetPhysicsModule();
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer == nullptr || renderer->m_ClothVertices.empty())
            continue;
        if (GfxDeviceExists() && renderer->m_SkinnedVertexBuffer != nullptr)
        {
            GfxDevice& device = GetGfxDevice();
            const uint32_t size = uint32_t(renderer->m_ClothVertices.size());
            if (void* mapped = device.BeginWriteVertices(renderer->m_SkinnedVertexBuffer, 0, 0))
            {
                // The copy is limited to what the vertex buffer was sized for, whatever the length
                // of the cloth copy.
                std::memcpy(mapped, renderer->m_ClothVertices.data(),
                            std::min<size_t>(size, renderer->m_SkinnedVertexBufferSize));
                device.EndWriteVertices(renderer->m_SkinnedVertexBuffer, size);
            }
        }
        AABB world;
        if (physics != nullptr && renderer->m_Cloth != nullptr && physics->GetClothWorldBounds(*renderer->m_Cloth, world))
        {
            // The full world-to-local matrix: UpdateTransformInfo puts the root's scale back.
            Matrix4x4f worldToLocal;
            renderer->GetRootBone().GetWorldToLocalMatrix(worldToLocal);
            TransformAABBByMatrix(world, worldToLocal, renderer->m_AABB);
            // The simulated box counts as final, so UpdateTransformInfo does not recalculate it.
            // Marking the bounds dirty below still refreshes the boxes derived from it.
            renderer->m_DirtyAABB = false;
        }
        renderer->MarkBoundsDirty();
    }
}

// --- Drawing -------------------------------------------------------------------------------------

void SkinnedMeshRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    // Skins on demand when the renderer has become visible since it was last prepared, or when its
    // vertex buffer does not exist yet.
    if (m_SkinDirty || m_SkinnedVertexBuffer == nullptr)
    {
        if (!SkinNow(*this))
            return;
    }
    if (m_SkinnedVertexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_PropertyBlock != nullptr)
        device.SetMaterialProperties(*m_PropertyBlock);
    // The draw reads the buffer a skin job may still be writing, so that write has to be settled
    // first.
    FinishPendingSkin(*this);
    // An index out of range is clamped instead of refused: with 2 sub-meshes, 5 draws sub-mesh 1
    // and -1 draws sub-mesh 0. The earlier test for an empty mesh keeps the upper limit from going
    // below 0.
    const int subMesh = std::clamp(subsetIndex, 0, mesh->GetSubMeshCount() - 1);
    DrawSkinnedMeshSubset(channels, *mesh, m_SkinnedVertexBuffer, subMesh);
}
