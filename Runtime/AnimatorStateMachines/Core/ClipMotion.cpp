/*
 * Turns one playback step of a clip into root motion. EvaluateClipMotion maps the previous and
 * current normalised times to clip times, reads the transform at both and at the clip's two ends,
 * joins them into one delta across any loop boundaries, and passes that to SetMotionVelocities.
 * Motion curves win over root curves and are used as read, while root curves first go through
 * Project. EvaluateClipPrevMotion is independent of this and only samples the previous time. Both
 * move the seek state of the ClipMemory they are given; reading previous before current keeps
 * forward playback from rewinding it.
 */
#include "Runtime/AnimatorStateMachines/Core/ClipMotion.h"

#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimatorStateMachines/Core/ClipTransforms.h"
#include "Runtime/AnimatorStateMachines/Core/Internal/RootMotionMath.h"
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"

#include <cmath>
#include <limits>

namespace mecanim
{
namespace animation
{
namespace rootmotion
{
// The clip's own cycle offset and the playback's add up, and only the sign of the time scale
// matters here. Either output pointer may be null.
float ClipTimeOf(const ClipMuscleConstant& clip, const ClipMuscleInput& input, float normalizedTime,
                 float* normalized, float* loop)
{
    float t = 0;
    float count = 0;
    const float time = ComputeClipTime(normalizedTime, clip.m_StartTime, clip.m_StopTime,
                                       clip.m_CycleOffset + input.m_CycleOffset, clip.m_LoopTime,
                                       input.m_TimeScale < 0, t, count);
    if (normalized != nullptr)
        *normalized = t;
    if (loop != nullptr)
        *loop = count;
    return time;
}

ClipTimes ComputeClipTimes(const ClipMuscleConstant& clip, const ClipMuscleInput& input)
{
    ClipTimes times;
    times.previous = ClipTimeOf(clip, input, input.m_PreviousTime, nullptr, &times.previousLoop);
    times.current = ClipTimeOf(clip, input, input.m_Time, &times.currentNormalized, &times.currentLoop);
    return times;
}

// Loop blend flags pin a component to its value at the start, so it adds nothing to the motion;
// keep-original flags then subtract the start from whichever value was chosen. For root y 1.2,
// start y 1.0 and level 0.1, the result is 1.1 with blend alone, 0.3 with keep alone and 0.1 with
// both.
xform Project(const ClipMuscleConstant& clip, const xform& root, const xform& start)
{
    xform out;
    out.t = root.t;
    out.t.w = 0;
    if (clip.m_LoopBlendPositionY)
        out.t.y = start.t.y;
    if (clip.m_LoopBlendPositionXZ)
    {
        out.t.x = start.t.x;
        out.t.z = start.t.z;
    }
    if (clip.m_KeepOriginalPositionY)
        out.t.y -= start.t.y;
    if (clip.m_KeepOriginalPositionXZ)
    {
        out.t.x -= start.t.x;
        out.t.z -= start.t.z;
    }
    out.t.y += clip.m_Level;

    float4 r = clip.m_LoopBlendOrientation ? Yaw(start.q) : Yaw(root.q);
    if (clip.m_KeepOriginalOrientation)
        r = math::quatMul(math::quatConj(Yaw(start.q)), r);
    // The offset wrapped into half a turn either way, so the half angle's cosine is not negative.
    float turns = clip.m_OrientationOffsetY / 360.0f;
    // An offset of 270 degrees is 0.75 turns and becomes -0.25, the same heading reached the short
    // way.
    turns -= std::floor(turns + 0.5f);
    const float half = 0.5f * turns;
    const float4 offset{0, SinTurns(half), 0, SinTurns(half + 0.25f)};
    out.q = math::normalize(math::quatMul(offset, r));
    return out;
}

xform LoopDelta(const ClipMuscleConstant& clip, const ClipMuscleInput& input, const ClipTimes& times,
                const xform& previous, const xform& current, const xform& start, const xform& stop)
{
    xform delta;
    // The counts are whole numbers, so their difference is the number of boundaries crossed: from
    // 2.9 to 4.1 it is 4 - 2 = 2.
    const float d = times.currentLoop - times.previousLoop;
    const float magnitude = std::fabs(d);
    // A jump of more cycles than an int holds still ends; its cycles are composed by squaring.
    const uint32_t n = !(magnitude < 4294967040.0f) ? std::numeric_limits<uint32_t>::max() : uint32_t(magnitude);
    // The loop flag has to be tested as well, because ComputeClipTime reports a count for clips
    // that do not loop too.
    if (!clip.m_LoopTime || n == 0)
    {
        ComputeLoopedMotionDelta(delta, current, previous, start, stop, 0);
        return delta;
    }
    const bool reverse = input.m_TimeScale < 0;
    // Forward means leaving the clip at its stop and re-entering at its start. Reversed playback
    // mirrors the time within the cycle, so there a falling count is the forward case, and a
    // rising one leaves at the start and re-enters at the stop.
    const bool forward = (d > 0 && !reverse) || (d < 0 && reverse);
    if (forward)
        ComputeLoopedMotionDelta(delta, current, previous, start, stop, n);
    else
        ComputeLoopedMotionDelta(delta, current, previous, stop, start, n);
    return delta;
}

// The step in seconds, signed by the time difference alone. From 0.5 to 0.6 in a 2 second clip at
// scale 2 it is 0.1 * 2 / 2 = 0.1. A zero scale gives 0 rather than a division by zero.
float DeltaTime(const ClipMuscleConstant& clip, const ClipMuscleInput& input)
{
    if (input.m_TimeScale == 0)
        return 0;
    return (input.m_Time - input.m_PreviousTime) * (clip.m_StopTime - clip.m_StartTime) / std::fabs(input.m_TimeScale);
}
} // namespace rootmotion

using namespace rootmotion;

void ComputeLoopedMotionDelta(xform& output, const xform& current, const xform& previous, const xform& first,
                              const xform& second, uint32_t boundaryCount)
{
    if (boundaryCount == 0)
    {
        output = InvMul(previous, current);
        return;
    }
    const xform toFirst = InvMul(first, current);
    xform middle = second;
    if (boundaryCount > 1)
    {
        // (inverse(first) x second) to the power boundaryCount - 1.
        xform cycles;
        xform base = InvMul(first, second);
        // Squaring takes at most 32 passes whatever the count. For 4 boundaries e is 3, then 1:
        // cycles becomes base, then base times its square, the third power. The factors are powers
        // of one transform, so their order does not matter.
        for (uint32_t e = boundaryCount - 1; e != 0; e >>= 1)
        {
            if (e & 1u)
                cycles = Mul(cycles, base);
            if (e > 1)
                base = Mul(base, base);
        }
        middle = Mul(second, cycles);
    }
    // Previous to the exit boundary, the whole cycles, then the entry boundary to current. Moving
    // along one axis from 0 to 1 per cycle, 0.9 to 0.1 across two boundaries gives 0.1 + 1 + 0.1 =
    // 1.2.
    output = Mul(InvMul(previous, middle), toFirst);
}

void EvaluateClipMotion(const ClipMuscleConstant& clip, const ClipMuscleInput& input, MotionOutput& output,
                        ClipMemory& memory)
{
    // Reset before the early return, so a clip with neither kind of curve reports no motion
    // instead of the values of an earlier call.
    output.m_MotionX = xform();
    output.m_Velocity = float4();
    output.m_AngularVelocity = float4();
    const bool motion = HasMotionCurves(clip);
    if (!motion && !HasRootCurves(clip))
        return;
    const ClipTimes times = ComputeClipTimes(clip, input);
    xform start, stop, previous, current;
    if (motion)
    {
        GetMotionStartX(start, clip);
        GetMotionStopX(stop, clip);
        GetMotionX(previous, clip, memory, times.previous);
        GetMotionX(current, clip, memory, times.current);
    }
    else
    {
        xform rootStart, rootStop, rootPrevious, rootCurrent;
        GetRootStartX(rootStart, clip);
        GetRootStopX(rootStop, clip);
        GetRootX(rootPrevious, clip, memory, times.previous);
        GetRootX(rootCurrent, clip, memory, times.current);
        // All four are projected against the same start, which keeps them in one frame so that the
        // delta between them is meaningful.
        start = Project(clip, rootStart, rootStart);
        stop = Project(clip, rootStop, rootStart);
        previous = Project(clip, rootPrevious, rootStart);
        current = Project(clip, rootCurrent, rootStart);
    }
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;
    output.m_MotionX = current;
    const xform delta = LoopDelta(clip, input, times, previous, current, start, stop);
    output.m_DeltaTime = DeltaTime(clip, input);
    SetMotionVelocities(output, delta);
}

void EvaluateClipPrevMotion(const ClipMuscleConstant& clip, const ClipMuscleInput& input, MotionOutput& output,
                            ClipMemory& memory)
{
    // The reads below share this time, so the first one that needs the streamed part seeks and the
    // others reuse its caches.
    const float previous = ClipTimeOf(clip, input, input.m_PreviousTime);
    GetMotionX(output.m_PrevMotionX, clip, memory, previous);
    GetRootX(output.m_PrevRootX, clip, memory, previous);
    GetGoalX(output.m_PrevLeftFootX, clip, memory, 0, previous);
    GetGoalX(output.m_PrevRightFootX, clip, memory, 1, previous);
}
} // namespace animation
} // namespace mecanim
