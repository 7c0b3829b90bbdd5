/*
 * Turns a posed humanoid skeleton into a body transform, and muscle values into bone rotations.
 * For the first, bone centres weighted by mass give the body position, while hips and shoulders
 * give its orientation. For the second, a muscle is looked up per bone axis and the three values
 * go to SkeletonSetDoF. HumanApplyMuscles skips bones the avatar lacks, so
 * HumanPoseAdjustForMissingBones has to run before it if their muscles are to have an effect.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanBody.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"

#include <bit>

namespace mecanim
{
namespace human
{
namespace
{
using namespace math;

const float kThird = std::bit_cast<float>(0x3EAAAAABu);
const float kShoulderShare = std::bit_cast<float>(0x3E19999Au);

inline bool Has(const Human& human, int bone)
{
    return human.m_HumanBoneIndex[bone] >= 0;
}
// Does not check for a missing bone: index -1 would read before the start of m_X, so optional
// bones need a Has test first.
inline __m128 P(const Human& human, const SkeletonPose& pose, int bone)
{
    return load(pose.m_X[human.m_HumanBoneIndex[bone]].t);
}
inline __m128 Mid(const Human& human, const SkeletonPose& pose, int a, int b)
{
    return _mm_mul_ps(_mm_add_ps(P(human, pose, a), P(human, pose, b)), _mm_set1_ps(0.5f));
}
inline __m128 Scale(__m128 v, float f)
{
    return _mm_mul_ps(v, _mm_set1_ps(f));
}
} // namespace

// Averages the joints around a bone, since a node sits where its bone begins: an upper leg's
// centre is halfway between hip and knee. The bone itself must exist, which HumanComputeRootX
// ensures by skipping missing ones, and so must neighbours read without a Has test.
float4 HumanBoneCenter(const Human& human, const SkeletonPose& globalPose, int bone)
{
    const SkeletonPose& g = globalPose;
    __m128 c;
    switch (bone)
    {
    case kHips:
        c = Scale(_mm_add_ps(_mm_add_ps(P(human, g, kLeftUpperLeg), P(human, g, kRightUpperLeg)),
                             P(human, g, kSpine)),
                  kThird);
        break;
    case kLeftUpperLeg:
        c = Mid(human, g, kLeftUpperLeg, kLeftLowerLeg);
        break;
    case kRightUpperLeg:
        c = Mid(human, g, kRightUpperLeg, kRightLowerLeg);
        break;
    case kLeftLowerLeg:
        c = Mid(human, g, kLeftLowerLeg, kLeftFoot);
        break;
    case kRightLowerLeg:
        c = Mid(human, g, kRightLowerLeg, kRightFoot);
        break;
    case kSpine:
        // Without a chest the spine stands for the whole trunk, so its centre moves up towards the
        // arms. The weights 0.1 + 0.45 + 0.45 add up to 1: a spine at height 1.0 and arms at 1.5
        // give 0.1 + 1.35 = 1.45.
        if (Has(human, kChest))
            c = Mid(human, g, kSpine, kChest);
        else
            c = _mm_add_ps(Scale(P(human, g, kSpine), 0.1f),
                           Scale(_mm_add_ps(P(human, g, kLeftUpperArm), P(human, g, kRightUpperArm)), 0.45f));
        break;
    case kChest:
        // The four-point mean needs the neck and both shoulders; if one is missing, the upper arms
        // stand in and the divisor drops to three.
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            c = Scale(_mm_add_ps(_mm_add_ps(_mm_add_ps(P(human, g, kChest), P(human, g, kNeck)),
                                            P(human, g, kLeftShoulder)),
                                 P(human, g, kRightShoulder)),
                      0.25f);
        else
            c = Scale(_mm_add_ps(_mm_add_ps(P(human, g, kChest), P(human, g, kLeftUpperArm)),
                                 P(human, g, kRightUpperArm)),
                      kThird);
        break;
    case kNeck:
        c = Mid(human, g, kNeck, kHead);
        break;
    case kLeftShoulder:
        c = Mid(human, g, kLeftShoulder, kLeftUpperArm);
        break;
    case kRightShoulder:
        c = Mid(human, g, kRightShoulder, kRightUpperArm);
        break;
    case kLeftUpperArm:
        c = Mid(human, g, kLeftUpperArm, kLeftLowerArm);
        break;
    case kRightUpperArm:
        c = Mid(human, g, kRightUpperArm, kRightLowerArm);
        break;
    case kLeftLowerArm:
        // The upper arm, not the lower arm: kept as the stored body centres were computed.
        c = Mid(human, g, kLeftUpperArm, kLeftHand);
        break;
    case kRightLowerArm:
        c = Mid(human, g, kRightLowerArm, kRightHand);
        break;
    default:
        c = P(human, g, bone);
        break;
    }
    return toFloat4(c);
}

float4 HumanComputeRootQ(const Human& human, const SkeletonPose& globalPose)
{
    const SkeletonPose& g = globalPose;
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 hips = _mm_mul_ps(_mm_add_ps(P(human, g, kLeftUpperLeg), P(human, g, kRightUpperLeg)), half);
    const __m128 shoulders =
        _mm_mul_ps(_mm_add_ps(P(human, g, kLeftUpperArm), P(human, g, kRightUpperArm)), half);
    // normalize counts four lanes, as it also serves quaternions, so a leftover w would spoil the
    // length of a direction.
    const __m128 mask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 upRaw = _mm_and_ps(_mm_sub_ps(shoulders, hips), mask);
    const __m128 sideRaw =
        _mm_and_ps(_mm_add_ps(_mm_sub_ps(P(human, g, kRightUpperLeg), P(human, g, kLeftUpperLeg)),
                              _mm_sub_ps(P(human, g, kRightUpperArm), P(human, g, kLeftUpperArm))),
                   mask);
    const float4 up = toFloat4(_mm_and_ps(normalize(upRaw), mask));
    const __m128 side = _mm_and_ps(normalize(sideRaw), mask);
    // Up is kept as measured and the sideways axis is rebuilt at right angles to it, because a
    // leaning or twisted pose need not give perpendicular directions.
    const float4 z = toFloat4(cross(side, load(up)));
    const float4 x = toFloat4(cross(load(up), load(z)));
    const float4& y = up;
    const float m00 = x.x, m11 = y.y, m22 = z.z, m10 = x.y, m01 = y.x, m20 = x.z, m02 = z.x, m21 = y.z,
                m12 = z.y;
    float4 q;
    // The four cases are chosen so that the component holding the diagonal sum is at least 1,
    // which keeps normalize away from a near-zero vector. The other components share its scale, so
    // normalizing corrects them too. Unturned axes have 1 along the diagonal, take the third case
    // and give (0, 0, 0, 4), which normalizes to the identity.
    if (m00 < 0)
    {
        if (m11 - m22 >= 0)
            q = float4{m10 + m01, 1 - m00 + m11 - m22, m12 + m21, m02 - m20};
        else
            q = float4{m02 + m20, m12 + m21, 1 - m00 - m11 + m22, m10 - m01};
    }
    else
    {
        if (m11 + m22 >= 0)
            q = float4{m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22};
        else
            q = float4{1 + m00 - m11 - m22, m10 + m01, m02 + m20, m21 - m12};
    }
    const __m128 body = normalize(load(q));
    // Taking the reference off on the right means that a pose oriented like the reference gives
    // the identity, and that the result times m_RootX.q gives the measured orientation back.
    return toFloat4(normalize(quatMul(body, quatConj(load(human.m_RootX.q)))));
}

void HumanComputeRootX(xform& out, const Human& human, const SkeletonPose& globalPose)
{
    __m128 sum = _mm_setzero_ps();
    float mass = 0;
    for (int b = 0; b < kHumanBoneCount; ++b)
    {
        // Missing bones add neither position nor mass, so the centre is an average over the bones
        // present. Masses 1 and 3 at heights 0 and 4 give 12 / 4 = 3.
        if (human.m_HumanBoneIndex[b] < 0)
            continue;
        const float m = human.m_HumanBoneMass[b];
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m), load(HumanBoneCenter(human, globalPose, b))));
        mass += m;
    }
    // No mass at all: the centre is the origin rather than 0/0.
    out.t = mass != 0 ? toFloat4(_mm_div_ps(sum, _mm_set1_ps(mass))) : float4{};
    out.q = HumanComputeRootQ(human, globalPose);
    out.s = float4{1, 1, 1, 1};
}

// Moves the muscles of an absent bone to a neighbour: neck to head, chest to spine, shoulder to
// upper arm. The sources are zeroed afterwards, so a second call on the same pose adds nothing.
void HumanPoseAdjustForMissingBones(const Human& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray.begin();
    if (!Has(human, kNeck))
        for (int i = 0; i < 3; ++i)
        {
            m[9 + i] += m[6 + i];
            m[6 + i] = 0;
        }
    if (!Has(human, kChest))
        for (int i = 0; i < 3; ++i)
        {
            m[0 + i] += m[3 + i];
            m[3 + i] = 0;
        }
    if (!Has(human, kLeftShoulder))
    {
        // Shoulder muscles pass on a fraction, where neck and chest pass on the full value: 0.8 in
        // muscle 35 adds 0.225 to muscle 37.
        m[36] += kShoulderShare * m[34];
        m[37] += 0.28125f * m[35];
        m[34] = 0;
        m[35] = 0;
    }
    if (!Has(human, kRightShoulder))
    {
        m[45] += kShoulderShare * m[43];
        m[46] += 0.28125f * m[44];
        m[43] = 0;
        m[44] = 0;
    }
}

// Axes without a muscle stay at zero; kLeftLowerLeg gets (muscle 22, 0, muscle 21). The bone must
// be present, as its node index goes on unchecked.
void HumanApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int bone)
{
    float v[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const int muscle = BoneMuscleIndex(bone, axis);
        v[axis] = muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f;
    }
    const float4 dof{v[0], v[1], v[2], 0};
    SkeletonSetDoF(*human.m_Skeleton, localPose, &dof, human.m_HumanBoneIndex[bone]);
}

void HandApplyMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose,
                      SkeletonPose& localPose)
{
    for (int f = 0; f < kFingerCount; ++f)
        for (int p = 0; p < kPhalanxCount; ++p)
        {
            const int32_t node = hand.m_HandBoneIndex[f * kPhalanxCount + p];
            if (node < 0)
                continue;
            float v[3];
            for (int axis = 0; axis < 3; ++axis)
            {
                const int muscle = PhalanxMuscleIndex(p, axis);
                // Muscles lie finger by finger: with four to a finger, kDistalCloseOpen of finger
                // 2 is at 2 * 4 + 3 = 11.
                v[axis] = muscle >= 0 ? handPose.m_DoFArray[f * kFingerMuscleCount + muscle] : 0.0f;
            }
            const float4 dof{v[0], v[1], v[2], 0};
            SkeletonSetDoF(skeleton, localPose, &dof, node);
        }
}

void HumanApplyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose)
{
    // Starts after the hips: no muscle drives them, so applying them would replace their rotation
    // with that of three zero muscles.
    for (int b = 1; b < kHumanBoneCount; ++b)
        if (human.m_HumanBoneIndex[b] != -1)
            HumanApplyBoneMuscles(human, pose, localPose, b);
    if (human.m_HasLeftHand)
        HandApplyMuscles(*human.m_LeftHand, *human.m_Skeleton, pose.m_LeftHandPose, localPose);
    if (human.m_HasRightHand)
        HandApplyMuscles(*human.m_RightHand, *human.m_Skeleton, pose.m_RightHandPose, localPose);
}

// The middle bone is the lower leg or lower arm, whose node sits at the knee or elbow.
float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& globalPose, int goal)
{
    return toFloat4(P(human, globalPose, GoalBone(goal, kGoalMiddleBone)));
}
} // namespace human
} // namespace mecanim
