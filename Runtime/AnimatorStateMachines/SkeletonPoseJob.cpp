/*
 * Computes skinning matrices for a mesh from an Animator's skeleton pose, then disposes of the job
 * that asked for them. RunSkeletonPoseJob finds a pose, either the one the animator has ready or a
 * temporary it computes itself, and FillFromPose turns it into one matrix per bone. The job is
 * freed at the end of the run, so it must run exactly once and nobody may touch it afterwards.
 */
#include "Runtime/AnimatorStateMachines/SkeletonPoseJob.h"

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"
#include "Runtime/MeshRendering/SharedMeshData.h"
#include "Runtime/ObjectModel/AnimationPoseJob.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/MatrixKernels.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <cmath>

namespace mecanim
{
namespace animation
{
namespace
{
Quaternionf Normalized(const float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negation so that a NaN length, like a zero one, yields the identity rotation.
    if (!(length > 0.0f))
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

void FillFromPose(const SkeletonPoseJob& job, const SkeletonPose& pose)
{
    const uint32_t nodes = uint32_t(pose.m_X.size());
    for (int32_t i = 0; i < job.boneCount; ++i)
    {
        const uint32_t node = job.boneIndices[i];
        // A bone index past the pose's nodes gets an identity matrix, which still goes through the
        // root and bind pose product below.
        if (node >= nodes)
        {
            job.outMatrices[i].SetIdentity();
            continue;
        }
        const xform& x = pose.m_X[node];
        job.outMatrices[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Normalized(x.q), Vector3f(x.s.x, x.s.y, x.s.z));
    }
    if (job.sharedMeshData == nullptr || job.boneCount == 0)
        return;
    const std::vector<Matrix4x4f>& bindPoses = job.sharedMeshData->m_BindPose;
    // With too few bind poses the matrices stay plain node transforms. A negative boneCount also
    // ends here, as it becomes a huge size_t.
    if (bindPoses.size() < size_t(job.boneCount))
        return;
    // The root's position and rotation are undone; its scale stays in the skinned vertices.
    Matrix4x4f inverseRoot;
    inverseRoot.SetIdentity();
    if (job.rootIndex >= 0 && uint32_t(job.rootIndex) < nodes)
    {
        const xform& root = pose.m_X[uint32_t(job.rootIndex)];
        const Quaternionf r = Normalized(root.q);
        const Quaternionf conjugate(-r.x, -r.y, -r.z, r.w);
        // The inverse of a rotation and translation has the conjugate rotation and the negated
        // position turned by it. With an unrotated root at (2, 0, 0), the offset is (-2, 0, 0).
        const Vector3f position = RotateVectorByQuat(conjugate, Vector3f(-root.t.x, -root.t.y, -root.t.z));
        inverseRoot.SetTRS(position, conjugate, Vector3f(1.0f, 1.0f, 1.0f));
    }
    // Runs in place: outMatrices is both an input and the output.
    MultiplyMatrixArrayNeon(inverseRoot.GetPtr(), job.outMatrices[0].GetPtr(), bindPoses[0].GetPtr(),
                            job.outMatrices[0].GetPtr(), job.boneCount);
}
} // namespace

void RunSkeletonPoseJob(void* data, uint32_t)
{
    auto* job = static_cast<SkeletonPoseJob*>(data);
    const Animator* animator = job->animator != nullptr && job->animator->IsDerivedFromClassID(Animator::kClassID)
                                   ? static_cast<const Animator*>(job->animator)
                                   : nullptr;
    const SkeletonPose* pose = animator != nullptr ? animator->GetReadyGlobalSkeletonPose() : nullptr;
    // Not written this frame: a pose of its own, released below.
    memory::MecanimAllocator allocator(kMemTempJobAlloc);
    SkeletonPose* temporary = nullptr;
    if (pose == nullptr && animator != nullptr)
    {
        const AvatarConstant* avatar = animator->GetBindings().m_AvatarConstant;
        if (avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull())
        {
            temporary = CreateSkeletonPose(*avatar->m_AvatarSkeleton, allocator);
            if (temporary != nullptr && animator->ComputeFlattenedGlobalPose(*temporary))
                pose = temporary;
        }
    }
    if (pose == nullptr)
    {
        ErrorString("no animated pose. thread failure.");
        for (int32_t i = 0; i < job->boneCount; ++i)
            job->outMatrices[i].SetIdentity();
    }
    else
        FillFromPose(*job, *pose);
    // Released only now because FillFromPose reads the bind poses from it.
    if (job->sharedMeshData != nullptr)
        job->sharedMeshData->Release(kSharedMeshDataLabel);
    // pose may point at temporary, so this must follow the fill. It also covers a temporary whose
    // computation failed.
    DestroySkeletonPose(temporary, allocator);
    job->~SkeletonPoseJob();
    ORVEX_FREE(kMemTempJobAlloc, job);
}
} // namespace animation
} // namespace mecanim
