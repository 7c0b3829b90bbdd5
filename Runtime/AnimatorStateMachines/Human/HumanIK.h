#pragma once
// The humanoid IK solve on the human skeleton's local pose L, its global pose G (valid for every
// node on entry) and a scratch pose S: look-at clamp, body, head and eyes turned towards the
// look-at target, then the four limbs stretched, solved and bent to their hints, then the end
// rotations with their twist handed to the mid bones. A step whose vectors have no direction (a
// target at the eye centre, a goal at the limb's root) is skipped rather than filled with NaN.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"

namespace mecanim
{
namespace human
{
// The rotation (weighted by weight.x) that turns the bone at bonePosition so that the point
// looking from lookFrom along -axis (in the frame lookRotation) faces target; the identity where
// that has no direction.
float4 AimBoneRotation(const float4& bonePosition, const float4& lookFrom, const float4& lookRotation,
                       const float4& axis, const float4& target, const float4& weight);
// The goal's end bone given the global rotation; then its twist handed to the mid bone.
void SetGoalEndRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local,
                        const SkeletonPose& global, SkeletonPose& scratch);
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch);
} // namespace human
} // namespace mecanim
