/*
 * Checks the conversion between a bone's rotation and its degrees of freedom, in both directions,
 * for axes types 0 to 3. OneBone holds a single node whose axes record a test adjusts; its Get
 * stores a rotation and reads the values, and its Set writes values and returns the rotation. The
 * getter divides an angle by the limit on its side of zero, and the setter multiplies by it except
 * for type 3. The fast trigonometric functions are held against the standard library at the end.
 */
#include "Runtime/AnimatorStateMachines/Human/SkeletonDoF.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace mecanim;
using HumanTest::ExpectNear4;
using HumanTest::F4;

constexpr int kHalfAngleType = 0;

// A unit quaternion holds half angles: RotX(0.5) is (sin 0.25, 0, 0, cos 0.25).
float4 RotX(float angle)
{
    return F4(std::sin(angle / 2), 0, 0, std::cos(angle / 2));
}
float4 RotY(float angle)
{
    return F4(0, std::sin(angle / 2), 0, std::cos(angle / 2));
}
float4 RotZ(float angle)
{
    return F4(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

// One node with one axes record (or none).
struct OneBone
{
    memory::ChainedAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(1, 1, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);

    explicit OneBone(int type, float min = -1, float max = 1)
    {
        skeleton->m_Node[0].m_AxesId = 0;
        Axes& axes = skeleton->m_AxesArray[0];
        axes.m_Type = uint32_t(type);
        // One pair of limits serves all axes. The default of -1 to 1 divides by 1, so the values
        // read are plain radians.
        axes.m_Limit.m_Min = F4(min, min, min, min);
        axes.m_Limit.m_Max = F4(max, max, max, max);
    }
    Axes& GetAxes() { return skeleton->m_AxesArray[0]; }
    // Overwrites the node's rotation before reading, so it cannot show what Set left behind; the
    // round-trip test calls SkeletonGetDoF itself for that reason.
    float4 Get(const float4& q)
    {
        pose->m_X[0].q = q;
        return SkeletonGetDoF(*skeleton, *pose, 0);
    }
    float4 Set(const float4& dof)
    {
        SkeletonSetDoF(*skeleton, *pose, &dof, 0);
        return pose->m_X[0].q;
    }
};

// The rotation angle of a unit quaternion, signed by its x axis.
float AngleAboutX(const float4& q)
{
    // Holds for turns about x alone, since y and z are ignored.
    return 2 * std::atan2(q.x, q.w);
}

class SkeletonDoFTypeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SkeletonDoFTypeTest, HalfRadianAboutXByLimitsAndSign)
{
    const int type = GetParam();
    // Type 3 reads 0.5 as 0.4993, a gap of 7e-4 that the 1e-4 tolerance would not let through.
    const float full = type == 3 ? 0.4993f : 0.5f;
    EXPECT_NEAR(OneBone(type).Get(RotX(0.5f)).x, full, 1e-4f);
    // The upper limit scales positive angles and the lower one negative angles: 0.5 / 3 ≈ 0.167
    // and -0.5 / 2 = -0.25.
    EXPECT_NEAR(OneBone(type, -2, 3).Get(RotX(0.5f)).x, full / 3, 1e-4f);
    EXPECT_NEAR(OneBone(type, -2, 3).Get(RotX(-0.5f)).x, -full / 2, 1e-4f);
    // Zero limits give exactly 0, not the infinity that a plain division would.
    EXPECT_EQ(OneBone(type, 0, 0).Get(RotX(0.5f)).x, 0.0f);
    // Limits on the wrong side leave the angle.
    EXPECT_NEAR(OneBone(type, 1, -1).Get(RotX(0.5f)).x, full, 1e-4f);
    EXPECT_NEAR(OneBone(type, 1, -1).Get(RotX(-0.5f)).x, -full, 1e-4f);

    OneBone flipped(type);
    flipped.GetAxes().m_Sgn = F4(-1, 1, 1, 1);
    // Type 3 takes no notice of the sign in the axes record.
    EXPECT_NEAR(flipped.Get(RotX(0.5f)).x, type == 3 ? full : -full, 1e-4f);
    const float4 dof = OneBone(type).Get(RotX(0.5f));
    EXPECT_EQ(dof.w, 0.0f);
    EXPECT_NEAR(dof.y, 0.0f, 1e-6f);
    EXPECT_NEAR(dof.z, 0.0f, 1e-6f);
}

// The Euler type is left out: its setter does not scale by the limits.
class SkeletonDoFRoundTripTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SkeletonDoFRoundTripTest, SetThenGetComesBack)
{
    const int type = GetParam();
    // Unequal limits, the two extra rotations and a flipped y sign all have to cancel out between
    // setter and getter.
    OneBone bone(type, -1.2f, 0.8f);
    bone.GetAxes().m_PreQ = math::normalize(F4(0.1f, 0.2f, -0.1f, 1));
    bone.GetAxes().m_PostQ = math::normalize(F4(-0.2f, 0.05f, 0.3f, 1));
    bone.GetAxes().m_Sgn = F4(1, -1, 1, 1);
    bone.pose->m_X[0].t = F4(1, 2, 3, 0);
    bone.pose->m_X[0].s = F4(2, 2, 2, 1);
    // w is 0 because the getter returns 0 there and the comparison covers all four components.
    for (const float4& dof : {F4(0.3f, -0.2f, 0.5f, 0), F4(-0.7f, 0.4f, -0.1f, 0), F4(0, 0, 0, 0)})
    {
        bone.Set(dof);
        ExpectNear4(SkeletonGetDoF(*bone.skeleton, *bone.pose, 0), dof, 1e-3f);
    }
    // A tolerance of 0 asks for equality: the setter may change the rotation only.
    ExpectNear4(bone.pose->m_X[0].t, F4(1, 2, 3, 0), 0);
    ExpectNear4(bone.pose->m_X[0].s, F4(2, 2, 2, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, SkeletonDoFTypeTest, ::testing::Values(1, 2, 3, kHalfAngleType));
INSTANTIATE_TEST_SUITE_P(Types, SkeletonDoFRoundTripTest, ::testing::Values(1, 2, kHalfAngleType));

TEST(SkeletonDoFTest, DefaultAxesGiveTheAngleItself)
{
    OneBone bone(3);
    // Replaces the whole record, type included, and the result must still equal that of type 3
    // with limits -1 to 1.
    bone.GetAxes() = Axes();
    EXPECT_EQ(bone.Get(RotX(0.5f)).x, OneBone(3).Get(RotX(0.5f)).x);
    EXPECT_NEAR(bone.Get(RotX(0.5f)).x, 0.5f, 1e-3f);
}

TEST(SkeletonDoFTest, WithoutAxesTheHalfAngleTangentsAreRaw)
{
    OneBone bone(3);
    bone.skeleton->m_Node[0].m_AxesId = -1;
    // Each value is a component over w: 0.6 / 0.8 = 0.75.
    ExpectNear4(bone.Get(F4(0.6f, 0, 0, 0.8f)), F4(0.75f, 0, 0, 0), 1e-6f);
    // With w = 0 the expected values match a division by 1e-6, so a half turn gives large but
    // finite numbers.
    const float4 huge = bone.Get(F4(0.6f, 0.8f, 0, 0));
    EXPECT_NEAR(huge.x, 600000.0f, 1.0f);
    EXPECT_NEAR(huge.y, 800000.0f, 1.0f);
    EXPECT_EQ(huge.z, 0.0f);
    EXPECT_EQ(huge.w, 0.0f);

    bone.pose->m_X[0].t = F4(4, 5, 6, 0);
    // The 7 in w is ignored: (0.5, 0, 0, 1) over its length sqrt(1.25) ≈ 1.118 gives (0.4472, 0,
    // 0, 0.8944).
    ExpectNear4(bone.Set(F4(0.5f, 0, 0, 7)), F4(0.4472f, 0, 0, 0.8944f), 1e-4f);
    EXPECT_EQ(bone.pose->m_X[0].t.y, 5.0f);
}

TEST(SkeletonDoFTest, EulerTypeReadsCompoundAndSingularRotations)
{
    OneBone bone(3);
    // The x turn acts first and the z turn last. Reading 0.2946 for 0.3 stays within the error
    // allowed for the fast arctangent below.
    const float4 q = math::quatMul(math::quatMul(RotZ(0.5f), RotY(-0.4f)), RotX(0.3f));
    ExpectNear4(bone.Get(q), F4(0.2946f, -0.3994f, 0.4993f, 0), 1e-4f);

    // At a quarter turn about y the x and z turns share one line and cannot be told apart, so z is
    // set to exactly 0.
    const float4 down = bone.Get(RotY(-3.14159265f / 2));
    EXPECT_EQ(down.y, -1.57079637f);
    EXPECT_EQ(down.z, 0.0f);
    const float4 up = bone.Get(RotY(3.14159265f / 2));
    EXPECT_EQ(up.y, 1.57079637f);
    EXPECT_EQ(up.z, 0.0f);
}

TEST(SkeletonDoFTest, SetterScalesByLimitsExceptForTheEulerType)
{
    OneBone euler(3, -2, 5);
    EXPECT_NEAR(AngleAboutX(euler.Set(F4(0.3f, 0, 0, 0))), 0.3f, 1e-3f);
    OneBone half(kHalfAngleType, -2, 5);
    // 0.3 · 5 = 1.5 on the positive side and -0.3 · 2 = -0.6 on the negative, whereas type 3 above
    // takes 0.3 as the angle itself.
    EXPECT_NEAR(AngleAboutX(half.Set(F4(0.3f, 0, 0, 0))), 1.5f, 1e-3f);
    EXPECT_NEAR(AngleAboutX(half.Set(F4(-0.3f, 0, 0, 0))), -0.6f, 1e-3f);
    OneBone zero(kHalfAngleType, 0, 0);
    ExpectNear4(zero.Set(F4(0.3f, -0.4f, 0.5f, 0)), F4(0, 0, 0, 1), 1e-6f);
}

TEST(SkeletonDoFTest, FastFunctionsStayCloseToTheLibrary)
{
    // The two-term arctangent is off by up to about 0.3 degrees.
    for (float a : {-2.0f, -0.5f, 0.0f, 0.3f, 1.0f, 4.0f})
        for (float b : {-3.0f, -0.1f, 0.0f, 0.7f, 2.0f})
            EXPECT_NEAR(FastAtan2(a, b), std::atan2(a, b), 6e-3f) << a << ", " << b;
    EXPECT_EQ(FastAtan2(0.0f, 0.0f), 0.0f);
    for (float s : {-1.0f, -0.6f, 0.0f, 0.25f, 0.9f, 1.0f})
        EXPECT_NEAR(FastAsin(s), std::asin(s), 1e-3f) << s;
    // Pins the approximation's own end value, about 3.4e-4 short of half pi.
    EXPECT_EQ(FastAsin(1.0f), 1.57045996f);
    for (float angle : {-7.0f, -3.0f, -0.4f, 0.0f, 1.0f, 3.1f, 9.0f})
    {
        __m128 s, c;
        FastSinCos(_mm_set1_ps(angle), s, c);
        // The results belong to half the angle after it is wrapped to within pi of zero. 9 wraps
        // to about 2.717; unwrapped, sin(4.5) would have the opposite sign to sin(1.358).
        const float wrapped = std::remainder(angle, 2 * 3.14159265f);
        EXPECT_NEAR(_mm_cvtss_f32(s), std::sin(wrapped / 2), 2e-3f) << angle;
        EXPECT_NEAR(_mm_cvtss_f32(c), std::cos(wrapped / 2), 2e-3f) << angle;
    }
}
} // namespace
