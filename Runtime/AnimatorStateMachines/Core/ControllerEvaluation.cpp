/*
 * Plays an animator controller for one evaluation: it samples the clips that the state machines'
 * outputs name, blends them per layer and stacks the layers into the avatar's output.
 * EvaluateController runs EvaluateLayers, whose EvaluateLayer gathers weighted sources into shared
 * result slots and blends those. Masks, slots and blending buffers are reused, so a layer must be
 * merged into the output before the next one is evaluated. The state machines must be stepped
 * first, as their outputs are only read here. Each layer also keeps its blended pose for the next
 * evaluation. ApplyRootMotionToAvatarX moves the avatar in a separate call.
 */
#include "Runtime/AnimatorStateMachines/Core/ControllerEvaluation.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/AnimatorStateMachines/Core/ClipMotion.h"
#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimatorStateMachines/Core/HumanClip.h"
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"
#include "Runtime/AnimatorStateMachines/Core/ValueArrayBlend.h"
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include <algorithm>
#include <cmath>

namespace mecanim
{
namespace animation
{
namespace
{
// A lone source whose weight is this close to 1 is copied instead of blended, so rounding in the
// weights does not cost a blend.
constexpr float kWeightEpsilon = 0.000001f;
// Separate bits of a state's m_MessageFlags, so a state can carry both at once (value 3). The
// enter bit is then tested first.
constexpr uint32_t kMessageEnter = 1;
constexpr uint32_t kMessageExit = 2;
// Body mask bits cleared on upper layers when the avatar's human lacks that hand.
constexpr uint32_t kLeftHandMaskBit = 57;
constexpr uint32_t kRightHandMaskBit = 58;

struct Flags
{
    bool humanoid = false;
    bool genericRoot = false;
    bool Any() const { return humanoid || genericRoot; }
};

// The two flags exclude each other, and humanoid wins. Otherwise root motion is on when the avatar
// names a root-motion bone (-1 means none) or when the clip set has motion curves. With neither,
// no motion output is touched at all.
Flags FlagsOf(const EvaluationConstants& constants)
{
    Flags flags;
    flags.humanoid = HasHumanSkeleton(constants.m_Avatar);
    flags.genericRoot = !flags.humanoid && ((constants.m_Avatar != nullptr && constants.m_Avatar->m_RootMotionBoneIndex != -1) ||
                                            (constants.m_ClipSet != nullptr && constants.m_ClipSet->m_HasMotionCurves != 0));
    return flags;
}

// Layer 0's first source is written straight into the output values, which saves a copy when it
// turns out to be the only one. Here n counts sources, so the first slot may hold a kept pose
// instead of a clip.
ValueArray* SlotValues(ControllerWorkspace& workspace, uint32_t layerIndex, uint32_t n, ValueArray* outputValues)
{
    return layerIndex == 0 && n == 0 && outputValues != nullptr ? outputValues : workspace.m_ClipResults->m_Values[n];
}

const LayerConstant& LayerAt(const EvaluationConstants& constants, uint32_t i)
{
    return *constants.m_Controller->m_LayerArray[i];
}

// A layer naming a motion set its machine lacks plays nothing there.
uint32_t LeafCount(const StateBlendInfo& info, uint32_t motionSet, uint32_t motionSets)
{
    return info.m_Leaves != nullptr && motionSet < motionSets ? info.m_Leaves[motionSet].m_Count : 0;
}

// The three vector helpers use float4 as a 3-vector and set w to 0, so a caller that needs another
// w has to write it afterwards.
float4 SubVector(const float4& a, const float4& b)
{
    return float4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

float4 AddVector(const float4& a, const float4& b)
{
    return float4{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
}

float4 MulVector(const float4& a, const float4& b)
{
    return float4{a.x * b.x, a.y * b.y, a.z * b.z, 0.0f};
}

float LayerLength3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// x composed with d: t + rot(q, s * d.t), normalize(q d.q), s * d.s.
xform ComposeMotion(const xform& x, const xform& d)
{
    xform out;
    out.t = AddVector(x.t, math::rotate(x.q, MulVector(x.s, d.t)));
    // Normalized on every composition, because the avatar's transform is fed back through here
    // each time and rounding errors would otherwise pile up.
    out.q = math::normalize(math::quatMul(x.q, d.q));
    out.s = MulVector(x.s, d.s);
    // MulVector left 0 in w, while scales carry 1 there throughout this code.
    out.s.w = 1.0f;
    return out;
}

// Snapshots the layer's kept pose as the source to fade from after an interruption. The value copy
// takes its source first, whereas the mask, motion and pose copies take their destination first.
void SaveInterruptedBlendingState(const BlendingState& source, BlendingState& destination, bool genericRoot,
                                  bool humanoid, const HumanPoseMask& bodyMask)
{
    ValueArrayCopy(source.m_DynamicValuesBlending.Get(), destination.m_DynamicValuesBlending.Get());
    ValueArrayMaskCopy(destination.m_DynamicValuesBlendingMask.Get(), source.m_DynamicValuesBlendingMask.Get());
    if ((genericRoot || humanoid) && !source.m_MotionBlending.IsNull() && !destination.m_MotionBlending.IsNull())
        CopyMotionOutput(*destination.m_MotionBlending, *source.m_MotionBlending, true, humanoid, bodyMask);
    if (humanoid)
        human::HumanPoseCopy(*destination.m_HumanPoseBlending, *source.m_HumanPoseBlending);
}

// Uses a kept pose as one more source, as though it were a clip. It takes slot n and advances n;
// when the slots are used up it returns with n unchanged, and the pose takes no part in the blend.
void AddBlendingStateSource(const BlendingState& state, const EvaluationConstants& constants, uint32_t layerIndex,
                            uint32_t& n, AvatarWorkspace& workspace, ValueArray* outputValues, float weight)
{
    ControllerWorkspace& ws = *workspace.m_ControllerWorkspace;
    ClipResultSet& results = *ws.m_ClipResults;
    if (n >= results.m_Count)
        return;
    const Flags flags = FlagsOf(constants);
    ValueArrayCopy(state.m_DynamicValuesBlending.Get(), SlotValues(ws, layerIndex, n, outputValues));
    ValueArrayMaskCopy(ws.m_ClipMask, state.m_DynamicValuesBlendingMask.Get());
    if (flags.Any() && !state.m_MotionBlending.IsNull())
        CopyMotionOutput(*results.m_Motion[n], *state.m_MotionBlending, true, flags.humanoid,
                         LayerAt(constants, layerIndex).m_BodyMask);
    // The layer mask collects what each source covers, and the blend, the kept pose and the merge
    // into the output all rely on it. A source missing here would be blended without its slots
    // being used.
    ValueArrayMaskOr(ws.m_LayerMask, ws.m_ClipMask);
    if (flags.humanoid)
        human::HumanPoseCopy(*results.m_HumanPose[n], *state.m_HumanPoseBlending);
    results.m_Weights[n] = weight;
    ++n;
}

// Turns n sources into the layer's values and refreshes the kept pose. The result is either in the
// workspace's blending values or, for a lone full-weight source on layer 0, already in the output,
// which inOutput reports. The caller must then merge masks only, since the blending values were
// not written.
void BlendLayerValues(const EvaluationConstants& constants, uint32_t layerIndex, bool additive, uint32_t n,
                      ControllerWorkspace& ws, ValueArray* outputValues, BlendingState& state, bool& inOutput)
{
    ClipResultSet& results = *ws.m_ClipResults;
    ValueArray* blending = ws.m_BlendingValues.Get();
    const bool firstInOutput = layerIndex == 0 && outputValues != nullptr;
    inOutput = false;
    if (n == 0)
        ValueArrayMaskedCopy(constants.m_DefaultValues, blending, ws.m_LayerMask);
    else if (n == 1 && 1.0f - results.m_Weights[0] <= kWeightEpsilon)
    {
        // The source was sampled straight into the output by SlotValues, so there is nothing to
        // move.
        if (firstInOutput)
            inOutput = true;
        else
            ValueArrayMaskedCopy(results.m_Values[0], blending, ws.m_LayerMask);
    }
    else
    {
        // Layer 0's first source lives in the output values: lend the slot its pointer.
        ValueArray* slot0 = results.m_Values[0];
        if (firstInOutput)
            results.m_Values[0] = outputValues;
        // Additive sources are already differences from their clip's start, so they get no default
        // pose as a base.
        ValueArrayBlend(additive ? nullptr : constants.m_DefaultValues, blending, results.m_Values, results.m_Weights, n,
                        ws.m_LayerMask);
        // The loan has to be undone: otherwise the next layer's first source would be sampled into
        // the output and overwrite what layer 0 put there.
        results.m_Values[0] = slot0;
    }
    ValueArray* kept = state.m_DynamicValuesBlending.Get();
    // Slots outside the layer mask take the defaults and slots inside take the result, so the kept
    // pose is complete and its own mask can be filled with true. Without any source the layer mask
    // is still all false and the kept pose becomes the defaults.
    ValueArrayMaskedCopyInverse(constants.m_DefaultValues, kept, ws.m_LayerMask);
    ValueArrayMaskedCopy(inOutput ? outputValues : blending, kept, ws.m_LayerMask);
    ValueArrayMaskFill(state.m_DynamicValuesBlendingMask.Get(), true);
}

// Without a source both the blended and the kept motion stay as they were, unlike the values,
// whose kept pose falls back to the defaults.
void BlendLayerMotion(uint32_t n, ControllerWorkspace& ws, BlendingState& state, bool humanoid,
                      const HumanPoseMask& mask)
{
    if (n == 0)
        return;
    ClipResultSet& results = *ws.m_ClipResults;
    MotionOutput& blended = *ws.m_BlendingMotion;
    if (n == 1 && results.m_Weights[0] >= 1.0f - kWeightEpsilon)
        CopyMotionOutput(blended, *results.m_Motion[0], true, humanoid, mask);
    else
        BlendMotionOutputs(blended, results.m_Motion, results.m_Weights, n, true, humanoid, mask);
    // Kept so that a later interruption, or a state that holds the last pose, can use this motion
    // as a source.
    CopyMotionOutput(*state.m_MotionBlending, blended, true, humanoid, mask);
}

// Works like BlendLayerMotion, but takes no body mask: the mask is applied when the layer is
// merged into the output.
void BlendLayerHumanPose(uint32_t n, ControllerWorkspace& ws, BlendingState& state)
{
    if (n == 0)
        return;
    ClipResultSet& results = *ws.m_ClipResults;
    HumanPose& blended = *ws.m_BlendingHumanPose;
    if (n == 1 && results.m_Weights[0] >= 1.0f - kWeightEpsilon)
        human::HumanPoseCopy(blended, *results.m_HumanPose[0]);
    else
        human::HumanPoseBlend(blended, results.m_HumanPose, results.m_Weights, n);
    human::HumanPoseCopy(*state.m_HumanPoseBlending, blended);
}

// Layer 0 replaces the whole output, including fields outside the mask, so anything that must
// survive has to be set after the layers. Higher layers are lerped in by weight, and additive ones
// contribute no motion.
void ApplyLayerMotion(const MotionOutput& layer, uint32_t layerIndex, float weight, bool additive, MotionOutput& out,
                      bool motion, bool human, const HumanPoseMask& mask)
{
    if (layerIndex == 0)
        out = layer;
    else if (weight > 0.0f && !additive)
        LerpMotionOutput(out, layer, weight, motion, human, mask);
}

// Keeps two human poses. output1 receives every layer that has weight, while output0 receives the
// layers above 0 only if their body mask has bit 0 set. Layer 0 starts both off.
void ApplyLayerHumanPose(const Human& human, const HumanPose& layer, const HumanPoseMask& bodyMask,
                         uint32_t layerIndex, float weight, bool additive, HumanPose& output1, HumanPose& output0)
{
    if (layerIndex == 0)
    {
        human::HumanPoseCopyMasked(output1, layer, bodyMask);
        human::HumanPoseCopyMasked(output0, layer, bodyMask);
        return;
    }
    // Written as a negated comparison so that a NaN weight is turned away along with zero and
    // negative ones.
    if (!(weight > 0.0f))
        return;
    // A copy, because the hand bits are cleared for this avatar while the layer's own mask is
    // shared constant data.
    HumanPoseMask mask = bodyMask;
    if (!human.m_HasLeftHand)
        mask.set(kLeftHandMaskBit, false);
    if (!human.m_HasRightHand)
        mask.set(kRightHandMaskBit, false);
    auto apply = [&](HumanPose& target) {
        if (additive)
            human::HumanPoseAddLayer(target, layer, weight, mask);
        else
            human::HumanPoseBlendLayer(target, layer, weight, mask);
    };
    apply(output1);
    if (mask.test(0))
        apply(output0);
}

} // namespace

// Reduces foot sliding by steadying a pivot between the feet, then predicts where the avatar will
// stand. It needs the final m_DeltaTime and velocities, so EvaluateController calls it last. The
// pivot and its weight are kept in memory for the next call.
void EvaluateFeetPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace)
{
    MotionOutput& motion = *output.m_MotionOutput;
    xform d;
    GetMotionDeltaX(d, motion);
    const float4 g0 = output.m_HumanPoseOutput1->m_GoalArray[0].m_X.t;
    const float4 g1 = output.m_HumanPoseOutput1->m_GoalArray[1].m_X.t;
    // Moves the foot goal by this evaluation's motion, expresses it in the previous foot's frame
    // and divides the distance by the time. A time step of 0 gives speed 0 in place of a division
    // by zero.
    auto footSpeed = [&](const float4& goal, const xform& previous) {
        if (motion.m_DeltaTime == 0.0f)
            return 0.0f;
        const float4 p = AddVector(d.t, math::rotate(d.q, MulVector(d.s, goal)));
        const float4 local = math::rotate(math::quatConj(previous.q), SubVector(p, previous.t));
        const float4 v{local.x / previous.s.x, local.y / previous.s.y, local.z / previous.s.z, 0.0f};
        return LayerLength3(v) / motion.m_DeltaTime;
    };
    const float left = footSpeed(g0, motion.m_PrevLeftFootX);
    const float right = footSpeed(g1, motion.m_PrevRightFootX);
    // The first evaluation has no earlier pivot to compare with, so it just records one.
    if (!memory.m_FirstEval)
    {
        const float4& pl = motion.m_PrevLeftFootX.t;
        const float4& pr = motion.m_PrevRightFootX.t;
        const float w = memory.m_PivotWeight;
        const float4 pivot{pl.x + (pr.x - pl.x) * w, pl.y + (pr.y - pl.y) * w, pl.z + (pr.z - pl.z) * w, 0.0f};
        // The drift: the pivot stored last time minus the same weighted point between the previous
        // foot positions. Both use the old weight, so a change of weight is not mistaken for
        // movement.
        const float4 c = SubVector(memory.m_Pivot, pivot);
        const float k = input.m_FeetPivotWeight * motion.m_PivotXZWeight;
        // The height is left alone, so the correction slides the avatar horizontally in its own
        // frame. Either weight at 0 switches it off.
        const float4 correction{k * c.x, 0.0f, k * c.z, 0.0f};
        d.t = AddVector(d.t, math::rotate(d.q, MulVector(d.s, correction)));
        // The corrected displacement goes back into the motion output, so that a later reading of
        // the delta includes it.
        SetMotionVelocity(motion, d.t);
    }
    float w = 0.0f;
    // Leans the pivot towards the slower foot. With left 3 and right 1, w is 0.75 - 0.5 = 0.25,
    // and at full m_PivotXZWeight the pivot weight is 0.75, nearer the right foot. Two resting
    // feet leave w at 0 and the pivot halfway.
    if (left + right > 0.0f)
        w = std::min(std::max(left / (left + right), 0.0f), 1.0f) - 0.5f;
    memory.m_PivotWeight = 0.5f + motion.m_PivotXZWeight * w;
    const float pw = memory.m_PivotWeight;
    // Placed from this evaluation's feet and the new weight, ready for the drift test next time.
    memory.m_Pivot = float4{g0.x + (g1.x - g0.x) * pw, g0.y + (g1.y - g0.y) * pw, g0.z + (g1.z - g0.z) * pw, 0.0f};
    xform scaled = d;
    const float scale = avatar.m_Human->m_Scale;
    // Human motion is scaled by the avatar's m_Scale before it is composed. The result goes to the
    // workspace only: m_AvatarX itself moves in ApplyRootMotionToAvatarX.
    scaled.t = float4{d.t.x * scale, d.t.y * scale, d.t.z * scale, 0.0f};
    workspace.m_WorkspaceX = ComposeMotion(memory.m_AvatarX, scaled);
}

// Spreads the clip's flat curve output over the typed value slots, using the entry's curve index
// for each slot. A slot without a curve takes the base pose, or keeps its content if base is null.
// unanimatedMask decides whether such a slot still counts: a state that writes defaults passes
// false and leaves it to other sources, while one that keeps values passes true and holds the
// layer's last pose.
void ClipOutputToValues(const ValueArray* base, const ControllerClipEntry& entry, const ClipOutput& clipOutput,
                        uint32_t sampledCount, ValueArray& values, ValueArrayMask& mask, bool unanimatedMask)
{
    const float* out = clipOutput.m_Values;
    // Curves past what the clip's memory samples (constants left to the scene binding) count as
    // not animated: the output holds nothing of this clip there.
    auto curve = [sampledCount](int16_t c, uint32_t components) {
        // With 10 sampled curves, a position at curve 7 fits (7 + 3 = 10) and one at 8 does not.
        // The sign test has to come first: -1 cast to unsigned plus 3 wraps round to 2 and would
        // pass.
        return c >= 0 && uint32_t(c) + components <= sampledCount ? int(c) : -1;
    };
    for (uint32_t i = 0; i < values.m_PositionValues.size(); ++i)
    {
        const int c = curve(entry.m_PositionCurve[i], 3);
        if (c != -1)
            values.m_PositionValues[i] = float4{out[c], out[c + 1], out[c + 2], 0.0f};
        else if (base != nullptr)
            values.m_PositionValues[i] = base->m_PositionValues[i];
        // Written on both paths, because the clip mask is shared by all clips and would otherwise
        // keep the last clip's answer.
        mask.m_PositionValues[i] = c != -1 || unanimatedMask;
    }
    for (uint32_t i = 0; i < values.m_QuaternionValues.size(); ++i)
    {
        const int c = curve(entry.m_RotationCurve[i], 4);
        if (c != -1)
            values.m_QuaternionValues[i] = float4{out[c], out[c + 1], out[c + 2], out[c + 3]};
        else if (base != nullptr)
            values.m_QuaternionValues[i] = base->m_QuaternionValues[i];
        mask.m_QuaternionValues[i] = c != -1 || unanimatedMask;
    }
    for (uint32_t i = 0; i < values.m_ScaleValues.size(); ++i)
    {
        const int c = curve(entry.m_ScaleCurve[i], 3);
        // Scales carry 1 in w, whereas positions carry 0.
        if (c != -1)
            values.m_ScaleValues[i] = float4{out[c], out[c + 1], out[c + 2], 1.0f};
        else if (base != nullptr)
            values.m_ScaleValues[i] = base->m_ScaleValues[i];
        mask.m_ScaleValues[i] = c != -1 || unanimatedMask;
    }
    for (uint32_t i = 0; i < values.m_FloatValues.size(); ++i)
    {
        const int c = curve(entry.m_FloatCurve[i], 1);
        if (c != -1)
            values.m_FloatValues[i] = out[c];
        else if (base != nullptr)
            values.m_FloatValues[i] = base->m_FloatValues[i];
        mask.m_FloatValues[i] = c != -1 || unanimatedMask;
    }
    for (uint32_t i = 0; i < values.m_IntValues.size(); ++i)
    {
        const int c = curve(entry.m_ObjectCurve[i], 1);
        if (c != -1)
        {
            // The curve's value indexes the clip's object list: anything but a whole index inside
            // it (negative, fractional, NaN, too large) is no object.
            const float v = out[c];
            int32_t instanceID = 0;
            // The range test comes before the cast, because converting a NaN or out-of-range float
            // to an integer is undefined. With 3 mapped objects, 2.0 picks the last one, while 3.0
            // and 1.5 give instance ID 0.
            if (v >= 0.0f && v < float(entry.m_ObjectMappingCount) && std::floor(v) == v && entry.m_ObjectMapping)
                instanceID = entry.m_ObjectMapping[uint32_t(v)].GetInstanceID();
            values.m_IntValues[i] = instanceID;
        }
        else if (base != nullptr)
            values.m_IntValues[i] = base->m_IntValues[i];
        mask.m_IntValues[i] = c != -1 || unanimatedMask;
    }
}

// Fetches each curve's recorded first and last value, which AddStateSources needs for additive
// clips and for looping clips that blend their ends. The delta table is indexed by curve number,
// like the clip output. Int slots get no start or stop value.
void ClipStartStopValues(const ClipMuscleConstant& clip, const ControllerClipEntry& entry, const ValueArrayMask& mask,
                         ValueArray& start, ValueArray& stop)
{
    const BlobArray<ValueDelta>& deltas = clip.m_ValueArrayDelta;
    const uint32_t count = deltas.size();
    // A vector is taken whole or not at all: if its last component lies past the table, neither
    // end is written.
    auto vector = [&](int c, uint32_t components, float w, float4& a, float4& b) {
        if (c < 0 || uint32_t(c) + components > count)
            return;
        // Walks x, y, z and w as consecutive floats, so it depends on float4's layout.
        float* pa = &a.x;
        float* pb = &b.x;
        for (uint32_t k = 0; k < components; ++k)
        {
            pa[k] = deltas[uint32_t(c) + k].m_Start;
            pb[k] = deltas[uint32_t(c) + k].m_Stop;
        }
        // Four components already fill w, so the fixed w applies to positions and scales only.
        if (components == 3)
            pa[3] = pb[3] = w;
    };
    for (uint32_t i = 0; i < start.m_PositionValues.size(); ++i)
        if (mask.m_PositionValues[i])
            vector(entry.m_PositionCurve[i], 3, 0.0f, start.m_PositionValues[i], stop.m_PositionValues[i]);
    for (uint32_t i = 0; i < start.m_QuaternionValues.size(); ++i)
        if (mask.m_QuaternionValues[i])
            vector(entry.m_RotationCurve[i], 4, 0.0f, start.m_QuaternionValues[i], stop.m_QuaternionValues[i]);
    for (uint32_t i = 0; i < start.m_ScaleValues.size(); ++i)
        if (mask.m_ScaleValues[i])
            vector(entry.m_ScaleCurve[i], 3, 1.0f, start.m_ScaleValues[i], stop.m_ScaleValues[i]);
    for (uint32_t i = 0; i < start.m_FloatValues.size(); ++i)
    {
        const int c = entry.m_FloatCurve[i];
        if (mask.m_FloatValues[i] && c >= 0 && uint32_t(c) < count)
        {
            start.m_FloatValues[i] = deltas[uint32_t(c)].m_Start;
            stop.m_FloatValues[i] = deltas[uint32_t(c)].m_Stop;
        }
    }
}

namespace
{
// The value slots of the root-motion skeleton's node, or null when no binding drives it.
const SkeletonValueIndex* ChainNodeSlots(const EvaluationConstants& constants, int32_t node)
{
    const AvatarConstant& avatar = *constants.m_Avatar;
    if (constants.m_SkeletonValueIndex == nullptr || node < 0 ||
        uint32_t(node) >= avatar.m_RootMotionSkeletonIndexArray.size())
        return nullptr;
    const int32_t avatarNode = avatar.m_RootMotionSkeletonIndexArray[uint32_t(node)];
    if (avatarNode < 0 || uint32_t(avatarNode) >= constants.m_SkeletonNodeCount)
        return nullptr;
    return &constants.m_SkeletonValueIndex[avatarNode];
}

// The chain's nodes from the root-motion bone up to its root; false when the chain is broken.
bool RootMotionChain(const Skeleton& skeleton, int32_t bone, const SkeletonPose& a, const SkeletonPose& b)
{
    const uint32_t count = skeleton.m_Node.size();
    if (bone < 0 || uint32_t(bone) >= count || a.m_X.size() < count || b.m_X.size() < count)
        return false;
    uint32_t steps = 0;
    // The step count catches parents that form a loop. In a skeleton of 4 nodes a sound chain
    // takes at most 4 steps, so a fifth means a node was visited twice.
    for (int32_t node = bone; node != -1; node = skeleton.m_Node[uint32_t(node)].m_ParentId)
        if (node < -1 || uint32_t(node) >= count || ++steps > count)
            return false;
    return true;
}

// Each chain node's local transform from the values its bindings drive, else the avatar's pose.
void ValuesToSkeletonChain(const EvaluationConstants& constants, const ValueArray& values, SkeletonPose& pose)
{
    const AvatarConstant& avatar = *constants.m_Avatar;
    const Skeleton& skeleton = *avatar.m_RootMotionSkeleton;
    for (int32_t node = avatar.m_RootMotionBoneIndex; node != -1; node = skeleton.m_Node[uint32_t(node)].m_ParentId)
    {
        xform x;
        const int32_t avatarNode = uint32_t(node) < avatar.m_RootMotionSkeletonIndexArray.size()
                                       ? avatar.m_RootMotionSkeletonIndexArray[uint32_t(node)]
                                       : -1;
        if (!avatar.m_AvatarSkeletonPose.IsNull() && avatarNode >= 0 &&
            uint32_t(avatarNode) < avatar.m_AvatarSkeletonPose->m_X.size())
            x = avatar.m_AvatarSkeletonPose->m_X[uint32_t(avatarNode)];
        if (const SkeletonValueIndex* slots = ChainNodeSlots(constants, node))
        {
            if (slots->m_PositionIndex >= 0 && uint32_t(slots->m_PositionIndex) < values.m_PositionValues.size())
                x.t = values.m_PositionValues[uint32_t(slots->m_PositionIndex)];
            if (slots->m_RotationIndex >= 0 && uint32_t(slots->m_RotationIndex) < values.m_QuaternionValues.size())
                x.q = values.m_QuaternionValues[uint32_t(slots->m_RotationIndex)];
            if (slots->m_ScaleIndex >= 0 && uint32_t(slots->m_ScaleIndex) < values.m_ScaleValues.size())
                x.s = values.m_ScaleValues[uint32_t(slots->m_ScaleIndex)];
        }
        pose.m_X[uint32_t(node)] = x;
    }
}

// The chain nodes' local transforms back into the values their bindings drive.
void SkeletonChainToValues(const EvaluationConstants& constants, const SkeletonPose& pose, ValueArray& values)
{
    const AvatarConstant& avatar = *constants.m_Avatar;
    const Skeleton& skeleton = *avatar.m_RootMotionSkeleton;
    for (int32_t node = avatar.m_RootMotionBoneIndex; node != -1; node = skeleton.m_Node[uint32_t(node)].m_ParentId)
    {
        const SkeletonValueIndex* slots = ChainNodeSlots(constants, node);
        if (slots == nullptr)
            continue;
        const xform& x = pose.m_X[uint32_t(node)];
        if (slots->m_PositionIndex >= 0 && uint32_t(slots->m_PositionIndex) < values.m_PositionValues.size())
            values.m_PositionValues[uint32_t(slots->m_PositionIndex)] = x.t;
        if (slots->m_RotationIndex >= 0 && uint32_t(slots->m_RotationIndex) < values.m_QuaternionValues.size())
            values.m_QuaternionValues[uint32_t(slots->m_RotationIndex)] = x.q;
        if (slots->m_ScaleIndex >= 0 && uint32_t(slots->m_ScaleIndex) < values.m_ScaleValues.size())
            values.m_ScaleValues[uint32_t(slots->m_ScaleIndex)] = x.s;
    }
}

// Moves the root motion out of the bone's values without moving the bone in the world. Suppose the
// root is at the origin, the bone at (5, 1, 0) and the motion is (5, 0, 0), all unrotated and
// unscaled: the bone's new local position is (0, 1, 0). When the bone is the root itself, its
// transform ends as identity.
void RemoveRootMotionFromChain(const EvaluationConstants& constants, const xform& motionX, ValueArray& values,
                               AvatarWorkspace& workspace)
{
    const AvatarConstant& avatar = *constants.m_Avatar;
    const Skeleton& skeleton = *avatar.m_RootMotionSkeleton;
    SkeletonPose& local = *workspace.m_RootMotionSkeletonPose0;
    SkeletonPose& global = *workspace.m_RootMotionSkeletonPose1;
    const int32_t bone = avatar.m_RootMotionBoneIndex;
    ValuesToSkeletonChain(constants, values, local);
    // Records the bone's world transform before the root is changed, and the local transform is
    // later derived from that record.
    SkeletonPoseComputeGlobalChain(skeleton, local, global, bone, -1);
    int32_t root = bone;
    while (skeleton.m_Node[uint32_t(root)].m_ParentId != -1)
        root = skeleton.m_Node[uint32_t(root)].m_ParentId;
    // The root takes the motion; the bone's world transform stays where the clip put it.
    local.m_X[uint32_t(root)] = motionX;
    const int32_t parent = skeleton.m_Node[uint32_t(bone)].m_ParentId;
    // Recomputes the chain above the bone and stops at its parent. Including the bone would drag
    // it along with the root and lose the world transform being preserved.
    if (bone >= 1 && parent != -1)
        SkeletonPoseComputeGlobalChain(skeleton, local, global, parent, -1);
    SkeletonPoseComputeLocalChain(skeleton, global, local, bone, bone);
    // Only after the bone's local transform is derived may the root be cleared: the motion output
    // carries that movement now, and leaving it here would apply it twice.
    local.m_X[uint32_t(root)] = xform();
    SkeletonChainToValues(constants, local, values);
}
} // namespace

// Treats the current, start and stop values alike, each with the motion transform for its own
// moment, so later differences between them are free of root motion. Each pass refills the two
// scratch poses. If the avatar has no usable chain, the values stay as they are.
void RemoveRootMotionFromValues(const EvaluationConstants& constants, const MotionOutput& motion, ValueArray& values,
                                ValueArray* start, ValueArray* stop, AvatarWorkspace& workspace)
{
    const AvatarConstant* avatar = constants.m_Avatar;
    if (avatar == nullptr || avatar->m_RootMotionSkeleton.IsNull() || workspace.m_RootMotionSkeletonPose0 == nullptr ||
        workspace.m_RootMotionSkeletonPose1 == nullptr ||
        !RootMotionChain(*avatar->m_RootMotionSkeleton, avatar->m_RootMotionBoneIndex,
                         *workspace.m_RootMotionSkeletonPose0, *workspace.m_RootMotionSkeletonPose1))
        return;
    if (start != nullptr)
        RemoveRootMotionFromChain(constants, motion.m_MotionStartX, *start, workspace);
    if (stop != nullptr)
        RemoveRootMotionFromChain(constants, motion.m_MotionStopX, *stop, workspace);
    RemoveRootMotionFromChain(constants, motion.m_MotionX, values, workspace);
}

// Adds one source for each playable clip of a state's motion set, carrying its values, motion and
// human pose, and logs a clip record for each. The caller's n is both the next free slot and the
// running count, so the current and the next state line up behind each other.
void AddStateSources(const EvaluationConstants& constants, const AvatarInput& input, uint32_t layerIndex,
                     bool additive, const StateBlendInfo& info, uint32_t& n, ControllerMemory& memory,
                     AvatarWorkspace& workspace, ValueArray* outputValues, ClipMemorySet& clipMemory,
                     float stateWeight)
{
    const LayerConstant& layer = LayerAt(constants, layerIndex);
    const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
    const ControllerClipSet& clipSet = *constants.m_ClipSet;
    ControllerWorkspace& ws = *workspace.m_ControllerWorkspace;
    ClipResultSet& results = *ws.m_ClipResults;
    const StateMachineMemory& machine = *memory.m_StateMachineMemory.Get()[layer.m_StateMachineIndex];
    BlendingState& layerState = memory.m_BlendingStateArray.Get()[layerIndex];
    const Flags flags = FlagsOf(constants);
    const uint32_t leafCount = LeafCount(info, motionSet, machine.m_MotionSetCount);
    for (uint32_t k = 0; k < leafCount && n < results.m_Count; ++k)
    {
        const MotionSetLeaves& leaves = info.m_Leaves[motionSet];
        const uint32_t clipIndex = uint32_t(leaves.m_ClipIndices[k]);
        // A clip that cannot be played takes no slot, and its weight is not shared out among the
        // others.
        if (clipIndex >= clipSet.m_ClipCount || clipIndex >= clipMemory.m_ClipCount)
            continue;
        const ControllerClipEntry& entry = clipSet.m_Clips[clipIndex];
        ClipMemory* cm = clipMemory.m_ClipMemory[clipIndex];
        if (entry.m_Clip == nullptr || cm == nullptr || entry.m_Clip->m_Clip.IsNull())
            continue;
        const ClipMuscleConstant& clip = *entry.m_Clip;
        ClipMuscleInput clipInput;
        clipInput.m_Time = info.m_Time;
        clipInput.m_PreviousTime = info.m_PreviousTime;
        clipInput.m_TimeScale = leaves.m_TimeScales[k];
        clipInput.m_Mirror = leaves.m_Mirrors[k] != 0;
        clipInput.m_CycleOffset = leaves.m_CycleOffsets[k];
        // Out-of-range targets land on the nearest end: -2 becomes 0 and 9 becomes 5.
        clipInput.m_TargetIndex = std::min(std::max(input.m_TargetIndex, 0), 5);
        clipInput.m_TargetTime = input.m_TargetNormalizedTime;
        // Null when the avatar has no root motion of either kind, so every use below sits behind a
        // flag that rules this out.
        MotionOutput* motion = flags.Any() ? results.m_Motion[n] : nullptr;
        if (flags.humanoid)
            EvaluateClipPrevMotion(clip, clipInput, *motion, *cm);
        else if (flags.genericRoot)
            EvaluateClipMotion(clip, clipInput, *motion, *cm);

        ValueArray& values = *SlotValues(ws, layerIndex, n, outputValues);
        // The clip's own offset and the one from the blend tree leaf add up. Both time
        // calculations for events below use the same sum, so the window matches the sampled pose.
        const float cycleOffset = clip.m_CycleOffset + clipInput.m_CycleOffset;
        const bool reverse = clipInput.m_TimeScale < 0.0f;
        float cycleTime = 0.0f, loops = 0.0f;
        float clipTime = ComputeClipTime(info.m_Time, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime,
                                         reverse, cycleTime, loops);
        // The clip output is one buffer for all clips: this clip's values and human pose have to
        // be read from it before the next leaf is sampled.
        SampleClipValues(*clip.m_Clip, clipTime, *cm, *clipMemory.m_ClipOutput);
        const bool writeDefaults = info.m_WriteDefaultValues;
        // Streamed, dense and constant curves are numbered in one sequence. The constant count
        // comes from the clip's memory, so constants that are not sampled there fall past the end
        // and count as unanimated.
        const uint32_t sampled = clip.m_Clip->m_StreamedClip.curveCount + clip.m_Clip->m_DenseClip.m_CurveCount +
                                 cm->m_ConstantCurveCount;
        ClipOutputToValues(writeDefaults ? constants.m_DefaultValues : layerState.m_DynamicValuesBlending.Get(), entry,
                           *clipMemory.m_ClipOutput, sampled, values, *ws.m_ClipMask, !writeDefaults);
        ValueArrayMaskOr(ws.m_LayerMask, ws.m_ClipMask);
        const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
        // Only these two cases read the start and stop values, in the subtraction and the loop
        // correction further down.
        if (additive || loopBlend)
            ClipStartStopValues(clip, entry, *ws.m_ClipMask, *ws.m_ClipStartValues, *ws.m_ClipStopValues);

        if (flags.humanoid)
        {
            HumanPose& pose = *results.m_HumanPose[n];
            EvaluateHumanClip(clip, clipInput, *clipMemory.m_ClipOutput, *motion, pose, *cm);
            if (additive && workspace.m_HumanPoseWorkspace != nullptr)
            {
                // An additive human pose is the difference from the clip's first pose. The root
                // motion is folded into the pose's root before subtracting, so it has to happen
                // before ResetMotionOutput wipes m_MotionX. Goals are set to identity, as they are
                // not part of an additive pose.
                HumanPose& start = *workspace.m_HumanPoseWorkspace;
                GetHumanPoseFromClipStart(clip, clip.m_ValueArrayDelta, start);
                if (clip.m_Mirror)
                    human::HumanPoseMirror(start);
                pose.m_RootX = ComposeMotion(motion->m_MotionX, pose.m_RootX);
                human::HumanPoseSub(pose, pose, start);
                for (HumanGoal& goal : pose.m_GoalArray)
                    goal.m_X = xform();
                ResetMotionOutput(*motion);
            }
        }
        else if (constants.m_Avatar != nullptr && constants.m_Avatar->m_RootMotionBoneIndex != -1)
        {
            // A root-motion bone on an avatar without a human skeleton sets genericRoot, so motion
            // is not null in this branch. An additive clip drops its motion but leaves the bone's
            // values as sampled.
            if (additive)
                ResetMotionOutput(*motion);
            else
                RemoveRootMotionFromValues(constants, *motion, values, ws.m_ClipStartValues, ws.m_ClipStopValues,
                                           workspace);
        }

        if (flags.Any())
        {
            // The slot's value counts as soon as the clip mask marks it. That includes a value
            // held from the layer's last pose, when the state keeps values.
            const int32_t gravity = clipSet.m_GravityWeightIndex;
            if (gravity == -1 || !ws.m_ClipMask->m_FloatValues[uint32_t(gravity)])
            {
                const bool projected = flags.humanoid || constants.m_Avatar->m_RootMotionBoneIndex != -1;
                motion->m_GravityWeight = projected ? (clip.m_LoopBlendPositionY ? 1.0f : 0.0f) : 1.0f;
            }
            else
                motion->m_GravityWeight = values.m_FloatValues[uint32_t(gravity)];
            // Without velocity blending the sources are mixed as displacements, and
            // EvaluateController divides by its time step at the end. A velocity of 2 at a step of
            // 0.5 is blended as 1 and comes back as 2.
            if (!input.m_LinearVelocityBlending)
            {
                const float dt = motion->m_DeltaTime;
                motion->m_Velocity = float4{motion->m_Velocity.x * dt, motion->m_Velocity.y * dt,
                                            motion->m_Velocity.z * dt, motion->m_Velocity.w * dt};
                motion->m_AngularVelocity =
                    float4{motion->m_AngularVelocity.x * dt, motion->m_AngularVelocity.y * dt,
                           motion->m_AngularVelocity.z * dt, motion->m_AngularVelocity.w * dt};
            }
        }
        // Must follow the removal of root motion, which changes the values, start and stop
        // together. An additive clip becomes its difference from the start; a looping clip is
        // corrected for the gap between its ends according to its place in the cycle.
        if (additive)
            ValueArraySub(ws.m_ClipStartValues, &values, ws.m_ClipMask);
        else if (loopBlend)
            ValueArrayAddDelta(ws.m_ClipStartValues, ws.m_ClipStopValues, &values, cycleTime, ws.m_ClipMask);

        // A leaf with half the blend tree's weight in a state at 0.4 enters the layer's blend with
        // 0.2.
        results.m_Weights[n] = leaves.m_Weights[k] * stateWeight;

        // From here on it is about the record's time window, from previous to current time. The
        // pose is already sampled, so changing clipTime below does not alter it.
        float previousNormalized = 0.0f;
        float previousTime = ComputeClipTime(info.m_PreviousTime, clip.m_StartTime, clip.m_StopTime, cycleOffset,
                                             clip.m_LoopTime, reverse, previousNormalized, loops);
        if ((info.m_MessageFlags & kMessageEnter) != 0 && !clip.m_LoopTime && previousTime == 0.0f)
        {
            // Entering at the start: the window reaches back so that an event at time 0 fires.
            if (clip.m_StopTime == 0.0f)
                previousTime = -0.02f;
            else
                previousTime = ComputeClipTime(info.m_PreviousTime, clip.m_StartTime, clip.m_StopTime, cycleOffset,
                                               true, reverse, previousNormalized, loops);
        }
        else if ((info.m_MessageFlags & kMessageExit) != 0 && clip.m_LoopTime)
        {
            // Cuts the window at the transition's end for a looping clip that is being left. If
            // the clip stood at 0.2 when a transition of 0.3 began and stops at 1, then e is 0.5
            // and the window ends there. Past the clip's stop time nothing is cut.
            float ignored = 0.0f;
            const float e = ComputeClipTime(machine.m_TransitionStartTime, clip.m_StartTime, clip.m_StopTime,
                                            cycleOffset, true, reverse, ignored, loops) +
                            machine.m_TransitionDuration;
            if (!(e > clip.m_StopTime))
            {
                clipTime = e;
                // Keeps the window from running backwards when the previous time already lies
                // beyond the transition's end.
                previousTime = std::min(previousTime, e);
            }
        }
        // The array needs room for the clips of all layers together, since the count is reset once
        // per evaluation and not per layer. Held poses leave no record.
        ClipInfo& record = ws.m_ClipInfoArray[ws.m_ClipInfoCount++];
        record.m_ClipIndex = entry.m_ClipIndex;
        record.m_LayerIndex = int32_t(layerIndex);
        record.m_Weight = results.m_Weights[n];
        record.m_PreviousTime = previousTime;
        record.m_Time = clipTime;
        record.m_TimeScale = clipInput.m_TimeScale;
        record.m_StateFullPathID = info.m_FullPathID;
        record.m_FirstEval = uint8_t(memory.m_FirstEval == 1);
        ++n;
    }
    // A state without motion that keeps values holds the layer's last pose.
    if (!info.m_WriteDefaultValues && leafCount == 0 && stateWeight > 0.0f)
        AddBlendingStateSource(layerState, constants, layerIndex, n, workspace, outputValues, stateWeight);
}

// Gathers the current side of a transition, then the next side, and blends them into the layer's
// buffers. Returns the number of sources, because the caller has to treat a layer that found none
// differently.
uint32_t EvaluateLayer(const EvaluationConstants& constants, const AvatarInput& input, uint32_t layerIndex,
                       AvatarMemory& memory, AvatarWorkspace& workspace, ValueArray* outputValues,
                       ClipMemorySet& clipMemory, bool& inOutput)
{
    const LayerConstant& layer = LayerAt(constants, layerIndex);
    const uint32_t machineIndex = layer.m_StateMachineIndex;
    const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& ws = *workspace.m_ControllerWorkspace;
    const StateMachineOutput& out = *ws.m_StateMachineOutput[machineIndex];
    const StateMachineMemory& machine = *controllerMemory.m_StateMachineMemory.Get()[machineIndex];
    const float w = out.m_TransitionWeight;
    const Flags flags = FlagsOf(constants);
    const bool additive = layer.m_LayerBlendingMode == kLayerBlendingModeAdditive;
    BlendingState& state = controllerMemory.m_BlendingStateArray.Get()[layerIndex];
    BlendingState& interrupted = controllerMemory.m_InteruptedTransitionsBlendingStateArray.Get()[layerIndex];

    ValueArrayMaskFill(ws.m_LayerMask, false);
    // Taken before any source is added: on the evaluation in which the interruption happens, the
    // snapshot may be read right below, and BlendLayerValues will overwrite the live pose.
    if (out.m_Interrupted)
        SaveInterruptedBlendingState(state, interrupted, flags.genericRoot, flags.humanoid, layer.m_BodyMask);
    uint32_t n = 0;
    // An interrupted transition fades from the frozen snapshot instead of playing the current
    // state, whose clips are then neither sampled nor recorded.
    if (machine.m_InInterruptedTransition)
        AddBlendingStateSource(interrupted, constants, layerIndex, n, workspace, outputValues, 1.0f - w);
    else
    {
        // A next state that writes defaults but has no clips adds no source. The current state
        // then keeps weight 1 instead of fading: at a transition weight of 0.3 its clips count 1,
        // not 0.7.
        const bool nextHolds = out.m_NextState.m_WriteDefaultValues && LeafCount(out.m_NextState, motionSet, out.m_MotionSetCount) == 0;
        AddStateSources(constants, input, layerIndex, additive, out.m_CurrentState, n, controllerMemory, workspace,
                        outputValues, clipMemory, nextHolds ? 1.0f : 1.0f - w);
    }
    // The same rule for the other side. It is ruled out during an interruption, where the snapshot
    // stands in for the current state and does add a source.
    const bool currentHolds = out.m_CurrentState.m_WriteDefaultValues &&
                              LeafCount(out.m_CurrentState, motionSet, out.m_MotionSetCount) == 0 && !machine.m_InInterruptedTransition;
    AddStateSources(constants, input, layerIndex, additive, out.m_NextState, n, controllerMemory, workspace,
                    outputValues, clipMemory, currentHolds ? 1.0f : w);

    BlendLayerValues(constants, layerIndex, additive, n, ws, outputValues, state, inOutput);
    if (flags.Any())
        BlendLayerMotion(n, ws, state, flags.humanoid, layer.m_BodyMask);
    if (flags.humanoid)
        BlendLayerHumanPose(n, ws, state);
    return n;
}

// Resets the per-evaluation state, runs the layers and finishes the motion output. Without a
// controller or its memory the layers are skipped, leaving a reset motion that still gets its time
// step.
void EvaluateController(const EvaluationConstants& constants, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, ClipMemorySet& clipMemory)
{
    const Flags flags = FlagsOf(constants);
    ControllerWorkspace& ws = *workspace.m_ControllerWorkspace;
    // Each slot counts as unwritten until a layer covers it, and EvaluateLayers fills those left
    // over with defaults.
    ValueArrayMaskFill(ws.m_UnwrittenMask, true);
    ws.m_ClipInfoCount = 0;
    if (flags.Any())
        ResetMotionOutput(*output.m_MotionOutput);
    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    const ControllerConstant* controller = constants.m_Controller;
    if (controller != nullptr && controllerMemory != nullptr && !controllerMemory->m_StateMachineMemory.IsNull())
        EvaluateLayers(constants, input, output, memory, workspace, clipMemory);
    if (!flags.Any())
        return;
    MotionOutput& motion = *output.m_MotionOutput;
    // Set after the layers, since layer 0 replaces the whole motion output, time step included.
    motion.m_DeltaTime = input.m_DeltaTime;
    if (!input.m_LinearVelocityBlending)
    {
        const float dt = input.m_DeltaTime;
        // Turns the blended displacements back into velocities. A time step of 0 gives zero
        // velocity in place of infinities.
        auto divide = [dt](float4& v) {
            v = dt != 0.0f ? float4{v.x / dt, v.y / dt, v.z / dt, v.w / dt} : float4{};
        };
        divide(motion.m_Velocity);
        divide(motion.m_AngularVelocity);
    }
    if (flags.humanoid)
        EvaluateFeetPivot(*constants.m_Avatar, input, output, memory, workspace);
}

// Merges the layers in ascending order, each on top of the result so far. It uses the controller
// and its memory without testing them, so EvaluateController's check has to come first.
void EvaluateLayers(const EvaluationConstants& constants, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, ClipMemorySet& clipMemory)
{
    const Flags flags = FlagsOf(constants);
    ControllerWorkspace& ws = *workspace.m_ControllerWorkspace;
    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    const ControllerConstant* controller = constants.m_Controller;
    ValueArray* values = output.m_ValuesOutput;
    const uint32_t layers = controller->m_LayerArray.size();
    for (uint32_t i = 0; i < layers; ++i)
    {
        const LayerConstant& layer = *controller->m_LayerArray[i];
        if (layer.m_StateMachineIndex == kValueIndexNone)
            continue;
        // Layer 0 is applied at full weight whatever its stored layer weight is.
        float weight = 1.0f;
        if (i != 0)
        {
            const StateMachineMemory& machine = *controllerMemory->m_StateMachineMemory.Get()[layer.m_StateMachineIndex];
            const uint32_t set = layer.m_StateMachineMotionSetIndex;
            // The layer's own weight times the automatic weight of its motion set: 0.5 and 0.8
            // give 0.4. A layer that names a motion set the machine lacks gets 0.
            weight = set < machine.m_MotionSetCount
                         ? controllerMemory->m_LayerWeights.Get()[i] * machine.m_MotionSetAutoWeightArray.Get()[set]
                         : 0.0f;
        }
        bool inOutput = false;
        // Runs even for a layer of weight 0, which keeps its held pose, clip records and
        // interruption snapshot up to date for when the weight rises.
        const uint32_t n =
            EvaluateLayer(constants, input, i, memory, workspace, i == 0 ? values : nullptr, clipMemory, inOutput);
        // Applied after the layer is evaluated, so the mask limits what reaches the output while
        // the layer's kept pose still covers all its values.
        if (i < constants.m_ClipSet->m_LayerCount && constants.m_ClipSet->m_LayerMasks[i] != nullptr)
            ValueArrayMaskAnd(ws.m_LayerMask, constants.m_ClipSet->m_LayerMasks[i]);
        const bool additive = layer.m_LayerBlendingMode == kLayerBlendingModeAdditive;
        if (inOutput)
        {
            // The values are already in place, so the unwritten slots are simply those outside the
            // mask. Replacing the mask outright works because only layer 0 gets here, before any
            // other layer has written.
            ValueArrayMaskCopy(ws.m_UnwrittenMask, ws.m_LayerMask);
            ValueArrayMaskInvert(ws.m_UnwrittenMask);
        }
        else
            ValueArrayBlendLayer(constants.m_DefaultValues, ws.m_BlendingValues.Get(), ws.m_LayerMask, weight, additive,
                                 values, ws.m_UnwrittenMask);
        if (flags.Any())
        {
            // A first layer without sources has not filled the blending motion, so the output is
            // reset instead of copied from it. The human poses below are cleared for the same
            // reason.
            if (i == 0 && n == 0)
                ResetMotionOutput(*output.m_MotionOutput);
            else
            {
                // The per-layer switch matters to generic avatars alone, and with no switch array
                // every layer contributes.
                const bool rootMotion =
                    flags.genericRoot && (constants.m_LayerRootMotion == nullptr || constants.m_LayerRootMotion[i] != 0);
                ApplyLayerMotion(*ws.m_BlendingMotion, i, weight, additive, *output.m_MotionOutput, rootMotion,
                                 flags.humanoid, layer.m_BodyMask);
            }
        }
        if (flags.humanoid)
        {
            if (i == 0 && n == 0)
            {
                human::HumanPoseClear(*output.m_HumanPoseOutput0);
                human::HumanPoseClear(*output.m_HumanPoseOutput1);
            }
            else
                ApplyLayerHumanPose(*constants.m_Avatar->m_Human, *ws.m_BlendingHumanPose, layer.m_BodyMask, i, weight,
                                    additive, *output.m_HumanPoseOutput1, *output.m_HumanPoseOutput0);
        }
    }
    // Covers slots no layer wrote, and also those that layer 0 sampled straight into the output
    // but that its mask excludes.
    ValueArrayMaskedCopy(constants.m_DefaultValues, values, ws.m_UnwrittenMask);
    // A parameter driven by a curve takes the curve's value.
    if (constants.m_ClipSet->m_ParameterCurve != nullptr && controller->m_Values.Get() != nullptr)
        ValueArrayCopyGather(constants.m_BindingValues, values, controller->m_Values.Get(),
                             controllerMemory->m_Values.Get(), constants.m_ClipSet->m_ParameterCurve);
}

// Advances the avatar by the motion of the last evaluation. It composes onto the stored transform,
// so it must be called once per evaluation: a second call would move the avatar again.
void ApplyRootMotionToAvatarX(const AvatarConstant* avatar, const AvatarOutput& output, AvatarMemory& memory)
{
    if (output.m_MotionOutput == nullptr)
        return;
    xform d;
    GetMotionDeltaX(d, *output.m_MotionOutput);
    // The same scaling as in EvaluateFeetPivot, so a human avatar lands where that prediction put
    // it. Generic motion is used unscaled.
    if (HasHumanSkeleton(avatar))
    {
        const float scale = avatar->m_Human->m_Scale;
        d.t = float4{d.t.x * scale, d.t.y * scale, d.t.z * scale, 0.0f};
    }
    memory.m_AvatarX = ComposeMotion(memory.m_AvatarX, d);
}
} // namespace animation
} // namespace mecanim
