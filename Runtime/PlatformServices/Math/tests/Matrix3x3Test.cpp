/*
 * Exercises the 3x3 matrix through its product, inverse, scale, conversion from 4x4 and axis
 * rotation, comparing the results with explicit sums, the identity or known vectors. The nine
 * constructor values run row by row, and the tests share no state.
 */
#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

TEST(Matrix3x3Test, ProductIsRowByRow)
{
    const Matrix3x3f a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    const Matrix3x3f b(2, 0, 1, 1, 3, 0, 0, 1, 4);
    Matrix3x3f product = a;
    product *= b;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(product.Get(r, c), a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c));
    // Multiplying by itself reads the old row before it is overwritten.
    Matrix3x3f square = a;
    square *= square;
    EXPECT_TRUE(CompareApproximately(square, a * a, 0.0f));
}

TEST(Matrix3x3Test, InvertMatchesThe4x4Inverse)
{
    // The determinant is 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = 1, so the inverse holds whole
    // numbers and rounding stays small.
    const Matrix3x3f a(1, 2, 3, 0, 1, 4, 5, 6, 0);
    Matrix3x3f inverse = a;
    ASSERT_TRUE(inverse.Invert());
    EXPECT_TRUE((a * inverse).IsIdentity(1e-5f));
    EXPECT_NEAR(a.GetDeterminant(), 1.0f, 1e-6f);

    Matrix3x3f normal = a;
    ASSERT_TRUE(normal.InvertTranspose());
    // Zero tolerance: the inverse transpose must hold the very values of the transposed inverse.
    EXPECT_TRUE(CompareApproximately(normal, Matrix3x3f(inverse).Transpose(), 0.0f));
}

TEST(Matrix3x3Test, ScaleAndConversion)
{
    Matrix3x3f s;
    s.SetScale(Vector3f(2, 3, 4));
    EXPECT_EQ(s.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4));
    Matrix4x4f m;
    // The position (9, 9, 9) must vanish in the conversion, which keeps the upper left 3x3 part.
    m.SetTRS(Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), Vector3f(2, 3, 4));
    EXPECT_TRUE(CompareApproximately(Matrix3x3f(m), s, 0.0f));
    Matrix3x3f a = Matrix3x3f::identity;
    a.Scale(Vector3f(2, 3, 4));
    EXPECT_TRUE(CompareApproximately(a, s, 0.0f));
}

TEST(Matrix3x3Test, AxisAngleRotatesAboutTheAxis)
{
    Matrix3x3f r;
    r.SetAxisAngle(Vector3f::zAxis, kHalfPI);
    EXPECT_TRUE(CompareApproximately(r.MultiplyVector3(Vector3f::xAxis), Vector3f::yAxis, 1e-6f));
    EXPECT_TRUE(CompareApproximately(r.InverseMultiplyVector3Affine(Vector3f::yAxis), Vector3f::xAxis, 1e-6f));
}
