#pragma once
// SkinnedMeshRenderer (class ID 137): draws a mesh bent by bone transforms and blend-shape
// weights. Once a frame UpdateAllSkinnedMeshes deforms every visible, enabled, active renderer
// into its own device vertex buffer (CPU jobs through the device's asynchronous vertex writes, or
// on the GPU), and Render draws the mesh with that buffer as its first stream. Main thread only;
// the skin jobs work on self-contained records (SkinMeshInfo.h).

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/ObjectUserList.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class JobBatchDispatcher;
class GPUSkinPoseBuffer;
struct VertexBuffer;
class Mesh;
class Transform;
class Cloth;
struct SkinMeshInfo;
struct SkeletonPoseJob;
struct AsyncCommandArgs;

class SkinnedMeshRenderer : public Renderer
{
    ORVEX_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, 137, false)
    ORVEX_DECLARE_TRANSFER
public:
    SkinnedMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    // Object / Component.
    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void ResetWithContext() override;
    void Deactivate(int mode) override;
    void UpdateSceneState() override;

    // BaseRenderer.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    // The mesh, loaded when needed; null when unset.
    Mesh* GetMesh() const;
    void SetMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetMeshReference() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // m_RootBone when it is in memory, else the renderer's own transform.
    Transform& GetRootBone() const;
    void SetRootBone(PPtr<Transform> root)
    {
        m_RootBone = root;
        m_TransformDirty = 1;
    }
    void SetBones(std::vector<PPtr<Transform>> bones);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void UpdateCachedMesh();

    // Blend-shape weights, on the scale of the channel frames' full weights. Get answers 0 for an
    // index not below min(weight count, channel count); Set refuses an index at or past the channel
    // count with an error and grows the weights to the channel count otherwise.
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float value);
    int32_t GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // Local bounds: from the bones with m_UpdateWhenOffscreen, else m_AABB.
    AABB GetLocalAABB();
    void SetLocalAABB(const AABB& aabb);
    AABB GetLocalBounds() { return GetLocalAABB(); }
    void SetLocalBounds(const AABB& aabb) { SetLocalAABB(aabb); }

    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality)
    {
        m_Quality = quality;
        m_TransformDirty = 1;
    }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool on);
    // Bones per vertex after resolving quality 0 through the current quality level.
    int GetBonesPerVertex() const;

    bool IsSkinVisible() const { return m_Visible; }
    bool IsSkinDirty() const { return m_SkinDirty; }
    bool IsInSkinUpdateList() const;
    VertexBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }

    // The per-frame pass; the player loop calls it with (true, null).
    static void UpdateAllSkinnedMeshes(bool processNonCloth,
                                       std::vector<SkinnedMeshRenderer*>* clothRenderers);
    static int CountInSkinUpdateList();
    // The cloth that simulates this renderer (set and cleared by the cloth): while set, the
    // renderer is skinned in the cloth step, into its cloth copy in the root bone's frame with the
    // root's world scale, instead of the normal pass.
    Cloth* GetCloth() const { return m_Cloth; }
    void SetCloth(Cloth* cloth) { m_Cloth = cloth; }
    // Uploads each listed renderer's cloth copy (as the cloth wrote it) into its skinned vertex
    // buffer; its bounds become the cloth's, in the root bone's space.
    static void ApplyClothResults(const std::vector<SkinnedMeshRenderer*>& renderers);
    // With a cloth: skins at once on this thread and hands the result over immediately.
    static void SkinImmediatelyForCloth(SkinnedMeshRenderer& renderer);
    static void HandSkinToCloth(SkinnedMeshRenderer& renderer, const SkinMeshInfo& info, bool immediate);
    const std::vector<uint8_t>& GetClothVertices() const { return m_ClothVertices; }

    // Skin preparation and submission. mode bits: 1 keep the vertex buffer as it is, 2 into the
    // cloth copy, 8 GPU allowed. dispatcher may be null.
    static SkinMeshInfo* PrepareSkin(SkinnedMeshRenderer& renderer, int mode, JobBatchDispatcher* dispatcher);
    static void SubmitSkin(SkinnedMeshRenderer& renderer, SkinMeshInfo* info, bool isLastGPU,
                           GfxDevice& device, AsyncCommandArgs** entries, int& entryCount);
    static bool SkinNow(SkinnedMeshRenderer& renderer);
    static void FinishPendingSkin(SkinnedMeshRenderer& renderer);
    static bool CanUseGPUSkinning(const SkinnedMeshRenderer& renderer);

    // Bone matrices and bone-based bounds.
    static bool GetBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count);
    static bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& rootWorldToLocal,
                                      Matrix4x4f* out, int count);
    static bool CalculateBoundsFromBones(SkinnedMeshRenderer& renderer, const Matrix4x4f* matrices, int count,
                                         MinMaxAABB& out);
    static bool CalculateRootBoneBounds(SkinnedMeshRenderer& renderer, MinMaxAABB& out);
    // Animator skeleton binding: an Animator without transform hierarchy on the renderer's object
    // or a parent maps the mesh's bone hashes to its skeleton's nodes.
    static void BindAnimatorSkeleton(SkinnedMeshRenderer& renderer);
    static void UnbindAnimatorSkeleton(SkinnedMeshRenderer& renderer);
    // A pose job record for the animation module's pose job function (which frees it); null
    // without a bound skeleton or without that function.
    static SkeletonPoseJob* CreateSkeletonPoseJob(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count,
                                                  bool withBindPoses);
    JobFence& GetPoseJobFence() { return m_PoseJobFence; }
    // CRC-32 of the transform path from below `ancestor` down to `leaf` ("Child/Renderer").
    static uint32_t ComputeTransformPathHash(const Transform& ancestor, const Transform& leaf);
    // The Animator's event callback: code 3 (skeleton data released) unbinds.
    static void OnAnimatorEvent(void* userData, int eventCode);
    // The event callback registered on the bound Animator.
    static void OnAnimatorObjectEvent(void* userData, Object* animator, int eventCode);
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    const void* GetBoundAnimator() const { return m_BoundAnimator; }

    // The mesh messages.
    void OnMeshDeleted();
    void OnBecameVisible();
    void OnBecameInvisible();

    static void InitializeClass();
    static void CleanupClass();
    // The player settings' "gpuSkinning", installed by the player (off until then).
    static void SetGPUSkinningSetting(bool (*setting)());

    struct UpdateListNode
    {
        UpdateListNode* prev = nullptr;
        UpdateListNode* next = nullptr;
        SkinnedMeshRenderer* owner = nullptr;
    };

private:
    void UpdateSkinListMembership(bool active);
    bool IsSkinned() const;
    void ReleaseDeviceObjects();

    JobFence m_PoseJobFence;          // the last pose job scheduled for this renderer
    int32_t m_PendingVertexWrite = 0; // device async job handle, 0 when none
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    std::vector<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    void* m_BoundAnimator = nullptr;
    int32_t m_BlendShapeChannelCount = 0;
    std::vector<float> m_BlendShapeWeights;
    AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_Visible = false;
    bool m_SkinDirty = false;
    VertexBuffer* m_SkinnedVertexBuffer = nullptr;
    uint32_t m_SkinnedVertexBufferSize = 0;
    int m_SkinnedVertexBufferMode = -1;
    std::vector<uint8_t> m_ClothVertices;
    Cloth* m_Cloth = nullptr;
    GPUSkinPoseBuffer* m_GPUPoseBuffer = nullptr;
    ObjectUserNode m_MeshUserNode;
    UpdateListNode m_UpdateListNode;
    friend struct SkinnedMeshUpdateList;
};
