/*
 * Checks the 4x4 matrix in two ways: against values worked out by hand, and by computing one
 * result along two routes and comparing them. Fast products and point transforms are held to their
 * REF counterparts bit for bit, while inverses and projections get tolerances because they round
 * differently. Random inputs come from a generator with a fixed seed that each test creates for
 * itself, so a failure repeats and tests do not depend on their order. Failure paths are checked
 * too: a failed inverse must return false and leave zeros in its output.
 */
#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/MatrixKernels.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Stricter than comparing floats with ==: 0.0 and -0.0 count as different, and a NaN equals
// another NaN with the same bits.
bool BitwiseEqual(const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0; }

// Affine transforms from translation, rotation and scale in [0.5, 2], from a fixed seed.
class RandomTransforms
{
public:
    // The scales are at least 0.5, so the determinant stays near or above 0.5 * 0.5 * 0.5 = 0.125
    // and the matrix can be inverted. Row 3 is (0, 0, 0, 1), which the affine inverse test relies
    // on.
    Matrix4x4f Next()
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.5f, 2.0f);
        Quaternionf q(unit(m_Rng), unit(m_Rng), unit(m_Rng), unit(m_Rng));
        // The four random numbers rarely have unit length, and an unnormalised quaternion would
        // add a scale of its own to the matrix.
        q = NormalizeSafe(q);
        Matrix4x4f m;
        m.SetTRS(Vector3f(unit(m_Rng) * 10, unit(m_Rng) * 10, unit(m_Rng) * 10), q,
                 Vector3f(scale(m_Rng), scale(m_Rng), scale(m_Rng)));
        return m;
    }
    // Fills all sixteen elements, so row 3 is not (0, 0, 0, 1) and nothing keeps the matrix away
    // from being singular. That suits tests that compare two computations, not tests that need an
    // accurate inverse.
    Matrix4x4f NextGeneral()
    {
        std::uniform_real_distribution<float> unit(-2.0f, 2.0f);
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = unit(m_Rng);
        return m;
    }

private:
    // The state advances with each draw, so successive matrices differ, while a new
    // RandomTransforms starts the same sequence again.
    std::mt19937 m_Rng{1234};
};

// Gives a matrix that is exactly singular. The generator is created afresh on each call, so
// results for different columns start from the same matrix and differ only in which column is
// cleared.
Matrix4x4f MatrixWithZeroColumn(int column)
{
    RandomTransforms random;
    Matrix4x4f m = random.NextGeneral();
    for (int r = 0; r < 4; ++r)
        m.Get(r, column) = 0.0f;
    return m;
}

// Compares by value, so -0.0 passes as zero. The element index in the message shows which entry
// was left over.
void ExpectAllZero(const float* data, int count)
{
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(data[i], 0.0f) << "element " << i;
}
} // namespace

// The parameter is the index of the cleared column, 0 to 3, so that a zero pivot turns up at each
// stage of the elimination.
class MatrixZeroColumnTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MatrixZeroColumnTest, Invert4x4GivesZerosAndFalse)
{
    const Matrix4x4f m = MatrixWithZeroColumn(GetParam());
    // Starting from the identity proves that the failing call itself wrote the zeros.
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(Matrix4x4f::Invert(m, out));
    ExpectAllZero(out.m_Data, 16);
}

INSTANTIATE_TEST_SUITE_P(EachColumn, MatrixZeroColumnTest, ::testing::Values(0, 1, 2, 3));

TEST(Matrix3x3InvertTest, ZeroColumnGivesZerosAndFalse)
{
    for (int column = 0; column < 3; ++column)
    {
        // The conversion drops column 3, so only columns 0 to 2 can make the 3x3 matrix singular.
        Matrix3x3f m(MatrixWithZeroColumn(column));
        // A second copy is needed because the failed Invert below overwrites m with zeros.
        Matrix3x3f n = m;
        EXPECT_FALSE(m.Invert()) << column;
        ExpectAllZero(m.m_Data, 9);
        EXPECT_FALSE(n.InvertTranspose()) << column;
        ExpectAllZero(n.m_Data, 9);
    }
}

TEST(Matrix4x4Test, InvertInPlaceEqualsOutOfPlace)
{
    RandomTransforms random;
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f m = random.NextGeneral();
        Matrix4x4f separate;
        Matrix4x4f inPlace = m;
        const bool ok = Matrix4x4f::Invert(m, separate);
        // Source and destination are one object here, so the inverse has to finish with its input
        // before it overwrites it. The return value must agree as well, whatever it is for this
        // random matrix.
        EXPECT_EQ(Matrix4x4f::Invert(inPlace, inPlace), ok);
        EXPECT_TRUE(BitwiseEqual(separate, inPlace));
    }
}

TEST(Matrix4x4Test, InverseTimesMatrixIsNearIdentity)
{
    RandomTransforms random;
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f m = random.Next();
        Matrix4x4f general;
        Matrix4x4f affine;
        // ASSERT rather than EXPECT, because after a failed inverse the comparisons below would
        // only repeat the same failure.
        ASSERT_TRUE(Matrix4x4f::Invert(m, general));
        ASSERT_TRUE(Matrix4x4f::InvertAffine(m, affine));
        EXPECT_TRUE((m * general).IsIdentity(0.0001f)) << i;
        EXPECT_TRUE((m * affine).IsIdentity(0.0001f)) << i;
        EXPECT_TRUE(CompareApproximately(general, affine, 0.0001f)) << i;
    }
}

TEST(Matrix4x4Test, InvertAffineDeterminantThreshold)
{
    struct Case
    {
        float det;
        bool ok;
    };
    // The determinant of the matrix below is c.det * 1 * 1, so the two cases place the limit of
    // the affine inverse between 3e-13 and 1e-12.
    for (const Case c : {Case{3e-13f, false}, Case{1e-12f, true}})
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(c.det, 1.0f, 1.0f));
        m.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(Matrix4x4f::InvertAffine(m, out), c.ok) << c.det;
        if (c.ok)
        {
            EXPECT_FLOAT_EQ(out.Get(0, 0), 1.0f / c.det);
            // The inverse translation is the negated position divided by the scale: for y, -2 / 1
            // = -2.
            EXPECT_FLOAT_EQ(out.Get(1, 3), -2.0f);
            EXPECT_EQ(out.Get(3, 3), 1.0f);
        }
        else
        {
            ExpectAllZero(out.m_Data, 16);
        }
    }
}

TEST(Matrix4x4Test, NearSingularInvertsToLargeValues)
{
    // Only an exactly zero pivot fails the general inverse.
    Matrix4x4f m;
    // The determinant is 1e-20, far below the 3e-13 that InvertAffine rejects. The general inverse
    // accepts it, and 1 / 1e-20 = 1e20 still fits in a float.
    m.SetScale(Vector3f(1e-20f, 1.0f, 1.0f));
    Matrix4x4f out;
    EXPECT_TRUE(Matrix4x4f::Invert(m, out));
    EXPECT_FLOAT_EQ(out.Get(0, 0), 1e20f);
}

TEST(Matrix4x4Test, ComputeTransformTypeTable)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        TransformType expected;
    };
    // The type follows from the lengths of the three basis columns. A negative factor mirrors but
    // keeps the length, so (-0.5, 0.5, 0.5) is still uniform, while a column of length 0 beside
    // two of length 1 is non-uniform.
    const Case cases[] = {
        {"identity", Vector3f(1, 1, 1), kNoScaleTransform},
        {"within epsilon", Vector3f(1.000005f, 0.999995f, 1), kNoScaleTransform},
        {"uniform 2", Vector3f(2, 2, 2), kUniformScaleTransform},
        {"uniform 0.5 negative", Vector3f(-0.5f, 0.5f, 0.5f), kUniformScaleTransform},
        {"non-uniform", Vector3f(1, 2, 1), kNonUniformScaleTransform},
        {"zero column", Vector3f(0, 1, 1), kNonUniformScaleTransform},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // The rotation and translation are there to show that they do not affect the type: a
        // rotation keeps column lengths, and the position lies outside the basis.
        m.SetTRS(Vector3f(5, 6, 7), AxisAngleToQuaternion(Vector3f::yAxis, 0.7f), c.scale);
        EXPECT_EQ(ComputeTransformType(m, 0.00001f), c.expected) << c.name;
    }
}

TEST(Matrix4x4Test, FrustumEqualsPerspectiveCotan)
{
    Matrix4x4f frustum;
    Matrix4x4f cotan;
    frustum.SetFrustum(-1, 1, 1, -1, 1, 10);
    // With near distance 1 and half extents of 1, the cotangent of the half angle is 1 / 1 = 1, so
    // both calls describe the same projection.
    cotan.SetPerspectiveCotan(1, 1, 10);
    EXPECT_TRUE(BitwiseEqual(frustum, cotan));

    Matrix4x4f perspective;
    // Half of 90 degrees is 45, whose cotangent is 1. It goes through trigonometry here and may
    // round, hence a tolerance instead of bit equality.
    perspective.SetPerspective(90.0f, 1.0f, 1, 10);
    EXPECT_TRUE(CompareApproximately(perspective, cotan, 1e-6f));
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);
}

TEST(Matrix4x4Test, ProjectionsMapNearAndFarToMinusOneAndOne)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 4, -1, 3, 0.5f, 20);
    Vector3f p;
    // The view looks down -z, so near distance 0.5 is the plane z = -0.5. In x the centre is 1 and
    // the half width 3, giving (-2 - 1) / 3 = -1; in y, (-1 - 1) / 2 = -1.
    ASSERT_TRUE(ortho.PerspectiveMultiplyPoint3(Vector3f(-2, -1, -0.5f), p));
    EXPECT_TRUE(CompareApproximately(p, Vector3f(-1, -1, -1), 1e-6f));
    ASSERT_TRUE(ortho.PerspectiveMultiplyPoint3(Vector3f(4, 3, -20), p));
    EXPECT_TRUE(CompareApproximately(p, Vector3f(1, 1, 1), 1e-6f));

    Matrix4x4f persp;
    persp.SetPerspective(60, 1.5f, 0.3f, 100);
    ASSERT_TRUE(persp.PerspectiveMultiplyPoint3(Vector3f(0, 0, -0.3f), p));
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    ASSERT_TRUE(persp.PerspectiveMultiplyPoint3(Vector3f(0, 0, -100), p));
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    // w = 0 at the eye: no projected point.
    EXPECT_FALSE(persp.PerspectiveMultiplyPoint3(Vector3f::zero, p));
}

TEST(Matrix4x4Test, IsIdentityThreshold)
{
    const float threshold = 0.001f;
    Matrix4x4f m = Matrix4x4f::identity;
    // A difference equal to the threshold still passes; the next float above it fails.
    m.Get(2, 1) = threshold;
    EXPECT_TRUE(m.IsIdentity(threshold));
    m.Get(2, 1) = std::nextafter(threshold, 1.0f);
    EXPECT_FALSE(m.IsIdentity(threshold));
    m = Matrix4x4f::identity;
    m.Get(3, 3) = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a test written as "difference > threshold means no" would
    // let this matrix through.
    EXPECT_FALSE(m.IsIdentity(threshold));
}

TEST(Matrix4x4Test, CompareApproximatelyIsFalseWithNaN)
{
    Matrix4x4f a = Matrix4x4f::identity;
    Matrix4x4f b = Matrix4x4f::identity;
    EXPECT_TRUE(CompareApproximately(a, b, 0.0f));
    b.Get(1, 2) = std::numeric_limits<float>::quiet_NaN();
    // Even a wide tolerance must not admit NaN.
    EXPECT_FALSE(CompareApproximately(a, b, 1.0f));
    b = a;
    b.Get(1, 2) = 0.5f;
    EXPECT_FALSE(CompareApproximately(a, b, 0.25f));
    // The difference is exactly 0.5 in binary, so this shows that the tolerance is inclusive.
    EXPECT_TRUE(CompareApproximately(a, b, 0.5f));
}

TEST(Matrix4x4Test, VectorProductEqualsReferenceBitwise)
{
    RandomTransforms random;
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f a = random.NextGeneral();
        const Matrix4x4f b = random.NextGeneral();
        Matrix4x4f fast;
        Matrix4x4f ref;
        MultiplyMatrices4x4(&a, &b, &fast);
        MultiplyMatrices4x4REF(&a, &b, &ref);
        // Equal bits require the fast path to round at the same points as the reference, so
        // changing the order of additions or fusing a multiply and add in only one of them breaks
        // this.
        EXPECT_TRUE(BitwiseEqual(fast, ref)) << i;

        // The engine's leaf multiply kernel gives the same bits.
        Matrix4x4f kernel;
        MultiplyMatrix4x4Neon(a.m_Data, b.m_Data, kernel.m_Data);
        EXPECT_TRUE(BitwiseEqual(fast, kernel)) << i;

        // operator*= with itself as the other operand.
        Matrix4x4f square = a;
        // The destination is also the right operand, so a version that stored part of the result
        // before reading all of its input would go wrong here.
        square *= square;
        MultiplyMatrices4x4REF(&a, &a, &ref);
        EXPECT_TRUE(BitwiseEqual(square, ref)) << i;
    }
}

TEST(Matrix4x4Test, VectorPathsEqualTheirReferencesBitwise)
{
    RandomTransforms random;
    for (int i = 0; i < 100; ++i)
    {
        // General matrices: row 3 holds values that must not leak into the affine product.
        const Matrix4x4f a = random.NextGeneral();
        const Matrix4x4f b = random.NextGeneral();
        Matrix4x4f fast;
        Matrix4x4f ref;
        MultiplyMatrices3x4(a, b, fast);
        MultiplyMatrices3x4REF(a, b, ref);
        EXPECT_TRUE(BitwiseEqual(fast, ref)) << i;
    }

    const Matrix4x4f m = random.Next();
    // Exact-size buffers (ASan checks no vector load or store runs past them), odd strides.
    for (size_t inStride : {size_t(12), size_t(16), size_t(28)})
    {
        const int count = 7;
        // The last point needs only its 12 bytes, not a full stride: for stride 16 the size is 16
        // * 6 + 12 = 108.
        std::vector<unsigned char> in(inStride * (count - 1) + 12);
        std::mt19937 rng(static_cast<unsigned>(inStride));
        std::uniform_real_distribution<float> unit(-100.0f, 100.0f);
        // The gaps between points are filled too, so stepping by a wrong stride picks up different
        // numbers.
        for (size_t offset = 0; offset + 4 <= in.size(); offset += 4)
        {
            const float f = unit(rng);
            std::memcpy(&in[offset], &f, 4);
        }
        std::vector<unsigned char> fast(20 * (count - 1) + 12);
        std::vector<unsigned char> ref(fast.size());
        const Vector3f* src = reinterpret_cast<const Vector3f*>(in.data());
        TransformPoints3x4Strided(m, src, inStride, reinterpret_cast<Vector3f*>(fast.data()), 20, count);
        TransformPoints3x4StridedREF(m, src, inStride, reinterpret_cast<Vector3f*>(ref.data()), 20, count);
        // Only the 12 bytes of each output point are compared; the 8 gap bytes in each stride of
        // 20 are not.
        for (int k = 0; k < count; ++k)
            EXPECT_EQ(std::memcmp(&fast[20 * size_t(k)], &ref[20 * size_t(k)], 12), 0) << inStride << " " << k;
    }
}

TEST(Matrix4x4Test, ProductAppliesRightOperandFirst)
{
    Matrix4x4f t;
    Matrix4x4f s;
    t.SetTranslate(Vector3f(1, 2, 3));
    s.SetScale(Vector3f(2, 2, 2));
    // (T * S) p = T (S p)
    EXPECT_EQ((t * s).MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 4, 5));
    // Here the translation comes first: (1, 1, 1) becomes (2, 3, 4) and doubles to (4, 6, 8). The
    // other order doubles first and gives (3, 4, 5).
    EXPECT_EQ((s * t).MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(4, 6, 8));
}

TEST(Matrix4x4Test, MultiplyMatrices3x4IgnoresRow3)
{
    Matrix4x4f persp;
    // A perspective matrix has 0 at (3, 3), so its row 3 would show up in the result if the 3x4
    // product used it.
    persp.SetPerspective(60, 1, 1, 10);
    Matrix4x4f t;
    t.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f out;
    MultiplyMatrices3x4(persp, t, out);
    EXPECT_EQ(out.GetRow(3), Vector4f(0, 0, 0, 1));
    // The upper rows agree with the full product where row 3 of t is (0, 0, 0, 1).
    const Matrix4x4f full = persp * t;
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(out.GetRow(r), full.GetRow(r)) << r;
}

TEST(Matrix4x4Test, ScaleAndTranslateMultiplyOnTheRight)
{
    RandomTransforms random;
    const Matrix4x4f m = random.NextGeneral();
    Matrix4x4f scaled = m;
    scaled.Scale(Vector3f(2, 3, 4));
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 3, 4));
    EXPECT_TRUE(CompareApproximately(scaled, m * s, 1e-6f));

    Matrix4x4f translated = m;
    translated.Translate(Vector3f(-1, 5, 2));
    Matrix4x4f t;
    t.SetTranslate(Vector3f(-1, 5, 2));
    // Column 3 becomes a sum of four products that may be added in another order, so the tolerance
    // is wider than for the scale.
    EXPECT_TRUE(CompareApproximately(translated, m * t, 1e-5f));
}

TEST(Matrix4x4Test, SettersFillTheRightElements)
{
    Matrix4x4f m;
    m.SetBasisColumns(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(m.GetColumn(1), Vector4f(4, 5, 6, 0));
    EXPECT_EQ(m.GetColumn(3), Vector4f(0, 0, 0, 1));
    Matrix4x4f rows;
    rows.SetBasisRows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // The same nine numbers given as rows must yield the transpose of the matrix built from
    // columns.
    EXPECT_TRUE(BitwiseEqual(rows, Matrix4x4f(m).Transpose()));
    m.SetPositionAndBasis(Vector3f(9, 8, 7), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(m.GetPosition(), Vector3f(9, 8, 7));
    EXPECT_EQ(m.Get(3, 3), 1.0f);

    const Matrix3x3f m3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix4x4f from3(m3);
    EXPECT_EQ(from3.GetRow(1), Vector4f(4, 5, 6, 0));
    EXPECT_EQ(from3.GetRow(3), Vector4f(0, 0, 0, 1));
    Matrix4x4f assigned;
    assigned = m3;
    // Covers all sixteen elements, so assigning a 3x3 must also fill row 3 and column 3.
    EXPECT_TRUE(BitwiseEqual(assigned, from3));
}

TEST(Matrix4x4Test, TRInverseUndoesTR)
{
    const Vector3f position(3, -2, 5);
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.4f, -1.2f, 2.0f));
    Matrix4x4f tr;
    Matrix4x4f trInverse;
    tr.SetTR(position, rotation);
    trInverse.SetTRInverse(position, rotation);
    EXPECT_TRUE((tr * trInverse).IsIdentity(1e-5f));
    // The inverse takes the position back to the origin, since it undoes the translation before
    // the rotation.
    EXPECT_TRUE(CompareApproximately(trInverse.MultiplyPoint3(position), Vector3f::zero, 1e-5f));

    Matrix4x4f trs;
    trs.SetTRS(position, rotation, Vector3f(2, 3, 4));
    Matrix4x4f expected = tr;
    expected.Scale(Vector3f(2, 3, 4));
    // SetTRS must equal SetTR followed by a scale on the right, down to the last bit.
    EXPECT_TRUE(BitwiseEqual(trs, expected));
}

TEST(Matrix4x4Test, DeterminantInDouble)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 3, 4));
    EXPECT_EQ(m.GetDeterminant(), 24.0);
    // Swapping two columns flips the sign.
    m.SetBasisColumns(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(m.GetDeterminant(), -1.0);
    RandomTransforms random;
    const Matrix4x4f r = random.Next();
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::Invert(r, inverse));
    // The determinants of a matrix and its inverse multiply to 1. The float elements of the
    // inverse are rounded, which the tolerance allows for.
    EXPECT_NEAR(r.GetDeterminant() * inverse.GetDeterminant(), 1.0, 1e-4);
}

TEST(Matrix4x4Test, ArrayTransformsHonourStridesAndCount)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::zAxis, 0.5f), Vector3f(2, 2, 2));
    // Inputs interleaved with a fourth float; outputs packed.
    const float in[] = {1, 2, 3, -99, 4, 5, 6, -99, -1, 0, 2, -99};
    Vector3f points[3];
    Vector3f directions[3];
    // Stride 16 steps over each -99. With a stride of 12 the second point would read (-99, 4, 5).
    TransformPoints3x4Strided(m, reinterpret_cast<const Vector3f*>(in), 16, points, sizeof(Vector3f), 3);
    // The 3x3 variant leaves out the translation, so it is compared with MultiplyVector3 below.
    TransformPoints3x3Strided(m, reinterpret_cast<const Vector3f*>(in), 16, directions, sizeof(Vector3f), 3);
    for (int i = 0; i < 3; ++i)
    {
        const Vector3f v(in + 4 * i);
        EXPECT_EQ(points[i], m.MultiplyPoint3(v));
        EXPECT_EQ(directions[i], m.MultiplyVector3(v));
    }
    Vector3f packed[3];
    const Vector3f packedIn[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(-1, 0, 2)};
    TransformPoints3x3(m, packedIn, packed, 3);
    EXPECT_EQ(packed[2], directions[2]);

    Vector3f untouched[1] = {Vector3f(7, 7, 7)};
    TransformPoints3x3(m, packedIn, untouched, 0);
    // A negative count must behave like zero and write nothing.
    TransformPoints3x4Strided(m, packedIn, 12, untouched, 12, -1);
    EXPECT_EQ(untouched[0], Vector3f(7, 7, 7));
}

TEST(Matrix4x4Test, AffineInverseProducts)
{
    Matrix4x4f m;
    // Rotation and translation only, with no scale. The point check has to undo both, the vector
    // check just the rotation.
    m.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::xAxis, 1.0f));
    const Vector3f p(4, -5, 6);
    EXPECT_TRUE(CompareApproximately(m.InverseMultiplyPoint3Affine(m.MultiplyPoint3(p)), p, 1e-5f));
    EXPECT_TRUE(CompareApproximately(m.InverseMultiplyVector3Affine(m.MultiplyVector3(p)), p, 1e-5f));
}
