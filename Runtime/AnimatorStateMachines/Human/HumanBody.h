#pragma once
// A human pose against one avatar's human: the body transform of a posed skeleton, bone centres,
// muscles of missing bones folded onto their neighbours, and muscles turned into bone rotations.
// The human must hold the bones every humanoid avatar has (the avatar's consistency check).

#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"

namespace mecanim
{
namespace human
{
// The centre of a body bone in a global pose of the human's skeleton.
float4 HumanBoneCenter(const Human& human, const SkeletonPose& globalPose, int bone);
// The body orientation from hips and shoulders, relative to the reference body orientation.
float4 HumanComputeRootQ(const Human& human, const SkeletonPose& globalPose);
// The mass-weighted centre and the body orientation.
void HumanComputeRootX(xform& out, const Human& human, const SkeletonPose& globalPose);
void HumanPoseAdjustForMissingBones(const Human& human, HumanPose& pose);
// One body bone's rotation in localPose from the pose's muscles.
void HumanApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int bone);
void HandApplyMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose,
                      SkeletonPose& localPose);
void HumanApplyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose);
// The translation of the goal's middle bone.
float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& globalPose, int goal);
} // namespace human
} // namespace mecanim
