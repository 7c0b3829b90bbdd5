/*
 * Resets, copies, blends and lerps root motion records, turns delta transforms into velocities and
 * back, and moves skeleton transforms between poses and value arrays. Copy, blend and lerp take
 * their choice of fields from Select and SelectedTransforms, so the three agree on what they touch
 * and leave the other fields of the destination as they were. Velocities are deltas divided by the
 * record's own m_DeltaTime, which therefore has to be set before a velocity is stored and be
 * unchanged when the delta is read back.
 */
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"

#include <cmath>

namespace mecanim
{
namespace animation
{
namespace
{
using namespace math;

// One flag per group of fields that is handled as a unit.
struct Groups
{
    bool velocity, motion, root, leftFoot, rightFoot, pivot;
};

// The mask counts only together with the human flag, so a generic evaluation ignores it.
// Velocities are wanted by either kind of motion, while the pivot weight follows the human flag
// alone and has no mask bit.
Groups Select(bool motion, bool human, const HumanPoseMask& mask)
{
    const bool root = human && mask.test(human::kMaskRootBit);
    return Groups{motion || root,
                  motion,
                  root,
                  human && mask.test(human::kMaskFirstGoalBit + human::kLeftFootGoal),
                  human && mask.test(human::kMaskFirstGoalBit + human::kRightFootGoal),
                  human};
}

using Field = xform MotionOutput::*;

// The transforms of the selected groups, in field order.
int SelectedTransforms(const Groups& g, Field* out)
{
    // At most 7 entries: three motion transforms, previous root and target, and two feet. The
    // callers' arrays have exactly that size, so a further member here needs them enlarged.
    int n = 0;
    if (g.motion)
    {
        out[n++] = &MotionOutput::m_MotionX;
        out[n++] = &MotionOutput::m_MotionStartX;
        out[n++] = &MotionOutput::m_MotionStopX;
    }
    if (g.root)
        out[n++] = &MotionOutput::m_PrevRootX;
    if (g.leftFoot)
        out[n++] = &MotionOutput::m_PrevLeftFootX;
    if (g.rightFoot)
        out[n++] = &MotionOutput::m_PrevRightFootX;
    if (g.root)
        out[n++] = &MotionOutput::m_TargetX;
    return n;
}

inline __m128 Lerp(__m128 a, __m128 b, float w)
{
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(w)));
}

inline float Length3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
} // namespace

void ResetMotionOutput(MotionOutput& output)
{
    output.m_DeltaTime = 0;
    output.m_Velocity = float4();
    output.m_AngularVelocity = float4();
    for (xform* x : {&output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX, &output.m_PrevRootX,
                     &output.m_PrevLeftFootX, &output.m_PrevRightFootX, &output.m_TargetX})
        *x = xform();
    output.m_GravityWeight = 0;
    output.m_PivotXZWeight = 0;
}

void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool motion, bool human,
                      const HumanPoseMask& mask)
{
    // m_DeltaTime belongs to no group, so the destination keeps its own.
    const Groups g = Select(motion, human, mask);
    if (g.velocity)
    {
        destination.m_Velocity = source.m_Velocity;
        destination.m_AngularVelocity = source.m_AngularVelocity;
        destination.m_GravityWeight = source.m_GravityWeight;
    }
    Field fields[7];
    const int n = SelectedTransforms(g, fields);
    for (int i = 0; i < n; ++i)
        destination.*fields[i] = source.*fields[i];
    if (g.pivot)
        destination.m_PivotXZWeight = source.m_PivotXZWeight;
}

void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                        uint32_t count, bool motion, bool human, const HumanPoseMask& mask)
{
    const Groups g = Select(motion, human, mask);
    Field fields[7];
    const int n = SelectedTransforms(g, fields);
    // Only the selected fields are cleared: an unselected transform keeps a unit rotation.
    __m128 velocity = _mm_setzero_ps();
    __m128 angular = _mm_setzero_ps();
    float gravity = 0;
    float pivot = 0;
    __m128 t[7];
    __m128 q[7];
    for (int i = 0; i < n; ++i)
        t[i] = q[i] = _mm_setzero_ps();
    float sum = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        const MotionOutput& s = *sources[k];
        const float w = weights[k];
        const __m128 vw = _mm_set1_ps(w);
        sum += w;
        if (g.velocity)
        {
            velocity = _mm_add_ps(velocity, _mm_mul_ps(vw, load(s.m_Velocity)));
            angular = _mm_add_ps(angular, _mm_mul_ps(vw, load(s.m_AngularVelocity)));
            gravity += w * s.m_GravityWeight;
        }
        for (int i = 0; i < n; ++i)
        {
            const xform& x = s.*fields[i];
            t[i] = _mm_add_ps(t[i], _mm_mul_ps(vw, load(x.t)));
            // The first source sets the sign that later rotations are aligned to. Since q and -q
            // are the same rotation, adding them unaligned could cancel them out.
            q[i] = k == 0 ? _mm_mul_ps(vw, load(x.q)) : signAlignedAdd(q[i], load(x.q), w);
        }
        if (g.pivot)
            pivot += w * s.m_PivotXZWeight;
    }
    // Gravity and pivot weights become averages, unlike the velocities: weights 0.5 and 0.25 on
    // gravity values 1 and 0 give 0.5 / 0.75 = 0.667. With a sum of 0 they stay as summed.
    if (sum > 0)
    {
        if (g.velocity)
            gravity /= sum;
        if (g.pivot)
            pivot /= sum;
    }
    // Weights 0.5 and 0.25 leave 0.25 for the identity. Without sources the rest is 1, so the
    // normalize below gets a unit rotation instead of zero.
    float rest = 1.0f - sum;
    rest = rest < 0 ? 0 : (rest > 1 ? 1 : rest);
    // _mm_set_ps takes the highest lane first, so the rest lands in w.
    const __m128 restW = _mm_set_ps(rest, 0, 0, 0);
    for (int i = 0; i < n; ++i)
    {
        xform& x = destination.*fields[i];
        store(x.t, t[i]);
        store(x.q, normalize(_mm_add_ps(q[i], restW)));
        // Scale is not blended; the result carries 1.
        x.s = float4{1, 1, 1, 1};
    }
    if (g.velocity)
    {
        store(destination.m_Velocity, velocity);
        store(destination.m_AngularVelocity, angular);
        destination.m_GravityWeight = gravity;
    }
    if (g.pivot)
        destination.m_PivotXZWeight = pivot;
}

void LerpMotionOutput(MotionOutput& destination, const MotionOutput& source, float weight, bool motion,
                      bool human, const HumanPoseMask& mask)
{
    // Written as a negation because NaN fails every comparison: it takes the copy instead of
    // spreading through the lerps.
    if (!(weight < 1.0f))
    {
        CopyMotionOutput(destination, source, motion, human, mask);
        return;
    }
    const Groups g = Select(motion, human, mask);
    if (g.velocity)
    {
        store(destination.m_Velocity, Lerp(load(destination.m_Velocity), load(source.m_Velocity), weight));
        store(destination.m_AngularVelocity,
              Lerp(load(destination.m_AngularVelocity), load(source.m_AngularVelocity), weight));
        destination.m_GravityWeight += (source.m_GravityWeight - destination.m_GravityWeight) * weight;
    }
    Field fields[7];
    const int n = SelectedTransforms(g, fields);
    for (int i = 0; i < n; ++i)
    {
        xform& d = destination.*fields[i];
        const xform& s = source.*fields[i];
        store(d.t, Lerp(load(d.t), load(s.t), weight));
        store(d.q, nlerp(load(d.q), load(s.q), weight));
        // Scale is lerped here, where BlendMotionOutputs writes 1.
        store(d.s, Lerp(load(d.s), load(s.s), weight));
    }
    if (g.pivot)
        destination.m_PivotXZWeight += (source.m_PivotXZWeight - destination.m_PivotXZWeight) * weight;
}

float SinTurns(float turns)
{
    // Into -1/4..1/4 turn, where the odd polynomial holds.
    float x = turns - std::floor(turns + 0.5f);
    // Uses sin(pi - a) = sin(a): 0.4 turn folds to 0.1, and -0.4 to -0.1.
    if (x > 0.25f)
        x = 0.5f - x;
    else if (x < -0.25f)
        x = -0.5f - x;
    // The coefficients meet 1 at the quarter turn: 0.25 x (6.2831855 - 2.2831855) = 1.
    const float x2 = x * x;
    return x * (6.2831855f + x2 * (-41.283184f + x2 * 76.03546f));
}

float ArcSinPositive(float x)
{
    // A normalized vector's length can round to just above 1, which would make the square root
    // below NaN.
    x = x < 0 ? 0 : (x > 1 ? 1 : x);
    // Gives 0 at x = 0 and 1.57046 at x = 1, a little under pi / 2; x = 0.5 gives 0.5233 where the
    // exact value is 0.5236.
    return 1.57046f - std::sqrt(1.0f - x) * (1.57046f - 0.202755f * x + 0.0472596f * x * x);
}

float4 GetMotionDeltaPosition(const MotionOutput& output)
{
    return toFloat4(_mm_mul_ps(load(output.m_Velocity), _mm_set1_ps(output.m_DeltaTime)));
}

float4 GetMotionDeltaRotation(const MotionOutput& output)
{
    // v is the rotation axis times the angle in radians, so its length is the angle.
    const float4 v = toFloat4(_mm_mul_ps(load(output.m_AngularVelocity), _mm_set1_ps(output.m_DeltaTime)));
    const float a = Length3(v);
    // Without a turn there is no axis, and the division by a below would be 0 / 0.
    if (a == 0)
        return float4{0, 0, 0, 1};
    constexpr float kTurnsPerRadian = 0.15915494f;
    const float half = 0.5f * a * kTurnsPerRadian;
    // Dividing by a makes v a unit axis, and the cosine for w is the sine a quarter turn further
    // on. An angle of pi gives half = 0.25 turn, so xyz is the axis itself and w is SinTurns(0.5)
    // = 0.
    const float s = SinTurns(half) / a;
    return float4{v.x * s, v.y * s, v.z * s, SinTurns(half + 0.25f)};
}

void GetMotionDeltaX(xform& out, const MotionOutput& output)
{
    out.t = GetMotionDeltaPosition(output);
    out.q = GetMotionDeltaRotation(output);
    out.s = float4{1, 1, 1, 1};
}

void SetMotionVelocity(MotionOutput& output, const float4& deltaPosition)
{
    // A step without time stores no velocity, so its delta cannot be read back; dividing would
    // give infinity or NaN.
    if (output.m_DeltaTime == 0)
    {
        output.m_Velocity = float4();
        return;
    }
    store(output.m_Velocity, _mm_div_ps(load(deltaPosition), _mm_set1_ps(output.m_DeltaTime)));
}

void SetMotionAngularVelocity(MotionOutput& output, const float4& deltaRotation)
{
    const float4 q = normalize(deltaRotation);
    // The length of a unit quaternion's xyz is the sine of half the angle. A quarter turn about y
    // has length 0.7071, so the angle is 1.57, and with m_DeltaTime 0.5 the velocity's y is 3.14.
    const float length = Length3(q);
    if (length == 0 || output.m_DeltaTime == 0)
    {
        output.m_AngularVelocity = float4();
        return;
    }
    const float angle = 2.0f * ArcSinPositive(length);
    const float f = angle / length / output.m_DeltaTime;
    output.m_AngularVelocity = float4{q.x * f, q.y * f, q.z * f, 0};
}

void SetMotionVelocities(MotionOutput& output, const xform& delta)
{
    SetMotionVelocity(output, delta.t);
    SetMotionAngularVelocity(output, delta.q);
}

void SkeletonPoseToValueArray(uint32_t count, const SkeletonPose& pose, const SkeletonValueIndex* indices,
                              ValueArray& values)
{
    const xform* x = pose.m_X.data();
    for (uint32_t i = 0; i < count; ++i)
    {
        // Slots are tested against -1 alone, so the others must lie inside the value arrays, and
        // pose and indices must hold count entries.
        const SkeletonValueIndex& index = indices[i];
        if (index.m_PositionIndex != -1)
            values.m_PositionValues[index.m_PositionIndex] = x[i].t;
        if (index.m_RotationIndex != -1)
            values.m_QuaternionValues[index.m_RotationIndex] = x[i].q;
        if (index.m_ScaleIndex != -1)
            values.m_ScaleValues[index.m_ScaleIndex] = x[i].s;
    }
}
void WriteDefaultTransforms(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                            const SkeletonValueIndex* indices, SkeletonPose& pose, const int32_t* exclusion,
                            uint32_t first)
{
    // The smallest of the three node counts bounds the loop; a first at or beyond it writes
    // nothing. The indices and a given exclusion must reach that far.
    uint32_t count = uint32_t(skeleton.m_Node.size());
    count = count < pose.m_X.size() ? count : uint32_t(pose.m_X.size());
    count = count < defaultPose.m_X.size() ? count : uint32_t(defaultPose.m_X.size());
    for (uint32_t b = first; b < count; ++b)
    {
        if (exclusion != nullptr && exclusion[b] != -1)
            continue;
        const SkeletonValueIndex& index = indices[b];
        const xform& fallback = defaultPose.m_X[b];
        xform& x = pose.m_X[b];
        // Every component chooses for itself: a node with just a rotation slot takes its rotation
        // from values and its translation and scale from defaultPose.
        x.t = index.m_PositionIndex >= 0 && uint32_t(index.m_PositionIndex) < values.m_PositionValues.size()
                  ? values.m_PositionValues[uint32_t(index.m_PositionIndex)]
                  : fallback.t;
        x.q = index.m_RotationIndex >= 0 && uint32_t(index.m_RotationIndex) < values.m_QuaternionValues.size()
                  ? values.m_QuaternionValues[uint32_t(index.m_RotationIndex)]
                  : fallback.q;
        x.s = index.m_ScaleIndex >= 0 && uint32_t(index.m_ScaleIndex) < values.m_ScaleValues.size()
                  ? values.m_ScaleValues[uint32_t(index.m_ScaleIndex)]
                  : fallback.s;
    }
}
} // namespace animation
} // namespace mecanim
