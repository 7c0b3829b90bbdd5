#pragma once
// Skeleton poses: release, indexed copies and the propagation between local and global space,
// whole or along one chain of ancestors, with full transforms or rotations only. One pose may be
// both the input and the output.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"

namespace mecanim
{
// Frees the transforms, then the pose; a null pose does nothing.
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
// destination[index[i]] = source[i] for i < count; entries of -1 are skipped.
void SkeletonPoseCopyIndexed(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                             const int32_t* index);

// The child's global transform from its parent's global and its own local transform.
xform xformMul(const xform& parent, const xform& local);
// The child's local transform from its parent's and its own global transforms.
xform xformInvMul(const xform& parent, const xform& global);

void SkeletonPoseComputeGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
// Node index and its ancestors up to the stop node (whose parent is taken as already global); a
// stop off the chain (-1) goes up to the root.
void SkeletonPoseComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                    int32_t index, int32_t stop);
void SkeletonPoseComputeGlobalQChain(const Skeleton& skeleton, const SkeletonPose& local,
                                     SkeletonPose& global, int32_t index, int32_t stop);
void SkeletonPoseComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t index, int32_t stop);
void SkeletonPoseComputeLocalQChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                    int32_t index, int32_t stop);
} // namespace mecanim
