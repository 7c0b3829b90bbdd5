/*
 * Checks the conversions between Euler angles, quaternions and matrices, along with look and
 * from-to rotations, slerp and the helpers that build orthonormal frames. Most tests use tables of
 * named cases or a round trip through another form and back. A quaternion and its negation
 * describe the same rotation, so several checks compare rotated vectors or magnitudes instead of
 * raw components. Degenerate input gets special attention: gimbal lock, parallel or zero
 * directions and vectors too short to normalise have fixed fallback results.
 */
#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Compares component by component, so q and -q count as different here even though they rotate
// alike.
void ExpectQuaternionNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The nine-value constructor takes rows; this lets the expected matrices below be written as the
// images of the x, y and z axes.
Matrix3x3f Columns(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2)
{
    Matrix3x3f m;
    m.SetColumn(0, c0);
    m.SetColumn(1, c1);
    m.SetColumn(2, c2);
    return m;
}
} // namespace

TEST(EulerTest, KnownAnglesToQuaternionAndBack)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.7f));
    ExpectQuaternionNear(q, Quaternionf(-0.0575400f, 0.5291699f, -0.3624201f, 0.7650622f), 1e-6f);
    Vector3f euler;
    EXPECT_TRUE(QuaternionToEuler(euler, q));
    // Negative angles come back wrapped by a full turn: -0.7 returns as 2 pi - 0.7, about 5.583.
    ExpectVectorNear(euler, Vector3f(0.3f, 1.1f, kTwoPI - 0.7f), 1e-5f);
}

TEST(EulerTest, RotationOrderIsZThenXThenY)
{
    const Vector3f angles(0.5f, -1.3f, 2.2f);
    Matrix3x3f rx;
    Matrix3x3f ry;
    Matrix3x3f rz;
    rx.SetAxisAngle(Vector3f::xAxis, angles.x);
    ry.SetAxisAngle(Vector3f::yAxis, angles.y);
    rz.SetAxisAngle(Vector3f::zAxis, angles.z);
    Matrix3x3f fromQuaternion;
    QuaternionToMatrix3x3(EulerToQuaternion(angles), fromQuaternion);
    // The rightmost factor acts first, so this product turns about z, then x, then y.
    EXPECT_TRUE(CompareApproximately(fromQuaternion, ry * rx * rz, 1e-5f));
}

TEST(EulerTest, GimbalLockBranches)
{
    struct Case
    {
        float angle;
        Vector3f expected;
    };
    // At x = -pi / 2 the angle returned is 3 pi / 2, about 4.712389. The result is false in the
    // lock, yet the angles are still written.
    for (const Case c : {Case{kHalfPI, Vector3f(1.5707964f, 0, 0)}, Case{-kHalfPI, Vector3f(4.712389f, 0, 0)}})
    {
        Vector3f euler;
        EXPECT_FALSE(QuaternionToEuler(euler, AxisAngleToQuaternion(Vector3f::xAxis, c.angle))) << c.angle;
        ExpectVectorNear(euler, c.expected, 1e-6f);
    }
    // In the lock only y + z is defined: it all goes to y.
    Vector3f euler;
    EXPECT_FALSE(QuaternionToEuler(euler, EulerToQuaternion(Vector3f(kHalfPI, 0.25f, 0.5f))));
    EXPECT_EQ(euler.z, 0.0f);
    // The z turn is folded into y as 0.25 - 0.5 = -0.25, which then wraps to 2 pi - 0.25.
    EXPECT_NEAR(euler.y, kTwoPI - 0.25f, 1e-3f);
}

TEST(EulerTest, RoundTripsTheRotation)
{
    // Angles produced lie in [0, 2pi) and describe the same rotation.
    for (float x = -3.0f; x <= 3.0f; x += 0.7f)
        for (float y = -3.0f; y <= 3.0f; y += 0.9f)
            for (float z = -3.0f; z <= 3.0f; z += 1.1f)
            {
                const Quaternionf q = EulerToQuaternion(Vector3f(x, y, z));
                Vector3f euler;
                // Triples reported as gimbal lock are left to the test above.
                if (!QuaternionToEuler(euler, q))
                    continue;
                for (int i = 0; i < 3; ++i)
                {
                    // The lower bound is slightly below zero because tiny negative angles are
                    // returned unwrapped.
                    EXPECT_GE(euler[i], -0.0001f);
                    EXPECT_LE(euler[i], kTwoPI);
                }
                // Angles may come back as another triple for the same rotation, so rotations are
                // compared. Wrapping one angle by 2 pi negates the quaternion, so the check holds
                // only if the comparison takes q and -q as equal.
                EXPECT_TRUE(CompareApproximately(EulerToQuaternion(euler), q, 1e-5f)) << x << " " << y << " " << z;
            }
}

TEST(EulerTest, SmallNegativeAnglesAreNotWrapped)
{
    Vector3f euler;
    // -0.00005 stays negative while -0.01 below wraps, so the limit for wrapping lies between
    // them. Without that slack, rounding noise around zero would jump to nearly 2 pi.
    EXPECT_TRUE(QuaternionToEuler(euler, AxisAngleToQuaternion(Vector3f::yAxis, -0.00005f)));
    EXPECT_LT(euler.y, 0.0f);
    EXPECT_TRUE(QuaternionToEuler(euler, AxisAngleToQuaternion(Vector3f::yAxis, -0.01f)));
    EXPECT_NEAR(euler.y, kTwoPI - 0.01f, 1e-5f);
}

TEST(QuaternionMatrixTest, MatrixToQuaternionBranches)
{
    Quaternionf q;
    MatrixToQuaternion(Matrix3x3f::identity, q);
    EXPECT_EQ(q, Quaternionf(0, 0, 0, 1));

    // 180 degrees about y: trace -1, the y diagonal element is the largest.
    MatrixToQuaternion(Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), q);
    EXPECT_EQ(q.x, 0.0f);
    // The sign is left open: half a turn about y and about -y are the same rotation.
    EXPECT_EQ(std::fabs(q.y), 1.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 0.0f);
}

TEST(QuaternionMatrixTest, RoundTripOnRandomRotations)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        // Normalised here because the matrix conversions do not do it, and a non-unit quaternion
        // would not survive the round trip.
        const Quaternionf q = NormalizeSafe(Quaternionf(unit(rng), unit(rng), unit(rng), unit(rng)));
        Matrix3x3f m3;
        Matrix4x4f m4;
        QuaternionToMatrix3x3(q, m3);
        QuaternionToMatrix4x4(q, m4);
        EXPECT_TRUE(CompareApproximately(Matrix3x3f(m4), m3, 0.0f));
        EXPECT_EQ(m4.GetRow(3), Vector4f(0, 0, 0, 1));
        EXPECT_EQ(m4.GetColumn(3), Vector4f(0, 0, 0, 1));
        Quaternionf back3;
        Quaternionf back4;
        MatrixToQuaternion(m3, back3);
        Matrix4x4ToQuaternion(m4, back4);
        // The 3x3 and 4x4 conversions must agree exactly, including the sign, whereas the
        // comparison with q allows a tolerance.
        EXPECT_EQ(back3, back4);
        EXPECT_TRUE(CompareApproximately(back3, q, 1e-5f)) << i;
        EXPECT_NEAR(Magnitude(back3), 1.0f, 1e-6f);
        const Vector3f v(0.3f, -2.0f, 1.5f);
        ExpectVectorNear(RotateVectorByQuat(q, v), m3.MultiplyVector3(v), 1e-6f);
    }
}

TEST(QuaternionMatrixTest, MatrixIsNotNormalisedFirst)
{
    // A quaternion of length 2 gives a scaled, not a rotation, matrix.
    Matrix3x3f m;
    QuaternionToMatrix3x3(Quaternionf(0, 0, 0, 2), m);
    // With x, y and z at zero, w only multiplies zeros, so its length has no effect.
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::identity, 0.0f));
    QuaternionToMatrix3x3(Quaternionf(2, 0, 0, 0), m);
    // The y diagonal element is 1 - 2 * (x * x + z * z) = 1 - 2 * 4 = -7.
    EXPECT_EQ(m.Get(1, 1), -7.0f);
}

TEST(LookRotationTest, Cases)
{
    struct Case
    {
        const char* name;
        Vector3f view;
        Vector3f up;
        bool ok;
        Matrix3x3f expected;
    };
    // The columns of an expected matrix are right, up and view, with right = up x view. For view
    // (1, 0, 0) and up (0, 1, 0) that gives (0, 0, -1). A view parallel to up leaves no right
    // axis, so the call fails.
    const Case cases[] = {
        {"forward", Vector3f(0, 0, 1), Vector3f(0, 1, 0), true, Matrix3x3f::identity},
        {"unnormalised forward", Vector3f(0, 0, 5), Vector3f(0, 3, 0), true, Matrix3x3f::identity},
        {"right", Vector3f(1, 0, 0), Vector3f(0, 1, 0), true, Columns(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0))},
        {"parallel to up", Vector3f(0, 2, 0), Vector3f(0, 1, 0), false, Matrix3x3f::identity},
        {"zero view", Vector3f(0, 0, 0), Vector3f(0, 1, 0), false, Matrix3x3f::identity},
    };
    for (const Case& c : cases)
    {
        // Starts at zero so that the identity expected on failure must have been written by the
        // call.
        Matrix3x3f m = Matrix3x3f::zero;
        EXPECT_EQ(LookRotationToMatrix(c.view, c.up, m), c.ok) << c.name;
        EXPECT_TRUE(CompareApproximately(m, c.expected, 1e-6f)) << c.name;

        // The quaternion version differs on failure: it leaves its output alone, which the odd
        // starting value makes visible.
        Quaternionf q(9, 9, 9, 9);
        EXPECT_EQ(LookRotationToQuaternion(c.view, c.up, q), c.ok) << c.name;
        if (c.ok)
            EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f::zAxis), Normalize(c.view), 1e-6f)) << c.name;
        else
            EXPECT_EQ(q, Quaternionf(9, 9, 9, 9)) << c.name;
    }
}

TEST(FromToRotationTest, Cases)
{
    struct Case
    {
        const char* name;
        Vector3f from;
        Vector3f to;
        Matrix3x3f expected;
    };
    // Opposite vectors have no unique axis between them; for (1, 0, 0) the expected result is half
    // a turn about y. Inputs are unit length.
    const Case cases[] = {
        {"equal", Vector3f(0.6f, 0.8f, 0), Vector3f(0.6f, 0.8f, 0), Matrix3x3f::identity},
        {"opposite", Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1)},
        {"x onto y", Vector3f(1, 0, 0), Vector3f(0, 1, 0), Columns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1))},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        EXPECT_TRUE(CompareApproximately(m, c.expected, 0.0f)) << c.name;
        EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(c.from), c.to, 1e-6f)) << c.name;
    }
    // Opposite directions off the axes still map from onto to, as a proper reflection pair.
    const Vector3f from = Normalize(Vector3f(0.2f, -0.5f, 0.8f));
    Matrix3x3f m;
    m.SetFromToRotation(from, -from);
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(from), -from, 1e-6f));
    // Negating all three axes would also take from to -from, but with determinant -1. Requiring +1
    // rules out such a mirror.
    EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f);
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(FromToQuaternion(Vector3f::yAxis, from), Vector3f::yAxis), from, 1e-5f));
}

TEST(SlerpTest, EndsFlipsAndNormalises)
{
    const Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.2f);
    const Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 1.8f);
    ExpectQuaternionNear(Slerp(a, b, 0.0f), a, 1e-6f);
    ExpectQuaternionNear(Slerp(a, b, 1.0f), b, 1e-6f);
    // Halfway between angles 0.2 and 1.8 about one axis is 1.0.
    ExpectQuaternionNear(Slerp(a, b, 0.5f), AxisAngleToQuaternion(Vector3f::yAxis, 1.0f), 1e-6f);
    // The shorter arc: -b is the same rotation.
    ExpectQuaternionNear(Slerp(a, -b, 0.5f), AxisAngleToQuaternion(Vector3f::yAxis, 1.0f), 1e-6f);
    // b = -a: flipped onto a, stays at a.
    ExpectQuaternionNear(Slerp(a, -a, 0.5f), a, 1e-6f);
    // Close rotations take the linear path and come out unit length.
    const Quaternionf close = AxisAngleToQuaternion(Vector3f::yAxis, 0.3f);
    const Quaternionf mid = Slerp(a, close, 0.5f);
    EXPECT_NEAR(Magnitude(mid), 1.0f, 1e-6f);
    ExpectQuaternionNear(mid, AxisAngleToQuaternion(Vector3f::yAxis, 0.25f), 1e-4f);
}

TEST(SlerpTest, AngularDistance)
{
    const Quaternionf identity = Quaternionf::identity();
    const Quaternionf r = AxisAngleToQuaternion(Vector3f::yAxis, 0.6f);
    // The dot product is cos(0.3), and twice its arc cosine gives 0.6. For -r the sign must be
    // dropped first, or the result would be the long way round.
    EXPECT_NEAR(AngularDistance(identity, r), 0.6f, 1e-5f);
    EXPECT_NEAR(AngularDistance(identity, -r), 0.6f, 1e-5f);
    // A dot product above 1 is clamped, not NaN.
    EXPECT_EQ(AngularDistance(r, r * 1.001f), 0.0f);
}

TEST(FrameTest, NormalizeRobust)
{
    struct Case
    {
        Vector3f in;
        Vector3f out;
        float invLength;
    };
    // Vectors that are too short become (0, 1, 0) with an inverse length of 0, which tells the
    // caller that the fallback was used. For (3, 4, 0) the inverse length is 1 / 5 = 0.2.
    const Case cases[] = {
        {Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0), 0.2f},
        {Vector3f(0.000001f, 0.000002f, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, 0, -2), Vector3f(0, 0, -1), 0.5f},
        {Vector3f(1e-30f, 0, 0), Vector3f(0, 1, 0), 0.0f},
        // Large components do not overflow the squares.
        {Vector3f(3e30f, -4e30f, 0), Vector3f(0.6f, -0.8f, 0), 2e-31f},
        // Ties keep the earlier component as the largest.
        {Vector3f(-5, 5, 5), Vector3f(-0.57735026f, 0.57735026f, 0.57735026f), 0.11547005f},
    };
    for (const Case& c : cases)
    {
        Vector3f out;
        float invLength = -1.0f;
        NormalizeRobust(out, c.in, invLength);
        ExpectVectorNear(out, c.out, 1e-6f);
        // The tolerance is relative, as the expected values reach down to 2e-31. Where 0 is
        // expected the tolerance is 0 too, so the fallback must return exactly 0.
        EXPECT_NEAR(invLength, c.invLength, std::fabs(c.invLength) * 1e-5f);
    }
    Vector3f out;
    float r;
    float m;
    NormalizeRobustWithLength(out, Vector3f(3, 4, 0), r, m);
    // m is the largest component's magnitude and r the inverse length after dividing by it: 1 /
    // 1.25 = 0.8. The true inverse length is r / m = 0.2.
    EXPECT_EQ(m, 4.0f);
    EXPECT_FLOAT_EQ(r, 0.8f);
}

TEST(FrameTest, OrthoNormalize)
{
    struct Case
    {
        Vector3f a, b;
        Vector3f expectedA, expectedB;
    };
    // A zero first vector becomes the x axis, and a second vector parallel to the first is
    // replaced by a perpendicular one. Otherwise b loses its part along a: (1, 1, 0) minus (0, 1,
    // 0) leaves (1, 0, 0).
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 3, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(2, 0, 0), Vector3f(4, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 2, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Vector3f a = c.a;
        Vector3f b = c.b;
        OrthoNormalize(a, b);
        ExpectVectorNear(a, c.expectedA, 1e-6f);
        ExpectVectorNear(b, c.expectedB, 1e-6f);
    }
}

TEST(FrameTest, OrthoNormalVector)
{
    // The two inputs get opposite signs, so the choice of formula changes somewhere between z =
    // 0.8 and z = 0.6.
    ExpectVectorNear(OrthoNormalVector(Vector3f(0.6f, 0, 0.8f)), Vector3f(0, -1, 0), 1e-6f);
    ExpectVectorNear(OrthoNormalVector(Vector3f(0.8f, 0, 0.6f)), Vector3f(0, 1, 0), 1e-6f);
    const Vector3f n = Normalize(Vector3f(-0.3f, 0.9f, 0.2f));
    const Vector3f p = OrthoNormalVector(n);
    // Many vectors are perpendicular to n, so only the right angle and unit length are required
    // here.
    EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
}
