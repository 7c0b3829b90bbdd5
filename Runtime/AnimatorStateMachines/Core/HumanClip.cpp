/*
 * Turns a humanoid clip's sampled curve values into a pose and the frame's root motion. Pose
 * reading goes through one template, fed either by current samples or by the start values of the
 * curve deltas. The evaluation then picks a reference motion, from motion curves or else from the
 * projected body, and expresses body, goals and match target relative to it. The previous frame's
 * transforms must already be in the motion output, since the frame's delta is measured from them.
 */
#include "Runtime/AnimatorStateMachines/Core/HumanClip.h"

#include "Runtime/AnimatorStateMachines/Core/ClipTransforms.h"
#include "Runtime/AnimatorStateMachines/Core/Internal/RootMotionMath.h"
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"

#include <algorithm>

namespace mecanim
{
namespace animation
{
using namespace rootmotion;

namespace
{
// The index array maps each pose slot to a curve, with -1 for no curve. An unbound muscle reads 0,
// while an unbound transform component keeps the value xform() gave it, so a partly bound
// transform stays usable.
template <class Value> void ReadPose(const ClipMuscleConstant& clip, HumanPose& pose, Value&& value)
{
    auto muscle = [&](int slot) {
        const int32_t index = clip.m_IndexArray[slot];
        return index != -1 ? value(uint32_t(index)) : 0.0f;
    };
    auto transform = [&](int firstSlot, xform& out) {
        out = xform();
        float* components[7] = {&out.t.x, &out.t.y, &out.t.z, &out.q.x, &out.q.y, &out.q.z, &out.q.w};
        for (int i = 0; i < 7; ++i)
            if (clip.m_IndexArray[firstSlot + i] != -1)
                *components[i] = muscle(firstSlot + i);
        // The four components are read as independent curves, so the quaternion needs its unit
        // length restored.
        out.q = math::normalize(out.q);
    };
    transform(kRootCurveSlot, pose.m_RootX);
    for (int g = 0; g < 4; ++g)
        transform(kGoalCurveSlot + 7 * g, pose.m_GoalArray[g].m_X);
    for (int i = 0; i < 52; ++i)
        pose.m_DoFArray[i] = muscle(kMuscleCurveSlot + i);
    for (int i = 0; i < 20; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = muscle(kLeftHandCurveSlot + i);
        pose.m_RightHandPose.m_DoFArray[i] = muscle(kRightHandCurveSlot + i);
    }
}

// Bounds the reads from the value array: streamed, dense and constant curves together. With no
// clip the count is 0 and every bound curve reads 0.
uint32_t SampledCount(const ClipMuscleConstant& clip, const ClipMemory& memory)
{
    const Clip* source = clip.m_Clip.Get();
    if (source == nullptr)
        return 0;
    return source->m_StreamedClip.curveCount + source->m_DenseClip.m_CurveCount + memory.m_ConstantCurveCount;
}

// The stop body raised by how much lower the lower foot ends, relative to the body, than it starts.
xform HeightFromFeet(const ClipMuscleConstant& clip, const xform& start, const xform& stop)
{
    const xform* feet[2] = {&clip.m_LeftFootStartX, &clip.m_RightFootStartX};
    float lowestStart = 0;
    float lowestStop = 0;
    for (int f = 0; f < 2; ++f)
    {
        const xform& foot = *feet[f];
        // The delta pose holds start relative to stop, so its inverse takes the start foot to the
        // stop foot.
        const xform footStop = Mul(foot, Inverse(clip.m_DeltaPose.m_GoalArray[f].m_X));
        lowestStart = std::min(lowestStart, math::rotate(start.q, foot.t).y);
        lowestStop = std::min(lowestStop, math::rotate(stop.q, footStop.t).y);
    }
    // Only the height changes. If the lower foot is at -0.9 at the start and -0.8 at the stop, y
    // rises by 0.1; a foot above the body counts as 0.
    xform out = stop;
    out.t.y += lowestStop - lowestStart;
    return out;
}
} // namespace

void GetHumanPoseFromClip(const ClipMuscleConstant& clip, const float* values, uint32_t count, HumanPose& pose)
{
    ReadPose(clip, pose, [&](uint32_t index) { return index < count ? values[index] : 0.0f; });
}

void GetHumanPoseFromClipStart(const ClipMuscleConstant& clip, const BlobArray<ValueDelta>& deltas,
                               HumanPose& pose)
{
    ReadPose(clip, pose, [&](uint32_t index) { return index < deltas.size() ? deltas[index].m_Start : 0.0f; });
}

void EvaluateHumanClip(const ClipMuscleConstant& clip, const ClipMuscleInput& input, const ClipOutput& values,
                       MotionOutput& output, HumanPose& pose, ClipMemory& memory)
{
    const ClipTimes times = ComputeClipTimes(clip, input);
    // Two mirrors cancel: a mirrored clip played with mirrored input stays as sampled.
    const bool mirror = input.m_Mirror != clip.m_Mirror;
    GetHumanPoseFromClip(clip, values.m_Values, SampledCount(clip, memory), pose);
    // Copied now because the loop blend and the rebasing below both alter the pose, while the
    // projection and the relative root need the sampled body.
    const xform body = pose.m_RootX;

    const bool motion = HasMotionCurves(clip);
    xform start, stop, loopStart, loopStop, current, previous;
    if (motion)
    {
        GetMotionStartX(start, clip);
        GetMotionStopX(stop, clip);
        GetMotionX(current, clip, memory, times.current);
        previous = output.m_PrevMotionX;
        loopStart = start;
        loopStop = stop;
    }
    else
    {
        start = clip.m_StartX;
        stop = Mul(clip.m_StartX, Inverse(clip.m_DeltaPose.m_RootX));
        current = Project(clip, body, start);
        previous = Project(clip, output.m_PrevRootX, start);
        // The loop ends are projected like current and previous, so that all four can be compared
        // in one space.
        loopStart = Project(clip, start, start);
        loopStop = Project(clip, clip.m_HeightFromFeet ? HeightFromFeet(clip, start, stop) : stop, start);
    }

    // The match target, relative to the motion now.
    const int target = std::clamp<int32_t>(input.m_TargetIndex, 0, 5);
    // Exactly 1 means the clip's end, taken from the known stop transform without sampling.
    const bool atStop = input.m_TargetTime == 1.0f;
    const float targetTime = atStop ? clip.m_StopTime : ClipTimeOf(clip, input, input.m_TargetTime);
    xform targetBody = stop;
    if (!atStop)
        GetRootX(targetBody, clip, memory, targetTime);
    xform targetX;
    if (target == 0)
    {
        if (!motion)
            targetX = Project(clip, targetBody, start);
        else if (atStop)
            targetX = stop;
        else
            GetMotionX(targetX, clip, memory, targetTime);
    }
    else if (target == 1)
        targetX = targetBody;
    else
    {
        xform goal;
        // Targets 2 to 5 are goals 0 to 3, stored relative to the body and therefore multiplied
        // onto it.
        GetGoalX(goal, clip, memory, target - 2, targetTime);
        targetX = Mul(targetBody, goal);
    }
    output.m_TargetX = InvMul(current, targetX);

    // Adds the start-to-stop difference in proportion to normalized time, a quarter of it at 0.25,
    // so the end of the loop meets its start.
    if (clip.m_LoopTime && clip.m_LoopBlend)
    {
        HumanPose weighted;
        human::HumanPoseWeight(weighted, clip.m_DeltaPose, times.currentNormalized);
        human::HumanPoseAdd(pose, pose, weighted);
    }

    const xform relative = InvMul(current, body);
    pose.m_RootX = relative;
    // Goals go from body-relative to motion-relative, the same space as the new root.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = Mul(relative, goal.m_X);

    xform delta = LoopDelta(clip, input, times, previous, current, loopStart, loopStop);
    // A component blended into the pose must not also move the root, so it is dropped from the
    // delta. Motion curves are exempt from these flags.
    if (!motion)
    {
        if (clip.m_LoopBlendPositionY)
            delta.t.y = 0;
        if (clip.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0;
        if (clip.m_LoopBlendOrientation)
            delta.q = float4{0, 0, 0, 1};
    }

    // Mirroring comes after all relative transforms are built and before the velocities, which
    // therefore follow the mirrored delta. The stored m_MotionX stays unmirrored.
    if (mirror)
    {
        human::HumanPoseMirror(pose);
        delta = Mirror(delta);
        output.m_TargetX = Mirror(output.m_TargetX);
    }
    if (!motion)
        output.m_PivotXZWeight = clip.m_LoopBlendPositionXZ ? 0.0f : 1.0f;

    output.m_MotionX = current;
    output.m_DeltaTime = DeltaTime(clip, input);
    SetMotionVelocities(output, delta);
}
} // namespace animation
} // namespace mecanim
