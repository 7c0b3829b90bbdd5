#pragma once
// A humanoid clip's pose at one evaluation: read from the sampled values through the muscle-curve
// table, its root motion split off the body (or taken from the motion curves), loop-compensated,
// and the body and goals left relative to that motion; mirrored, loop-blended and corrected by the
// feet's height as the clip says.

#include "Runtime/AnimatorStateMachines/Core/ClipMotion.h"

namespace mecanim
{
namespace animation
{
// The body, goals and muscles from values (count of them, one per clip curve); a slot without a
// curve, or past the values, gives 0 (a rotation's w 1). Other fields of the pose are not written.
void GetHumanPoseFromClip(const ClipMuscleConstant& clip, const float* values, uint32_t count, HumanPose& pose);
// The same from each curve's start value.
void GetHumanPoseFromClipStart(const ClipMuscleConstant& clip, const BlobArray<ValueDelta>& deltas,
                               HumanPose& pose);
// The pose and root motion of the clip's output just sampled (SampleClipValues with memory), after
// EvaluateClipPrevMotion stored the previous transforms in output.
void EvaluateHumanClip(const ClipMuscleConstant& clip, const ClipMuscleInput& input, const ClipOutput& values,
                       MotionOutput& output, HumanPose& pose, ClipMemory& memory);
} // namespace animation
} // namespace mecanim
