#pragma once
// Twist moved between the limb bones of a human skeleton's local pose: the share of a bone's twist
// that the avatar's settings do not keep goes to its child, and after an end rotation the end
// bone's twist goes to the mid bone. Both keep the child's orientation relative to the limb's top.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"

namespace mecanim
{
namespace human
{
// The twist of bone a (human bone numbers) scaled by weight.x, bone b keeping its orientation.
void DistributeLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int a, int b,
                         const float4& weight);
// The eight limb bones, lower before upper, with the human's twist settings.
void DistributeHumanTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch);
// The end bone's twist (b) carried by the mid bone (a) when it reaches toleranceDegrees.
void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int a, int b,
                      float toleranceDegrees);
} // namespace human
} // namespace mecanim
