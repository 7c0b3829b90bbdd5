#pragma once
// A human pose (muscles, root and goals in the normalised human space) turned into the local pose
// of the avatar's human skeleton, with a copy of the pose whose root and goals are in the space of
// the avatar transform x.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"

namespace mecanim
{
namespace human
{
// out: pose's root and goals (goals from second when given) scaled and placed by x, the feet goals
// moved back by the foot length; local: the muscles (second's when given) on the reference pose,
// the hips relative to the body, node 0 the placed root; global: the pose before those last steps.
void RetargetToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* second, const xform& x,
                            HumanPose& out, SkeletonPose& local, SkeletonPose& global);
} // namespace human
} // namespace mecanim
