#pragma once
// Operations on human poses: clearing, copies (whole, muscles only, masked), weighting, blending,
// adding and subtracting, override and additive layers, mirroring. All in place, none allocates.

#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"

namespace mecanim
{
namespace human
{
void HandPoseCopyMuscles(const HandPose& source, HandPose& destination);

// Identity root and goal transforms, zero body and hand muscles; the rest kept.
void HumanPoseClear(HumanPose& pose);
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
// The parts whose mask bit is set copied, the others reset to identity or 0.
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);

void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight);
// The weighted sum of count poses; missing weight goes to the identity rotation.
void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, uint32_t count);
// a composed with b.
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b);
// a relative to b.
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b);
// Override layer: the masked parts moved towards source by weight.
void HumanPoseBlendLayer(HumanPose& destination, const HumanPose& source, float weight,
                         const HumanPoseMask& mask);
// Additive layer: weight of source added onto the masked parts.
void HumanPoseAddLayer(HumanPose& destination, const HumanPose& source, float weight,
                       const HumanPoseMask& mask);
// Left and right exchanged, in place.
void HumanPoseMirror(HumanPose& pose);

// The fixed rotation applied to a goal's rotation.
float4 GoalOrientationOffset(int goal);
} // namespace human
} // namespace mecanim
