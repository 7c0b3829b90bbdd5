#pragma once
// Operations on the root motion of evaluations: reset, copy, weighted blend and lerp of the field
// groups the motion and human flags and the human pose mask select; conversions between a delta
// transform and velocities (with polynomial sine and arcsine, so that root motion does not depend
// on the C library's versions); and the skeleton pose's transforms copied into a value set.

#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"

namespace mecanim
{
// The value slots driven by one skeleton node, -1 for none.
struct SkeletonValueIndex
{
    int32_t m_PositionIndex = -1;
    int32_t m_RotationIndex = -1;
    int32_t m_ScaleIndex = -1;
};

namespace animation
{
// Everything but m_PrevMotionX to zero, identity and 0.
void ResetMotionOutput(MotionOutput& output);
// The selected groups whole: velocities and gravity weight (motion, or human with the root bit),
// the motion transforms (motion), previous root and target (human and root bit), previous feet
// (human and their goal bits), the pivot weight (human).
void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool motion, bool human,
                      const HumanPoseMask& mask);
// The weighted sum of count sources over the selected groups; rotations sign-aligned, the weight
// missing below 1 given to the identity. Translations and velocities are not divided by the sum.
void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                        uint32_t count, bool motion, bool human, const HumanPoseMask& mask);
// destination moved towards source by weight; at 1 or more (or NaN) an exact copy.
void LerpMotionOutput(MotionOutput& destination, const MotionOutput& source, float weight, bool motion,
                      bool human, const HumanPoseMask& mask);

float4 GetMotionDeltaPosition(const MotionOutput& output);
float4 GetMotionDeltaRotation(const MotionOutput& output);
void GetMotionDeltaX(xform& out, const MotionOutput& output);
void SetMotionVelocity(MotionOutput& output, const float4& deltaPosition);
void SetMotionAngularVelocity(MotionOutput& output, const float4& deltaRotation);
void SetMotionVelocities(MotionOutput& output, const xform& delta);

// sin of an angle given in turns (angle / 2 pi), and arcsine of x in 0..1, by short polynomials.
float SinTurns(float turns);
float ArcSinPositive(float x);

// For nodes 0 to count - 1 the pose's translation, rotation and scale into the value slots of
// the node's index triple; components of index -1 are skipped.
void SkeletonPoseToValueArray(uint32_t count, const SkeletonPose& pose, const SkeletonValueIndex* indices,
                              ValueArray& values);
// For the nodes from `first` to the skeleton's last, unless `exclusion` (one entry per node, or
// null) marks them (not -1): the animated transform at the node's value slots, else the default
// pose's, into `pose`. Nodes past either pose, and slots past the value arrays, are skipped.
void WriteDefaultTransforms(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                            const SkeletonValueIndex* indices, SkeletonPose& pose, const int32_t* exclusion,
                            uint32_t first);
} // namespace animation
} // namespace mecanim
