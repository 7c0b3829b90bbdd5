#pragma once
// The root motion of one clip between two normalised times: from its motion curves as they are,
// or from its body root projected onto the ground by the clip's root settings; compensated across
// loop boundaries; stored in a MotionOutput as the motion transform, the delta's velocities and,
// for humanoid clips, the transforms at the previous time.

#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"

namespace mecanim
{
namespace animation
{
// One evaluated clip's playback, filled by the controller evaluation.
struct ClipMuscleInput
{
    float m_Time = 0;          // normalised, may pass 1 or be negative
    float m_PreviousTime = 0;  // normalised, at the previous evaluation
    int32_t m_TargetIndex = 0; // 0 root, 1 body, 2 to 5 the goals
    float m_TargetTime = 1.0f; // normalised time of the match target
    float m_TimeScale = 1.0f;  // negative plays in reverse
    bool m_Mirror = false;
    float m_CycleOffset = 0;   // the state's or leaf's, added to the clip's
};

// m_MotionX, m_MotionStartX, m_MotionStopX, m_DeltaTime and the velocities.
void EvaluateClipMotion(const ClipMuscleConstant& clip, const ClipMuscleInput& input, MotionOutput& output,
                        ClipMemory& memory);
// m_PrevMotionX, m_PrevRootX and the previous feet, at the previous time.
void EvaluateClipPrevMotion(const ClipMuscleConstant& clip, const ClipMuscleInput& input, MotionOutput& output,
                            ClipMemory& memory);
// previous to current across boundaryCount loop boundaries, each passing from the second boundary
// transform back to the first; the whole cycles between them enter as inverse(first) x second.
void ComputeLoopedMotionDelta(xform& output, const xform& current, const xform& previous, const xform& first,
                              const xform& second, uint32_t boundaryCount);
} // namespace animation
} // namespace mecanim
