/*
 * Copies, weights, blends, adds, subtracts and mirrors humanoid poses held as muscle values plus
 * transforms for the body root and four limb goals. Muscles combine as plain numbers, while
 * transforms go through small helpers with their own rules for translation, rotation and scale.
 * HumanPoseSub produces a difference that HumanPoseAdd or HumanPoseAddLayer can put back on a base
 * pose. The layer functions change just the parts a mask selects, whereas HumanPoseCopyMasked
 * resets the others. Goal weights, hints and look-at values are left as they were throughout.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace mecanim
{
namespace human
{
namespace
{
using namespace math;

constexpr xform kIdentity{};

inline void SetIdentity(xform& x)
{
    x = kIdentity;
}

void ScaleMuscles(float* out, const float* in, float w, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = w * in[i];
}

// Shrinks the translation in proportion and weights the rotation, but replaces scale with 1
// whatever the input held.
void WeightX(xform& out, const xform& in, float w)
{
    store(out.t, _mm_mul_ps(_mm_set1_ps(w), load(in.t)));
    store(out.q, weighted(load(in.q), w));
    out.s = float4{1, 1, 1, 1};
}

// Applies b inside a's frame: b's translation is scaled and rotated by a before it is added, so
// the order matters. Both inputs are read in full before the first store, which lets out be a or
// b.
void AddX(xform& out, const xform& a, const xform& b)
{
    const __m128 aq = load(a.q);
    const __m128 as = load(a.s);
    const __m128 t = _mm_add_ps(load(a.t), rotate(aq, _mm_mul_ps(as, load(b.t))));
    const __m128 q = normalize(quatMul(aq, load(b.q)));
    const __m128 s = _mm_mul_ps(as, load(b.s));
    store(out.t, t);
    store(out.q, q);
    store(out.s, s);
}

// Expresses a relative to b, so that AddX(b, result) returns a when scales are 1: translations 3
// and 1 with an unturned b give 2, and 1 + 2 is 3 again. Scales are not divided out.
void SubX(xform& out, const xform& a, const xform& b)
{
    const __m128 cq = quatConj(load(b.q));
    const __m128 t = rotate(cq, _mm_sub_ps(load(a.t), load(b.t)));
    const __m128 q = normalize(quatMul(cq, load(a.q)));
    store(out.t, t);
    store(out.q, q);
    out.s = float4{1, 1, 1, 1};
}

void BlendX(xform& d, const xform& s, float w)
{
    const __m128 vw = _mm_set1_ps(w);
    const __m128 dt = load(d.t);
    const __m128 ds = load(d.s);
    store(d.t, _mm_add_ps(dt, _mm_mul_ps(vw, _mm_sub_ps(load(s.t), dt))));
    store(d.q, nlerp(load(d.q), load(s.q), w));
    store(d.s, _mm_add_ps(ds, _mm_mul_ps(vw, _mm_sub_ps(load(s.s), ds))));
}

// Lays a weighted s on top of d in d's own frame, as AddX does, but keeps d's scale and ignores
// that of s.
void AddLayerX(xform& d, const xform& s, float w)
{
    const __m128 dq = load(d.q);
    const __m128 t =
        _mm_add_ps(load(d.t), rotate(dq, _mm_mul_ps(load(d.s), _mm_mul_ps(_mm_set1_ps(w), load(s.t)))));
    store(d.t, t);
    store(d.q, normalize(quatMul(dq, weighted(load(s.q), w))));
}

// Calls f(destination, source, count) on each muscle range whose bit is set; fx on each masked
// transform.
template <class Muscles, class Transform>
void ForMasked(HumanPose& d, const HumanPose& s, const HumanPoseMask& mask, Muscles&& muscles, Transform&& fx)
{
    // Body muscles have one bit apiece, while a hand's muscles share a single bit and are passed
    // as one range. Parts whose bit is clear are not touched, so the destination keeps its values
    // there.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        if (mask.test(kMaskFirstMuscleBit + i))
            muscles(&d.m_DoFArray[i], &s.m_DoFArray[i], 1);
    if (mask.test(kMaskLeftHandBit))
        muscles(d.m_LeftHandPose.m_DoFArray.begin(), s.m_LeftHandPose.m_DoFArray.begin(), kHandMuscleCount);
    if (mask.test(kMaskRightHandBit))
        muscles(d.m_RightHandPose.m_DoFArray.begin(), s.m_RightHandPose.m_DoFArray.begin(), kHandMuscleCount);
    for (int g = 0; g < kLastGoal; ++g)
        if (mask.test(kMaskFirstGoalBit + g))
            fx(d.m_GoalArray[g].m_X, s.m_GoalArray[g].m_X);
    if (mask.test(kMaskRootBit))
        fx(d.m_RootX, s.m_RootX);
}

// Reflects across the plane x = 0. A turn of 30° about y becomes -30°, while a turn about x stays
// as it is.
inline xform MirrorX(const xform& x)
{
    xform out = x;
    out.t.x = -x.t.x;
    out.q.y = -x.q.y;
    out.q.z = -x.q.z;
    return out;
}
} // namespace

// The source comes first here, the reverse of HumanPoseCopy.
void HandPoseCopyMuscles(const HandPose& source, HandPose& destination)
{
    destination.m_DoFArray = source.m_DoFArray;
}

void HumanPoseClear(HumanPose& pose)
{
    SetIdentity(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
        SetIdentity(goal.m_X);
    pose.m_DoFArray = {};
    pose.m_LeftHandPose.m_DoFArray = {};
    pose.m_RightHandPose.m_DoFArray = {};
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    destination.m_DoFArray = source.m_DoFArray;
    HandPoseCopyMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    HandPoseCopyMuscles(source.m_RightHandPose, destination.m_RightHandPose);
    // With musclesOnly the destination keeps its own root and goal transforms.
    if (musclesOnly)
        return;
    destination.m_RootX = source.m_RootX;
    for (int g = 0; g < kLastGoal; ++g)
        destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // The code below would give the same result for a full mask; this saves the bit tests.
    if (IsFullHumanPoseMask(mask))
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    // Unselected parts become zero or the identity rather than being kept, so nothing the
    // destination held in them shows through.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        destination.m_DoFArray[i] = mask.test(kMaskFirstMuscleBit + i) ? source.m_DoFArray[i] : 0.0f;
    if (mask.test(kMaskLeftHandBit))
        HandPoseCopyMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    else
        destination.m_LeftHandPose.m_DoFArray = {};
    if (mask.test(kMaskRightHandBit))
        HandPoseCopyMuscles(source.m_RightHandPose, destination.m_RightHandPose);
    else
        destination.m_RightHandPose.m_DoFArray = {};
    for (int g = 0; g < kLastGoal; ++g)
        destination.m_GoalArray[g].m_X =
            mask.test(kMaskFirstGoalBit + g) ? source.m_GoalArray[g].m_X : kIdentity;
    destination.m_RootX = mask.test(kMaskRootBit) ? source.m_RootX : kIdentity;
}

// Scales a pose down to a contribution: at weight 0.5 a muscle of 0.8 becomes 0.4. Elements depend
// on their own input alone, so destination may be the source.
void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight)
{
    WeightX(destination.m_RootX, source.m_RootX, weight);
    for (int g = 0; g < kLastGoal; ++g)
        WeightX(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X, weight);
    ScaleMuscles(destination.m_DoFArray.begin(), source.m_DoFArray.begin(), weight, kHumanMuscleCount);
    ScaleMuscles(destination.m_LeftHandPose.m_DoFArray.begin(), source.m_LeftHandPose.m_DoFArray.begin(),
                 weight, kHandMuscleCount);
    ScaleMuscles(destination.m_RightHandPose.m_DoFArray.begin(), source.m_RightHandPose.m_DoFArray.begin(),
                 weight, kHandMuscleCount);
}

// Sums weighted poses without dividing by the total weight. Below a total of 1, muscles and
// translations fall towards zero: a lone pose at weight 0.25 turns a muscle of 0.8 into 0.2. Above
// 1 they overshoot, so weights should be normalized beforehand where that matters. A count of 0
// gives zeros and identity rotations.
void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    // The body and hand muscles as vectors of four: 52 body, then 20 per hand. Each sum adds the
    // poses in order, in three passes over the poses whose sums fit the registers: the rotations
    // (each pose's sign waits on the sum so far) with the first body muscles, which fill that wait;
    // the other body muscles with the translations; the hands. Everything is stored after every
    // pose is read: out may be one of them.
    constexpr int kBodyBlocks = kHumanMuscleCount / 4;
    // 52 and 20 muscles make 13 and 5 whole blocks; a count that is not a multiple of 4 would lose
    // its remainder.
    constexpr int kHandBlocks = kHandMuscleCount / 4;
    constexpr int kBodyWithRotations = 8;
    __m128 body[kBodyBlocks];
    __m128 left[kHandBlocks];
    __m128 right[kHandBlocks];
    // The extra slot after the goals is the root, which lets one loop handle both.
    __m128 t[kLastGoal + 1];
    __m128 q[kLastGoal + 1];
    for (int i = 0; i < kBodyWithRotations; ++i)
        body[i] = _mm_setzero_ps();
    for (int g = 0; g <= kLastGoal; ++g)
        q[g] = _mm_setzero_ps();
    float sum = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        const HumanPose& pose = *poses[k];
        const float w = weights[k];
        for (int g = 0; g <= kLastGoal; ++g)
        {
            const xform& x = g < kLastGoal ? pose.m_GoalArray[g].m_X : pose.m_RootX;
            // q and -q are the same rotation, so a pose is added with the sign that agrees with
            // the sum so far; otherwise equal rotations could cancel out.
            q[g] = signAlignedAdd(q[g], load(x.q), w);
        }
        const __m128 vw = _mm_set1_ps(w);
        for (int i = 0; i < kBodyWithRotations; ++i)
            body[i] = _mm_add_ps(body[i], _mm_mul_ps(vw, _mm_loadu_ps(&pose.m_DoFArray[4 * i])));
        sum += w;
    }
    for (int i = kBodyWithRotations; i < kBodyBlocks; ++i)
        body[i] = _mm_setzero_ps();
    for (int g = 0; g <= kLastGoal; ++g)
        t[g] = _mm_setzero_ps();
    for (uint32_t k = 0; k < count; ++k)
    {
        const HumanPose& pose = *poses[k];
        const __m128 vw = _mm_set1_ps(weights[k]);
        for (int i = kBodyWithRotations; i < kBodyBlocks; ++i)
            body[i] = _mm_add_ps(body[i], _mm_mul_ps(vw, _mm_loadu_ps(&pose.m_DoFArray[4 * i])));
        for (int g = 0; g <= kLastGoal; ++g)
        {
            const xform& x = g < kLastGoal ? pose.m_GoalArray[g].m_X : pose.m_RootX;
            t[g] = _mm_add_ps(t[g], _mm_mul_ps(vw, load(x.t)));
        }
    }
    for (int i = 0; i < kHandBlocks; ++i)
        left[i] = right[i] = _mm_setzero_ps();
    for (uint32_t k = 0; k < count; ++k)
    {
        const HumanPose& pose = *poses[k];
        const __m128 vw = _mm_set1_ps(weights[k]);
        for (int i = 0; i < kHandBlocks; ++i)
        {
            left[i] =
                _mm_add_ps(left[i], _mm_mul_ps(vw, _mm_loadu_ps(&pose.m_LeftHandPose.m_DoFArray[4 * i])));
            right[i] =
                _mm_add_ps(right[i], _mm_mul_ps(vw, _mm_loadu_ps(&pose.m_RightHandPose.m_DoFArray[4 * i])));
        }
    }
    // What the weights lack to 1 goes into w, as if an identity rotation of that weight had joined
    // the blend. Weights 0.25 and 0.5 leave 0.25, and a total above 1 adds nothing. It also keeps
    // an empty blend from normalizing a zero vector.
    const float rest = std::min(std::max(1.0f - sum, 0.0f), 1.0f);
    const __m128 missing = _mm_set_ps(rest, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kBodyBlocks; ++i)
        _mm_storeu_ps(&out.m_DoFArray[4 * i], body[i]);
    for (int i = 0; i < kHandBlocks; ++i)
    {
        _mm_storeu_ps(&out.m_LeftHandPose.m_DoFArray[4 * i], left[i]);
        _mm_storeu_ps(&out.m_RightHandPose.m_DoFArray[4 * i], right[i]);
    }
    for (int g = 0; g <= kLastGoal; ++g)
    {
        xform& x = g < kLastGoal ? out.m_GoalArray[g].m_X : out.m_RootX;
        store(x.t, t[g]);
        store(x.q, normalize(_mm_add_ps(q[g], missing)));
        x.s = float4{1, 1, 1, 1};
    }
}

// Transforms place b in a's frame, so swapping the two can change root and goals, though not the
// muscles.
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    AddX(out.m_RootX, a.m_RootX, b.m_RootX);
    for (int g = 0; g < kLastGoal; ++g)
        AddX(out.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        out.m_DoFArray[i] = a.m_DoFArray[i] + b.m_DoFArray[i];
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        out.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
}

// Gives what b needs to become a: pass the result to HumanPoseAdd as its second pose, with b as
// the first.
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    SubX(out.m_RootX, a.m_RootX, b.m_RootX);
    for (int g = 0; g < kLastGoal; ++g)
        SubX(out.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        out.m_DoFArray[i] = a.m_DoFArray[i] - b.m_DoFArray[i];
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
        out.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
    }
}

void HumanPoseBlendLayer(HumanPose& destination, const HumanPose& source, float weight,
                         const HumanPoseMask& mask)
{
    // Written as a negated test so that a NaN weight is turned away along with zero and negative
    // ones.
    if (!(weight > 0))
        return;
    // Partial weights interpolate: 0.4 towards 0.8 at weight 0.25 gives 0.3 + 0.2 = 0.5. From 1
    // upwards the source is copied as it is, which caps the weight and avoids rounding.
    if (weight < 1)
        ForMasked(
            destination, source, mask,
            [weight](float* d, const float* s, int count)
            {
                for (int i = 0; i < count; ++i)
                    d[i] = (1 - weight) * d[i] + weight * s[i];
            },
            [weight](xform& d, const xform& s) { BlendX(d, s, weight); });
    else
        ForMasked(
            destination, source, mask,
            [](float* d, const float* s, int count)
            {
                for (int i = 0; i < count; ++i)
                    d[i] = s[i];
            },
            [](xform& d, const xform& s) { d = s; });
}

void HumanPoseAddLayer(HumanPose& destination, const HumanPose& source, float weight,
                       const HumanPoseMask& mask)
{
    if (!(weight > 0))
        return;
    // The weight has no upper cap here, unlike in HumanPoseBlendLayer: weight 2 adds a muscle's
    // value twice over.
    ForMasked(
        destination, source, mask,
        [weight](float* d, const float* s, int count)
        {
            for (int i = 0; i < count; ++i)
                d[i] += weight * s[i];
        },
        [weight](xform& d, const xform& s) { AddLayerX(d, s, weight); });
}

// Works in place, swapping left and right limbs and reversing the sideways motion of the trunk.
// Mirroring twice gives the pose back, apart from rounding.
void HumanPoseMirror(HumanPose& pose)
{
    // By the bone table, muscles about z keep their sign and those about x and y flip. Muscles 0
    // to 5 belong to spine and chest, 6 to 17 to neck, head, eyes and jaw.
    static const float kSpineSigns[6] = {1, -1, -1, 1, -1, -1};
    static const float kHeadSigns[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int i = 0; i < 6; ++i)
        pose.m_DoFArray[i] *= kSpineSigns[i];
    for (int i = 0; i < 12; ++i)
        pose.m_DoFArray[6 + i] *= kHeadSigns[i];
    // Arms hold 34 to 42 on the left and 43 to 51 on the right, legs 18 to 25 and 26 to 33. They
    // swap without a sign change, which relies on a value meaning the same motion on either side.
    for (int i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[34 + i], pose.m_DoFArray[43 + i]);
    for (int i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[18 + i], pose.m_DoFArray[26 + i]);
    std::swap(pose.m_GoalArray[kLeftFootGoal].m_X, pose.m_GoalArray[kRightFootGoal].m_X);
    std::swap(pose.m_GoalArray[kLeftHandGoal].m_X, pose.m_GoalArray[kRightHandGoal].m_X);
    for (int g = 0; g < kLastGoal; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        x = MirrorX(x);
        // After the reflection a half turn brings the frame to the convention of the side it now
        // belongs to: about y for feet, about z for hands. Multiplying it on the right makes it a
        // turn about the goal's own axis.
        const __m128 turn =
            g < kLeftHandGoal ? _mm_set_ps(0.0f, 0.0f, 1.0f, 0.0f) : _mm_set_ps(0.0f, 1.0f, 0.0f, 0.0f);
        store(x.q, normalize(quatMul(load(x.q), turn)));
    }
    pose.m_RootX = MirrorX(pose.m_RootX);
    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);
}

// Returns fixed rotations of unit length within rounding. Both feet share a 120° turn about the
// diagonal (1, -1, 1), the left hand gets a half turn about the diagonal between x and z, and the
// right hand 90° about y. A value outside the enum also lands in the right hand's case.
float4 GoalOrientationOffset(int goal)
{
    const float h = std::bit_cast<float>(0x3F3504F7u);
    switch (goal)
    {
    case kLeftFootGoal:
    case kRightFootGoal:
        return float4{0.5f, -0.5f, 0.5f, 0.5f};
    case kLeftHandGoal:
        return float4{h, 0, h, 0};
    default:
        return float4{0, h, 0, h};
    }
}
} // namespace human
} // namespace mecanim
