#pragma once
// The limb IK steps on one root-mid-end chain of a skeleton, with its local and global poses:
// stretch towards an out-of-reach goal, the two-bone solve, the hint turn about the root-to-end
// axis, and the bone-axis alignment the twist passes use. The callers keep the global pose valid
// for the chain and refresh it afterwards. Degenerate geometry (a straight limb, a zero-length
// segment, opposite directions) skips the step it would break; the pose keeps what it had.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"

namespace mecanim
{
// B turned by the shortest arc that brings its bone axis (of B times the node's m_PostQ) onto A's;
// a node without axes leaves B.
void SkeletonAlignBoneAxis(const Skeleton& skeleton, const float4* a, float4* b, int32_t node);
// Lengthens mid and end by up to 1 + s when the target lies beyond 1 - s of the limb's length.
void LimbStretch(const Skeleton& skeleton, int32_t root, int32_t mid, int32_t end, const float4* target,
                 const float4* stretch, SkeletonPose& local, SkeletonPose& global);
// Bends mid and aims root so that end reaches the goal, blended by weight.
void TwoBoneIK(const Skeleton& skeleton, int32_t root, int32_t mid, int32_t end, const float4* goal, float weight,
               SkeletonPose& local, SkeletonPose& global);
// Turns root about the root-to-end axis so that mid points towards the hint; a limb whose mid
// lies within threshold times its length of that axis is not turned, up to twice that faded.
void LimbHintIK(const Skeleton& skeleton, int32_t root, int32_t mid, int32_t end, const float4* hint, float weight,
                SkeletonPose& local, SkeletonPose& global, float threshold);
// (1 - w)^4 through the polynomial log2 and exp2: exactly 0 for w 1 and 1 for w 0.
float LimbFastPow4(float oneMinusW);
} // namespace mecanim
